// Chains of mapping database entries that share a lookup key, so that adding a file of
// mappings or resolving a GUID visits only the entries that can match instead of every entry.
#pragma once

#include "joystick/gamepad_internal.h"

// Appends an entry (its `key` set) to the chain for its key; chains keep insertion order.
// False when the index could not grow: it is then dropped and lookups walk the whole list.
bool VYN_IndexGamepadMapping(GamepadMappingItem *item);
// The first entry to examine for `key`, or `list_head` when the index was dropped; continue
// with VYN_NextGamepadMappingCandidate. Candidates may still have another key.
GamepadMappingItem *VYN_FirstGamepadMappingCandidate(uint64_t key, GamepadMappingItem *list_head);
GamepadMappingItem *VYN_NextGamepadMappingCandidate(const GamepadMappingItem *item);
// Forgets every chain (the database was emptied); the index is usable again afterwards.
void VYN_ClearGamepadMappingIndex(void);

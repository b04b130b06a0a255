// The keymap: scancode-with-modifiers <-> keycode, over the built-in US layout.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_keyboard.h"

struct VYN_HashTable;

struct VYN_Keymap {
    VYN_HashTable *scancode_to_keycode; // key: scancode | normalised mods << 16
    VYN_HashTable *keycode_to_scancode;
    int next_reserved_scancode;
    bool auto_release;      // created by the library for input-method characters
    bool latin_letters;
    bool french_numbers;
    bool thai_keyboard;     // a non-Latin script
};

// Keycode options from "VYN_KEYCODE_OPTIONS".
enum : uint32_t {
    VYN_KEYCODE_OPTION_HIDE_NUMPAD = 0x01,
    VYN_KEYCODE_OPTION_FRENCH_NUMBERS = 0x02,
    VYN_KEYCODE_OPTION_LATIN_LETTERS = 0x04,
};

VYN_Keymap *VYN_CreateKeymap(bool auto_release);
void VYN_DestroyKeymap(VYN_Keymap *keymap);
// Adds scancode+modstate -> keycode; the reverse entry keeps the smallest modifier set.
void VYN_SetKeymapEntry(VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod modstate, VYN_Keycode keycode);
// The keymap entry, else the built-in layout (NULL keymap: built-in only).
VYN_Keycode VYN_GetKeymapKeycode(const VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod modstate);
VYN_Scancode VYN_GetKeymapScancode(const VYN_Keymap *keymap, VYN_Keycode keycode, VYN_Keymod *modstate);
// The next scancode handed out for an input-method character (400-499, then again from 400).
VYN_Scancode VYN_GetKeymapNextReservedScancode(VYN_Keymap *keymap);
VYN_Keymod VYN_NormalizeKeymapModifiers(VYN_Keymod modstate);

// Keyboard-side accessors the keymap functions need.
VYN_Keymap *VYN_GetCurrentKeymap(bool ignore_options);
// Installs a keymap (the keyboard owns it from then on; the old one is destroyed).
void VYN_SetKeymap(VYN_Keymap *keymap);
uint32_t VYN_GetKeycodeOptions(void);

const char *VYN_GetScancodeNameInternal(int scancode);

// An open-addressing table from lookup key to the first and last entry of its chain.
#include "VYN_internal.h"

#include "joystick/gamepad_mapping_index.h"

namespace {

// Finds the entries for a key by linear probing, then by following next_same_key.
// VYN_IndexGamepadMapping appends at a chain's tail and takes a new slot only for a new key. If
// the table cannot grow, g_dropped switches the two candidate functions to the plain list until
// VYN_ClearGamepadMappingIndex. The entries are linked but not owned, so freed ones must be
// cleared from here too.
struct Slot {
    uint64_t key;
    GamepadMappingItem *first; // nullptr: empty slot
    GamepadMappingItem *last;
};

Slot *g_slots = nullptr;
size_t g_capacity = 0; // a power of two, or 0
size_t g_count = 0;
bool g_dropped = false;

size_t Home(uint64_t key, size_t capacity)
{
    // Keys are already GUID bytes folded together; one more multiply spreads them over the mask.
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
}

// Returns the key's slot or the empty one where it belongs, and null before the first growth. The
// probe ends because at least half the slots stay empty.
Slot *Find(uint64_t key)
{
    if (!g_capacity) {
        return nullptr;
    }
    for (size_t i = Home(key, g_capacity);; i = (i + 1) & (g_capacity - 1)) {
        Slot &slot = g_slots[i];
        if (!slot.first || slot.key == key) {
            return &slot;
        }
    }
}

bool Grow()
{
    const size_t capacity = g_capacity ? g_capacity * 2 : 256;
    Slot *slots = static_cast<Slot *>(VYN_calloc(capacity, sizeof(Slot)));
    if (!slots) {
        return false;
    }
    for (size_t i = 0; i < g_capacity; ++i) {
        const Slot &old = g_slots[i];
        if (!old.first) {
            continue;
        }
        size_t j = Home(old.key, capacity);
        while (slots[j].first) {
            j = (j + 1) & (capacity - 1);
        }
        // Copying the slot moves the whole chain, as its entries are linked through themselves.
        slots[j] = old;
    }
    VYN_free(g_slots);
    g_slots = slots;
    g_capacity = capacity;
    return true;
}

void Release()
{
    VYN_free(g_slots);
    g_slots = nullptr;
    g_capacity = 0;
    g_count = 0;
}

} // namespace

bool VYN_IndexGamepadMapping(GamepadMappingItem *item)
{
    item->next_same_key = nullptr;
    if (g_dropped) {
        return false;
    }
    Slot *slot = Find(item->key);
    if (slot && slot->first) {
        slot->last->next_same_key = item;
        slot->last = item;
        return true;
    }
    // Keeps the table at most half full: 128 keys fit in 256 slots, and the next one doubles it to
    // 512.
    if ((g_count + 1) * 2 > g_capacity) {
        if (!Grow()) {
            Release();
            g_dropped = true;
            return false;
        }
        // Growing replaced the slot array, so the earlier pointer is no longer valid.
        slot = Find(item->key);
    }
    slot->key = item->key;
    slot->first = item;
    slot->last = item;
    ++g_count;
    return true;
}

GamepadMappingItem *VYN_FirstGamepadMappingCandidate(uint64_t key, GamepadMappingItem *list_head)
{
    if (g_dropped) {
        return list_head;
    }
    const Slot *slot = Find(key);
    return slot ? slot->first : nullptr;
}

GamepadMappingItem *VYN_NextGamepadMappingCandidate(const GamepadMappingItem *item)
{
    return g_dropped ? item->next : item->next_same_key;
}

void VYN_ClearGamepadMappingIndex(void)
{
    Release();
    g_dropped = false;
}

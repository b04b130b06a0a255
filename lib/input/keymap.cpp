/*
 * Translates between scancodes with modifiers and keycodes, in both directions. A keymap is a pair
 * of hash tables over a fixed built-in layout: VYN_SetKeymapEntry keeps both tables in step, and
 * the two lookups ask them first and use the built-in rows when they have no answer. Modifiers are
 * normalised both when an entry is stored and when a keycode is looked up, since entries would not
 * match otherwise. A keymap also hands out reserved scancodes for characters that have no key.
 */
#include "VYN_internal.h"

#include "input/keymap.h"

namespace {

// Control, GUI and Num Lock are left out, so they never select a different table entry.
constexpr VYN_Keymod kKeymapMods =
    VYN_KMOD_SHIFT | VYN_KMOD_LEVEL5 | VYN_KMOD_ALT | VYN_KMOD_CAPS | VYN_KMOD_MODE;

// Both tables keep plain numbers in their pointers, which is why they are created without destroy
// callbacks.
const void *KeyOf(uint32_t v) { return reinterpret_cast<const void *>(static_cast<uintptr_t>(v)); }
uint32_t ValueOf(const void *p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// The scancode takes the low 16 bits and the modifiers the high 16: scancode 4 with modifiers
// 0x0001 becomes 0x00010004. VYN_GetKeymapScancode splits reverse entries the same way, so both
// must change together.
uint32_t ForwardKey(VYN_Scancode scancode, VYN_Keymod mods) { return uint32_t(scancode) | (uint32_t(mods) << 16); }

// Scancodes 30-56 of the built-in layout, without and with Shift.
const VYN_Keycode kNormalRow[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 13, 27, 8, 9, ' ',
                                  '-', '=', '[', ']', '\\', '#', ';', '\'', '`', ',', '.', '/'};
const VYN_Keycode kShiftedRow[] = {'!', '@', '#', '$', '%', '^', '&', '*', '(', ')', 13, 27, 8, 9, ' ',
                                   '_', '+', '{', '}', '|', '#', ':', '"', '~', '<', '>', '?'};

// Gaps in the scancode range for which the built-in layout has no keycode.
bool NoDefaultKeycode(int s)
{
    return s == 100 || (s >= 130 && s <= 132) || (s >= 135 && s <= 152) || (s >= 165 && s <= 175) || s == 222 ||
           s == 223 || (s >= 232 && s <= 256);
}

// Letters and the two rows depend on the modifiers. Later scancodes get a keycode computed from
// their number, whatever the modifiers are.
VYN_Keycode DefaultKeycode(VYN_Scancode scancode, VYN_Keymod m)
{
    const int s = int(scancode);
    if (s < 0 || s >= VYN_SCANCODE_COUNT) {
        VYN_SetInvalidParamError("scancode");
        return VYNK_UNKNOWN;
    }
    if (s < VYN_SCANCODE_A) {
        return VYNK_UNKNOWN;
    }
    if (s <= VYN_SCANCODE_Z) {
        if (m & VYN_KMOD_MODE) {
            return VYNK_UNKNOWN;
        }
        const bool shift = (m & VYN_KMOD_SHIFT) != 0;
        const bool caps = (m & VYN_KMOD_CAPS) != 0;
        // Shift and Caps Lock cancel each other out: the third letter gives 'C' with one of them
        // and 'c' with both or neither.
        return VYN_Keycode((shift != caps ? 'A' : 'a') + (s - VYN_SCANCODE_A));
    }
    if (s <= VYN_SCANCODE_SLASH) {
        if (m & VYN_KMOD_MODE) {
            return VYNK_UNKNOWN;
        }
        // Caps Lock has no effect on these keys. Scancode 31 is index 1, so it gives '2', or '@'
        // with Shift.
        return (m & VYN_KMOD_SHIFT) ? kShiftedRow[s - VYN_SCANCODE_1] : kNormalRow[s - VYN_SCANCODE_1];
    }
    if (s > VYN_SCANCODE_ENDCALL || NoDefaultKeycode(s)) {
        return VYNK_UNKNOWN;
    }
    // Delete has a keycode of its own, so it is caught before the general conversion.
    if (s == VYN_SCANCODE_DELETE) {
        return VYNK_DELETE;
    }
    return VYN_SCANCODE_TO_KEYCODE(s);
}

// Searches the built-in layout backwards. The optional modstate receives the modifiers needed to
// type the key, which is 0 unless Shift is required.
VYN_Scancode DefaultScancode(VYN_Keycode key, VYN_Keymod *modstate)
{
    if (modstate) {
        *modstate = 0;
    }
    if (key == VYNK_UNKNOWN) {
        return VYN_SCANCODE_UNKNOWN;
    }
    if (key & VYNK_EXTENDED_MASK) {
        switch (key) {
        case VYNK_LEFT_TAB: return VYN_SCANCODE_TAB;
        case VYNK_MULTI_KEY_COMPOSE: return VYN_SCANCODE_APPLICATION;
        case VYNK_LMETA: return VYN_SCANCODE_LGUI;
        case VYNK_RMETA: return VYN_SCANCODE_RGUI;
        case VYNK_RHYPER: return VYN_SCANCODE_APPLICATION;
        default: return VYN_SCANCODE_UNKNOWN;
        }
    }
    if (key & VYNK_SCANCODE_MASK) {
        const uint32_t s = key & ~VYNK_SCANCODE_MASK;
        // Anything else would index past the 512-entry key state of the caller.
        return s < VYN_SCANCODE_COUNT ? VYN_Scancode(s) : VYN_SCANCODE_UNKNOWN;
    }
    if (key >= 'a' && key <= 'z') {
        return VYN_Scancode(VYN_SCANCODE_A + (key - 'a'));
    }
    if (key >= 'A' && key <= 'Z') {
        if (modstate) {
            *modstate = VYN_KMOD_SHIFT;
        }
        return VYN_Scancode(VYN_SCANCODE_A + (key - 'A'));
    }
    // The unshifted row is searched first, so a symbol found in both rows resolves without Shift:
    // '#' matches at index 20 and gives scancode 50, not Shift with scancode 32.
    for (int i = 0; i < int(VYN_arraysize(kNormalRow)); ++i) {
        if (kNormalRow[i] == key) {
            return VYN_Scancode(VYN_SCANCODE_1 + i);
        }
    }
    for (int i = 0; i < int(VYN_arraysize(kShiftedRow)); ++i) {
        if (kShiftedRow[i] == key) {
            if (modstate) {
                *modstate = VYN_KMOD_SHIFT;
            }
            return VYN_Scancode(VYN_SCANCODE_1 + i);
        }
    }
    if (key == VYNK_DELETE) {
        return VYN_SCANCODE_DELETE;
    }
    return VYN_SCANCODE_UNKNOWN;
}

// The return value alone tells a hit from a miss, so a stored keycode of 0 counts as found. On a
// miss *key is left untouched.
bool FindForward(const VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod mods, VYN_Keycode *key)
{
    const void *value = nullptr;
    if (HashTable_Find(keymap->scancode_to_keycode, KeyOf(ForwardKey(scancode, mods)), &value)) {
        *key = ValueOf(value);
        return true;
    }
    return false;
}

// Tries the fallback combinations of m (each plus `extra`), in the fixed order.
bool FindFallback(const VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod m, VYN_Keymod extra,
                  VYN_Keycode *key)
{
    // 0xFFFF marks a combination that m does not contain, while the closing 0 always takes part.
    // Alt occurs in none of them, so an entry stored with Alt is found by an exact match only.
    const VYN_Keymod tries[] = {
        VYN_Keymod((m & VYN_KMOD_LEVEL5) ? VYN_KMOD_LEVEL5 : 0xFFFF),
        VYN_Keymod((m & (VYN_KMOD_SHIFT | VYN_KMOD_MODE)) == (VYN_KMOD_SHIFT | VYN_KMOD_MODE)
                       ? (VYN_KMOD_SHIFT | VYN_KMOD_MODE)
                       : 0xFFFF),
        VYN_Keymod((m & VYN_KMOD_MODE) ? VYN_KMOD_MODE : 0xFFFF),
        VYN_Keymod((m & VYN_KMOD_SHIFT) ? VYN_KMOD_SHIFT : 0xFFFF),
        0,
    };
    for (VYN_Keymod t : tries) {
        if (t == 0xFFFF) {
            continue;
        }
        const VYN_Keymod combo = VYN_Keymod(t | extra);
        // The caller has already tried m itself, so it is not looked up twice.
        if (combo != m && FindForward(keymap, scancode, combo, key)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Besides dropping modifiers that do not affect the layout, this widens any Shift or Alt bit to
// the full mask, so the left and right keys lead to the same table entry.
VYN_Keymod VYN_NormalizeKeymapModifiers(VYN_Keymod modstate)
{
    VYN_Keymod m = VYN_Keymod(modstate & kKeymapMods);
    if (m & VYN_KMOD_SHIFT) {
        m |= VYN_KMOD_SHIFT;
    }
    if (m & VYN_KMOD_ALT) {
        m |= VYN_KMOD_ALT;
    }
    return m;
}

// Zero-filled memory leaves the layout flags false and the reserved counter at 0, which counts as
// not yet started. If either table cannot be created, the rest is released and the caller gets
// null.
VYN_Keymap *VYN_CreateKeymap(bool auto_release)
{
    auto *keymap = static_cast<VYN_Keymap *>(VYN_calloc(1, sizeof(VYN_Keymap)));
    if (!keymap) {
        return nullptr;
    }
    keymap->auto_release = auto_release;
    keymap->scancode_to_keycode =
        HashTable_Create(256, false, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
    keymap->keycode_to_scancode =
        HashTable_Create(256, false, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
    if (!keymap->scancode_to_keycode || !keymap->keycode_to_scancode) {
        VYN_DestroyKeymap(keymap);
        return nullptr;
    }
    return keymap;
}

void VYN_DestroyKeymap(VYN_Keymap *keymap)
{
    if (!keymap) {
        return;
    }
    HashTable_Destroy(keymap->scancode_to_keycode);
    HashTable_Destroy(keymap->keycode_to_scancode);
    VYN_free(keymap);
}

// A null keymap and scancodes outside 1 to VYN_SCANCODE_COUNT - 1 are ignored without an error.
void VYN_SetKeymapEntry(VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod modstate, VYN_Keycode keycode)
{
    if (!keymap || int(scancode) <= 0 || int(scancode) >= VYN_SCANCODE_COUNT) {
        return;
    }
    const VYN_Keymod mods = VYN_NormalizeKeymapModifiers(modstate);
    const uint32_t forward = ForwardKey(scancode, mods);

    // The keycode this slot used to produce must not keep pointing back at it, or typing that
    // keycode again would yield the new one.
    const void *old = nullptr;
    if (HashTable_Find(keymap->scancode_to_keycode, KeyOf(forward), &old)) {
        const VYN_Keycode old_key = ValueOf(old);
        if (old_key == keycode) {
            return;
        }
        const void *back = nullptr;
        // The reverse entry may belong to another key with the same keycode, so it is removed only
        // if it names this exact slot.
        if (HashTable_Find(keymap->keycode_to_scancode, KeyOf(old_key), &back) && ValueOf(back) == forward) {
            HashTable_Remove(keymap->keycode_to_scancode, KeyOf(old_key));
        }
    }
    HashTable_Insert(keymap->scancode_to_keycode, KeyOf(forward), KeyOf(keycode), true);

    const void *existing = nullptr;
    bool replace = true;
    if (HashTable_Find(keymap->keycode_to_scancode, KeyOf(keycode), &existing)) {
        const VYN_Keymod existing_mods = VYN_Keymod(ValueOf(existing) >> 16);
        // Modifier sets are compared as numbers, so an unmodified key wins over a modified one in
        // whatever order they are added. With equal sets the scancode added first stays.
        replace = mods < existing_mods;
    }
    if (replace) {
        HashTable_Insert(keymap->keycode_to_scancode, KeyOf(keycode), KeyOf(forward), true);
    }
}

// Tries the exact combination, then weaker ones, then the built-in layout. Caps Lock is kept in
// the first round of fallbacks and dropped in the second: Shift with Caps tries both, then Caps,
// then Shift, then no modifiers.
VYN_Keycode VYN_GetKeymapKeycode(const VYN_Keymap *keymap, VYN_Scancode scancode, VYN_Keymod modstate)
{
    const VYN_Keymod m = VYN_NormalizeKeymapModifiers(modstate);
    if (keymap && int(scancode) >= 0 && int(scancode) < VYN_SCANCODE_COUNT) {
        VYN_Keycode key = VYNK_UNKNOWN;
        if (FindForward(keymap, scancode, m, &key)) {
            return key;
        }
        if (m != 0) {
            if (m & VYN_KMOD_CAPS) {
                if (FindFallback(keymap, scancode, m, VYN_KMOD_CAPS, &key)) {
                    return key;
                }
            }
            if (FindFallback(keymap, scancode, m, 0, &key)) {
                return key;
            }
        }
    }
    return DefaultKeycode(scancode, m);
}

VYN_Scancode VYN_GetKeymapScancode(const VYN_Keymap *keymap, VYN_Keycode keycode, VYN_Keymod *modstate)
{
    if (keymap) {
        const void *value = nullptr;
        if (HashTable_Find(keymap->keycode_to_scancode, KeyOf(keycode), &value)) {
            const uint32_t v = ValueOf(value);
            if (modstate) {
                *modstate = VYN_Keymod(v >> 16);
            }
            return VYN_Scancode(v & 0xFFFF);
        }
    }
    return DefaultScancode(keycode, modstate);
}

// Handing out 499 leaves the counter at 500, so the next call starts over at 400. That scancode
// may still be bound to an earlier character, which VYN_SetKeymapEntry unbinds when the new one is
// stored. The keymap must not be null.
VYN_Scancode VYN_GetKeymapNextReservedScancode(VYN_Keymap *keymap)
{
    if (keymap->next_reserved_scancode < 1 || keymap->next_reserved_scancode > 499) {
        keymap->next_reserved_scancode = VYN_SCANCODE_RESERVED;
    }
    return VYN_Scancode(keymap->next_reserved_scancode++);
}

// Scancode <-> keycode with the keycode options, and key names.
#include "VYN_internal.h"

#include "input/keymap.h"

namespace {

// The position fixes the keycode: entry i stands for VYNK_EXTENDED_MASK + 1 + i, in both
// VYN_GetKeyName and VYN_GetKeyFromName. Reordering the entries would change which key each name
// means.
const char *const kExtendedKeyNames[] = {"LeftTab",    "Level5Shift", "MultiKeyCompose", "Left Meta",
                                         "Right Meta", "Left Hyper",  "Right Hyper"};

// Turns keypad keys into their main keyboard equivalents. Digits and the period depend on Num
// Lock: keypad 7 gives '7' with it on and Home with it off. A scancode without a case keeps the
// key passed in.
VYN_Keycode HideNumpad(VYN_Scancode scancode, VYN_Keycode key, VYN_Keymod modstate)
{
    const bool num = (modstate & VYN_KMOD_NUM) != 0;
    switch (scancode) {
    case VYN_SCANCODE_KP_DIVIDE: return '/';
    case VYN_SCANCODE_KP_MULTIPLY: return '*';
    case VYN_SCANCODE_KP_MINUS: return '-';
    case VYN_SCANCODE_KP_PLUS: return '+';
    case VYN_SCANCODE_KP_ENTER: return VYNK_RETURN;
    case VYN_SCANCODE_KP_1: return num ? '1' : VYNK_END;
    case VYN_SCANCODE_KP_2: return num ? '2' : VYNK_DOWN;
    case VYN_SCANCODE_KP_3: return num ? '3' : VYNK_PAGEDOWN;
    case VYN_SCANCODE_KP_4: return num ? '4' : VYNK_LEFT;
    case VYN_SCANCODE_KP_5: return num ? '5' : VYNK_CLEAR;
    case VYN_SCANCODE_KP_6: return num ? '6' : VYNK_RIGHT;
    case VYN_SCANCODE_KP_7: return num ? '7' : VYNK_HOME;
    case VYN_SCANCODE_KP_8: return num ? '8' : VYNK_UP;
    case VYN_SCANCODE_KP_9: return num ? '9' : VYNK_PAGEUP;
    case VYN_SCANCODE_KP_0: return num ? '0' : VYNK_INSERT;
    case VYN_SCANCODE_KP_PERIOD: return num ? '.' : VYNK_DELETE;
    case VYN_SCANCODE_KP_EQUALS:
    case VYN_SCANCODE_KP_EQUALSAS400: return '=';
    case VYN_SCANCODE_KP_COMMA: return ',';
    case VYN_SCANCODE_KP_LEFTPAREN: return '(';
    case VYN_SCANCODE_KP_RIGHTPAREN: return ')';
    case VYN_SCANCODE_KP_LEFTBRACE: return '{';
    case VYN_SCANCODE_KP_RIGHTBRACE: return '}';
    case VYN_SCANCODE_KP_TAB: return VYNK_TAB;
    case VYN_SCANCODE_KP_BACKSPACE: return VYNK_BACKSPACE;
    case VYN_SCANCODE_KP_A: return 'a';
    case VYN_SCANCODE_KP_B: return 'b';
    case VYN_SCANCODE_KP_C: return 'c';
    case VYN_SCANCODE_KP_D: return 'd';
    case VYN_SCANCODE_KP_E: return 'e';
    case VYN_SCANCODE_KP_F: return 'f';
    case VYN_SCANCODE_KP_PERCENT: return '%';
    case VYN_SCANCODE_KP_LESS: return '<';
    case VYN_SCANCODE_KP_GREATER: return '>';
    case VYN_SCANCODE_KP_AMPERSAND: return '&';
    case VYN_SCANCODE_KP_COLON: return ':';
    case VYN_SCANCODE_KP_HASH: return '#';
    case VYN_SCANCODE_KP_SPACE: return ' ';
    case VYN_SCANCODE_KP_AT: return '@';
    case VYN_SCANCODE_KP_EXCLAM: return '!';
    case VYN_SCANCODE_KP_PLUSMINUS: return VYNK_PLUSMINUS;
    default: return key;
    }
}

// Writes 1 to 4 bytes without a terminator and returns the count, so the buffer needs room for
// four. For example 0x20AC takes the three-byte branch and gives E2 82 AC.
int EncodeUTF8(uint32_t ch, char *out)
{
    if (ch < 0x80) {
        out[0] = char(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = char(0xC0 | (ch >> 6));
        out[1] = char(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = char(0xE0 | (ch >> 12));
        out[1] = char(0x80 | ((ch >> 6) & 0x3F));
        out[2] = char(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | ((ch >> 18) & 0x07));
    out[1] = char(0x80 | ((ch >> 12) & 0x3F));
    out[2] = char(0x80 | ((ch >> 6) & 0x3F));
    out[3] = char(0x80 | (ch & 0x3F));
    return 4;
}

} // namespace

// For key events the modifiers do not take part in the keymap lookup, so a key reports the same
// keycode with or without Shift; modstate then matters only for Num Lock. Other callers get the
// plain lookup with their modifiers.
VYN_Keycode VYN_GetKeyFromScancode(VYN_Scancode scancode, VYN_Keymod modstate, bool key_event)
{
    if (!key_event) {
        return VYN_GetKeymapKeycode(VYN_GetCurrentKeymap(false), scancode, modstate);
    }
    const uint32_t options = VYN_GetKeycodeOptions();
    const VYN_Keymap *keymap = VYN_GetCurrentKeymap(true);
    VYN_Keymod mods = 0;
    // On layouts marked this way the number row gives digits only with Shift, so the lookup
    // pretends that Shift is held for the keys from 1 to 0.
    if ((options & VYN_KEYCODE_OPTION_FRENCH_NUMBERS) && keymap && keymap->french_numbers &&
        scancode >= VYN_SCANCODE_1 && scancode <= VYN_SCANCODE_0) {
        mods = VYN_KMOD_SHIFT;
    }
    VYN_Keycode key = VYN_GetKeymapKeycode(keymap, scancode, mods);
    if (options & VYN_KEYCODE_OPTION_HIDE_NUMPAD) {
        // Takes the real modstate rather than mods, which never carries Num Lock.
        key = HideNumpad(scancode, key, modstate);
    }
    return key;
}

VYN_Scancode VYN_GetScancodeFromKey(VYN_Keycode key, VYN_Keymod *modstate)
{
    // The lookup always gets a place to store the modifiers, so callers may pass null when they do
    // not need them.
    VYN_Keymod mods = 0;
    const VYN_Scancode scancode = VYN_GetKeymapScancode(VYN_GetCurrentKeymap(false), key, &mods);
    if (modstate) {
        *modstate = mods;
    }
    return scancode;
}

// Returns an empty string, not null, for a key out of range. The flag bits are tested first,
// because such keycodes are not characters and must not reach the UTF-8 encoder.
const char *VYN_GetKeyName(VYN_Keycode key)
{
    if (key & VYNK_SCANCODE_MASK) {
        const uint32_t s = key & ~VYNK_SCANCODE_MASK;
        if (s >= VYN_SCANCODE_COUNT) {
            VYN_SetInvalidParamError("scancode");
            return "";
        }
        return VYN_GetScancodeName(VYN_Scancode(s));
    }
    if (key & VYNK_EXTENDED_MASK) {
        const uint32_t index = key & ~VYNK_EXTENDED_MASK;
        // Indices start at 1, so 0 is rejected and the last valid index equals the array size.
        if (index < 1 || index > VYN_arraysize(kExtendedKeyNames)) {
            VYN_SetInvalidParamError("key");
            return "";
        }
        return kExtendedKeyNames[index - 1];
    }
    // These keys have character codes that would print as a control character, or as a blank for
    // the space, so they take the name of their scancode.
    switch (key) {
    case VYNK_BACKSPACE: return VYN_GetScancodeName(VYN_SCANCODE_BACKSPACE);
    case VYNK_TAB: return VYN_GetScancodeName(VYN_SCANCODE_TAB);
    case VYNK_RETURN: return VYN_GetScancodeName(VYN_SCANCODE_RETURN);
    case VYNK_ESCAPE: return VYN_GetScancodeName(VYN_SCANCODE_ESCAPE);
    case VYNK_SPACE: return VYN_GetScancodeName(VYN_SCANCODE_SPACE);
    case VYNK_DELETE: return VYN_GetScancodeName(VYN_SCANCODE_DELETE);
    default: break;
    }
    if ((key >= 'a' && key <= 'z') || key > 127) {
        // Letters are named by their capital form, as printed on the key.
        const VYN_Keymap *keymap = VYN_GetCurrentKeymap(true);
        VYN_Keymod mods = 0;
        const VYN_Scancode scancode = VYN_GetKeymapScancode(keymap, key, &mods);
        // A key that already needs Shift has no separate capital to look up.
        if (scancode != VYN_SCANCODE_UNKNOWN && !(mods & VYN_KMOD_SHIFT)) {
            const VYN_Keycode capital = VYN_GetKeymapKeycode(keymap, scancode, VYN_KMOD_SHIFT);
            // The shifted result is used only if it can be a capital: 'a' becomes 'A', but if
            // Shift turns an accented letter into '2', the letter keeps its own name.
            if ((capital >= 'A' && capital <= 'Z') || (capital > 127 && !(capital & VYNK_SCANCODE_MASK))) {
                key = capital;
            }
        }
    }
    // Four bytes at most plus the terminator that the zero fill provides. The buffer is local, so
    // the text is interned before it is returned.
    char text[5] = {0};
    EncodeUTF8(key, text);
    return VYN_InternThreadString(text);
}

// Tries the name as a single UTF-8 character, then as an extended key name, then as a scancode
// name. The first test depends on length, so "A" is a character while "Left Meta" moves on to the
// table.
VYN_Keycode VYN_GetKeyFromName(const char *name)
{
    if (!name) {
        return VYNK_UNKNOWN;
    }
    const unsigned char lead = static_cast<unsigned char>(name[0]);
    // The lead byte tells how long the sequence should be: 0xC3 falls below 0xE0 and means 2
    // bytes.
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Compare with the real length first so a truncated sequence is never read past its end.
    if (lead && VYN_strlen(name) == length) {
        uint32_t key = 0;
        switch (length) {
        case 1: key = lead; break;
        // For the bytes C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
        case 2: key = (uint32_t(lead & 0x1F) << 6) | (name[1] & 0x3F); break;
        case 3: key = (uint32_t(lead & 0x0F) << 12) | (uint32_t(name[1] & 0x3F) << 6) | (name[2] & 0x3F); break;
        default:
            key = (uint32_t(lead & 0x07) << 18) | (uint32_t(name[1] & 0x3F) << 12) |
                  (uint32_t(name[2] & 0x3F) << 6) | (name[3] & 0x3F);
            break;
        }
        VYN_Keymod mods = 0;
        const VYN_Scancode scancode = VYN_GetScancodeFromKey(key, &mods);
        // A character typed with Shift or Caps Lock is reduced to the unmodified key in the same
        // place, so "A" gives the same keycode as "a" where both share a key.
        if (mods & (VYN_KMOD_SHIFT | VYN_KMOD_CAPS)) {
            key = VYN_GetKeyFromScancode(scancode, 0, false);
        }
        return key;
    }
    for (size_t i = 0; i < VYN_arraysize(kExtendedKeyNames); ++i) {
        // Case is ignored, so "left meta" matches entry 3 and gives VYNK_EXTENDED_MASK + 4.
        if (VYN_strcasecmp(name, kExtendedKeyNames[i]) == 0) {
            return VYNK_EXTENDED_MASK + 1 + uint32_t(i);
        }
    }
    // Goes through the current keymap without modifiers, so the keycode for a scancode name
    // depends on the active layout.
    return VYN_GetKeyFromScancode(VYN_GetScancodeFromName(name), 0, false);
}

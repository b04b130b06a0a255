// Keyboard state: devices, key and modifier state, focus, key and text reports.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "input/keyboard_internal.h"
#include "input/keymap.h"
#include "input/mouse_internal.h"
#include "video/video_internal.h"

namespace {

// State shared by all the functions below. Only the name table is created thread-safe. The two
// arrays are indexed by scancode, and the slot of VYN_SCANCODE_UNKNOWN is never set because
// reports for it bypass them.
struct KeyboardState {
    VYN_Window *focus = nullptr;
    uint32_t keycode_options = 0;
    int num_keyboards = 0;
    VYN_KeyboardID *keyboards = nullptr;
    VYN_HashTable *names = nullptr; // id -> owned name copy (thread-safe table)
    bool keystate[VYN_SCANCODE_COUNT] = {};
    // Bits of the sources holding each key, which decide whether a press is new, a repeat or just
    // a second holder. Synthetic presses leave no bit, so a key can be down with a value of 0
    // here.
    uint8_t keysource[VYN_SCANCODE_COUNT] = {};
    VYN_Keymod modstate = 0;
    // Set when an auto-release press is accepted, so that a pump with nothing to release skips the
    // scan of the whole array.
    bool autorelease_pending = false;
    VYN_Keymap *keymap = nullptr;
    // True during shut-down, so that removing the devices posts no events.
    bool quitting = false;
};

KeyboardState g_keyboard;

// The ID itself is packed into the pointer to serve as a table key, so nothing is allocated for it
// and it must not be dereferenced.
const void *IDKey(VYN_KeyboardID id) { return reinterpret_cast<const void *>(static_cast<uintptr_t>(id)); }

// Rebuilds the option set by substring search, so separators and order in the hint do not matter.
// An absent or empty hint selects French numbers and Latin letters (0x02 | 0x04 = 0x06); other
// text starts from 0 and adds just the options it names. "none" wins over the rest, so
// "none,hide_numpad" gives 0.
void VYNCALL OnKeycodeOptions(void *, const char *, const char *, const char *hint)
{
    uint32_t options = 0;
    if (!hint || !*hint) {
        options = VYN_KEYCODE_OPTION_FRENCH_NUMBERS | VYN_KEYCODE_OPTION_LATIN_LETTERS;
    } else if (!VYN_strstr(hint, "none")) {
        if (VYN_strstr(hint, "hide_numpad")) {
            options |= VYN_KEYCODE_OPTION_HIDE_NUMPAD;
        }
        if (VYN_strstr(hint, "french_numbers")) {
            options |= VYN_KEYCODE_OPTION_FRENCH_NUMBERS;
        }
        if (VYN_strstr(hint, "latin_letters")) {
            options |= VYN_KEYCODE_OPTION_LATIN_LETTERS;
        }
    }
    g_keyboard.keycode_options = options;
}

// Gives the bit that is set for as long as the key is down. Lock keys yield 0 because the caller
// toggles their bits on the press instead.
VYN_Keymod ModifierOf(VYN_Scancode scancode)
{
    switch (scancode) {
    case VYN_SCANCODE_LCTRL: return VYN_KMOD_LCTRL;
    case VYN_SCANCODE_LSHIFT: return VYN_KMOD_LSHIFT;
    case VYN_SCANCODE_LALT: return VYN_KMOD_LALT;
    case VYN_SCANCODE_LGUI: return VYN_KMOD_LGUI;
    case VYN_SCANCODE_RCTRL: return VYN_KMOD_RCTRL;
    case VYN_SCANCODE_RSHIFT: return VYN_KMOD_RSHIFT;
    case VYN_SCANCODE_RALT: return VYN_KMOD_RALT;
    case VYN_SCANCODE_RGUI: return VYN_KMOD_RGUI;
    case VYN_SCANCODE_MODE: return VYN_KMOD_MODE;
    default: return 0;
    }
}

uint32_t FocusWindowID()
{
    return g_keyboard.focus ? g_keyboard.focus->id : 0;
}

// Hardware, auto-release and synthetic reports all come through here. The key and source arrays
// are updated first, then the modifiers, and then the event is queued. A false result means that
// no event was queued, not that the state is unchanged.
bool SendKeyboardKeyInternal(uint64_t timestamp, uint8_t source, VYN_KeyboardID keyboardID, int rawcode,
                             VYN_Scancode scancode, bool down)
{
    KeyboardState &kb = g_keyboard;
    const uint32_t type = down ? VYN_EVENT_KEY_DOWN : VYN_EVENT_KEY_UP;
    bool repeat = false;
    VYN_Keycode keycode = VYNK_UNKNOWN;

    if (int(scancode) > VYN_SCANCODE_UNKNOWN && int(scancode) < VYN_SCANCODE_COUNT) {
        if (!down) {
            // Releasing a key that is not down is dropped, so a known scancode never produces an
            // unmatched key-up event.
            if (!kb.keystate[scancode]) {
                return false;
            }
            kb.keystate[scancode] = false;
            // One release ends the press for all sources at once, whichever of them sent it.
            kb.keysource[scancode] = 0;
        } else {
            const uint8_t remembered = source & (VYN_KEYSOURCE_HARDWARE | VYN_KEYSOURCE_AUTORELEASE);
            if (kb.keystate[scancode]) {
                // A second source pressing a key that is already down only registers itself. An
                // auto-release press (4) followed by a hardware press (1) leaves 5 and queues
                // nothing, whereas the same source pressing again goes on as a repeat.
                if (!(kb.keysource[scancode] & source)) {
                    kb.keysource[scancode] |= remembered;
                    return false;
                }
                repeat = true;
            }
            kb.keysource[scancode] |= remembered;
            kb.keystate[scancode] = true;
        }
        // Translated with the modifiers as they were before this key, while the event below
        // carries the state after it. Pressing left Shift therefore reports its bit as already
        // set, and releasing it reports the bit as cleared.
        keycode = VYN_GetKeyFromScancode(scancode, kb.modstate, true);
        if (source == VYN_KEYSOURCE_AUTORELEASE && down) {
            kb.autorelease_pending = true;
        }
        // Repeats are kept out because a held Caps Lock would otherwise flip its bit over and
        // over. Lock bits change on the press alone and stay as they are on the release.
        if (!repeat) {
            const VYN_Keymod modifier = ModifierOf(scancode);
            if (modifier) {
                if (down) {
                    kb.modstate |= modifier;
                } else {
                    kb.modstate &= VYN_Keymod(~modifier);
                }
            } else if (down) {
                if (scancode == VYN_SCANCODE_CAPSLOCK) {
                    kb.modstate ^= VYN_KMOD_CAPS;
                } else if (scancode == VYN_SCANCODE_NUMLOCKCLEAR) {
                    kb.modstate ^= VYN_KMOD_NUM;
                } else if (scancode == VYN_SCANCODE_SCROLLLOCK) {
                    kb.modstate ^= VYN_KMOD_SCROLL;
                }
            }
        }
    } else if (rawcode == 0) {
        return false;
    } else {
        // A raw code without a usable scancode is still reported, with unknown scancode and
        // keycode and no change to the key state.
        scancode = VYN_SCANCODE_UNKNOWN;
    }

    bool posted = false;
    // The state is already up to date at this point, so disabling key events does not make
    // VYN_GetKeyboardState stale.
    if (VYN_EventEnabled(type)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = type;
        event.common.timestamp = timestamp;
        event.key.windowID = FocusWindowID();
        event.key.which = keyboardID;
        event.key.scancode = scancode;
        event.key.key = keycode;
        event.key.mod = kb.modstate;
        event.key.raw = uint16_t(rawcode);
        event.key.down = down;
        event.key.repeat = repeat;
        posted = VYN_PushEvent(&event);
    }

    // Alt-Tab out of a grabbed fullscreen window must still work.
    if (down && keycode == VYNK_TAB && (kb.modstate & VYN_KMOD_ALT) && kb.focus &&
        (kb.focus->flags & VYN_WINDOW_FULLSCREEN) && (kb.focus->flags & VYN_WINDOW_KEYBOARD_GRABBED) &&
        VYN_GetHintBoolean("VYN_ALLOW_ALT_TAB_WHILE_GRABBED", true)) {
        // The Tab press has been dealt with by now, and minimising does not depend on whether its
        // event was queued.
        VYN_MinimizeWindow(kb.focus);
    }
    return posted;
}

void VYNCALL AutoReleaseStep(void) { VYN_ReleaseAutoReleaseKeys(); }

} // namespace

// ---- Keymap ownership ---------------------------------------------------------------------

VYN_Keymap *VYN_GetCurrentKeymap(bool ignore_options)
{
    VYN_Keymap *keymap = g_keyboard.keymap;
    // The library's own keymap only holds input-method characters: no layout to filter.
    if (!ignore_options || !keymap || keymap->auto_release) {
        return keymap;
    }
    if (keymap->thai_keyboard) {
        return nullptr;
    }
    if ((g_keyboard.keycode_options & VYN_KEYCODE_OPTION_LATIN_LETTERS) && !keymap->latin_letters) {
        return nullptr;
    }
    return keymap;
}

void VYN_SetKeymap(VYN_Keymap *keymap)
{
    // Installing the current keymap again must not destroy it, hence the pointer comparison.
    // Passing null destroys the old keymap and leaves none installed.
    if (g_keyboard.keymap && g_keyboard.keymap != keymap) {
        VYN_DestroyKeymap(g_keyboard.keymap);
    }
    g_keyboard.keymap = keymap;
}

uint32_t VYN_GetKeycodeOptions(void)
{
    return g_keyboard.keycode_options;
}

// ---- Start-up and shut-down ---------------------------------------------------------------

bool VYN_InitKeyboard(void)
{
    g_keyboard.quitting = false;
    // Created before the hint callback and the pump hook are registered, so a failed start leaves
    // neither of them behind.
    g_keyboard.names = HashTable_Create(8, true, HashTable_HashID, HashTable_MatchID, HashTable_DestroyValue,
                                        nullptr);
    if (!g_keyboard.names) {
        return false;
    }
    VYN_AddHintCallback("VYN_KEYCODE_OPTIONS", OnKeycodeOptions, nullptr);
    VYN_event_hooks.keyboard_auto_release.store(AutoReleaseStep);
    return true;
}

// The hook goes first so that later pumps no longer call into this state while it is taken apart.
// Keys still held are cleared without key-up events. Arrays, focus and modifiers end at their
// initial values, ready for another VYN_InitKeyboard.
void VYN_QuitKeyboard(void)
{
    KeyboardState &kb = g_keyboard;
    kb.quitting = true;
    VYN_event_hooks.keyboard_auto_release.store(nullptr);
    // Each removal shortens the list, so walking from the end keeps the remaining indices valid
    // and shifts nothing.
    for (int i = kb.num_keyboards - 1; i >= 0; --i) {
        VYN_RemoveKeyboard(kb.keyboards[i]);
    }
    VYN_free(kb.keyboards);
    kb.keyboards = nullptr;
    kb.num_keyboards = 0;
    HashTable_Destroy(kb.names);
    kb.names = nullptr;
    VYN_DestroyKeymap(kb.keymap);
    kb.keymap = nullptr;
    VYN_RemoveHintCallback("VYN_KEYCODE_OPTIONS", OnKeycodeOptions, nullptr);
    kb.focus = nullptr;
    VYN_zeroa(kb.keystate);
    VYN_zeroa(kb.keysource);
    kb.modstate = 0;
    kb.autorelease_pending = false;
}

// ---- Devices ------------------------------------------------------------------------------

void VYN_AddKeyboard(VYN_KeyboardID keyboardID, const char *name)
{
    KeyboardState &kb = g_keyboard;
    for (int i = 0; i < kb.num_keyboards; ++i) {
        if (kb.keyboards[i] == keyboardID) {
            return;
        }
    }
    auto *list = static_cast<VYN_KeyboardID *>(VYN_realloc(kb.keyboards, (kb.num_keyboards + 1) * sizeof(VYN_KeyboardID)));
    if (!list) {
        return;
    }
    kb.keyboards = list;
    list[kb.num_keyboards++] = keyboardID;
    if (kb.names) {
        // A null name is stored as "Keyboard". Once inserted, the copy belongs to the table; only
        // a refused insert leaves it to be freed here.
        char *copy = VYN_strdup(name ? name : "Keyboard");
        // A failed copy leaves no entry: the lookup then reports the lack of memory.
        if (copy && !HashTable_Insert(kb.names, IDKey(keyboardID), copy, true)) {
            VYN_free(copy);
        }
    }
    if (VYN_EventEnabled(VYN_EVENT_KEYBOARD_ADDED)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_KEYBOARD_ADDED;
        event.kdevice.which = keyboardID;
        VYN_PushEvent(&event);
    }
}

// An unknown ID is ignored. The name stays in the table after removal, but
// VYN_GetKeyboardNameForID checks the ID list first and so no longer returns it.
void VYN_RemoveKeyboard(VYN_KeyboardID keyboardID)
{
    KeyboardState &kb = g_keyboard;
    int index = -1;
    for (int i = 0; i < kb.num_keyboards; ++i) {
        if (kb.keyboards[i] == keyboardID) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return;
    }
    // Closes the gap and keeps the order of the rest: removing index 1 of 4 moves 4 - 1 - 1 = 2
    // entries, and removing the last moves none.
    VYN_memmove(&kb.keyboards[index], &kb.keyboards[index + 1],
                size_t(kb.num_keyboards - index - 1) * sizeof(kb.keyboards[0]));
    --kb.num_keyboards;
    if (!kb.quitting && VYN_EventEnabled(VYN_EVENT_KEYBOARD_REMOVED)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_KEYBOARD_REMOVED;
        event.kdevice.which = keyboardID;
        VYN_PushEvent(&event);
    }
}

bool VYN_HasKeyboard(void)
{
    return g_keyboard.num_keyboards > 0;
}

// Returns a new array for the caller to free, ended by a 0 that count does not include. With no
// keyboards the array holds just that 0, so null means a failed allocation, and count is then 0.
VYN_KeyboardID *VYN_GetKeyboards(int *count)
{
    KeyboardState &kb = g_keyboard;
    if (count) {
        *count = 0;
    }
    auto *list = static_cast<VYN_KeyboardID *>(VYN_malloc((kb.num_keyboards + 1) * sizeof(VYN_KeyboardID)));
    if (!list) {
        return nullptr;
    }
    for (int i = 0; i < kb.num_keyboards; ++i) {
        list[i] = kb.keyboards[i];
    }
    list[kb.num_keyboards] = 0;
    if (count) {
        *count = kb.num_keyboards;
    }
    return list;
}

// The result is either a constant or a string owned by the name table, so callers must not free
// it.
const char *VYN_GetKeyboardNameForID(VYN_KeyboardID instance_id)
{
    KeyboardState &kb = g_keyboard;
    if (instance_id == 0) {
        return "Keyboard";
    }
    bool listed = false;
    for (int i = 0; i < kb.num_keyboards; ++i) {
        listed = listed || kb.keyboards[i] == instance_id;
    }
    if (!listed) {
        VYN_SetError("Keyboard %u not found", instance_id);
        return nullptr;
    }
    const void *name = nullptr;
    if (!kb.names || !HashTable_Find(kb.names, IDKey(instance_id), &name)) {
        VYN_OutOfMemory();
        return nullptr;
    }
    return static_cast<const char *>(name);
}

// ---- Key state ----------------------------------------------------------------------------

const bool *VYN_GetKeyboardState(int *numkeys)
{
    if (numkeys) {
        *numkeys = VYN_SCANCODE_COUNT;
    }
    return g_keyboard.keystate;
}

// Sends an ordinary release for each key still down, so key-up events go out and the bits of held
// modifiers clear along the way. Lock bits survive, since only presses flip them.
void VYN_ResetKeyboard(void)
{
    for (int s = VYN_SCANCODE_UNKNOWN + 1; s < VYN_SCANCODE_COUNT; ++s) {
        if (g_keyboard.keystate[s]) {
            SendKeyboardKeyInternal(0, VYN_KEYSOURCE_HARDWARE, 0, 0, VYN_Scancode(s), false);
        }
    }
}

VYN_Keymod VYN_GetModState(void)
{
    return g_keyboard.modstate;
}

// Overwrites the modifier bits alone: no key is pressed or released and no event is sent.
void VYN_SetModState(VYN_Keymod modstate)
{
    g_keyboard.modstate = modstate;
}

bool VYN_SendKeyboardKey(uint64_t timestamp, VYN_KeyboardID keyboardID, int rawcode, VYN_Scancode scancode,
                         bool down)
{
    return SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_HARDWARE, keyboardID, rawcode, scancode, down);
}

bool VYN_SendKeyboardKeyAutoRelease(uint64_t timestamp, VYN_Scancode scancode)
{
    return SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_AUTORELEASE, 0, 0, scancode, true);
}

void VYN_ReleaseAutoReleaseKeys(void)
{
    KeyboardState &kb = g_keyboard;
    if (!kb.autorelease_pending) {
        return;
    }
    for (int s = VYN_SCANCODE_UNKNOWN + 1; s < VYN_SCANCODE_COUNT; ++s) {
        // An equality test, not a bit test: a key with source 5 is held by the hardware too and
        // has to wait for its real release.
        if (kb.keysource[s] == VYN_KEYSOURCE_AUTORELEASE) {
            SendKeyboardKeyInternal(0, VYN_KEYSOURCE_AUTORELEASE, 0, 0, VYN_Scancode(s), false);
        }
    }
    kb.autorelease_pending = false;
}

// Types a character with the key that produces it. If there is none, a reserved scancode is bound
// to the character in the installed keymap, and a keymap is created first when none is installed.
void VYN_SendKeyboardUnicodeKey(uint64_t timestamp, uint32_t ch)
{
    // The built-in layout contains carriage return (13) but not line feed, so this lets a newline
    // match an existing key instead of using up a reserved scancode.
    if (ch == '\n') {
        ch = '\r';
    }
    VYN_Keymod mods = 0;
    VYN_Scancode scancode = VYN_GetScancodeFromKey(ch, &mods);
    if (scancode == VYN_SCANCODE_UNKNOWN && ch < VYNK_SCANCODE_MASK) {
        if (!g_keyboard.keymap) {
            VYN_Keymap *keymap = VYN_CreateKeymap(true);
            if (!keymap) {
                return;
            }
            g_keyboard.keymap = keymap;
        }
        scancode = VYN_GetKeymapNextReservedScancode(g_keyboard.keymap);
        VYN_SetKeymapEntry(g_keyboard.keymap, scancode, 0, ch);
        mods = 0;
    }
    // Shift goes down first so that the modifier state is in place when the key itself is
    // translated.
    if (mods & VYN_KMOD_SHIFT) {
        SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_SYNTHETIC, 0, 0, VYN_SCANCODE_LSHIFT, true);
    }
    // If the scancode is still unknown here, both calls do nothing, because the raw code is 0 as
    // well.
    SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_SYNTHETIC, 0, 0, scancode, true);
    SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_SYNTHETIC, 0, 0, scancode, false);
    if (mods & VYN_KMOD_SHIFT) {
        SendKeyboardKeyInternal(timestamp, VYN_KEYSOURCE_SYNTHETIC, 0, 0, VYN_SCANCODE_LSHIFT, false);
    }
}

// ---- Text ---------------------------------------------------------------------------------

void VYN_SendKeyboardText(const char *text)
{
    VYN_Window *focus = g_keyboard.focus;
    if (!focus || !VYN_TextInputActive(focus) || !text || !*text) {
        return;
    }
    const unsigned char first = static_cast<unsigned char>(*text);
    if (first < 0x20 || first == 0x7F || !VYN_EventEnabled(VYN_EVENT_TEXT_INPUT)) {
        return;
    }
    if (!VYN_GetHintBoolean("VYN2_COMPAT", false)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_TEXT_INPUT;
        event.text.windowID = focus->id;
        // The queued event outlives this call, so it gets its own copy of the caller's text.
        // Without a copy no event is sent.
        event.text.text = VYN_CreateTemporaryString(text);
        if (event.text.text) {
            VYN_PushEvent(&event);
        }
        return;
    }
    // Older applications expect pieces that fit a 32-byte buffer, cut between characters.
    constexpr size_t kMaxPiece = 31;
    size_t remaining = VYN_strlen(text);
    while (remaining > 0) {
        size_t piece = remaining < kMaxPiece ? remaining : kMaxPiece;
        if (piece < remaining) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to
            // where one starts. With 30 ASCII bytes before a 3-byte character, byte 31 is a
            // continuation and byte 30 the lead, so the piece shrinks from 31 to 30.
            while (piece > 0 && (static_cast<unsigned char>(text[piece]) & 0xC0) == 0x80) {
                --piece;
            }
            // Malformed text may offer no character start to cut at. Taking the full length keeps
            // the loop advancing, as a piece of 0 bytes would repeat forever.
            if (piece == 0) {
                piece = remaining < kMaxPiece ? remaining : kMaxPiece;
            }
        }
        char *copy = static_cast<char *>(VYN_AllocateTemporaryMemory(piece + 1));
        if (!copy) {
            return;
        }
        VYN_memcpy(copy, text, piece);
        copy[piece] = '\0';
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_TEXT_INPUT;
        event.text.windowID = focus->id;
        event.text.text = copy;
        VYN_PushEvent(&event);
        text += piece;
        remaining -= piece;
    }
}

// ---- Focus --------------------------------------------------------------------------------

VYN_Window *VYN_GetKeyboardFocus(void)
{
    return g_keyboard.focus;
}

bool VYN_SetKeyboardFocus(VYN_Window *window)
{
    KeyboardState &kb = g_keyboard;
    if (window && (!VYN_ObjectValid(window, VYN_OBJECT_WINDOW) || window->is_destroying)) {
        return VYN_SetError("Invalid window");
    }
    VYN_Window *old = kb.focus;
    if (old && !window) {
        // Done while kb.focus still names the old window, so the key-up events carry its ID rather
        // than 0. Moving the focus straight to another window skips this, and held keys stay down.
        VYN_ResetKeyboard();
        if (VYN_GetRelativeMouseModeState()) {
            VYN_SetRelativeMouseMode(false);
            if (old->flags & VYN_WINDOW_MINIMIZED) {
                VYN_WarpMouseToLastPosition(old);
            }
        }
    }
    if (old != window) {
        if (old && VYN_ObjectValid(old, VYN_OBJECT_WINDOW)) {
            VYN_SendWindowEvent(old, VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
        }
        // The lost event is sent before this assignment and the gained event after it, so
        // VYN_GetKeyboardFocus names the window concerned during both.
        kb.focus = window;
        if (window) {
            VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
        }
    }
    VYN_UpdateRelativeMouseMode();
    return true;
}

// Key reporting: repeat, sources, modifiers, auto-release, reset, focus, Alt-Tab, characters
// from the input method, text input and the keyboard list.
#include "input_fixture.h"

using input_test::Drain;

namespace {

// Feeds key, text and device reports into the keyboard layer and checks the events and the state
// that come out. The tests share the fixture's window and one event queue, so a test drains the
// queue before the step it wants to measure. KeyEvents does that for key events and throws away
// the other types it meets on the way. Polling also pumps, and a pump can itself release keys, so
// the moment of a drain matters as much as the calls before it.
std::vector<VYN_KeyboardEvent> KeyEvents()
{
    std::vector<VYN_KeyboardEvent> keys;
    for (const VYN_Event &e : Drain({VYN_EVENT_KEY_DOWN, VYN_EVENT_KEY_UP})) {
        keys.push_back(e.key);
    }
    return keys;
}

class KeyboardTest : public InputTest {};

TEST_F(KeyboardTest, SecondPressFromSameSourceIsRepeatAndStrayReleasePostsNothing)
{
    FocusWindow();
    EXPECT_TRUE(VYN_SendKeyboardKey(0, 1, 29, VYN_SCANCODE_A, true));
    EXPECT_TRUE(VYN_SendKeyboardKey(0, 1, 29, VYN_SCANCODE_A, true));
    // B was never pressed, so there is nothing to release: the call returns false and adds no
    // third event to the two of A.
    EXPECT_FALSE(VYN_SendKeyboardKey(0, 1, 30, VYN_SCANCODE_B, false));
    auto keys = KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[0].repeat);
    EXPECT_TRUE(keys[1].repeat);
    EXPECT_EQ(keys[0].windowID, VYN_GetWindowID(window));
    EXPECT_EQ(keys[0].which, 1u);
    EXPECT_EQ(keys[0].scancode, uint32_t(VYN_SCANCODE_A));
    EXPECT_EQ(keys[0].key, VYNK_A);
    // The values passed to the call come back in the event: the 1 as which and the 29 as raw.
    EXPECT_EQ(keys[0].raw, 29);
    int numkeys = 0;
    EXPECT_TRUE(VYN_GetKeyboardState(&numkeys)[VYN_SCANCODE_A]);
    // The state array has 512 entries, so 511 is the last scancode it can be indexed with.
    EXPECT_EQ(numkeys, 512);
}

TEST_F(KeyboardTest, PressFromAnotherSourceOnlyAddsTheSource)
{
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_A, true);
    Drain();
    // A is already down from the hardware, so this press returns false and posts nothing. It is
    // still recorded as a second holder of the key, which the next pump lets go of.
    EXPECT_FALSE(VYN_SendKeyboardKeyAutoRelease(0, VYN_SCANCODE_A));
    EXPECT_TRUE(KeyEvents().empty());
    // The hardware still holds it: the pump's auto-release leaves it down.
    Drain();
    EXPECT_TRUE(VYN_GetKeyboardState(nullptr)[VYN_SCANCODE_A]);
}

TEST_F(KeyboardTest, AutoReleaseKeysGoUpAtTheNextPump)
{
    // SetUp has emptied the queue and nothing polls between here and KeyEvents, so the press is
    // still queued when the pump adds the release. One drain therefore returns both.
    EXPECT_TRUE(VYN_SendKeyboardKeyAutoRelease(0, VYN_SCANCODE_B));
    auto keys = KeyEvents(); // the pump of this poll releases the key
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_TRUE(keys[0].down);
    EXPECT_FALSE(keys[1].down);
    EXPECT_EQ(keys[1].scancode, uint32_t(VYN_SCANCODE_B));
    EXPECT_FALSE(VYN_GetKeyboardState(nullptr)[VYN_SCANCODE_B]);
}

TEST_F(KeyboardTest, ModifiersAndToggles)
{
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LSHIFT, true);
    auto keys = KeyEvents();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].mod, VYN_KMOD_LSHIFT); // the event already carries its own modifier
    EXPECT_EQ(VYN_GetModState(), VYN_KMOD_LSHIFT);
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LSHIFT, true); // repeat: no change
    // One release undoes both presses, because a repeat is not counted as a second hold of Shift.
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LSHIFT, false);
    EXPECT_EQ(VYN_GetModState(), 0);

    // Lock keys behave differently from held modifiers: the bit outlives the release. The first
    // press and release leave it set, the second pair clears it.
    struct Case {
        VYN_Scancode scancode;
        VYN_Keymod bit;
    } toggles[] = {{VYN_SCANCODE_CAPSLOCK, VYN_KMOD_CAPS},
                   {VYN_SCANCODE_NUMLOCKCLEAR, VYN_KMOD_NUM},
                   {VYN_SCANCODE_SCROLLLOCK, VYN_KMOD_SCROLL}};
    for (const Case &c : toggles) {
        VYN_SendKeyboardKey(0, 1, 0, c.scancode, true);
        VYN_SendKeyboardKey(0, 1, 0, c.scancode, false);
        // Masking with the case's own bit keeps the check apart from the other lock bits.
        EXPECT_EQ(VYN_GetModState() & c.bit, c.bit) << c.scancode;
        VYN_SendKeyboardKey(0, 1, 0, c.scancode, true);
        VYN_SendKeyboardKey(0, 1, 0, c.scancode, false);
        EXPECT_EQ(VYN_GetModState() & c.bit, 0) << c.scancode;
    }
    // Held modifiers set their bit only while the key is down. The comparison below is for the
    // whole state, so a bit left over from a toggle or from the previous case would fail it.
    struct Mod {
        VYN_Scancode scancode;
        VYN_Keymod bit;
    } mods[] = {{VYN_SCANCODE_LCTRL, 0x40},  {VYN_SCANCODE_RCTRL, 0x80},  {VYN_SCANCODE_LALT, 0x100},
                {VYN_SCANCODE_RALT, 0x200},  {VYN_SCANCODE_LGUI, 0x400},  {VYN_SCANCODE_RGUI, 0x800},
                {VYN_SCANCODE_RSHIFT, 0x2},  {VYN_SCANCODE_MODE, 0x4000}};
    for (const Mod &m : mods) {
        VYN_SendKeyboardKey(0, 1, 0, m.scancode, true);
        EXPECT_EQ(VYN_GetModState(), m.bit) << m.scancode;
        VYN_SendKeyboardKey(0, 1, 0, m.scancode, false);
        EXPECT_EQ(VYN_GetModState(), 0) << m.scancode;
    }
    VYN_SetModState(VYN_KMOD_CAPS);
    EXPECT_EQ(VYN_GetModState(), VYN_KMOD_CAPS);
}

TEST_F(KeyboardTest, ScancodeOutsideRangeIsPostedOnlyWithRawCode)
{
    // With neither a scancode nor a raw code the event would identify no key, so it is refused.
    EXPECT_FALSE(VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_UNKNOWN, true));
    EXPECT_TRUE(VYN_SendKeyboardKey(0, 1, 300, VYN_SCANCODE_UNKNOWN, true));
    // 600 lies past the 512 entries of the key state. The event is posted for its raw code, with
    // the scancode reduced to 0.
    EXPECT_TRUE(VYN_SendKeyboardKey(0, 1, 301, VYN_Scancode(600), true));
    auto keys = KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    // Both presses arrive with scancode 0, yet the second is no repeat: an unknown key has no held
    // state to compare with.
    for (const auto &k : keys) {
        EXPECT_EQ(k.scancode, 0u);
        EXPECT_EQ(k.key, 0u);
        EXPECT_FALSE(k.repeat);
    }
    EXPECT_EQ(keys[1].raw, 301);
}

TEST_F(KeyboardTest, ResetReleasesEveryKeyAndFocusLossResets)
{
    FocusWindow();
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_A, true);
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LCTRL, true);
    // The two presses are taken out here, so the two events counted after the reset can only be
    // releases.
    Drain();
    VYN_ResetKeyboard();
    auto keys = KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[0].down);
    EXPECT_FALSE(keys[1].down);
    // Releasing Ctrl through the reset also clears its modifier bit.
    EXPECT_EQ(VYN_GetModState(), 0);

    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_Z, true);
    Drain();
    ASSERT_TRUE(VYN_SetKeyboardFocus(nullptr));
    // Asking for both types in one call keeps their order in the queue, which is what the indices
    // below check.
    auto events = Drain({VYN_EVENT_KEY_UP, VYN_EVENT_WINDOW_FOCUS_LOST});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_KEY_UP));
    EXPECT_EQ(events[0].key.windowID, VYN_GetWindowID(window)); // released while still focused
    EXPECT_EQ(events[1].type, uint32_t(VYN_EVENT_WINDOW_FOCUS_LOST));
    EXPECT_EQ(VYN_GetKeyboardFocus(), nullptr);
}

TEST_F(KeyboardTest, FocusChecksTheWindow)
{
    // Dropping the focus first makes the next call a real change, whatever focus the new window
    // had, so exactly one gained event is due.
    ASSERT_TRUE(VYN_SetKeyboardFocus(nullptr));
    Drain();
    ASSERT_TRUE(VYN_SetKeyboardFocus(window));
    EXPECT_EQ(VYN_GetKeyboardFocus(), window);
    auto events = Drain({VYN_EVENT_WINDOW_FOCUS_GAINED});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window.windowID, VYN_GetWindowID(window));
    int bogus = 0;
    // The address of an int is a pointer that belongs to no window. The call has to refuse it with
    // an error instead of using it as one.
    EXPECT_FALSE(VYN_SetKeyboardFocus(reinterpret_cast<VYN_Window *>(&bogus)));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    VYN_DestroyWindow(window);
    window = nullptr;
    // Destroying the focused window also clears the focus, so no pointer to the dead window is
    // handed out.
    EXPECT_EQ(VYN_GetKeyboardFocus(), nullptr);
}

// The driver hook is a plain function pointer and cannot capture a local, so FakeMinimize reports
// through this flag. It has to be cleared before each attempt.
bool g_minimized = false;
void FakeMinimize(VideoDevice *, VYN_Window *) { g_minimized = true; }

TEST_F(KeyboardTest, AltTabMinimisesGrabbedFullscreenWindowUnlessHintForbids)
{
    FocusWindow();
    VideoDevice *device = VYN_GetVideoDevice();
    device->MinimizeWindow = FakeMinimize;
    // Writing the flags directly gives the window the state that Alt-Tab handling looks at,
    // without asking the driver for fullscreen or a grab.
    window->flags |= VYN_WINDOW_FULLSCREEN | VYN_WINDOW_KEYBOARD_GRABBED;
    for (bool allowed : {true, false}) {
        g_minimized = false;
        VYN_SetHint("VYN_ALLOW_ALT_TAB_WHILE_GRABBED", allowed ? "1" : "0");
        VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LALT, true);
        VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_TAB, true);
        // Both keys go up again before the next round. Otherwise its presses would be repeats of
        // keys still held.
        VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_TAB, false);
        VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_LALT, false);
        EXPECT_EQ(g_minimized, allowed);
    }
    // Without the grab, Alt-Tab is the application's.
    g_minimized = false;
    VYN_SetHint("VYN_ALLOW_ALT_TAB_WHILE_GRABBED", "1");
    window->flags &= ~VYN_WINDOW_KEYBOARD_GRABBED;
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_RALT, true);
    VYN_SendKeyboardKey(0, 1, 0, VYN_SCANCODE_TAB, true);
    EXPECT_FALSE(g_minimized);
    // The window was never really made fullscreen, so the flag is taken back before TearDown shuts
    // video down.
    window->flags &= ~VYN_WINDOW_FULLSCREEN;
}

TEST_F(KeyboardTest, CharacterKeysUseTheLayoutOrSyntheticScancodes)
{
    VYN_SendKeyboardUnicodeKey(0, 'A');
    auto keys = KeyEvents();
    // A capital needs Shift in the layout, so one character becomes four events: Shift down, A
    // down, A up, Shift up.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].scancode, uint32_t(VYN_SCANCODE_LSHIFT));
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[1].scancode, uint32_t(VYN_SCANCODE_A));
    EXPECT_EQ(keys[1].which, 0u);
    EXPECT_EQ(keys[1].mod, VYN_KMOD_LSHIFT);
    EXPECT_EQ(keys[3].scancode, uint32_t(VYN_SCANCODE_LSHIFT));
    EXPECT_FALSE(keys[3].down);

    // A line feed is sent as the Return key, and without Shift: one press and one release.
    VYN_SendKeyboardUnicodeKey(0, '\n');
    keys = KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].scancode, uint32_t(VYN_SCANCODE_RETURN));
    EXPECT_EQ(keys[0].key, VYNK_RETURN);

    // These characters are not in the built-in layout, so each new one is given its own scancode,
    // counting up from 400. Each call posts a press and a release, which puts the presses at
    // indices 0, 2 and 4.
    VYN_SendKeyboardUnicodeKey(0, 0xE9);
    VYN_SendKeyboardUnicodeKey(0, 0xFC);
    VYN_SendKeyboardUnicodeKey(0, 0xE9); // known now: same scancode again
    keys = KeyEvents();
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].scancode, 400u);
    EXPECT_EQ(keys[0].key, 0xE9u);
    EXPECT_EQ(keys[2].scancode, 401u);
    EXPECT_EQ(keys[2].key, 0xFCu);
    EXPECT_EQ(keys[4].scancode, 400u);
    // Starting from 1 shows that the lookup writes the modifiers itself, as 0 is expected
    // afterwards.
    VYN_Keymod mod = 1;
    EXPECT_EQ(VYN_GetScancodeFromKey(0xFC, &mod), VYN_Scancode(401));
    EXPECT_EQ(mod, 0);
}

TEST_F(KeyboardTest, ReusedSyntheticScancodeForgetsItsOldCharacter)
{
    // 100 characters use up 400-499; the 101st takes 400 from the first.
    for (uint32_t i = 0; i < 101; ++i) {
        VYN_SendKeyboardUnicodeKey(0, 0x4E00 + i);
    }
    Drain();
    // 0x4E00 + 100 is the 101st character, the one that took over scancode 400.
    EXPECT_EQ(VYN_GetScancodeFromKey(0x4E00 + 100, nullptr), VYN_Scancode(400));
    // The first character must not come back as the 101st.
    VYN_SendKeyboardUnicodeKey(0, 0x4E00);
    auto keys = KeyEvents();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 0x4E00u);
    // If the old link from 0x4E00 to 400 had survived, this key would be sent with the scancode
    // that now means 0x4E64.
    EXPECT_NE(keys[0].scancode, 400u);
    EXPECT_EQ(VYN_GetKeyFromScancode(VYN_Scancode(keys[0].scancode), 0, false), 0x4E00u);
}

TEST_F(KeyboardTest, TextInputNeedsFocusAndActiveTextInput)
{
    // Of the six texts sent in this test only the last is posted. This one comes before the focus
    // is set, the next while text input is stopped.
    VYN_SendKeyboardText("lost");
    ASSERT_TRUE(VYN_SetKeyboardFocus(window));
    VYN_StopTextInput(window);
    VYN_SendKeyboardText("inactive");
    ASSERT_TRUE(VYN_StartTextInput(window));
    // Even with focus and active text input, empty text, a null pointer and text that begins with
    // a control character post nothing.
    VYN_SendKeyboardText("");
    VYN_SendKeyboardText(nullptr);
    VYN_SendKeyboardText("\x01control");
    VYN_SendKeyboardText("hello");
    auto events = Drain({VYN_EVENT_TEXT_INPUT});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_STREQ(events[0].text.text, "hello");
    EXPECT_EQ(events[0].text.windowID, VYN_GetWindowID(window));
}

TEST_F(KeyboardTest, CompatibilityModeCutsTextBetweenCharacters)
{
    ASSERT_TRUE(VYN_SetKeyboardFocus(window));
    ASSERT_TRUE(VYN_StartTextInput(window));
    VYN_SetHint("VYN2_COMPAT", "1");
    const std::string forty(40, 'x');
    VYN_SendKeyboardText(forty.c_str());
    auto events = Drain({VYN_EVENT_TEXT_INPUT});
    // An event in this mode carries at most 31 bytes of text, so 40 characters become 31 and 9.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::string(events[0].text.text), std::string(31, 'x'));
    EXPECT_EQ(std::string(events[1].text.text), std::string(9, 'x'));

    const std::string split = std::string(30, 'y') + "\xC3\xA9" + "z"; // byte 31 is inside "é"
    VYN_SendKeyboardText(split.c_str());
    events = Drain({VYN_EVENT_TEXT_INPUT});
    // The text is 33 bytes long. A cut after 31 would separate the two bytes of the accented
    // letter, so the first event stops at 30 and the second takes the remaining three bytes.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::string(events[0].text.text), std::string(30, 'y'));
    EXPECT_EQ(std::string(events[1].text.text), "\xC3\xA9z");
}

TEST_F(KeyboardTest, KeyboardList)
{
    EXPECT_FALSE(VYN_HasKeyboard());
    VYN_AddKeyboard(5, nullptr);
    // ID 5 is already listed: this call posts no event and does not rename the keyboard, as the
    // name check below shows.
    VYN_AddKeyboard(5, "again");
    VYN_AddKeyboard(9, "Pad");
    auto added = Drain({VYN_EVENT_KEYBOARD_ADDED});
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].kdevice.which, 5u);
    EXPECT_TRUE(VYN_HasKeyboard());
    int count = -1;
    VYN_KeyboardID *ids = VYN_GetKeyboards(&count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], 5u);
    EXPECT_EQ(ids[1], 9u);
    // The array has one entry more than count says, a closing 0. The caller owns it and releases
    // it with VYN_free.
    EXPECT_EQ(ids[2], 0u);
    VYN_free(ids);
    EXPECT_STREQ(VYN_GetKeyboardNameForID(5), "Keyboard");
    EXPECT_STREQ(VYN_GetKeyboardNameForID(9), "Pad");
    // ID 0 is not in the list but still has the general name, whereas an unknown ID gives null and
    // an error.
    EXPECT_STREQ(VYN_GetKeyboardNameForID(0), "Keyboard");
    EXPECT_EQ(VYN_GetKeyboardNameForID(7), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Keyboard 7 not found");

    VYN_RemoveKeyboard(5);
    // Removing an ID that is already gone posts nothing, so one removed event is expected for two
    // calls.
    VYN_RemoveKeyboard(5);
    auto removed = Drain({VYN_EVENT_KEYBOARD_REMOVED});
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(VYN_GetKeyboardNameForID(5), nullptr);
    EXPECT_TRUE(VYN_HasKeyboard());
}

} // namespace

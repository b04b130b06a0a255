// Per-window text input, its properties and area, and the on-screen keyboard rule and events.
#include "textinput_fixture.h"

#include "input/keyboard_internal.h"
#include "video/screen_keyboard_internal.h"
#include "video/text_input_internal.h"

using textinput_test::Count;
using textinput_test::Device;
using textinput_test::DrainTypes;

namespace {

// These tests cover text input for each window, both on the plain dummy driver and with fake
// driver operations. The fakes append their names to g_calls, so the order and number of driver
// calls can be compared as one string. The TextInput fixture clears the log and creates a window;
// a test that wants the log must also call InstallFakeDriver. Whether the screen keyboard is
// requested depends on the hint, on an attached physical keyboard and on a shown flag, which the
// platform notifications move.
std::string g_calls;
// When false, FakeStart sets "start refused" and fails; g_area_result does the same for
// FakeUpdateArea.
bool g_start_result = true;
bool g_area_result = true;

void FakeShowKeyboard(VideoDevice *, VYN_Window *, VYN_PropertiesID props)
{
    // Logs the properties ID, so "show(0);" means the keyboard was requested without properties.
    g_calls += "show(" + std::to_string(props) + ");";
}
void FakeHideKeyboard(VideoDevice *, VYN_Window *) { g_calls += "hide;"; }
bool FakeStart(VideoDevice *, VYN_Window *, VYN_PropertiesID)
{
    g_calls += "start;";
    if (!g_start_result) {
        VYN_SetError("start refused");
    }
    return g_start_result;
}
bool FakeStop(VideoDevice *, VYN_Window *)
{
    g_calls += "stop;";
    return true;
}
void FakeSetProperties(VideoDevice *, VYN_Window *, VYN_PropertiesID) { g_calls += "props;"; }
bool FakeUpdateArea(VideoDevice *, VYN_Window *window)
{
    // Reads the width from the window, since the operation gets no rectangle. The library must
    // therefore store the area before it calls the driver.
    g_calls += "area(" + std::to_string(window->text_input_rect.w) + ");";
    if (!g_area_result) {
        VYN_SetError("area refused");
    }
    return g_area_result;
}

class TextInput : public DummyVideo {
protected:
    void SetUp() override
    {
        // Must come first: the window needs running video. The base class empties the event queue
        // before the window exists, so events from creating it may still be queued, and tests
        // should count by type.
        DummyVideo::SetUp();
        g_calls.clear();
        g_start_result = true;
        g_area_result = true;
        window = VYN_CreateWindow("text", 100, 80, 0);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the window without checking it.
        ASSERT_NE(window, nullptr) << VYN_GetError();
    }
    // Changes the running device's own table, so it needs started video and must come before the
    // calls to be logged. Tests that leave it out run with what the dummy driver offers.
    void InstallFakeDriver()
    {
        VideoDevice *device = Device();
        device->ShowScreenKeyboard = FakeShowKeyboard;
        device->HideScreenKeyboard = FakeHideKeyboard;
        device->StartTextInput = FakeStart;
        device->StopTextInput = FakeStop;
        device->SetTextInputProperties = FakeSetProperties;
        device->UpdateTextInputArea = FakeUpdateArea;
    }
    VYN_Window *window = nullptr;
};

TEST(TextInputWithoutVideo, EveryCallNamesTheMissingVideoFirst)
{
    // Each row passes a null window, yet the missing video is reported, so that check comes before
    // the window check. Lambdas without captures turn into plain function pointers, which lets
    // calls with different parameters share one table.
    const std::vector<std::pair<const char *, bool (*)()>> calls = {
        {"StartTextInput", [] { return VYN_StartTextInput(nullptr); }},
        {"StartTextInputWithProperties", [] { return VYN_StartTextInputWithProperties(nullptr, 1); }},
        {"TextInputActive", [] { return VYN_TextInputActive(nullptr); }},
        {"StopTextInput", [] { return VYN_StopTextInput(nullptr); }},
        {"SetTextInputArea", [] { return VYN_SetTextInputArea(nullptr, nullptr, 0); }},
        {"GetTextInputArea", [] { return VYN_GetTextInputArea(nullptr, nullptr, nullptr); }},
        {"ClearComposition", [] { return VYN_ClearComposition(nullptr); }},
        {"ScreenKeyboardShown", [] { return VYN_ScreenKeyboardShown(nullptr); }},
    };
    for (const auto &[name, call] : calls) {
        // Cleared for each row, or the message of the row before would satisfy the check.
        VYN_ClearError();
        EXPECT_FALSE(call()) << name;
        EXPECT_STREQ(VYN_GetError(), "Video subsystem has not been initialized") << name;
    }
    VYN_ClearError();
    // This query answers false without video and, unlike the calls above, sets no error.
    EXPECT_FALSE(VYN_HasScreenKeyboardSupport());
    EXPECT_STREQ(VYN_GetError(), "");
}

TEST_F(TextInput, NullWindowIsInvalid)
{
    EXPECT_FALSE(VYN_StartTextInput(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    EXPECT_FALSE(VYN_TextInputActive(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
    EXPECT_FALSE(VYN_ScreenKeyboardShown(nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid window");
}

TEST_F(TextInput, StartAndStopFollowTheWindowFlag)
{
    // A second window shows that the active state belongs to one window: starting or stopping one
    // must leave the other as it was.
    VYN_Window *other = VYN_CreateWindow("other", 10, 10, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(VYN_TextInputActive(window));
    ASSERT_TRUE(VYN_StartTextInput(window));
    EXPECT_TRUE(VYN_TextInputActive(window));
    EXPECT_FALSE(VYN_TextInputActive(other));
    ASSERT_TRUE(VYN_StartTextInput(window)); // again: still active
    ASSERT_TRUE(VYN_StartTextInput(other));
    ASSERT_TRUE(VYN_StopTextInput(window));
    EXPECT_FALSE(VYN_TextInputActive(window));
    EXPECT_TRUE(VYN_TextInputActive(other));
    ASSERT_TRUE(VYN_StopTextInput(window)); // stopping twice is fine
    EXPECT_TRUE(VYN_ClearComposition(window));
    // Without the fakes, the dummy driver reports no screen keyboard.
    EXPECT_FALSE(VYN_HasScreenKeyboardSupport());
}

TEST_F(TextInput, ADestroyedActiveWindowDoesNotMakeANewOneActive)
{
    ASSERT_TRUE(VYN_StartTextInput(window));
    VYN_DestroyWindow(window);
    // The new window may get the memory of the destroyed one, so active state left behind under
    // the old pointer would show up here.
    VYN_Window *next = VYN_CreateWindow("next", 10, 10, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(VYN_TextInputActive(next));
    // The fixture's pointer no longer refers to a live window, so it is cleared to prevent later
    // use.
    window = nullptr;
}

TEST_F(TextInput, PropertiesAreCopiedAndReplaced)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, VYN_TEXTINPUT_TYPE_TEXT_EMAIL);
    ASSERT_TRUE(VYN_StartTextInputWithProperties(window, props));
    // Destroyed straight after the start, so the reads below only work if the window keeps its own
    // copy.
    VYN_DestroyProperties(props);
    const VYN_PropertiesID copy = window->text_input_props;
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, props);
    EXPECT_EQ(VYN_GetTextInputType(copy), VYN_TEXTINPUT_TYPE_TEXT_EMAIL);

    // Restarting while active only replaces the properties.
    ASSERT_TRUE(VYN_StartTextInput(window));
    // A start without properties drops the old copy and puts the ID back to 0, which stands for
    // none.
    EXPECT_EQ(window->text_input_props, 0u);
    EXPECT_TRUE(VYN_TextInputActive(window));
}

TEST_F(TextInput, PropertyReadersAndTheirDefaults)
{
    // A set with nothing in it shows the defaults: plain text, autocorrect on, multiline on.
    const VYN_PropertiesID props = VYN_CreateProperties();
    EXPECT_EQ(VYN_GetTextInputType(props), VYN_TEXTINPUT_TYPE_TEXT);
    EXPECT_TRUE(VYN_GetTextInputAutocorrect(props));
    EXPECT_TRUE(VYN_GetTextInputMultiline(props));

    // With no capitalization set, the reader derives it from the type: sentences for text, words
    // for names, none for email and numbers.
    const struct {
        int type;
        int capitalization;
    } defaults[] = {
        {VYN_TEXTINPUT_TYPE_TEXT, VYN_CAPITALIZE_SENTENCES},
        {VYN_TEXTINPUT_TYPE_TEXT_NAME, VYN_CAPITALIZE_WORDS},
        {VYN_TEXTINPUT_TYPE_TEXT_EMAIL, VYN_CAPITALIZE_NONE},
        {VYN_TEXTINPUT_TYPE_NUMBER, VYN_CAPITALIZE_NONE},
    };
    for (const auto &c : defaults) {
        VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, c.type);
        EXPECT_EQ(VYN_GetTextInputCapitalization(props), c.capitalization) << c.type;
    }
    // The type is still NUMBER from the last row, whose default is no capitalization, so LETTERS
    // shows that the property wins over the type.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_CAPITALIZATION_NUMBER, VYN_CAPITALIZE_LETTERS);
    EXPECT_EQ(VYN_GetTextInputCapitalization(props), VYN_CAPITALIZE_LETTERS);

    // The multiline property is not set yet, so the hint can turn its default from true to false.
    VYN_SetHint(VYN_HINT_RETURN_KEY_HIDES_IME, "1");
    EXPECT_FALSE(VYN_GetTextInputMultiline(props));
    VYN_SetBooleanProperty(props, VYN_PROP_TEXTINPUT_MULTILINE_BOOLEAN, true);
    EXPECT_TRUE(VYN_GetTextInputMultiline(props)); // the property wins over the hint
    VYN_DestroyProperties(props);
}

TEST_F(TextInput, AreaIsStoredAndNullResetsIt)
{
    const VYN_Rect area = {5, 6, 70, 20};
    ASSERT_TRUE(VYN_SetTextInputArea(window, &area, 12));
    VYN_Rect got = {};
    int cursor = -1;
    ASSERT_TRUE(VYN_GetTextInputArea(window, &got, &cursor));
    EXPECT_EQ(got.x, 5);
    EXPECT_EQ(got.y, 6);
    EXPECT_EQ(got.w, 70);
    EXPECT_EQ(got.h, 20);
    EXPECT_EQ(cursor, 12);
    // Both outputs are optional.
    EXPECT_TRUE(VYN_GetTextInputArea(window, nullptr, nullptr));

    // With a null area the cursor argument is ignored too: 33 goes in and 0 comes back.
    ASSERT_TRUE(VYN_SetTextInputArea(window, nullptr, 33));
    ASSERT_TRUE(VYN_GetTextInputArea(window, &got, &cursor));
    EXPECT_EQ(got.x, 0);
    EXPECT_EQ(got.y, 0);
    EXPECT_EQ(got.w, 0);
    EXPECT_EQ(got.h, 0);
    EXPECT_EQ(cursor, 0);
}

TEST_F(TextInput, DriverOperationsInOrder)
{
    InstallFakeDriver();
    const VYN_PropertiesID props = VYN_CreateProperties();
    ASSERT_TRUE(VYN_StartTextInputWithProperties(window, props));
    // The driver gets the properties first, then the keyboard request, then the start. The ID
    // shown is the caller's, not that of the window's copy.
    EXPECT_EQ(g_calls, "props;show(" + std::to_string(props) + ");start;");

    // Restart: the driver is not started again; the keyboard is re-shown while not shown.
    g_calls.clear();
    ASSERT_TRUE(VYN_StartTextInput(window));
    EXPECT_EQ(g_calls, "props;show(0);");

    // Once the platform reports the keyboard, it is not asked to show it again.
    VYN_SendScreenKeyboardShown();
    // The shown flag is moved by the platform's notification, not by the request to show. That is
    // why the restart above asked a second time and the one below does not.
    g_calls.clear();
    ASSERT_TRUE(VYN_StartTextInput(window));
    EXPECT_EQ(g_calls, "props;");

    g_calls.clear();
    ASSERT_TRUE(VYN_StopTextInput(window));
    // The driver stops text input before the keyboard is hidden.
    EXPECT_EQ(g_calls, "stop;hide;");
    g_calls.clear();
    ASSERT_TRUE(VYN_StopTextInput(window)); // inactive: only the keyboard, still reported shown
    EXPECT_EQ(g_calls, "hide;");
    VYN_SendScreenKeyboardHidden();
    // With input inactive and the keyboard reported hidden, a further stop has nothing left to
    // tell the driver.
    g_calls.clear();
    ASSERT_TRUE(VYN_StopTextInput(window));
    EXPECT_EQ(g_calls, "");
    VYN_DestroyProperties(props);
}

TEST_F(TextInput, ScreenKeyboardHint)
{
    InstallFakeDriver();
    // No physical keyboard is attached on the dummy driver.
    const struct {
        // Null stands for the unset hint.
        const char *hint;
        bool shown;
    } cases[] = {
        {nullptr, true}, {"auto", true}, {"AUTO", true}, {"1", true}, {"0", false}, {"false", false},
    };
    // With no physical keyboard, an unset hint acts like "auto", whose case does not matter, and
    // "false" works like "0".
    for (const auto &c : cases) {
        VYN_SetHint(VYN_HINT_ENABLE_SCREEN_KEYBOARD, c.hint);
        g_calls.clear();
        ASSERT_TRUE(VYN_StartTextInput(window));
        // Looks for the request alone, because the start also logs "props;" and "start;" whatever
        // the hint says.
        EXPECT_EQ(g_calls.find("show(") != std::string::npos, c.shown) << (c.hint ? c.hint : "(unset)");
        EXPECT_EQ(VYN_ScreenKeyboardEnabled(), c.shown);
        // Each row must begin inactive. The keyboard is never reported as shown here, so every
        // start is free to request it again.
        ASSERT_TRUE(VYN_StopTextInput(window));
    }
}

TEST_F(TextInput, PhysicalKeyboardKeepsTheScreenKeyboardAwayUnlessAuto)
{
    InstallFakeDriver();
    VYN_AddKeyboard(7, "physical");
    ASSERT_TRUE(VYN_HasKeyboard());
    // Here unset and "auto" part ways: with a keyboard attached the unset hint keeps the screen
    // keyboard away, while "auto" and "1" still bring it up.
    const struct {
        const char *hint;
        bool shown;
    } cases[] = {{nullptr, false}, {"auto", true}, {"Auto", true}, {"0", false}, {"1", true}};
    for (const auto &c : cases) {
        VYN_SetHint(VYN_HINT_ENABLE_SCREEN_KEYBOARD, c.hint);
        g_calls.clear();
        ASSERT_TRUE(VYN_StartTextInput(window));
        EXPECT_EQ(g_calls.find("show(") != std::string::npos, c.shown) << (c.hint ? c.hint : "(unset)");
        ASSERT_TRUE(VYN_StopTextInput(window));
    }
    // Takes back the keyboard added above, under the same ID.
    VYN_RemoveKeyboard(7);
}

TEST_F(TextInput, DriverFailuresFailTheCallButKeepTheState)
{
    InstallFakeDriver();
    g_start_result = false;
    const VYN_PropertiesID props = VYN_CreateProperties();
    EXPECT_FALSE(VYN_StartTextInputWithProperties(window, props));
    EXPECT_STREQ(VYN_GetError(), "start refused");
    // When the driver refuses to start, the window is not marked active.
    EXPECT_FALSE(VYN_TextInputActive(window));
    EXPECT_NE(window->text_input_props, 0u); // the properties were already replaced

    g_area_result = false;
    const VYN_Rect area = {1, 2, 30, 4};
    // The area is stored before the driver is asked, so the width of 30 can be read back although
    // the call fails.
    EXPECT_FALSE(VYN_SetTextInputArea(window, &area, 3));
    EXPECT_STREQ(VYN_GetError(), "area refused");
    VYN_Rect got = {};
    ASSERT_TRUE(VYN_GetTextInputArea(window, &got, nullptr));
    EXPECT_EQ(got.w, 30);
    VYN_DestroyProperties(props);
}

TEST_F(TextInput, KeyboardNotificationsPostOnRealChangesOnly)
{
    // Each notification is sent twice. Only the first of a pair changes the flag and posts an
    // event, which gives one event of each type.
    VYN_SendScreenKeyboardShown();
    VYN_SendScreenKeyboardShown();
    EXPECT_TRUE(VYN_ScreenKeyboardShown(window));
    VYN_SendScreenKeyboardHidden();
    VYN_SendScreenKeyboardHidden();
    EXPECT_FALSE(VYN_ScreenKeyboardShown(window));
    // Drained once and kept, because draining empties the queue and both counts need the same
    // list.
    const std::vector<uint32_t> types = DrainTypes();
    EXPECT_EQ(Count(types, VYN_EVENT_SCREEN_KEYBOARD_SHOWN), 1);
    EXPECT_EQ(Count(types, VYN_EVENT_SCREEN_KEYBOARD_HIDDEN), 1);

    // A disabled event type still moves the flag.
    VYN_SetEventEnabled(VYN_EVENT_SCREEN_KEYBOARD_SHOWN, false);
    VYN_SendScreenKeyboardShown();
    EXPECT_TRUE(VYN_ScreenKeyboardShown(window));
    EXPECT_EQ(Count(DrainTypes(), VYN_EVENT_SCREEN_KEYBOARD_SHOWN), 0);
}

// A plain TEST with no fixture, so no device is running. The test passes if the two calls simply
// return.
TEST(ScreenKeyboardWithoutVideo, NotificationsDoNothing)
{
    VYN_SendScreenKeyboardShown();
    VYN_SendScreenKeyboardHidden();
    SUCCEED();
}

} // namespace

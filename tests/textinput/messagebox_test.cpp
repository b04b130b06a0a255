// Message boxes: argument checks, the private copy handed to whoever draws the box, the choice
// between the running driver and the drivers' bootstrap functions, and the failure report.
#include "textinput_fixture.h"

#include "input/keyboard_internal.h"
#include "video/messagebox_internal.h"

using textinput_test::Device;

namespace {

// These tests call the message box functions with fake boxes that draw nothing. BootstrapBox and
// DriverBox both pass the data to Record, which copies it into g_shown and then answers as the
// g_box globals tell it. A test installs the bootstrap, or sets the operation on the running
// device, makes the public call and reads back what was recorded. SetUp resets the globals, so a
// test sets its own answers after that, before the call.
struct Shown {
    std::string via;
    uint32_t flags = 0;
    std::string title, message;
    std::vector<std::string> buttons;
    std::vector<uint32_t> button_flags;
    std::vector<int> button_ids;
    // Compares addresses, not text: true when the box got a different pointer from g_caller_title.
    // While that global is null, a non-null title also counts as copied, so the field only tells
    // something once a test has set it.
    bool copied_title = false;
    // Taken from inside the box, so a test can see 1 here and 0 after the call has returned.
    int count_while_shown = 0;
};
std::vector<Shown> g_shown;
const char *g_caller_title = nullptr;
bool g_box_result = true;
// Null makes Record leave the error alone, which is how a test plays a box that fails without
// saying why.
const char *g_box_error = nullptr;
int g_box_answer = 0;

bool Record(const char *via, const VYN_MessageBoxData *data, int *buttonID)
{
    Shown s;
    s.via = via;
    s.flags = data->flags;
    // A null text is stored as "<null>" to tell it from an empty one; a std::string must not be
    // built from a null pointer.
    s.title = data->title ? data->title : "<null>";
    s.message = data->message ? data->message : "<null>";
    s.copied_title = data->title != g_caller_title;
    for (int i = 0; i < data->numbuttons; ++i) {
        s.buttons.emplace_back(data->buttons[i].text);
        s.button_flags.push_back(data->buttons[i].flags);
        s.button_ids.push_back(data->buttons[i].buttonID);
    }
    s.count_while_shown = VYN_GetMessageBoxCount();
    g_shown.push_back(s);
    if (g_box_error) {
        VYN_SetError("%s", g_box_error);
    }
    // The answer is written on success only. There is no null check, so the library must pass a
    // real pointer even when its own caller gave nullptr, as ArgumentChecks does.
    if (g_box_result) {
        *buttonID = g_box_answer;
    }
    return g_box_result;
}

bool BootstrapBox(const VYN_MessageBoxData *data, int *buttonID)
{
    return Record("bootstrap", data, buttonID);
}
bool DriverBox(VideoDevice *, const VYN_MessageBoxData *data, int *buttonID)
{
    return Record("driver", data, buttonID);
}

// The name "testbox" is what the driver hint is compared with in the hint test.
const VideoBootstrap kBoxBootstrap = {"testbox", "message boxes only", nullptr, BootstrapBox, false};

class MessageBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        g_caller_title = nullptr;
        g_box_result = true;
        g_box_error = nullptr;
        g_box_answer = 0;
    }
    void TearDown() override
    {
        // The library quits first, so the bootstrap is still installed while it shuts down.
        VYN_Quit();
        VYN_SetVideoTestBootstrap(nullptr);
    }
    // Zeroes the struct so that fields not set here are null or 0. Count and pointer are not
    // checked against each other, which lets a test build a bad pair such as (nullptr, 2). The
    // button array is not copied and must outlive the call under test.
    static VYN_MessageBoxData Box(const VYN_MessageBoxButtonData *buttons, int count)
    {
        VYN_MessageBoxData data;
        VYN_zero(data);
        data.flags = VYN_MESSAGEBOX_WARNING;
        data.title = "T";
        data.message = "M";
        data.numbuttons = count;
        data.buttons = buttons;
        return data;
    }
};

TEST_F(MessageBox, ArgumentChecks)
{
    // With a working box installed, a refusal below can only come from the argument checks.
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    EXPECT_FALSE(VYN_ShowMessageBox(nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'messageboxdata' is invalid");
    VYN_MessageBoxData data = Box(nullptr, -1);
    EXPECT_FALSE(VYN_ShowMessageBox(&data, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid number of buttons");
    // A count without buttons would send the drawing code past the end of nothing.
    data = Box(nullptr, 2);
    EXPECT_FALSE(VYN_ShowMessageBox(&data, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'messageboxdata->buttons' is invalid");
    EXPECT_TRUE(g_shown.empty());

    data = Box(nullptr, 0); // zero buttons are accepted
    EXPECT_TRUE(VYN_ShowMessageBox(&data, nullptr)) << VYN_GetError();
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_TRUE(g_shown[0].buttons.empty());
}

TEST_F(MessageBox, NoMessageSystem)
{
    VYN_SetError("stale");
    EXPECT_FALSE(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr));
    EXPECT_STREQ(VYN_GetError(), "No message system available");
    EXPECT_EQ(VYN_GetMessageBoxCount(), 0);

    // The dummy driver brings no box of its own, so running video changes nothing.
    ASSERT_TRUE(video_test::StartVideo("dummy"));
    EXPECT_FALSE(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr));
    EXPECT_STREQ(VYN_GetError(), "No message system available");
}

TEST_F(MessageBox, SimpleBoxHasOneOkButtonAndPrivateTexts)
{
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    VYN_SetError("stale");
    ASSERT_TRUE(VYN_ShowSimpleMessageBox(VYN_MESSAGEBOX_ERROR, nullptr, nullptr, nullptr));
    // A box that succeeds must also clear the error left from before.
    EXPECT_STREQ(VYN_GetError(), "");
    ASSERT_EQ(g_shown.size(), 1u);
    const Shown &s = g_shown[0];
    EXPECT_EQ(s.via, "bootstrap");
    EXPECT_EQ(s.flags, VYN_MESSAGEBOX_ERROR);
    // The null title arrives as an empty text, not as "<null>", so the box never sees the caller's
    // null.
    EXPECT_EQ(s.title, "");
    EXPECT_EQ(s.message, "");
    EXPECT_EQ(s.buttons, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(s.button_flags, (std::vector<uint32_t>{3u}));
    EXPECT_EQ(s.button_ids, (std::vector<int>{0}));
    EXPECT_EQ(s.count_while_shown, 1);
    EXPECT_EQ(VYN_GetMessageBoxCount(), 0);

    // Set before the call, because Record compares pointers while the box is up.
    g_caller_title = "caller's title";
    ASSERT_TRUE(VYN_ShowSimpleMessageBox(0, g_caller_title, "m", nullptr));
    EXPECT_EQ(g_shown[1].title, "caller's title");
    EXPECT_TRUE(g_shown[1].copied_title);
}

TEST_F(MessageBox, ChosenButtonAndFailureMessage)
{
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    const VYN_MessageBoxButtonData buttons[] = {
        {VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 10, "Yes"},
        {VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 20, "No"},
    };
    VYN_MessageBoxData data = Box(buttons, 2);
    // This is the ID of the second button. The caller gets the ID back, not the index, which would
    // be 1.
    g_box_answer = 20;
    int chosen = -1;
    ASSERT_TRUE(VYN_ShowMessageBox(&data, &chosen));
    EXPECT_EQ(chosen, 20);
    EXPECT_EQ(g_shown[0].button_ids, (std::vector<int>{10, 20}));

    g_box_result = false;
    g_box_error = "host said no";
    // Reset so that a write to the caller's variable on failure would show.
    chosen = -1;
    EXPECT_FALSE(VYN_ShowMessageBox(&data, &chosen));
    EXPECT_STREQ(VYN_GetError(), "host said no");
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(VYN_GetMessageBoxCount(), 0);

    // Now the box fails without setting an error. The text "host said no" from the last call must
    // not survive; the general message takes its place.
    g_box_error = nullptr;
    EXPECT_FALSE(VYN_ShowMessageBox(&data, &chosen));
    EXPECT_STREQ(VYN_GetError(), "No message system available");
}

TEST_F(MessageBox, HintNamesTheDriversToTryExactly)
{
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    // The name must match a whole list entry, ignoring case. "testbo" and "xtestbox" only resemble
    // it and find nothing, while "dummy,testbox" gets there with its second entry.
    const struct {
        const char *hint;
        bool shown;
    } cases[] = {
        {"testbox", true}, {"TESTBOX", true}, {"dummy,testbox", true}, {"testbo", false},
        {"dummy", false},  {"xtestbox", false}, {"", true},
    };
    for (const auto &c : cases) {
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, c.hint);
        g_shown.clear();
        EXPECT_EQ(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr), c.shown) << c.hint;
        EXPECT_EQ(g_shown.size(), c.shown ? 1u : 0u) << c.hint;
    }
}

TEST_F(MessageBox, RunningDriverComesFirst)
{
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    ASSERT_TRUE(video_test::StartVideo("dummy"));
    // The operation table belongs to the running device, so it can only be changed after video has
    // started. The bootstrap is installed too and could answer, so "driver" below proves the
    // order.
    Device()->ShowMessageBox = DriverBox;
    ASSERT_TRUE(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr));
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].via, "driver");

    // Without the driver operation the bootstrap functions answer, as the hint allows.
    Device()->ShowMessageBox = nullptr;
    VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy,testbox");
    ASSERT_TRUE(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr));
    // Index 1, because the driver's box is still the first record.
    EXPECT_EQ(g_shown[1].via, "bootstrap");
}

TEST_F(MessageBox, FocusAndHiddenCursorComeBack)
{
    VYN_SetVideoTestBootstrap(&kBoxBootstrap);
    ASSERT_TRUE(video_test::StartVideo("dummy"));
    VYN_Window *window = VYN_CreateWindow("owner", 50, 50, 0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VYN_SetKeyboardFocus(window));
    ASSERT_TRUE(VYN_HideCursor());
    // The lambda returns the cursor state as its result, so the call below succeeds only if the
    // cursor was visible during the box.
    Device()->ShowMessageBox = [](VideoDevice *, const VYN_MessageBoxData *, int *) {
        // While the box is up the cursor is shown.
        return VYN_CursorVisible();
    };
    EXPECT_TRUE(VYN_ShowSimpleMessageBox(0, "t", "m", window)) << VYN_GetError();
    EXPECT_FALSE(VYN_CursorVisible());
    EXPECT_EQ(VYN_GetKeyboardFocus(), window);
    EXPECT_EQ(VYN_GetMessageBoxCount(), 0);
}

} // namespace

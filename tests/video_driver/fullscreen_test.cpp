// Fullscreen through a driver: exclusive modes, the driver's answers (failed, done, pending),
// geometry reported by the driver, fullscreen-only devices, minimising and focus loss.
#include "test_video_fixture.h"

namespace {

// Every test starts with a 400x300 window on the primary display, which has been given three
// modes, so a test can pick an exclusive mode from the list or ask for one outside it. The desktop
// is 1920x1080, the size expected whenever fullscreen is entered without an exclusive mode.
class Fullscreen : public TestVideo {
protected:
    void SetUp() override
    {
        TestVideo::SetUp();
        display = VYN_GetPrimaryDisplay();
        const VYN_DisplayMode modes[] = { Mode(1920, 1080, 60), Mode(1280, 720, 60), Mode(800, 600, 60) };
        VYN_TestVideo_SetModes(display, modes, 3);
        window = VYN_CreateWindow("fs", 400, 300, 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use window
        // without a null check.
        ASSERT_NE(window, nullptr) << VYN_GetError();
        // Creating the window causes events and driver calls of its own. They are thrown away here
        // so that event counts and log checks cover only what the test did.
        video_test::DrainVideoEvents();
        VYN_TestVideo_ClearCallLog();
    }
    bool IsFullscreen() const { return (VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN) != 0; }
    void ExpectSize(int w, int h) const
    {
        int ww = 0, wh = 0;
        VYN_GetWindowSize(window, &ww, &wh);
        EXPECT_EQ(ww, w);
        EXPECT_EQ(wh, h);
    }
    VYN_DisplayID display = 0;
    VYN_Window *window = nullptr;
};

TEST_F(Fullscreen, ExclusiveModeSwitchesTheDisplayAndBack)
{
    VYN_DisplayMode wanted = Mode(1280, 720, 60);
    ASSERT_TRUE(VYN_SetWindowFullscreenMode(window, &wanted)) << VYN_GetError();
    const VYN_DisplayMode *listed = VYN_GetWindowFullscreenMode(window);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->w, 1280);

    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true)) << VYN_GetError();
    EXPECT_TRUE(IsFullscreen());
    EXPECT_TRUE(LogHas("SetDisplayMode(1280x720)"));
    EXPECT_EQ(VYN_GetCurrentDisplayMode(display)->w, 1280);
    // These calls return pointers, so the check compares identity, not contents. During exclusive
    // fullscreen the current mode is a separate object; after leaving, it must be the desktop mode
    // object itself again, which the EXPECT_EQ further down relies on.
    EXPECT_NE(VYN_GetCurrentDisplayMode(display), VYN_GetDesktopDisplayMode(display));
    ExpectSize(1280, 720);
    EXPECT_EQ(VYN_GetWindowFullscreenMode(window)->w, 1280);
    auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_DISPLAY_CURRENT_MODE_CHANGED), 1);
    // Without a driver fullscreen operation the core sends the enter event itself.
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 1);

    ASSERT_TRUE(VYN_SetWindowFullscreen(window, false));
    EXPECT_FALSE(IsFullscreen());
    EXPECT_EQ(VYN_GetCurrentDisplayMode(display), VYN_GetDesktopDisplayMode(display));
    // The pointer check above covers the core's own record; this one shows that the driver was
    // also told to switch the hardware mode back.
    EXPECT_TRUE(LogHas("SetDisplayMode(1920x1080)"));
    ExpectSize(400, 300);
}

// With the driver operation enabled, a success answer settles the state at once: the fullscreen
// flag has already changed when the call returns, both on entry and on exit.
TEST_F(Fullscreen, DriverAnswersDecideTheEvents)
{
    VYN_TestVideo_EnableOp("SetWindowFullscreen", true);
    VYN_TestVideo_SetFullscreenResult(VYN_FULLSCREEN_SUCCEEDED);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    EXPECT_TRUE(LogHas("SetWindowFullscreen(1)"));
    EXPECT_TRUE(IsFullscreen());
    ExpectSize(1920, 1080);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, false));
    EXPECT_TRUE(LogHas("SetWindowFullscreen(0)"));
    EXPECT_FALSE(IsFullscreen());
    // A driver that does fullscreen itself reports the windowed size when it has it back.
    ExpectSize(1920, 1080);
    // The resize report brings the windowed size back, and the position is then the centred one
    // again: (1920 - 400) / 2 = 760.
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, 400, 300);
    ExpectSize(400, 300);
    int x = -1, y = -1;
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, (1920 - 400) / 2);
}

// A pending answer still makes the call return true, so true means the request was accepted, not
// that the window is fullscreen. The flag and the enter event both wait until the driver reports
// the change.
TEST_F(Fullscreen, APendingAnswerWaitsForTheDriversEvent)
{
    VYN_TestVideo_EnableOp("SetWindowFullscreen", true);
    VYN_TestVideo_SetFullscreenResult(VYN_FULLSCREEN_PENDING);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    EXPECT_FALSE(IsFullscreen());
    // Draining here also empties the queue, so the count of 1 at the end can only come from the
    // driver's event.
    EXPECT_EQ(video_test::CountEvents(video_test::DrainVideoEvents(), VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_ENTER_FULLSCREEN, 0, 0);
    EXPECT_TRUE(IsFullscreen());
    EXPECT_EQ(video_test::CountEvents(video_test::DrainVideoEvents(), VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 1);
}

TEST_F(Fullscreen, AFailedEntryFallsBackToWindowed)
{
    VYN_TestVideo_EnableOp("SetWindowFullscreen", true);
    VYN_TestVideo_SetFullscreenResult(VYN_FULLSCREEN_FAILED);
    // An exclusive mode is chosen so that a failed entry has something to roll back: the display
    // goes to 800x600 for the attempt and must return to the desktop mode when the driver says no.
    VYN_DisplayMode wanted = Mode(800, 600, 60);
    ASSERT_TRUE(VYN_SetWindowFullscreenMode(window, &wanted));
    EXPECT_FALSE(VYN_SetWindowFullscreen(window, true));
    EXPECT_FALSE(IsFullscreen());
    // The exclusive mode was undone.
    EXPECT_TRUE(LogHas("SetDisplayMode(800x600)"));
    EXPECT_TRUE(LogHas("SetDisplayMode(1920x1080)"));
    EXPECT_EQ(VYN_GetCurrentDisplayMode(display), VYN_GetDesktopDisplayMode(display));
    EXPECT_FALSE(VYN_GetVideoDisplay(display)->exclusive_mode_active);
    ExpectSize(400, 300);
}

TEST_F(Fullscreen, ADriverThatRefusesToLeaveKeepsTheWindowFullscreen)
{
    VYN_TestVideo_EnableOp("SetWindowFullscreen", true);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    // The failure is set only after the entry, because setting it earlier would make the entry
    // fail and leave nothing to exit from. The flag then has to stay set, since the driver still
    // shows the window fullscreen.
    VYN_TestVideo_SetFullscreenResult(VYN_FULLSCREEN_FAILED);
    EXPECT_FALSE(VYN_SetWindowFullscreen(window, false));
    EXPECT_TRUE(IsFullscreen());
}

TEST_F(Fullscreen, AModeNotInTheListIsRefused)
{
    // The display offers 1920x1080, 1280x720 and 800x600, so 1000x700 matches none of them. The
    // refusal must not block a later valid request.
    VYN_DisplayMode odd = Mode(1000, 700, 60);
    EXPECT_FALSE(VYN_SetWindowFullscreenMode(window, &odd));
    EXPECT_STREQ(VYN_GetError(), "Invalid fullscreen display mode");
    VYN_DisplayMode no_display = Mode(800, 600, 60);
    no_display.displayID = 0; // the primary display
    EXPECT_TRUE(VYN_SetWindowFullscreenMode(window, &no_display));
    // The stored mode carries the real display ID in place of the 0 that was passed in.
    EXPECT_EQ(VYN_GetWindowFullscreenMode(window)->displayID, display);
}

// Minimising gives the display back to the desktop but keeps the fullscreen flag, and that flag is
// what lets the restore event switch to 1280x720 again without a new request.
TEST_F(Fullscreen, MinimisingLeavesTheExclusiveModeAndRestoringReturns)
{
    VYN_DisplayMode wanted = Mode(1280, 720, 60);
    ASSERT_TRUE(VYN_SetWindowFullscreenMode(window, &wanted));
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_MINIMIZED, 0, 0);
    EXPECT_EQ(VYN_GetCurrentDisplayMode(display), VYN_GetDesktopDisplayMode(display));
    EXPECT_TRUE(IsFullscreen()); // still wanted
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESTORED, 0, 0);
    EXPECT_EQ(VYN_GetCurrentDisplayMode(display)->w, 1280);
}

TEST_F(Fullscreen, FocusLossMinimisesWhenTheHintSaysSo)
{
    // Without this operation the driver has no minimise call to log, and both log checks below
    // would lose their meaning.
    VYN_TestVideo_EnableOp("MinimizeWindow", true);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
    EXPECT_FALSE(LogHas("MinimizeWindow")); // desktop fullscreen, hint unset: stays
    VYN_SetHint(VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    // The gain and loss are repeated because the hint is applied when focus is lost. The log had
    // no MinimizeWindow entry after the first round, so a match now comes from this one.
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
    EXPECT_TRUE(LogHas("MinimizeWindow"));
}

TEST_F(Fullscreen, ExclusiveFullscreenMinimisesOnFocusLossByDefault)
{
    VYN_TestVideo_EnableOp("MinimizeWindow", true);
    // The chosen mode is what separates this from the desktop fullscreen case above: here the
    // window is minimised although the hint is never set.
    VYN_DisplayMode wanted = Mode(800, 600, 60);
    ASSERT_TRUE(VYN_SetWindowFullscreenMode(window, &wanted));
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
    EXPECT_TRUE(LogHas("MinimizeWindow"));
}

// With this capability the core sets the fullscreen flag but leaves the size alone until the
// driver reports it, so the window still measures 400 wide where the other tests expect 1920.
class ReportedGeometry : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_SetCaps(VIDEO_DEVICE_CAP_REPORTS_FULLSCREEN_GEOMETRY); }
};

TEST_F(ReportedGeometry, TheCoreDoesNotSynthesiseTheGeometry)
{
    VYN_Window *window = VYN_CreateWindow("fs", 400, 300, 0);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    int w = 0, h = 0;
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 400); // the driver will report the size
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
}

class FullscreenOnly : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_SetCaps(VIDEO_DEVICE_CAP_FULLSCREEN_ONLY); }
};

TEST_F(FullscreenOnly, EveryWindowIsFullscreen)
{
    // Neither the zero flags nor the 400x300 request holds on such a device: the window comes out
    // fullscreen at the size of the desktop.
    VYN_Window *window = VYN_CreateWindow("w", 400, 300, 0);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    int w = 0, h = 0;
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

class TwoDisplayFullscreen : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_SetInitialDisplays(2); }
};

TEST_F(TwoDisplayFullscreen, FullscreenGoesToTheDisplayTheWindowIsOn)
{
    int count = 0;
    VYN_DisplayID *ids = VYN_GetDisplays(&count);
    ASSERT_EQ(count, 2);
    // The ID is copied out before the array is freed.
    const VYN_DisplayID second = ids[1];
    VYN_free(ids);
    const VYN_PropertiesID props = VYN_CreateProperties();
    // The display ID is combined with the centring constant, which picks the display to centre on.
    // The y value names none, yet the window still lands on the second display: x = 1920 + (1920 -
    // 200) / 2 = 2780.
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_X_NUMBER, VYN_WINDOWPOS_CENTERED | second);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_Y_NUMBER, VYN_WINDOWPOS_CENTERED);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, 200);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, 100);
    VYN_Window *window = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0;
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 1920 + (1920 - 200) / 2);
    EXPECT_EQ(VYN_GetDisplayForWindow(window), second);
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    VYN_GetWindowPosition(window, &x, &y);
    // Fullscreen moves the window from 2780 to 1920, the left edge of the second display. Using
    // the primary display by mistake would give 0.
    EXPECT_EQ(x, 1920);
    EXPECT_EQ(VYN_GetVideoDisplay(second)->fullscreen_window, window);
}

} // namespace

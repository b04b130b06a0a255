// Window rules that need driver operations: popups, pending maximise, parents and modal state,
// focusability, sync, the screen saver operation, grabs and the display-change threshold.
#include "test_video_fixture.h"

namespace {

using WindowRules = TestVideo;

// The capability bit is set before start-up, so the device already has it when it is created and
// popups are accepted from the first call.
class PopupRules : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_SetCaps(VIDEO_DEVICE_CAP_POPUP_WINDOWS); }
};

TEST_F(PopupRules, PopupsIgnoreFullscreenAndRefuseWindowOperations)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 400, 300, 0);
    // Moving the parent away from 0,0 makes the later position check meaningful: 10,20 relative to
    // the parent would be 110,70 on the desktop.
    ASSERT_TRUE(VYN_SetWindowPosition(parent, 100, 50));
    // The fullscreen flag is dropped without an error, so creation succeeds and only the flag
    // check reveals it.
    VYN_Window *popup = VYN_CreatePopupWindow(parent, 10, 20, 50, 40, VYN_WINDOW_TOOLTIP | VYN_WINDOW_FULLSCREEN);
    ASSERT_NE(popup, nullptr) << VYN_GetError();
    EXPECT_EQ(VYN_GetWindowFlags(popup) & VYN_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(VYN_GetWindowParent(popup), parent);
    int x = 0, y = 0;
    VYN_GetWindowPosition(popup, &x, &y);
    EXPECT_EQ(x, 10); // relative to the parent
    EXPECT_EQ(y, 20);
    // Setting the title and going fullscreen are both refused with the same message, which points
    // to one shared popup check.
    EXPECT_FALSE(VYN_SetWindowTitle(popup, "no"));
    EXPECT_STREQ(VYN_GetError(), "Operation invalid on popup windows");
    EXPECT_FALSE(VYN_SetWindowFullscreen(popup, true));
    EXPECT_STREQ(VYN_GetError(), "Operation invalid on popup windows");
    EXPECT_EQ(VYN_GetDisplayForWindow(popup), VYN_GetPrimaryDisplay());
}

TEST_F(PopupRules, TypeFlagsConflict)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 400, 300, 0);
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(VYN_WINDOW_MODAL | VYN_WINDOW_TOOLTIP));
    EXPECT_EQ(VYN_CreateWindowWithProperties(props), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Conflicting window type flags specified: 0x00041000");
    // The property set is reused with the parent removed and a single type flag, so the second
    // failure can only come from the missing parent.
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, nullptr);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(VYN_WINDOW_POPUP_MENU));
    EXPECT_EQ(VYN_CreateWindowWithProperties(props), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Tooltip and popup menu windows must specify a parent window");
    VYN_DestroyProperties(props);
}

// Covers maximising a hidden window: the request is remembered, reported through the flags, and
// sent to the driver only when the window is shown.
TEST_F(WindowRules, MaximiseWhileHiddenIsPendingUntilShown)
{
    VYN_TestVideo_EnableOp("MaximizeWindow", true);
    VYN_Window *fixed = VYN_CreateWindow("fixed", 100, 100, VYN_WINDOW_HIDDEN);
    // The driver operation is available here, so the refusal comes from the missing resizable flag
    // and not from a missing operation.
    EXPECT_FALSE(VYN_MaximizeWindow(fixed));
    EXPECT_STREQ(VYN_GetError(), "A window without the 'VYN_WINDOW_RESIZABLE' flag can't be maximized");

    VYN_Window *window = VYN_CreateWindow("w", 100, 100, VYN_WINDOW_HIDDEN | VYN_WINDOW_RESIZABLE);
    VYN_TestVideo_ClearCallLog();
    ASSERT_TRUE(VYN_MaximizeWindow(window));
    // The flag is already reported although the driver has not been called, so callers see the
    // state they asked for.
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MAXIMIZED, 0u);
    EXPECT_FALSE(LogHas("MaximizeWindow"));
    // Showing the window replays the remembered request. The ShowWindow operation itself is not
    // enabled in this test, so the replay does not depend on it.
    ASSERT_TRUE(VYN_ShowWindow(window));
    EXPECT_TRUE(LogHas("MaximizeWindow"));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MAXIMIZED, 0u);
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_HIDDEN, 0u);
}

TEST_F(WindowRules, MaximisedAtCreationIsAppliedWhenShown)
{
    VYN_TestVideo_EnableOp("MaximizeWindow", true);
    // Enabled only so that showing the window leaves a log line, which makes the order visible.
    VYN_TestVideo_EnableOp("ShowWindow", true);
    VYN_Window *window = VYN_CreateWindow("w", 100, 100, VYN_WINDOW_MAXIMIZED | VYN_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MAXIMIZED, 0u);
    const std::string log = VYN_TestVideo_CallLog();
    // Compares the positions of the first mentions: create, then show, then maximise. The maximise
    // must come last because it is held back until the window is visible.
    EXPECT_LT(log.find("CreateWindow"), log.find("ShowWindow"));
    EXPECT_LT(log.find("ShowWindow"), log.find("MaximizeWindow"));
}

TEST_F(WindowRules, AFailedReparentKeepsTheOldParent)
{
    VYN_TestVideo_EnableOp("SetWindowParent", true);
    VYN_Window *first = VYN_CreateWindow("first", 100, 100, 0);
    VYN_Window *second = VYN_CreateWindow("second", 100, 100, 0);
    VYN_Window *child = VYN_CreateWindow("child", 50, 50, 0);
    ASSERT_TRUE(VYN_SetWindowParent(child, first)) << VYN_GetError();
    EXPECT_EQ(VYN_GetWindowParent(child), first);

    // The operation stays installed but now refuses, which tests a driver failure and not a
    // missing operation.
    VYN_TestVideo_SetOpResult("SetWindowParent", false);
    EXPECT_FALSE(VYN_SetWindowParent(child, second));
    EXPECT_STREQ(VYN_GetError(), "testvideo refused the parent");
    EXPECT_EQ(VYN_GetWindowParent(child), first);

    // Still linked: it goes with its parent.
    VYN_DestroyWindow(first);
    // The child was still attached to the first window, so destroying that one removes both and
    // only the second is left.
    int count = 0;
    VYN_Window **windows = VYN_GetWindows(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(windows[0], second);
    // Frees the returned array only; the window it lists stays alive.
    VYN_free(windows);
}

TEST_F(WindowRules, ModalStateNeedsAParentAndPinsIt)
{
    VYN_TestVideo_EnableOp("SetWindowParent", true);
    VYN_TestVideo_EnableOp("SetWindowModal", true);
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    // The driver could accept the modal state, so this failure is the core's own rule that a
    // parent must be set first.
    EXPECT_FALSE(VYN_SetWindowModal(window, true));
    EXPECT_STREQ(VYN_GetError(),
                 "Window must have a parent to enable the modal state; use VYN_SetWindowParent() to set the parent "
                 "first.");
    ASSERT_TRUE(VYN_SetWindowParent(window, parent));
    ASSERT_TRUE(VYN_SetWindowModal(window, true));
    EXPECT_TRUE(LogHas("SetWindowModal(1)"));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MODAL, 0u);
    // Even removing the parent is refused while the window is modal, since a modal window without
    // one would break the rule above.
    EXPECT_FALSE(VYN_SetWindowParent(window, nullptr));
    EXPECT_STREQ(VYN_GetError(),
                 "Modal windows cannot change parents; call VYN_SetWindowModal() to clear modal status first.");
    // The order matters: clearing the modal state is what allows the parent to be removed on the
    // next line.
    ASSERT_TRUE(VYN_SetWindowModal(window, false));
    ASSERT_TRUE(VYN_SetWindowParent(window, nullptr));
    EXPECT_EQ(VYN_GetWindowParent(window), nullptr);

    // A modal window created with a parent; destroying it clears the state with the driver.
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    VYN_SetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_MODAL_BOOLEAN, true);
    VYN_Window *modal = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    ASSERT_NE(modal, nullptr) << VYN_GetError();
    EXPECT_NE(VYN_GetWindowFlags(modal) & VYN_WINDOW_MODAL, 0u);
    // The earlier change back to non-modal already logged "SetWindowModal(0)". Without this clear,
    // the final check would pass whatever the destruction did.
    VYN_TestVideo_ClearCallLog();
    VYN_DestroyWindow(modal);
    EXPECT_TRUE(LogHas("SetWindowModal(0)"));
}

TEST_F(WindowRules, AFailedFocusabilityChangeKeepsTheFlag)
{
    VYN_TestVideo_EnableOp("SetWindowFocusable", true);
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    VYN_TestVideo_SetOpResult("SetWindowFocusable", false);
    // The argument and the flag are opposites: focusable false asks for the not-focusable flag.
    // The driver refuses, so the flag must stay clear.
    EXPECT_FALSE(VYN_SetWindowFocusable(window, false));
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_NOT_FOCUSABLE, 0u);
    // The same request now succeeds, which shows that the earlier refusal left nothing behind that
    // blocks it.
    VYN_TestVideo_SetOpResult("SetWindowFocusable", true);
    EXPECT_TRUE(VYN_SetWindowFocusable(window, false));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_NOT_FOCUSABLE, 0u);
}

TEST_F(WindowRules, OpacityIsStoredOnlyWhenTheDriverAccepts)
{
    VYN_TestVideo_EnableOp("SetWindowOpacity", true);
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    // A value above the range is accepted and limited to 1.0, not treated as an error.
    ASSERT_TRUE(VYN_SetWindowOpacity(window, 2.0f));
    EXPECT_EQ(VYN_GetWindowOpacity(window), 1.0f);
    ASSERT_TRUE(VYN_SetWindowOpacity(window, 0.25f));
    EXPECT_EQ(VYN_GetWindowOpacity(window), 0.25f);
    // From here the driver refuses, so the request for 0.5 fails and the stored opacity stays at
    // 0.25.
    VYN_TestVideo_SetOpResult("SetWindowOpacity", false);
    EXPECT_FALSE(VYN_SetWindowOpacity(window, 0.5f));
    EXPECT_EQ(VYN_GetWindowOpacity(window), 0.25f);
}

TEST_F(WindowRules, SyncHintSyncsAfterWindowOperations)
{
    VYN_TestVideo_EnableOp("SyncWindow", true);
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    VYN_TestVideo_ClearCallLog();
    // Without the hint the resize does not sync, even though the driver offers the operation.
    ASSERT_TRUE(VYN_SetWindowSize(window, 60, 60));
    EXPECT_FALSE(LogHas("SyncWindow"));
    VYN_SetHint(VYN_HINT_VIDEO_SYNC_WINDOW_OPERATIONS, "1");
    ASSERT_TRUE(VYN_SetWindowSize(window, 70, 70));
    ASSERT_TRUE(VYN_SetWindowPosition(window, 5, 5));
    // One sync for the resize and one for the move; the size and position both differ from the
    // current ones.
    EXPECT_EQ(LogCount("SyncWindow"), 2);
}

// The operation must be enabled before start-up, because start-up itself suspends the screen
// saver. The call it causes is logged before SetUp clears the log.
class ScreenSaverOperation : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_EnableOp("SuspendScreenSaver", true); }
};

TEST_F(ScreenSaverOperation, TheDriverIsCalledOnlyOnChanges)
{
    // Start-up already suspended it (the hint allowing it defaults to false).
    EXPECT_FALSE(VYN_ScreenSaverEnabled());
    // The screen saver is already suspended, so neither call reaches the driver and the log stays
    // empty.
    EXPECT_TRUE(VYN_DisableScreenSaver());
    EXPECT_TRUE(VYN_DisableScreenSaver());
    EXPECT_EQ(VYN_TestVideo_CallLog(), "");
    EXPECT_TRUE(VYN_EnableScreenSaver());
    EXPECT_TRUE(VYN_EnableScreenSaver());
    EXPECT_TRUE(VYN_DisableScreenSaver());
    // Three calls leave two lines: the first enable logs 0, the second changes nothing, and the
    // disable logs 1. The digit is the suspended state, so enabling the screen saver shows as 0.
    EXPECT_EQ(VYN_TestVideo_CallLog(), "SuspendScreenSaver(0)\nSuspendScreenSaver(1)\n");
}

TEST_F(WindowRules, GrabsFollowInputFocus)
{
    VYN_TestVideo_EnableOp("SetWindowMouseGrab", true);
    VYN_TestVideo_EnableOp("SetWindowKeyboardGrab", true);
    VYN_Window *a = VYN_CreateWindow("a", 50, 50, 0);
    VYN_Window *b = VYN_CreateWindow("b", 50, 50, 0);
    // Window b was created after a, so a is given the input focus explicitly before the grab is
    // tested.
    VYN_TestVideo_SendWindowEvent(a, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    ASSERT_TRUE(VYN_SetWindowMouseGrab(a, true));
    EXPECT_TRUE(VYN_GetWindowMouseGrab(a));
    EXPECT_EQ(VYN_GetGrabbedWindow(), a);
    EXPECT_TRUE(LogHas("SetWindowMouseGrab(1)"));

    // Another window takes the grab: the first loses its grab flags.
    VYN_TestVideo_SendWindowEvent(a, VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
    // Losing focus releases the active grab but does not withdraw the request. When a regains
    // focus, it becomes the grabbed window again without another call.
    EXPECT_EQ(VYN_GetGrabbedWindow(), nullptr);
    VYN_TestVideo_SendWindowEvent(a, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    EXPECT_EQ(VYN_GetGrabbedWindow(), a);
    VYN_TestVideo_SendWindowEvent(b, VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0);
    ASSERT_TRUE(VYN_SetWindowKeyboardGrab(b, true));
    // The keyboard grab on b replaces the mouse grab held by a. The flag on a is cleared as well,
    // so a later return of focus has no old request to restore.
    EXPECT_EQ(VYN_GetGrabbedWindow(), b);
    EXPECT_TRUE(VYN_GetWindowKeyboardGrab(b));
    EXPECT_EQ(VYN_GetWindowFlags(a) & VYN_WINDOW_MOUSE_GRABBED, 0u);

    // A grab the platform cannot keep is reported as a failure.
    VYN_TestVideo_SetOpResult("SetWindowMouseGrab", false);
    // The window has focus, so the core really asks the driver. The refusal must reach the caller
    // and must not leave the flag set.
    EXPECT_FALSE(VYN_SetWindowMouseGrab(b, true));
    EXPECT_EQ(VYN_GetWindowFlags(b) & VYN_WINDOW_MOUSE_GRABBED, 0u);
}

// The count is set in Configure because VideoInit reads it only once, while video starts. Both
// displays are 1920 wide.
class TwoDisplays : public TestVideo {
protected:
    void Configure() override { VYN_TestVideo_SetInitialDisplays(2); }
    // Returns 0 when there are fewer than two displays. The id is copied out before the array is
    // freed.
    VYN_DisplayID Second()
    {
        int count = 0;
        VYN_DisplayID *ids = VYN_GetDisplays(&count);
        const VYN_DisplayID id = count > 1 ? ids[1] : 0;
        VYN_free(ids);
        return id;
    }
};

// The window is 100 wide, so each column is one percent of it. At x 1899 it has 21 columns on the
// first display and 79 on the second, which is too few; at x 1900 the split is 20 and 80, which is
// just enough to switch.
TEST_F(TwoDisplays, DisplayChangesNeedEightyPercentOfTheOverlap)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 100, 0);
    ASSERT_TRUE(VYN_SetWindowPosition(window, 1000, 100));
    EXPECT_EQ(VYN_GetDisplayForWindow(window), VYN_GetPrimaryDisplay());
    video_test::DrainVideoEvents();

    // 79 of 100 columns on the second display: the centre is there, but not enough of the window.
    ASSERT_TRUE(VYN_SetWindowPosition(window, 1920 - 21, 100));
    // Reads the remembered display directly, because that is the value the threshold holds back.
    EXPECT_EQ(window->last_display, VYN_GetPrimaryDisplay());
    EXPECT_EQ(video_test::CountEvents(video_test::DrainVideoEvents(), VYN_EVENT_WINDOW_DISPLAY_CHANGED), 0);

    ASSERT_TRUE(VYN_SetWindowPosition(window, 1920 - 20, 100));
    EXPECT_EQ(window->last_display, Second());
    const auto events = video_test::DrainVideoEvents();
    const auto *changed = video_test::FindEvent(events, VYN_EVENT_WINDOW_DISPLAY_CHANGED);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(VYN_DisplayID(changed->data1), Second());
}

// The window size is unchanged at 100x50, so no resize event is queued. The pixel size is still
// recomputed with the new density of 2, giving 200x100.
TEST_F(WindowRules, AResizeToTheSameSizeStillChecksThePixelSize)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 50, 0);
    video_test::DrainVideoEvents();
    // The display density changes under the window without a resize.
    VYN_DisplayMode dense = Mode(1920, 1080, 60, 2.0f);
    // Only the density differs from the mode the display started with; the window is not touched
    // until the resize event below.
    VYN_TestVideo_SetDesktopMode(VYN_GetPrimaryDisplay(), &dense);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, 100, 50);
    const auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_RESIZED), 0);
    const auto *pixels = video_test::FindEvent(events, VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->data1, 200);
    EXPECT_EQ(pixels->data2, 100);
    EXPECT_EQ(VYN_GetWindowPixelDensity(window), 2.0f);
    EXPECT_EQ(VYN_GetWindowDisplayScale(window), 2.0f);
    EXPECT_NE(video_test::FindEvent(events, VYN_EVENT_WINDOW_DISPLAY_SCALE_CHANGED), nullptr);
}

TEST_F(WindowRules, CreationFailureKeepsTheDriverMessage)
{
    VYN_TestVideo_SetOpResult("CreateWindow", false);
    EXPECT_EQ(VYN_CreateWindow("w", 10, 10, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "testvideo refused the window");
    // Starts at -1, so the count of 0 must really have been written by the call. It shows that the
    // refused window was not left in the list.
    int count = -1;
    VYN_free(VYN_GetWindows(&count));
    EXPECT_EQ(count, 0);
}

TEST_F(WindowRules, DestroyingAVisibleWindowQueuesOnlyDestroyed)
{
    VYN_Window *window = VYN_CreateWindow("w", 10, 10, 0);
    // The id is read first because the window pointer must not be used after the destruction.
    const VYN_WindowID id = VYN_GetWindowID(window);
    video_test::DrainVideoEvents();
    VYN_DestroyWindow(window);
    const auto events = video_test::DrainVideoEvents();
    // Exactly one event means that no hidden or focus-lost event accompanies the destruction. The
    // assertion also protects the access to events[0] below.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, VYN_EVENT_WINDOW_DESTROYED);
    EXPECT_EQ(events[0].id, id);
    EXPECT_TRUE(LogHas("DestroyWindow"));
}

TEST_F(WindowRules, FillDocumentNeedsTheOperation)
{
    // The operation is not among the defaults, so the flag is dropped while the window is still
    // created.
    VYN_Window *plain = VYN_CreateWindow("p", 10, 10, VYN_WINDOW_FILL_DOCUMENT);
    EXPECT_EQ(VYN_GetWindowFlags(plain) & VYN_WINDOW_FILL_DOCUMENT, 0u);
    VYN_TestVideo_EnableOp("SetWindowFillDocument", true);
    // Operations enabled while video runs apply at once, so the same flag is kept on a window
    // created now.
    VYN_Window *window = VYN_CreateWindow("w", 10, 10, VYN_WINDOW_FILL_DOCUMENT);
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FILL_DOCUMENT, 0u);
    VYN_TestVideo_SetOpResult("SetWindowFillDocument", false);
    EXPECT_FALSE(VYN_SetWindowFillDocument(window, false));
    // The request to clear the flag was refused by the driver, so the flag must still describe the
    // old state.
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FILL_DOCUMENT, 0u);
}

} // namespace

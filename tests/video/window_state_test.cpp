// Window state on the headless drivers: visibility of parents and children, pending flags,
// desktop fullscreen, attributes the driver does not support, grabs and events.
#include "video_fixture.h"

namespace {

using WindowState = VideoTest;

// Goes through properties because VYN_CreateWindow has no argument for a parent. No size is given,
// as the callers look only at visibility. The set is released before returning, and a failed
// creation returns null to the caller.
VYN_Window *CreateChild(VYN_Window *parent, const char *title, VYN_WindowFlags flags = 0)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetStringProperty(props, VYN_PROP_WINDOW_CREATE_TITLE_STRING, title);
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(flags));
    VYN_Window *child = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    return child;
}

// Tells the effective state: a child hidden only because its parent is hidden counts as hidden
// too.
bool Hidden(VYN_Window *window)
{
    return (VYN_GetWindowFlags(window) & VYN_WINDOW_HIDDEN) != 0;
}

TEST_F(WindowState, HidingAParentHidesAndRestoresItsChildren)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    VYN_Window *a = CreateChild(parent, "a");
    VYN_Window *b = CreateChild(parent, "b");
    ASSERT_NE(b, nullptr);
    // Only the parent is named in the hide and show calls; the children have to follow through the
    // walk over the parent's child list.
    ASSERT_TRUE(VYN_HideWindow(parent));
    EXPECT_TRUE(Hidden(parent));
    EXPECT_TRUE(Hidden(a));
    EXPECT_TRUE(Hidden(b));
    ASSERT_TRUE(VYN_ShowWindow(parent));
    EXPECT_FALSE(Hidden(parent));
    EXPECT_FALSE(Hidden(a));
    EXPECT_FALSE(Hidden(b));
}

TEST_F(WindowState, ChildWalksLookAtEverySibling)
{
    // Children are kept newest first: b comes before a. b is hidden on its own, so a walk
    // that stopped at the first hidden child would leave a visible under a hidden parent,
    // and would never bring it back.
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, 0);
    VYN_Window *a = CreateChild(parent, "a");
    VYN_Window *b = CreateChild(parent, "b");
    ASSERT_TRUE(VYN_HideWindow(b));

    ASSERT_TRUE(VYN_HideWindow(parent));
    EXPECT_TRUE(Hidden(a));
    EXPECT_TRUE(Hidden(b));

    // Showing the parent has to tell a child that was hidden along with it from one hidden by its
    // own call. Both read as hidden just before this line, so the flag alone cannot decide it.
    ASSERT_TRUE(VYN_ShowWindow(parent));
    EXPECT_FALSE(Hidden(a));
    EXPECT_TRUE(Hidden(b)); // hidden on its own before: stays hidden
}

TEST_F(WindowState, ShowingAChildOfAHiddenParentWaitsForTheParent)
{
    VYN_Window *parent = VYN_CreateWindow("parent", 100, 100, VYN_WINDOW_HIDDEN);
    VYN_Window *child = CreateChild(parent, "child", VYN_WINDOW_HIDDEN);
    // The call succeeds although the child stays hidden. The wish is remembered and carried out
    // when the parent is shown, without a second call for the child.
    ASSERT_TRUE(VYN_ShowWindow(child));
    EXPECT_TRUE(Hidden(child));
    ASSERT_TRUE(VYN_ShowWindow(parent));
    EXPECT_FALSE(Hidden(child));
}

TEST_F(WindowState, ShowAndHideSendTheirEventsOnce)
{
    VYN_Window *window = VYN_CreateWindow("w", 10, 10, VYN_WINDOW_HIDDEN);
    video_test::DrainVideoEvents();
    ASSERT_TRUE(VYN_ShowWindow(window));
    // Repeating a show or hide still returns true but does nothing, so the queue must end up with
    // one event of each kind and not two.
    ASSERT_TRUE(VYN_ShowWindow(window));
    ASSERT_TRUE(VYN_HideWindow(window));
    ASSERT_TRUE(VYN_HideWindow(window));
    const auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_SHOWN), 1);
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_HIDDEN), 1);
}

TEST_F(WindowState, FullscreenOnAHiddenWindowIsPendingUntilShown)
{
    VYN_Window *window = VYN_CreateWindow("w", 320, 200, VYN_WINDOW_HIDDEN);
    video_test::DrainVideoEvents();
    // The flag reads as set straight away, but this is only a wish: no enter event is queued and
    // the size stays 320 until the window is shown.
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    EXPECT_EQ(video_test::CountEvents(video_test::DrainVideoEvents(), VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 0);
    int w = 0, h = 0;
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);

    // The pending request is carried out here, which is why the single enter event and the
    // 1024x768 size appear only after this call.
    ASSERT_TRUE(VYN_ShowWindow(window));
    const auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 1);
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    // Hiding keeps the wish; showing again re-enters.
    ASSERT_TRUE(VYN_HideWindow(window));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    ASSERT_TRUE(VYN_ShowWindow(window));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_FULLSCREEN, 0u);
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1024);
}

TEST_F(WindowState, DesktopFullscreenEntersAndLeaves)
{
    VYN_Window *window = VYN_CreateWindow("w", 320, 200, 0);
    video_test::DrainVideoEvents();
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, true)) << VYN_GetError();
    auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_ENTER_FULLSCREEN), 1);
    // Points into the events vector, so it must not be used after the vector is assigned again
    // below.
    const auto *resized = video_test::FindEvent(events, VYN_EVENT_WINDOW_RESIZED);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->data1, 1024);
    EXPECT_EQ(VYN_GetWindowFullscreenMode(window), nullptr); // desktop fullscreen: no mode

    // Leaving fullscreen brings back the 320x200 the window was created with, without a new size
    // request.
    ASSERT_TRUE(VYN_SetWindowFullscreen(window, false));
    events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_LEAVE_FULLSCREEN), 1);
    int w = 0, h = 0;
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
}

TEST_F(WindowState, FullscreenModeMustBeInTheDisplayList)
{
    VYN_Window *window = VYN_CreateWindow("w", 320, 200, 0);
    // A local copy of the desktop mode. Being the current mode of the display is not enough: it is
    // missing from the dummy driver's list of fullscreen modes and is therefore refused. Null is
    // accepted and stands for desktop fullscreen.
    VYN_DisplayMode mode = *VYN_GetDesktopDisplayMode(VYN_GetPrimaryDisplay());
    EXPECT_FALSE(VYN_SetWindowFullscreenMode(window, &mode));
    EXPECT_STREQ(VYN_GetError(), "Invalid fullscreen display mode");
    EXPECT_TRUE(VYN_SetWindowFullscreenMode(window, nullptr));
}

// An operation the dummy driver lacks. The name becomes part of the test name, so it must be
// unique and made of letters, digits and underscores.
struct UnsupportedCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It returns
    // whether the operation succeeded.
    bool (*call)(VYN_Window *window);
};

class UnsupportedOperations : public WindowState, public ::testing::WithParamInterface<UnsupportedCase> {};

TEST_P(UnsupportedOperations, ReportUnsupported)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, VYN_WINDOW_RESIZABLE);
    EXPECT_FALSE(GetParam().call(window));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

// Passing null to the hit test and the mouse rectangle is refused as well, so even clearing them
// needs driver support. The ICC call returns a pointer, which its lambda turns into a success flag
// by comparing with null. The last argument names each case after its row, as in
// ReportUnsupported/maximize.
INSTANTIATE_TEST_SUITE_P(
    Dummy, UnsupportedOperations,
    ::testing::Values(UnsupportedCase{ "maximize", [](VYN_Window *w) { return VYN_MaximizeWindow(w); } },
                      UnsupportedCase{ "minimize", [](VYN_Window *w) { return VYN_MinimizeWindow(w); } },
                      UnsupportedCase{ "restore", [](VYN_Window *w) { return VYN_RestoreWindow(w); } },
                      UnsupportedCase{ "opacity", [](VYN_Window *w) { return VYN_SetWindowOpacity(w, 0.5f); } },
                      UnsupportedCase{ "modal", [](VYN_Window *w) { return VYN_SetWindowModal(w, true); } },
                      UnsupportedCase{ "flash", [](VYN_Window *w) { return VYN_FlashWindow(w, VYN_FLASH_BRIEFLY); } },
                      UnsupportedCase{ "hit_test",
                                       [](VYN_Window *w) { return VYN_SetWindowHitTest(w, nullptr, nullptr); } },
                      UnsupportedCase{ "system_menu", [](VYN_Window *w) { return VYN_ShowWindowSystemMenu(w, 1, 1); } },
                      UnsupportedCase{ "mouse_rect", [](VYN_Window *w) { return VYN_SetWindowMouseRect(w, nullptr); } },
                      UnsupportedCase{ "surface_vsync",
                                       [](VYN_Window *w) { return VYN_SetWindowSurfaceVSync(w, 1); } },
                      UnsupportedCase{ "icc",
                                       [](VYN_Window *w) { return VYN_GetWindowICCProfile(w, nullptr) != nullptr; } }),
    [](const ::testing::TestParamInfo<UnsupportedCase> &info) { return std::string(info.param.name); });

TEST_F(WindowState, AttributesWithoutDriverOperationsKeepTheirState)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, VYN_WINDOW_RESIZABLE);
    // Unlike the operations in the table above, these setters return true without driver support
    // and leave the flag as it was. The return value does not show that nothing changed; the flags
    // do.
    EXPECT_TRUE(VYN_SetWindowBordered(window, false));
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_BORDERLESS, 0u);
    EXPECT_TRUE(VYN_SetWindowResizable(window, false));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_RESIZABLE, 0u);
    EXPECT_TRUE(VYN_SetWindowAlwaysOnTop(window, true));
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_ALWAYS_ON_TOP, 0u);
    EXPECT_TRUE(VYN_SetWindowFocusable(window, false));
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_NOT_FOCUSABLE, 0u);
    EXPECT_TRUE(VYN_RaiseWindow(window));
    EXPECT_TRUE(VYN_SyncWindow(window));
    EXPECT_EQ(VYN_GetWindowOpacity(window), 1.0f);
    // An opacity of -1 lies outside the range from 0 to 1 and so marks an invalid window.
    EXPECT_EQ(VYN_GetWindowOpacity(nullptr), -1.0f);
    EXPECT_EQ(VYN_GetWindowMouseRect(window), nullptr);
}

TEST_F(WindowState, ParentChecks)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    VYN_Window *other = VYN_CreateWindow("o", 32, 32, 0);
    // A window as its own parent is refused with its own message, before the lack of driver
    // support is considered. Neither failed call may change the parent.
    EXPECT_FALSE(VYN_SetWindowParent(window, window));
    EXPECT_STREQ(VYN_GetError(), "Cannot set the parent of a window to itself.");
    EXPECT_FALSE(VYN_SetWindowParent(window, other));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(VYN_GetWindowParent(window), nullptr);
}

TEST_F(WindowState, ProgressStateAndValue)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    EXPECT_EQ(VYN_GetWindowProgressState(window), VYN_PROGRESS_STATE_NONE);
    EXPECT_TRUE(VYN_SetWindowProgressState(window, VYN_PROGRESS_STATE_PAUSED));
    EXPECT_EQ(VYN_GetWindowProgressState(window), VYN_PROGRESS_STATE_PAUSED);
    // The cast forces a value outside the enumeration. A bad state is refused, whereas a bad value
    // below is clamped into the range from 0 to 1: 1.5 becomes 1 and -1 becomes 0.
    EXPECT_FALSE(VYN_SetWindowProgressState(window, VYN_ProgressState(5)));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'state' is invalid");
    EXPECT_TRUE(VYN_SetWindowProgressValue(window, 1.5f));
    EXPECT_EQ(VYN_GetWindowProgressValue(window), 1.0f);
    EXPECT_TRUE(VYN_SetWindowProgressValue(window, -1.0f));
    EXPECT_EQ(VYN_GetWindowProgressValue(window), 0.0f);
    // Both getters answer an invalid window with a result no accepted setting can produce, so it
    // cannot be taken for real progress.
    EXPECT_EQ(VYN_GetWindowProgressState(nullptr), VYN_PROGRESS_STATE_INVALID);
    EXPECT_EQ(VYN_GetWindowProgressValue(nullptr), -1.0f);
}

TEST_F(WindowState, ShapeNeedsATransparentWindow)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    EXPECT_FALSE(VYN_SetWindowShape(window, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Window must be created with VYN_WINDOW_TRANSPARENT");
    VYN_Window *transparent = VYN_CreateWindow("t", 32, 32, VYN_WINDOW_TRANSPARENT);
    // A null shape is accepted once the window is transparent, so the refusal above was about the
    // window and not the pointer. A null icon, in contrast, is refused as a parameter.
    EXPECT_TRUE(VYN_SetWindowShape(transparent, nullptr));
    EXPECT_FALSE(VYN_SetWindowIcon(window, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'icon' is invalid");
}

TEST_F(WindowState, GrabsNeedInputFocus)
{
    // A window shown after it takes the focus away.
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    ASSERT_NE(VYN_CreateWindow("focused", 32, 32, 0), nullptr);
    // The setters succeed and record the wish, which the flags show. The grab getters and
    // VYN_GetGrabbedWindow report only a grab in force, so the two answers differ while the focus
    // is elsewhere.
    EXPECT_TRUE(VYN_SetWindowMouseGrab(window, true));
    EXPECT_TRUE(VYN_SetWindowKeyboardGrab(window, true));
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_GRABBED, 0u);
    // Without focus the grab is wanted but not held.
    EXPECT_FALSE(VYN_GetWindowMouseGrab(window));
    EXPECT_FALSE(VYN_GetWindowKeyboardGrab(window));
    EXPECT_EQ(VYN_GetGrabbedWindow(), nullptr);

    VYN_Window *hidden = VYN_CreateWindow("h", 32, 32, VYN_WINDOW_HIDDEN);
    EXPECT_TRUE(VYN_SetWindowMouseGrab(hidden, true));
    EXPECT_NE(VYN_GetWindowFlags(hidden) & VYN_WINDOW_MOUSE_GRABBED, 0u); // pending
}

TEST_F(WindowState, RelativeMouseModeFlag)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    EXPECT_FALSE(VYN_GetWindowRelativeMouseMode(window));
    EXPECT_TRUE(VYN_SetWindowRelativeMouseMode(window, true));
    EXPECT_TRUE(VYN_GetWindowRelativeMouseMode(window));
    EXPECT_TRUE(VYN_SetWindowRelativeMouseMode(window, false));
    EXPECT_FALSE(VYN_GetWindowRelativeMouseMode(window));
}

TEST_F(WindowState, PropertiesAreCreatedOnDemandAndStay)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    // The first call creates the set and later calls must return the same ID; otherwise values a
    // program stores there would be lost.
    const VYN_PropertiesID props = VYN_GetWindowProperties(window);
    ASSERT_NE(props, 0u);
    EXPECT_EQ(VYN_GetWindowProperties(window), props);
    // The test has set nothing itself, so this entry was put there by the library. The last
    // argument is the fallback for a missing key.
    EXPECT_EQ(VYN_GetNumberProperty(props, "vyn2-compat.window.preferred_fullscreen_display", 0),
              int64_t(VYN_GetPrimaryDisplay()));
}

TEST_F(WindowState, LifecycleCallsMinimiseAndRestoreEveryWindow)
{
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    video_test::DrainVideoEvents();
    // The minimised flag changes even though VYN_MinimizeWindow is unsupported on this driver, so
    // this path does not depend on the driver's operation.
    VYN_OnApplicationWillEnterBackground();
    EXPECT_NE(VYN_GetWindowFlags(window) & VYN_WINDOW_MINIMIZED, 0u);
    VYN_OnApplicationDidEnterForeground();
    EXPECT_EQ(VYN_GetWindowFlags(window) & VYN_WINDOW_MINIMIZED, 0u);
    // One drain after both calls covers the whole round trip: one minimised and one restored event
    // for the single window.
    const auto events = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_MINIMIZED), 1);
    EXPECT_EQ(video_test::CountEvents(events, VYN_EVENT_WINDOW_RESTORED), 1);
}

TEST_F(WindowState, CloseRequestOfTheLastWindowQuits)
{
    // It has to be the only window, since the quit event is expected for the last one.
    VYN_Window *window = VYN_CreateWindow("w", 32, 32, 0);
    video_test::DrainVideoEvents();
    // Drivers send this; the test reaches the same path through the internal sender.
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_CLOSE_REQUESTED, 0, 0);
    bool quit = false;
    VYN_Event event;
    // Polled by hand because DrainVideoEvents keeps only window and display events and would throw
    // the quit event away. The flag accumulates, so events after the quit do not clear it.
    while (VYN_PollEvent(&event)) {
        quit = quit || event.type == VYN_EVENT_QUIT;
    }
    EXPECT_TRUE(quit);
}

} // namespace

// The state effects of window events sent by a driver, and which events are dropped.
#include "test_video_fixture.h"

namespace {

// One event sent to the window and what must hold right after it. A step with no flags in set or
// cleared checks only whether the event was queued.
struct EventStep {
    uint32_t type;
    int32_t data1, data2;
    bool queued;
    VYN_WindowFlags set;     // flags that must be set afterwards
    VYN_WindowFlags cleared; // flags that must be clear afterwards
};

// The steps run in order on the same window, so each begins from the state the previous one left;
// reordering them changes what is tested. The name becomes the suffix of the test name.
struct EventCase {
    const char *name;
    VYN_WindowFlags create_flags;
    std::vector<EventStep> steps;
};

// TestVideo is already a gtest fixture, so the parameter comes in through WithParamInterface
// instead of a second fixture base.
class WindowEventEffects : public TestVideo, public ::testing::WithParamInterface<EventCase> {};

TEST_P(WindowEventEffects, UpdateTheWindowBeforeQueueing)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 100, GetParam().create_flags);
    ASSERT_NE(window, nullptr);
    // Creating the window queues events of its own, which would otherwise be counted in the first
    // step.
    video_test::DrainVideoEvents();
    int index = 0;
    for (const EventStep &step : GetParam().steps) {
        VYN_TestVideo_SendWindowEvent(window, step.type, step.data1, step.data2);
        const auto events = video_test::DrainVideoEvents();
        // Counts only the type that was sent, so events that follow from it, such as a pixel size
        // change after a resize, do not disturb the step.
        EXPECT_EQ(video_test::CountEvents(events, step.type), step.queued ? 1 : 0) << "step " << index;
        const VYN_WindowFlags flags = window->flags;
        // Every bit in set must be present, while the next check requires every bit in cleared to
        // be absent.
        EXPECT_EQ(flags & step.set, step.set) << "step " << index;
        EXPECT_EQ(flags & step.cleared, 0u) << "step " << index;
        ++index;
    }
}

constexpr VYN_WindowFlags kNone = 0;

// Sending the same state twice shows the filter: the first event is queued and the repeat is
// dropped, with the flags unchanged. Exposure is the exception and is queued both times.
// Minimising also clears the maximised flag, and restoring a window that is neither is dropped. In
// the geometry case the resize to 120x90 has already updated the pixel size at density 1, so a
// pixel size event of 120x90 is a repeat, while 240x180 is new.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowEventEffects,
    ::testing::Values(
        EventCase{ "shown_hidden",
                   VYN_WINDOW_HIDDEN,
                   { { VYN_EVENT_WINDOW_SHOWN, 0, 0, true, kNone, VYN_WINDOW_HIDDEN },
                     { VYN_EVENT_WINDOW_SHOWN, 0, 0, false, kNone, VYN_WINDOW_HIDDEN },
                     { VYN_EVENT_WINDOW_HIDDEN, 0, 0, true, VYN_WINDOW_HIDDEN, kNone },
                     { VYN_EVENT_WINDOW_HIDDEN, 0, 0, false, VYN_WINDOW_HIDDEN, kNone } } },
        EventCase{ "occlusion",
                   kNone,
                   { { VYN_EVENT_WINDOW_OCCLUDED, 0, 0, true, VYN_WINDOW_OCCLUDED, kNone },
                     { VYN_EVENT_WINDOW_OCCLUDED, 0, 0, false, VYN_WINDOW_OCCLUDED, kNone },
                     { VYN_EVENT_WINDOW_EXPOSED, 0, 0, true, kNone, VYN_WINDOW_OCCLUDED },
                     { VYN_EVENT_WINDOW_EXPOSED, 0, 0, true, kNone, VYN_WINDOW_OCCLUDED } } },
        EventCase{ "min_max_restore",
                   kNone,
                   { { VYN_EVENT_WINDOW_RESTORED, 0, 0, false, kNone, VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED },
                     { VYN_EVENT_WINDOW_MAXIMIZED, 0, 0, true, VYN_WINDOW_MAXIMIZED, kNone },
                     { VYN_EVENT_WINDOW_MAXIMIZED, 0, 0, false, VYN_WINDOW_MAXIMIZED, kNone },
                     { VYN_EVENT_WINDOW_MINIMIZED, 0, 0, true, VYN_WINDOW_MINIMIZED, VYN_WINDOW_MAXIMIZED },
                     { VYN_EVENT_WINDOW_MINIMIZED, 0, 0, false, VYN_WINDOW_MINIMIZED, kNone },
                     { VYN_EVENT_WINDOW_RESTORED, 0, 0, true, kNone, VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED } } },
        EventCase{ "focus",
                   kNone,
                   // A shown window starts with both focuses: give them up first.
                   { { VYN_EVENT_WINDOW_MOUSE_LEAVE, 0, 0, true, kNone, VYN_WINDOW_MOUSE_FOCUS },
                     { VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0, true, kNone, VYN_WINDOW_INPUT_FOCUS },
                     { VYN_EVENT_WINDOW_MOUSE_ENTER, 0, 0, true, VYN_WINDOW_MOUSE_FOCUS, kNone },
                     { VYN_EVENT_WINDOW_MOUSE_ENTER, 0, 0, false, VYN_WINDOW_MOUSE_FOCUS, kNone },
                     { VYN_EVENT_WINDOW_MOUSE_LEAVE, 0, 0, true, kNone, VYN_WINDOW_MOUSE_FOCUS },
                     { VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0, true, VYN_WINDOW_INPUT_FOCUS, kNone },
                     { VYN_EVENT_WINDOW_FOCUS_GAINED, 0, 0, false, VYN_WINDOW_INPUT_FOCUS, kNone },
                     { VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0, true, kNone, VYN_WINDOW_INPUT_FOCUS },
                     { VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0, false, kNone, VYN_WINDOW_INPUT_FOCUS } } },
        EventCase{ "fullscreen_flags",
                   kNone,
                   { { VYN_EVENT_WINDOW_ENTER_FULLSCREEN, 0, 0, true, VYN_WINDOW_FULLSCREEN, kNone },
                     { VYN_EVENT_WINDOW_ENTER_FULLSCREEN, 0, 0, false, VYN_WINDOW_FULLSCREEN, kNone },
                     { VYN_EVENT_WINDOW_LEAVE_FULLSCREEN, 0, 0, true, kNone, VYN_WINDOW_FULLSCREEN },
                     { VYN_EVENT_WINDOW_LEAVE_FULLSCREEN, 0, 0, false, kNone, VYN_WINDOW_FULLSCREEN } } },
        EventCase{ "geometry",
                   kNone,
                   { { VYN_EVENT_WINDOW_MOVED, 7, 8, true, kNone, kNone },
                     { VYN_EVENT_WINDOW_MOVED, 7, 8, false, kNone, kNone },
                     { VYN_EVENT_WINDOW_RESIZED, 120, 90, true, kNone, kNone },
                     { VYN_EVENT_WINDOW_RESIZED, 120, 90, false, kNone, kNone },
                     { VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED, 120, 90, false, kNone, kNone },
                     { VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED, 240, 180, true, kNone, kNone },
                     { VYN_EVENT_WINDOW_DISPLAY_CHANGED, 0, 0, false, kNone, kNone } } }),
    [](const ::testing::TestParamInfo<EventCase> &info) { return std::string(info.param.name); });

using WindowEvents = TestVideo;

// Two saved rects are involved. An ordinary move or resize writes both the windowed and the
// floating one; while the window is maximised only the windowed one follows, so the floating rect
// still holds the geometry to return to.
TEST_F(WindowEvents, MovesAndResizesUpdateTheWindowedAndFloatingRects)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 100, 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, 11, 12);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, 130, 140);
    // The checks take alternate coordinates from the two rects, so both must have received the
    // move to 11,12 and the resize to 130x140.
    EXPECT_EQ(window->windowed.x, 11);
    EXPECT_EQ(window->floating.y, 12);
    EXPECT_EQ(window->windowed.w, 130);
    EXPECT_EQ(window->floating.h, 140);
    // Maximised: the floating rect keeps the restored geometry.
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_MAXIMIZED, 0, 0);
    // The driver reports the maximised geometry through the same move and resize events, so only
    // the flag set just before tells the core to spare the floating rect.
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, 0, 0);
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, 1920, 1080);
    EXPECT_EQ(window->windowed.w, 1920);
    EXPECT_EQ(window->floating.x, 11);
    EXPECT_EQ(window->floating.w, 130);
}

// The insets are given in the order left, right, top, bottom. For the 100x80 window, 10, 5, 20 and
// 0 leave 100 - 10 - 5 = 85 by 80 - 20 - 0 = 60, starting at 10,20.
TEST_F(WindowEvents, SafeAreaFollowsInsetsAndResizes)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 80, 0);
    video_test::DrainVideoEvents();
    VYN_SetWindowSafeAreaInsets(window, 10, 5, 20, 0);
    VYN_Rect rect;
    ASSERT_TRUE(VYN_GetWindowSafeArea(window, &rect));
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.y, 20);
    EXPECT_EQ(rect.w, 85);
    EXPECT_EQ(rect.h, 60);
    // The insets stay fixed while the window grows to 200x100, so the safe area becomes 200 - 15 =
    // 185 by 100 - 20 = 80.
    VYN_TestVideo_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, 200, 100);
    ASSERT_TRUE(VYN_GetWindowSafeArea(window, &rect));
    EXPECT_EQ(rect.w, 185);
    EXPECT_EQ(rect.h, 80);
    // Nothing was drained since before the insets were set, so the single expected event spans
    // both the inset change and the resize.
    EXPECT_EQ(video_test::CountEvents(video_test::DrainVideoEvents(), VYN_EVENT_WINDOW_SAFE_AREA_CHANGED), 1);
}

TEST_F(WindowEvents, HDRStateFromTheDisplay)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 80, 0);
    video_test::DrainVideoEvents();
    // The values are the SDR white level and the headroom, in that order, as the property checks
    // below show. They are set on the display, and the window on it must pick them up without a
    // call of its own.
    VYN_SetDisplayHDRProperties(VYN_GetVideoDisplay(VYN_GetPrimaryDisplay()), 2.0f, 3.0f);
    const VYN_PropertiesID props = VYN_GetWindowProperties(window);
    EXPECT_TRUE(VYN_GetBooleanProperty(props, VYN_PROP_WINDOW_HDR_ENABLED_BOOLEAN, false));
    EXPECT_EQ(VYN_GetFloatProperty(props, VYN_PROP_WINDOW_HDR_HEADROOM_FLOAT, 0.0f), 3.0f);
    EXPECT_EQ(VYN_GetFloatProperty(props, VYN_PROP_WINDOW_SDR_WHITE_LEVEL_FLOAT, 0.0f), 2.0f);
    const auto events = video_test::DrainVideoEvents();
    const auto *hdr = video_test::FindEvent(events, VYN_EVENT_WINDOW_HDR_STATE_CHANGED);
    // An assertion rather than an expectation, because the next line dereferences the event.
    ASSERT_NE(hdr, nullptr);
    // The event carries the new enabled state in data1.
    EXPECT_EQ(hdr->data1, 1);
}

} // namespace

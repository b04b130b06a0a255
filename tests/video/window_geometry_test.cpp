// Window geometry on the headless drivers: position and size requests, limits, pixel size,
// safe area and the confirmation events.
#include "video_fixture.h"

namespace {

using WindowGeometry = VideoTest;
using OffscreenWindowGeometry = OffscreenVideoTest;

// A zero in an aspect, minimum or maximum field means that limit is not set.
struct SizeCase {
    float min_aspect, max_aspect;
    int min_w, min_h, max_w, max_h;
    int request_w, request_h;
    int expected_w, expected_h;
};

class WindowSizeLimits : public WindowGeometry, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeLimits, ApplyAspectThenMinimumThenMaximum)
{
    const SizeCase &c = GetParam();
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, VYN_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(VYN_SetWindowAspectRatio(window, c.min_aspect, c.max_aspect));
    // The limits go in before the size request, so that VYN_SetWindowSize has them to apply. Each
    // of the two setters also checks its value against the other bound, so a new row needs a
    // minimum no larger than its maximum unless that maximum is 0.
    ASSERT_TRUE(VYN_SetWindowMaximumSize(window, c.max_w, c.max_h)) << VYN_GetError();
    ASSERT_TRUE(VYN_SetWindowMinimumSize(window, c.min_w, c.min_h)) << VYN_GetError();
    ASSERT_TRUE(VYN_SetWindowSize(window, c.request_w, c.request_h)) << VYN_GetError();
    int w = 0, h = 0;
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, c.expected_w);
    EXPECT_EQ(h, c.expected_h);
}

// In the first row 200x100 has an aspect of 2.0, above 1.5, so the width drops to 100 * 1.5 = 150.
// In the second the minimum width then lifts 150 to 300 and the height stays 100: the minimum
// wins, and the aspect limit is not applied again. In the third 100x100 is below 2.0, so the
// height drops to 100 / 2 = 50. The others clamp to one bound or pass unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, WindowSizeLimits,
                         ::testing::Values(SizeCase{ 0, 1.5f, 0, 0, 0, 0, 200, 100, 150, 100 },
                                           SizeCase{ 0, 1.5f, 300, 0, 0, 0, 200, 100, 300, 100 },
                                           SizeCase{ 2.0f, 0, 0, 0, 0, 0, 100, 100, 100, 50 },
                                           SizeCase{ 0, 0, 0, 0, 80, 60, 200, 100, 80, 60 },
                                           SizeCase{ 0, 0, 120, 130, 0, 0, 10, 10, 120, 130 },
                                           SizeCase{ 0, 0, 0, 0, 0, 0, 640, 480, 640, 480 }));

TEST_F(WindowGeometry, SizeAndLimitErrors)
{
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    // A size must be at least 1 in both directions. The limit setters below refuse only negatives,
    // because 0 is their way of saying no limit.
    EXPECT_FALSE(VYN_SetWindowSize(window, 0, 10));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'w' is invalid");
    EXPECT_FALSE(VYN_SetWindowSize(window, 10, -1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'h' is invalid");
    EXPECT_FALSE(VYN_SetWindowMinimumSize(window, -1, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'min_w' is invalid");
    EXPECT_FALSE(VYN_SetWindowMinimumSize(window, 0, -1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'min_h' is invalid");
    EXPECT_FALSE(VYN_SetWindowMaximumSize(window, -1, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'max_w' is invalid");
    EXPECT_FALSE(VYN_SetWindowMaximumSize(window, 0, -1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'max_h' is invalid");

    // The height stays unlimited. A minimum width of 101 is then above 100 and refused, while
    // 40x30 is accepted because a maximum of 0 is not compared with the 30.
    ASSERT_TRUE(VYN_SetWindowMaximumSize(window, 100, 0));
    EXPECT_FALSE(VYN_SetWindowMinimumSize(window, 101, 0));
    EXPECT_STREQ(VYN_GetError(), "VYN_SetWindowMinimumSize(): Tried to set minimum size larger than maximum size");
    ASSERT_TRUE(VYN_SetWindowMinimumSize(window, 40, 30));
    EXPECT_FALSE(VYN_SetWindowMaximumSize(window, 39, 0));
    EXPECT_STREQ(VYN_GetError(), "VYN_SetWindowMaximumSize(): Tried to set maximum size smaller than minimum size");
    int w = 0, h = 0;
    // The refused calls must leave no trace: the limits read back are those of the last accepted
    // calls, 40x30 and 100x0.
    VYN_GetWindowMinimumSize(window, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    VYN_GetWindowMaximumSize(window, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 0);
    float min_aspect = -1, max_aspect = -1;
    VYN_GetWindowAspectRatio(window, &min_aspect, &max_aspect);
    EXPECT_EQ(min_aspect, 0.0f);
    EXPECT_EQ(max_aspect, 0.0f);
}

TEST_F(WindowGeometry, DummyConfirmsMovesAndResizesWithEvents)
{
    VYN_Window *window = VYN_CreateWindow("w", 50, 50, 0);
    // Creation queues a pixel size event of its own, and FindEvent returns the first match, so old
    // events have to go before the calls under test.
    video_test::DrainVideoEvents();
    ASSERT_TRUE(VYN_SetWindowPosition(window, 10, 20)) << VYN_GetError();
    ASSERT_TRUE(VYN_SetWindowSize(window, 300, 200));
    int x = 0, y = 0, w = 0, h = 0;
    VYN_GetWindowPosition(window, &x, &y);
    VYN_GetWindowSize(window, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    const auto events = video_test::DrainVideoEvents();
    // These pointers look into the events vector, which has to stay alive and unchanged while they
    // are used.
    const auto *moved = video_test::FindEvent(events, VYN_EVENT_WINDOW_MOVED);
    const auto *resized = video_test::FindEvent(events, VYN_EVENT_WINDOW_RESIZED);
    const auto *pixels = video_test::FindEvent(events, VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(resized, nullptr);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(moved->data1, 10);
    EXPECT_EQ(moved->data2, 20);
    EXPECT_EQ(resized->data1, 300);
    EXPECT_EQ(resized->data2, 200);
    EXPECT_EQ(pixels->data1, 300);

    // The same size again changes nothing and queues nothing.
    ASSERT_TRUE(VYN_SetWindowSize(window, 300, 200));
    const auto again = video_test::DrainVideoEvents();
    EXPECT_EQ(video_test::CountEvents(again, VYN_EVENT_WINDOW_RESIZED), 0);
    EXPECT_EQ(video_test::CountEvents(again, VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED), 0);
}

TEST_F(WindowGeometry, CenteredPositionRequest)
{
    VYN_Window *window = VYN_CreateWindow("w", 100, 50, 0);
    // Gives y a known windowed value to keep. Without this move it would still be the centred (768
    // - 50) / 2 = 359 from creation.
    ASSERT_TRUE(VYN_SetWindowPosition(window, 0, 0));
    ASSERT_TRUE(VYN_SetWindowPosition(window, VYN_WINDOWPOS_CENTERED, VYN_WINDOWPOS_UNDEFINED));
    int x = 0, y = -1;
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, (1024 - 100) / 2);
    EXPECT_EQ(y, 0); // undefined keeps the windowed coordinate
}

TEST_F(OffscreenWindowGeometry, HiddenWindowReportsThePendingPosition)
{
    // The offscreen driver cannot move windows: the request stays pending.
    VYN_Window *window = VYN_CreateWindow("w", 100, 50, VYN_WINDOW_HIDDEN);
    // The call fails, yet a hidden window reports the requested 70, 80. Once shown it reports the
    // position from creation again, x = (1024 - 100) / 2 = 462, because the driver never confirmed
    // the move.
    EXPECT_FALSE(VYN_SetWindowPosition(window, 70, 80));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    int x = 0, y = 0;
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);
    ASSERT_TRUE(VYN_ShowWindow(window));
    VYN_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, (1024 - 100) / 2); // shown: the confirmed position
}

TEST_F(WindowGeometry, PixelSizeSafeAreaAndScale)
{
    VYN_Window *window = VYN_CreateWindow("w", 123, 45, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(VYN_GetWindowSizeInPixels(window, &w, &h));
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
    EXPECT_EQ(VYN_GetWindowPixelDensity(window), 1.0f);
    EXPECT_EQ(VYN_GetWindowDisplayScale(window), 1.0f);
    // Filled with other values so that each field is proven to be overwritten. The result is
    // relative to the window, so it starts at 0, 0 wherever the window stands.
    VYN_Rect safe = { 1, 2, 3, 4 };
    ASSERT_TRUE(VYN_GetWindowSafeArea(window, &safe));
    EXPECT_EQ(safe.x, 0);
    EXPECT_EQ(safe.y, 0);
    EXPECT_EQ(safe.w, 123);
    EXPECT_EQ(safe.h, 45);
    int top = 9, left = 9, bottom = 9, right = 9;
    // Even on failure the four outputs are cleared, so a caller that ignores the result sees no
    // borders instead of the leftover nines.
    EXPECT_FALSE(VYN_GetWindowBordersSize(window, &top, &left, &bottom, &right));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_EQ(top + left + bottom + right, 0);
    EXPECT_EQ(VYN_GetDisplayForWindow(window), VYN_GetPrimaryDisplay());
    EXPECT_EQ(VYN_GetWindowPixelFormat(window), VYN_PIXELFORMAT_XRGB8888);
}

TEST_F(WindowGeometry, ThePixelSizeEventCarriesThePixelSize)
{
    VYN_Window *window = VYN_CreateWindow("w", 64, 32, 0);
    ASSERT_NE(window, nullptr);
    // Nothing is drained beforehand on purpose: the events wanted here are the ones creation
    // itself queues.
    const auto events = video_test::DrainVideoEvents();
    const auto *pixels = video_test::FindEvent(events, VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->id, VYN_GetWindowID(window));
    EXPECT_EQ(pixels->data1, 64);
    EXPECT_EQ(pixels->data2, 32);
    EXPECT_NE(video_test::FindEvent(events, VYN_EVENT_WINDOW_SHOWN), nullptr);
}

} // namespace

// Pointer state: focus, motion, relative mode and scaling, integer mode, clicks, wheel,
// capture, warp emulation and the touch events made from the mouse.
#include "input_fixture.h"

using input_test::Drain;

namespace {

// Sends motion, button and wheel reports to the pointer layer and compares the events and state
// that result. FakeDriver takes the place of the driver's relative mode and capture hooks; a test
// installs a hook only when it needs one, so the refusal without it can be checked too. The hooks
// are plain functions, so their results and records are static, outlive a test and are reset by
// MouseTest's SetUp. Motions and Buttons empty the whole queue and keep one kind of event, so a
// test that compares the order of different kinds must ask for them in a single Drain.
struct FakeDriver {
    static inline int relative_calls = 0;
    static inline bool relative_result = true;
    static inline bool capture_result = true;
    static inline VYN_Window *captured = nullptr;
    static bool SetRelative(bool) { ++relative_calls; return relative_result; }
    static bool Capture(VYN_Window *window) { captured = window; return capture_result; }
};

class MouseTest : public InputTest {
protected:
    void SetUp() override
    {
        // The base starts video and creates the window. The hooks are installed after that,
        // because they live in the state VYN_GetMouse returns.
        InputTest::SetUp();
        FakeDriver::relative_calls = 0;
        FakeDriver::relative_result = true;
        FakeDriver::capture_result = true;
        FakeDriver::captured = nullptr;
    }
    void InstallRelativeHook() { VYN_GetMouse()->SetRelativeMouseMode = FakeDriver::SetRelative; }
    void InstallCaptureHook() { VYN_GetMouse()->CaptureMouse = FakeDriver::Capture; }

    std::vector<VYN_MouseMotionEvent> Motions()
    {
        std::vector<VYN_MouseMotionEvent> out;
        for (const VYN_Event &e : Drain({VYN_EVENT_MOUSE_MOTION})) {
            out.push_back(e.motion);
        }
        return out;
    }
    std::vector<VYN_MouseButtonEvent> Buttons()
    {
        std::vector<VYN_MouseButtonEvent> out;
        for (const VYN_Event &e : Drain({VYN_EVENT_MOUSE_BUTTON_DOWN, VYN_EVENT_MOUSE_BUTTON_UP})) {
            out.push_back(e.button);
        }
        return out;
    }
    // The press and the release both happen at the current pointer position. No event is drained
    // here, so a caller finds two button events for each click.
    void Click(VYN_MouseID id = 1, uint8_t button = VYN_BUTTON_LEFT)
    {
        VYN_SendMouseButton(0, window, id, button, true);
        VYN_SendMouseButton(0, window, id, button, false);
    }
};

TEST_F(MouseTest, AbsoluteMotionFollowsFocusAndDeltas)
{
    VYN_SetMouseFocus(nullptr); // a new window starts with the focus
    Drain();
    VYN_SendMouseMotion(0, window, 1, false, 10, 20);
    // Taken together to show the order: the window is entered before the motion is reported.
    auto events = Drain({VYN_EVENT_MOUSE_MOTION, VYN_EVENT_WINDOW_MOUSE_ENTER});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_WINDOW_MOUSE_ENTER));
    EXPECT_EQ(events[1].motion.which, 0u); // a real mouse outside relative mode is the global one
    EXPECT_EQ(events[1].motion.windowID, VYN_GetWindowID(window));
    EXPECT_EQ(events[1].motion.x, 10.0f);
    // There is no earlier position to measure from, so the first motion has a delta of 0 and not
    // 10.
    EXPECT_EQ(events[1].motion.xrel, 0.0f);
    EXPECT_EQ(VYN_GetMouseFocus(), window);

    VYN_SendMouseMotion(0, window, 1, false, 15, 18);
    VYN_SendMouseMotion(0, window, 1, false, 15, 18); // no change, no event
    auto moves = Motions();
    ASSERT_EQ(moves.size(), 1u);
    // The deltas are measured from the last position: 15 - 10 is 5 and 18 - 20 is -2.
    EXPECT_EQ(moves[0].xrel, 5.0f);
    EXPECT_EQ(moves[0].yrel, -2.0f);
    float x = 0, y = 0;
    VYN_GetMouseState(&x, &y);
    EXPECT_EQ(x, 15.0f);
    EXPECT_EQ(y, 18.0f);

    // Leaving the window: a last motion clamped to the edge, then the focus goes.
    VYN_SendMouseMotion(0, window, 1, false, 700, 18);
    events = Drain({VYN_EVENT_MOUSE_MOTION, VYN_EVENT_WINDOW_MOUSE_LEAVE});
    ASSERT_EQ(events.size(), 2u);
    // The window is 640 wide, so its last pixel is 639 and the 700 is cut to that.
    EXPECT_EQ(events[0].motion.x, 639.0f);
    EXPECT_EQ(events[1].type, uint32_t(VYN_EVENT_WINDOW_MOUSE_LEAVE));
    EXPECT_EQ(VYN_GetMouseFocus(), nullptr);
}

TEST_F(MouseTest, RelativeModeNeedsTheDriverAndScalesMotion)
{
    // Cleared explicitly, so the check does not depend on what the dummy driver offers.
    VYN_GetMouse()->SetRelativeMouseMode = nullptr; // a driver without relative mode
    EXPECT_FALSE(VYN_SetRelativeMouseMode(true));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    InstallRelativeHook();
    FocusWindow();
    VYN_SendMouseMotion(0, window, 1, false, 100, 100);
    ASSERT_TRUE(VYN_SetRelativeMouseMode(true));
    EXPECT_TRUE(VYN_GetRelativeMouseModeState());
    // A transform can be set or removed only outside relative mode, so it has to be in place
    // before the switch.
    EXPECT_FALSE(VYN_SetRelativeMouseTransform(nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Can't set mouse transform while relative mode is active");
    EXPECT_TRUE(Motions().empty()); // queued motion went with the switch

    VYN_SetHint("VYN_MOUSE_RELATIVE_SPEED_SCALE", "2");
    VYN_SendMouseMotion(0, window, 1, true, 3, 0);
    auto moves = Motions();
    ASSERT_EQ(moves.size(), 1u);
    // The scale of 2 makes 6 of the 3, and the position moves by the scaled amount: 100 + 6 is
    // 106.
    EXPECT_EQ(moves[0].xrel, 6.0f);
    EXPECT_EQ(moves[0].which, 1u); // relative mode reports the device
    EXPECT_EQ(moves[0].x, 106.0f);

    // Absolute motion is dropped in relative mode unless warp motion is asked for.
    VYN_SendMouseMotion(0, window, 1, false, 10, 10);
    EXPECT_TRUE(Motions().empty());
    VYN_SetHint("VYN_MOUSE_RELATIVE_WARP_MOTION", "1");
    VYN_SendMouseMotion(0, window, 1, false, 20, 10);
    moves = Motions();
    ASSERT_EQ(moves.size(), 1u);
    // The first absolute report that is let through starts afresh. Its delta is 0 and not the
    // distance from 106.
    EXPECT_EQ(moves[0].xrel, 0.0f);

    // When the driver refuses the switch, the recorded mode stays as it was, so it still agrees
    // with what the driver does.
    FakeDriver::relative_result = false;
    EXPECT_FALSE(VYN_SetRelativeMouseMode(false));
    EXPECT_TRUE(VYN_GetRelativeMouseModeState());
    FakeDriver::relative_result = true;
    EXPECT_TRUE(VYN_SetRelativeMouseMode(false));
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
}

TEST_F(MouseTest, WindowRelativeFlagDrivesRelativeMode)
{
    InstallRelativeHook();
    FocusWindow();
    // The wish is stored on the window, while the actual mode follows the keyboard focus. Losing
    // the focus ends the mode, and regaining it turns the mode on again without a new call.
    ASSERT_TRUE(VYN_SetWindowRelativeMouseMode(window, true));
    EXPECT_TRUE(VYN_GetRelativeMouseModeState());
    ASSERT_TRUE(VYN_SetKeyboardFocus(nullptr));
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
    ASSERT_TRUE(VYN_SetKeyboardFocus(window));
    EXPECT_TRUE(VYN_GetRelativeMouseModeState());
    ASSERT_TRUE(VYN_SetWindowRelativeMouseMode(window, false));
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
}

TEST_F(MouseTest, RelativeMotionNeverStaysOutsideTheWindow)
{
    InstallRelativeHook();
    FocusWindow();
    ASSERT_TRUE(VYN_SetRelativeMouseMode(true));
    // In relative mode a warp only records the point, even one outside the window.
    VYN_WarpMouseInWindow(window, 1000, 2000);
    // From the recorded point this step would lead to 1001, 2001. The result must lie inside the
    // 640 by 480 window, so at most at 639, 479.
    VYN_SendMouseMotion(0, window, 1, true, 1, 1);
    auto moves = Motions();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_LE(moves[0].x, 639.0f);
    EXPECT_LE(moves[0].y, 479.0f);
    // A fraction inside the last pixel is kept.
    VYN_SendMouseMotion(0, window, 1, true, -100.25f, 0);
    VYN_SendMouseMotion(0, window, 1, true, 100.5f, 0);
    VYN_SendMouseMotion(0, window, 1, true, 5, 0);
    moves = Motions();
    // From 639 the steps lead to 538.75 and then 639.25, which is still inside the last pixel and
    // is kept. The third would reach 644.25, so the position stays where it was, but the motion is
    // reported all the same.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[1].x, 639.25f);
    EXPECT_EQ(moves[2].x, 639.25f);
}

// Works on the motion in place and leaves y as it is. The userdata pointer leads to a counter in
// the test, which shows whether the transform was called at all.
void VYNCALL DoubleX(void *userdata, uint64_t, VYN_Window *, VYN_MouseID, float *x, float *)
{
    ++*static_cast<int *>(userdata);
    *x *= 2.0f;
}

TEST_F(MouseTest, TransformReplacesScalingInRelativeModeOnly)
{
    InstallRelativeHook();
    FocusWindow();
    int calls = 0;
    // Must come before relative mode is switched on, as the call is refused while it is active.
    ASSERT_TRUE(VYN_SetRelativeMouseTransform(DoubleX, &calls));
    VYN_SetHint("VYN_MOUSE_RELATIVE_SPEED_SCALE", "10");
    VYN_SetHint("VYN_MOUSE_NORMAL_SPEED_SCALE", "3");
    VYN_SendMouseMotion(0, window, 1, false, 100, 100);
    VYN_SendMouseMotion(0, window, 1, true, 1, 0); // outside relative mode: the normal scale
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(VYN_SetRelativeMouseMode(true));
    VYN_SendMouseMotion(0, window, 1, true, 4, 0);
    EXPECT_EQ(calls, 1);
    auto moves = Motions();
    // The motions sent before the switch were discarded by it, so one is left.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].xrel, 8.0f);
    // The normal scale of 3 moved the pointer from 100 to 103, and the transform doubles 4 to 8,
    // which gives 111. The relative scale of 10 would have made the step 40.
    EXPECT_EQ(moves[0].x, 111.0f);
}

TEST_F(MouseTest, WarpForgetsThePositionSoTheNextMotionHasNoDeltas)
{
    FocusWindow();
    VYN_SendMouseMotion(0, window, 1, false, 10, 10);
    VYN_WarpMouseInWindow(window, 100, 50);
    auto moves = Motions();
    ASSERT_FALSE(moves.empty());
    // The number of events a warp posts is left open; the last one has to show the target.
    EXPECT_EQ(moves.back().x, 100.0f);
    // Measured from the old position the delta would be 90. A program that turns deltas into
    // movement must not see a jump caused by the warp.
    EXPECT_EQ(moves.back().xrel, 0.0f);
    // A minimised window is not warped into.
    window->flags |= VYN_WINDOW_MINIMIZED;
    VYN_WarpMouseInWindow(window, 5, 5);
    window->flags &= ~VYN_WINDOW_MINIMIZED;
    EXPECT_TRUE(Motions().empty());
}

TEST_F(MouseTest, IntegerMotionKeepsFractionsForLater)
{
    FocusWindow();
    VYN_SetHint("VYN_MOUSE_INTEGER_MODE", "1");
    VYN_SendMouseMotion(0, window, 1, false, 10.7f, 20.2f);
    auto moves = Motions();
    ASSERT_EQ(moves.size(), 1u);
    // Integer mode cuts the fraction off and does not round, so 10.7 becomes 10.
    EXPECT_EQ(moves[0].x, 10.0f);
    EXPECT_EQ(moves[0].y, 20.0f);
    for (int i = 0; i < 3; ++i) {
        VYN_SendMouseMotion(0, window, 1, true, 0.4f, 0);
    }
    moves = Motions();
    ASSERT_EQ(moves.size(), 1u); // 0.4 + 0.4 stay below one pixel
    // The third step brings the sum to 1.2. The whole pixel is reported and the rest is held back.
    EXPECT_EQ(moves[0].xrel, 1.0f);
    float dx = 0, dy = 0;
    VYN_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 1.0f);
    // Reading the relative state also resets it, so a second read with no motion in between gives
    // 0.
    VYN_GetRelativeMouseState(&dx, &dy);
    EXPECT_EQ(dx, 0.0f);
    EXPECT_EQ(dy, 0.0f);
}

TEST_F(MouseTest, ClickCountingByTimeRadiusAndCap)
{
    FocusWindow();
    VYN_SendMouseMotion(0, window, 1, false, 100, 100);
    // Such a long time keeps a slow test run from breaking up the series of clicks.
    VYN_SetHint("VYN_MOUSE_DOUBLE_CLICK_TIME", "100000");
    Click();
    Click();
    auto buttons = Buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0].clicks, 1);
    EXPECT_EQ(buttons[1].clicks, 1); // the release reports the press's count
    EXPECT_EQ(buttons[2].clicks, 2);
    EXPECT_EQ(buttons[2].x, 100.0f);
    EXPECT_EQ(buttons[2].button, VYN_BUTTON_LEFT);
    EXPECT_EQ(buttons[2].which, 0u);

    // Moving farther than the radius starts a new series.
    VYN_SendMouseMotion(0, window, 1, false, 140, 100);
    Click();
    buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].clicks, 1);

    // Time over: every press is a first click.
    VYN_SetHint("VYN_MOUSE_DOUBLE_CLICK_TIME", "0");
    Click();
    Click();
    buttons = Buttons();
    ASSERT_EQ(buttons.size(), 4u);
    // Index 2 is the press of the second click, which would have counted 2 with the longer time.
    EXPECT_EQ(buttons[2].clicks, 1);

    VYN_SetHint("VYN_MOUSE_DOUBLE_CLICK_TIME", "100000");
    for (int i = 0; i < 300; ++i) {
        Click();
    }
    buttons = Buttons();
    // The count stops at 255, however many clicks follow, and neither goes on to 300 nor wraps
    // round.
    EXPECT_EQ(buttons.back().clicks, 255);
}

TEST_F(MouseTest, ButtonMasksAndStrayRelease)
{
    FocusWindow();
    // Nothing holds the right button yet, so its release is dropped without an event.
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_RIGHT, false);
    EXPECT_TRUE(Buttons().empty());
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_RIGHT, true);
    VYN_SendMouseButton(0, window, 2, VYN_BUTTON_X1, true);
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_RIGHT, true); // already down
    // The state joins the buttons of every source: right is held by mouse 1 and X1 by mouse 2.
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), VYN_BUTTON_RMASK | VYN_BUTTON_X1MASK);
    // A release reaches the source that holds the button, whatever ID reports it.
    VYN_SendMouseButton(0, window, 3, VYN_BUTTON_X1, false);
    EXPECT_EQ(VYN_GetMouseState(nullptr, nullptr), VYN_BUTTON_RMASK);
    // Two presses and one release. The repeated press of the right button and the first stray
    // release added nothing.
    EXPECT_EQ(Buttons().size(), 3u);
    VYN_SendMouseMotion(0, window, 1, false, 5, 5);
    auto moves = Motions();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().state, VYN_BUTTON_RMASK);
}

TEST_F(MouseTest, WheelKeepsFractions)
{
    FocusWindow();
    // A wheel report without movement posts nothing, so two of these three calls produce an event.
    VYN_SendMouseWheel(0, window, 1, 0, 0, VYN_MOUSEWHEEL_NORMAL);
    VYN_SendMouseWheel(0, window, 1, 0, 0.5f, VYN_MOUSEWHEEL_FLIPPED);
    VYN_SendMouseWheel(0, window, 1, 0, 0.5f, VYN_MOUSEWHEEL_FLIPPED);
    auto events = Drain({VYN_EVENT_MOUSE_WHEEL});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].wheel.y, 0.5f);
    EXPECT_EQ(events[0].wheel.integer_y, 0);
    // The two halves add up to one full step. The fractional y still says 0.5 in each event, while
    // integer_y goes from 0 to 1.
    EXPECT_EQ(events[1].wheel.integer_y, 1);
    EXPECT_EQ(events[1].wheel.direction, uint32_t(VYN_MOUSEWHEEL_FLIPPED));
    EXPECT_EQ(events[1].wheel.which, 0u);
    VYN_SetHint("VYN_MOUSE_INTEGER_MODE", "2");
    VYN_SendMouseWheel(0, window, 1, 2.5f, 0, VYN_MOUSEWHEEL_NORMAL);
    events = Drain({VYN_EVENT_MOUSE_WHEEL});
    ASSERT_EQ(events.size(), 1u);
    // With this setting the wheel value itself is cut to whole steps, 2.5 to 2.
    EXPECT_EQ(events[0].wheel.x, 2.0f);
}

TEST_F(MouseTest, CaptureFollowsWishAndButtonsAndRestoresOnFailure)
{
    // Without a capture hook the call fails as unsupported, even though the focus has not been
    // looked at yet.
    EXPECT_FALSE(VYN_CaptureMouse(true));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    InstallCaptureHook();
    ASSERT_TRUE(VYN_SetKeyboardFocus(nullptr));
    // The hook is there now, but capture needs a window with keyboard focus to apply to.
    EXPECT_FALSE(VYN_CaptureMouse(true));
    EXPECT_STREQ(VYN_GetError(), "No window has focus");
    FocusWindow();
    ASSERT_TRUE(VYN_CaptureMouse(true));
    EXPECT_EQ(FakeDriver::captured, window);
    EXPECT_TRUE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE);
    ASSERT_TRUE(VYN_CaptureMouse(false));
    // Letting go is passed to the driver as a null window, and the window's flag is cleared along
    // with it.
    EXPECT_EQ(FakeDriver::captured, nullptr);
    EXPECT_FALSE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE);

    // Auto-capture while a button is down.
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_LEFT, true);
    EXPECT_TRUE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE);
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_LEFT, false);
    EXPECT_FALSE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE);

    // A failed capture must not leave the flag behind, or the window would claim a capture the
    // driver never made.
    FakeDriver::capture_result = false;
    EXPECT_FALSE(VYN_CaptureMouse(true));
    EXPECT_FALSE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE);
    FakeDriver::capture_result = true;
    ASSERT_TRUE(VYN_CaptureMouse(true));
    FakeDriver::capture_result = false;
    EXPECT_FALSE(VYN_CaptureMouse(false));
    EXPECT_TRUE(VYN_GetWindowFlags(window) & VYN_WINDOW_MOUSE_CAPTURE); // the old capture stays
    // The hook stays installed until video shuts down, so it is set to succeed again before the
    // test ends.
    FakeDriver::capture_result = true;
}

TEST_F(MouseTest, CentreWarpsWithHiddenCursorTurnIntoRelativeMode)
{
    InstallRelativeHook();
    FocusWindow();
    // Visible cursor: plain warps.
    VYN_WarpMouseInWindow(window, 320, 240);
    // 320, 240 is the centre of the 640 by 480 window. Two warps there in quick succession are the
    // pattern that emulation looks for, but a visible cursor rules it out.
    VYN_WarpMouseInWindow(window, 320, 240);
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
    auto moves = Motions();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().x, 320.0f);

    ASSERT_TRUE(VYN_HideCursor());
    EXPECT_FALSE(VYN_CursorVisible());
    VYN_WarpMouseInWindow(window, 320, 240);
    VYN_WarpMouseInWindow(window, 320, 240); // back to back: far less than 30 ms apart
    EXPECT_TRUE(VYN_GetRelativeMouseModeState());
    // The emulated mode depends on the hidden cursor, so showing the cursor ends it.
    ASSERT_TRUE(VYN_ShowCursor());
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());

    // A window that chose relative mode itself is never emulated again.
    ASSERT_TRUE(VYN_SetWindowRelativeMouseMode(window, false));
    ASSERT_TRUE(VYN_HideCursor());
    VYN_WarpMouseInWindow(window, 320, 240);
    VYN_WarpMouseInWindow(window, 320, 240);
    // The same hidden cursor and the same two warps switched the mode on above. The explicit
    // choice made for the window, even a choice of false, now prevents it.
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
}

TEST_F(MouseTest, EmulationCanBeSwitchedOff)
{
    InstallRelativeHook();
    FocusWindow();
    // Hidden cursor and centre warps follow as in the emulation test, so the hint alone accounts
    // for the different outcome.
    VYN_SetHint("VYN_MOUSE_EMULATE_WARP_WITH_RELATIVE", "0");
    VYN_HideCursor();
    VYN_WarpMouseInWindow(window, 320, 240);
    VYN_WarpMouseInWindow(window, 320, 240);
    EXPECT_FALSE(VYN_GetRelativeMouseModeState());
    EXPECT_FALSE(VYN_WarpMouseGlobal(1, 1));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

TEST_F(MouseTest, LeftButtonAlsoDrivesTheMouseTouchDevice)
{
    FocusWindow();
    EXPECT_STREQ(VYN_GetTouchDeviceName(VYN_MOUSE_TOUCHID), "mouse_input");
    VYN_SendMouseMotion(0, window, 1, false, 320, 120);
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_LEFT, true);
    VYN_SendMouseMotion(0, window, 1, false, 160, 120);
    VYN_SendMouseButton(0, window, 1, VYN_BUTTON_LEFT, false);
    auto fingers = Drain({VYN_EVENT_FINGER_DOWN, VYN_EVENT_FINGER_MOTION, VYN_EVENT_FINGER_UP});
    // The motion before the press makes no finger event, because the finger exists only while the
    // left button is down. That leaves down, motion and up.
    ASSERT_EQ(fingers.size(), 3u);
    EXPECT_EQ(fingers[0].type, uint32_t(VYN_EVENT_FINGER_DOWN));
    EXPECT_EQ(fingers[0].tfinger.touchID, VYN_MOUSE_TOUCHID);
    EXPECT_EQ(fingers[0].tfinger.fingerID, 1u);
    // Finger positions are fractions of the window: 320 of 640 is 0.5, 120 of 480 is 0.25 and,
    // after the motion, 160 of 640 is 0.25.
    EXPECT_EQ(fingers[0].tfinger.x, 0.5f);
    EXPECT_EQ(fingers[0].tfinger.y, 0.25f);
    EXPECT_EQ(fingers[0].tfinger.pressure, 1.0f);
    EXPECT_EQ(fingers[1].tfinger.x, 0.25f);
    EXPECT_EQ(fingers[2].type, uint32_t(VYN_EVENT_FINGER_UP));

    VYN_SetHint("VYN_MOUSE_TOUCH_EVENTS", "0");
    // Changing the hint acts at once: the touch device is gone before the next click and comes
    // back when the hint is set to 1.
    EXPECT_EQ(VYN_GetTouchDeviceType(VYN_MOUSE_TOUCHID), VYN_TOUCH_DEVICE_INVALID);
    Click();
    EXPECT_TRUE(Drain({VYN_EVENT_FINGER_DOWN}).empty());
    VYN_SetHint("VYN_MOUSE_TOUCH_EVENTS", "1");
    EXPECT_EQ(VYN_GetTouchDeviceType(VYN_MOUSE_TOUCHID), VYN_TOUCH_DEVICE_DIRECT);
}

TEST_F(MouseTest, MouseNamesAndList)
{
    EXPECT_FALSE(VYN_HasMouse());
    int count = -1;
    VYN_MouseID *mice = VYN_GetMice(&count);
    // An empty list is still an array holding the closing 0, not a null pointer, and has to be
    // freed like any other.
    ASSERT_NE(mice, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(mice[0], 0u);
    VYN_free(mice);
    EXPECT_STREQ(VYN_GetMouseNameForID(0), "Mouse");
    EXPECT_STREQ(VYN_GetMouseNameForID(VYN_PEN_MOUSEID), "Pen");
    // This ID takes its name from the mouse's touch device. Once the hint has removed the device,
    // the name falls back to "Touch".
    EXPECT_STREQ(VYN_GetMouseNameForID(VYN_TOUCH_MOUSEID), "mouse_input");
    VYN_SetHint("VYN_MOUSE_TOUCH_EVENTS", "0");
    EXPECT_STREQ(VYN_GetMouseNameForID(VYN_TOUCH_MOUSEID), "Touch");
    // An ID that is neither listed nor one of the special ones gives null and an error that names
    // it.
    EXPECT_EQ(VYN_GetMouseNameForID(5), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Mouse 5 not found");
}

} // namespace

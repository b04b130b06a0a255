// Input withheld while the application is in the background: with a window that lacks focus
// and background events not allowed, presses and moves away from rest are dropped, releases
// and moves back towards rest still arrive.
#include "events/events_internal.h"
#include "fake_joystick_driver.h"
#include "video/video_internal.h"

namespace {

// Adds video and one unfocused window to the driver fixture, so each test begins in the background
// and calls SetFocus to leave it.
class Background : public fake::DriverTest {
protected:
    void SetUp() override
    {
        // VYN_VideoInit takes an argument but the start routine takes none. A lambda without
        // captures converts to the plain function pointer the table needs.
        static bool (*const start)(void) = [] { return VYN_VideoInit(nullptr); };
        static const VYN_SubsystemRoutines routines = { "Video", start, VYN_VideoQuit };
        const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(5);
        // Installs the video routines only when the slot has no start routine, so an existing
        // registration is kept.
        if (!current || !current->start) {
            VYN_OverrideSubsystemRoutines(5, &routines);
        }
        // The driver hint has to be in place before the video subsystem starts below.
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "offscreen");
        fake::DriverTest::SetUp();
        ASSERT_TRUE(VYN_InitSubSystem(VYN_INIT_VIDEO)) << VYN_GetError();
        window_ = VYN_CreateWindow("background", 64, 64, 0);
        ASSERT_NE(window_, nullptr) << VYN_GetError();
        SetFocus(false);
        // Clears the events caused by opening the window and changing focus, so tests see only
        // their own.
        fake::Drain();
    }
    void TearDown() override
    {
        // The base teardown calls VYN_Quit, so the video routines stay registered until that is
        // done.
        fake::DriverTest::TearDown();
        VYN_OverrideSubsystemRoutines(5, nullptr);
    }
    void SetFocus(bool focused)
    {
        VYN_PostWindowEvent(window_, focused ? VYN_EVENT_WINDOW_FOCUS_GAINED : VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
        // Confirms that the window flag followed the event. A failed ASSERT leaves only this
        // function, and the calling test goes on.
        ASSERT_EQ((VYN_GetWindowFlags(window_) & VYN_WINDOW_INPUT_FOCUS) != 0, focused);
    }
    // Sends one report under the joystick lock and returns the resulting events. The kinds are 0
    // button, 1 axis, 2 hat and 3 ball, where the value is the x motion; other kinds send nothing.
    std::vector<VYN_Event> Send(VYN_Joystick *joystick, int kind, int index, int value)
    {
        VYN_LockJoysticks();
        switch (kind) {
        case 0: VYN_SendJoystickButton(0, joystick, uint8_t(index), value != 0); break;
        case 1: VYN_SendJoystickAxis(0, joystick, uint8_t(index), int16_t(value)); break;
        case 2: VYN_SendJoystickHat(0, joystick, uint8_t(index), uint8_t(value)); break;
        case 3: VYN_SendJoystickBall(0, joystick, uint8_t(index), int16_t(value), 0); break;
        default: break;
        }
        VYN_UnlockJoysticks();
        return fake::Drain();
    }

    VYN_Window *window_ = nullptr;
};

TEST_F(Background, PressesAreDroppedAndReleasesDelivered)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 6, 2, 1);
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(Send(joystick, 0, 0, 1).empty());
    // A dropped press is not stored either, so polling agrees with the event queue.
    EXPECT_FALSE(VYN_GetJoystickButton(joystick, 0));

    SetFocus(true);
    EXPECT_EQ(Send(joystick, 0, 0, 1).size(), 1u);
    SetFocus(false);
    // The button was pressed while focused. Its release must get through, or the application would
    // see it held for as long as it stays in the background.
    auto up = Send(joystick, 0, 0, 0);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, uint32_t(VYN_EVENT_JOYSTICK_BUTTON_UP));

    EXPECT_TRUE(Send(joystick, 2, 0, VYN_HAT_UP).empty());
    EXPECT_TRUE(Send(joystick, 3, 0, 5).empty());
}

TEST_F(Background, AxesMayOnlyComeBackTowardsRest)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 6, 0);
    ASSERT_NE(joystick, nullptr);
    // Moved while focused: the first move sends the resting value and the new one.
    SetFocus(true);
    EXPECT_EQ(Send(joystick, 1, 0, 20000).size(), 2u);
    SetFocus(false);
    EXPECT_TRUE(Send(joystick, 1, 0, 25000).empty()); // further away: dropped
    auto back = Send(joystick, 1, 0, 10000);           // towards rest: delivered
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].jaxis.value, 10000);
    // -5000 is closer to 0 than the current 10000, but it has the opposite sign, so distance alone
    // does not decide.
    EXPECT_TRUE(Send(joystick, 1, 0, -5000).empty()); // past rest to the other side: dropped
    auto rest = Send(joystick, 1, 0, 0);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].jaxis.value, 0);
}

TEST_F(Background, TheInitialValueIsNotSentInTheBackground)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 6, 0);
    ASSERT_NE(joystick, nullptr);
    // The first real move would send the resting value first; in the background neither goes.
    EXPECT_TRUE(Send(joystick, 1, 1, 20000).empty());
}

TEST_F(Background, AllowingBackgroundEventsLetsEverythingThrough)
{
    VYN_SetHint(VYN_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    VYN_Joystick *joystick = AddAndOpen("Pad", 6, 2);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(Send(joystick, 0, 1, 1).size(), 1u);
    EXPECT_EQ(Send(joystick, 1, 0, 20000).size(), 2u);
    // The change applies to a joystick that is already open. Button 0 has not been pressed before,
    // so only the background rule can drop this press.
    VYN_SetHint(VYN_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    EXPECT_TRUE(Send(joystick, 0, 0, 1).empty());
}

TEST_F(Background, NoWindowMeansNoBackground)
{
    // The window never had focus when this test destroyed it. With no window left there is nothing
    // to be in the background of, and the press is delivered.
    VYN_DestroyWindow(window_);
    window_ = nullptr;
    VYN_Joystick *joystick = AddAndOpen("Pad", 6, 2);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(Send(joystick, 0, 0, 1).size(), 1u);
}

} // namespace

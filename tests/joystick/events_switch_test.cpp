// The switch for all joystick event kinds at once.
#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

using EventsSwitch = JoystickTest;

// Disabling stops the queueing of events, not the tracking of state: the button pressed while
// events are off still reads as down.
TEST_F(EventsSwitch, TurnsTheJoystickEventKindsOffAndOn)
{
    EXPECT_TRUE(VYN_JoystickEventsEnabled());
    VYN_SetJoystickEventsEnabled(false);
    EXPECT_FALSE(VYN_JoystickEventsEnabled());
    EXPECT_FALSE(VYN_EventEnabled(VYN_EVENT_JOYSTICK_BATTERY_UPDATED));

    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 1));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 0, true));
    // InputOnly strips the update-complete markers, so the check covers input events alone.
    EXPECT_TRUE(InputOnly(Update()).empty());
    EXPECT_TRUE(VYN_GetJoystickButton(joystick, 0)); // state is kept either way

    VYN_SetJoystickEventsEnabled(true);
    EXPECT_TRUE(VYN_JoystickEventsEnabled());
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 0, false));
    // The release counts as a change only because the press was stored while events were off.
    EXPECT_EQ(OfType(Update(), VYN_EVENT_JOYSTICK_BUTTON_UP).size(), 1u);

    // One kind enabled is enough.
    VYN_SetJoystickEventsEnabled(false);
    // The query is an "any" test over the kinds: hat motion alone makes it true.
    VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_HAT_MOTION, true);
    EXPECT_TRUE(VYN_JoystickEventsEnabled());
    VYN_SetJoystickEventsEnabled(true);
}

} // namespace

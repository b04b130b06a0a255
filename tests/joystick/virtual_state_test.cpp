// State fed to virtual joysticks reaches the joystick and the event queue at the next update,
// through the core's filtering rules.
#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

using VirtualState = JoystickTest;

// Traces axis 0 through three values. 1000 gives two events, 1001 gives one and a repeated 1001
// gives none.
TEST_F(VirtualState, FirstMoveSendsTheRestingValueThenTheNewOne)
{
    // Two-axis devices are taken to rest at 0 from the start.
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 2, 0));
    // The ASSERT form ends the test here, since the calls below all need an open handle.
    ASSERT_NE(joystick, nullptr);
    // Starts at 1 so that reading 0 afterwards proves the call wrote the value.
    int16_t initial = 1;
    EXPECT_TRUE(VYN_GetJoystickAxisInitialState(joystick, 0, &initial));
    EXPECT_EQ(initial, 0);

    ASSERT_TRUE(VYN_SetJoystickVirtualAxis(joystick, 0, 1000));
    auto motion = OfType(Update(), VYN_EVENT_JOYSTICK_AXIS_MOTION);
    // A listener has had no event for this axis yet, so the resting 0 is sent ahead of 1000 in the
    // same update. ASSERT guards the indexing below.
    ASSERT_EQ(motion.size(), 2u);
    EXPECT_EQ(motion[0].jaxis.axis, 0);
    EXPECT_EQ(motion[0].jaxis.value, 0);
    EXPECT_EQ(motion[1].jaxis.value, 1000);
    EXPECT_EQ(motion[1].jaxis.which, VYN_GetJoystickID(joystick));
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 0), 1000);

    // Virtual joysticks are exempt from the start-up jitter rule, and unchanged values are
    // not sent again.
    ASSERT_TRUE(VYN_SetJoystickVirtualAxis(joystick, 0, 1001));
    motion = OfType(Update(), VYN_EVENT_JOYSTICK_AXIS_MOTION);
    // Only one event this time, because the resting value is sent just once. The step from 1000 to
    // 1001 is as small as a change can be and still gets through.
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_EQ(motion[0].jaxis.value, 1001);
    ASSERT_TRUE(VYN_SetJoystickVirtualAxis(joystick, 0, 1001));
    EXPECT_TRUE(OfType(Update(), VYN_EVENT_JOYSTICK_AXIS_MOTION).empty());
}

TEST_F(VirtualState, ButtonsAndHatsSendChangesOnly)
{
    // The counts after the type are axes, buttons, hats and balls, so this device has three
    // buttons and one hat. Button 2 is its last valid button.
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 3, 1));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 2, true));
    ASSERT_TRUE(VYN_SetJoystickVirtualHat(joystick, 0, VYN_HAT_LEFTUP));
    // The result is kept because both checks need the same batch. A second Update would find no
    // change and return no input, as the repeated press below shows.
    auto events = Update();
    auto down = OfType(events, VYN_EVENT_JOYSTICK_BUTTON_DOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].jbutton.button, 2);
    EXPECT_TRUE(down[0].jbutton.down);
    auto hats = OfType(events, VYN_EVENT_JOYSTICK_HAT_MOTION);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0].jhat.value, VYN_HAT_LEFTUP);
    EXPECT_TRUE(VYN_GetJoystickButton(joystick, 2));
    EXPECT_FALSE(VYN_GetJoystickButton(joystick, 0));
    EXPECT_EQ(VYN_GetJoystickHat(joystick, 0), VYN_HAT_LEFTUP);

    // Button 2 is already down, so setting it again is accepted but produces no event.
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 2, true));
    EXPECT_TRUE(InputOnly(Update()).empty());
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 2, false));
    auto up = OfType(Update(), VYN_EVENT_JOYSTICK_BUTTON_UP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0].jbutton.down);
}

// Ball input is relative, so calls made between two updates add up instead of replacing each
// other.
TEST_F(VirtualState, BallMotionAccumulatesAndSaturates)
{
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 0, 0, 1));
    ASSERT_NE(joystick, nullptr);
    // Two calls before one update sum to 60000 and -60000. Both lie outside the 16-bit range, so
    // the single event carries the limits 32767 and -32768 instead of wrapped values.
    ASSERT_TRUE(VYN_SetJoystickVirtualBall(joystick, 0, 30000, -30000));
    ASSERT_TRUE(VYN_SetJoystickVirtualBall(joystick, 0, 30000, -30000));
    auto balls = OfType(Update(), VYN_EVENT_JOYSTICK_BALL_MOTION);
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_EQ(balls[0].jball.xrel, 32767);
    EXPECT_EQ(balls[0].jball.yrel, -32768);

    int dx = 0, dy = 0;
    ASSERT_TRUE(VYN_GetJoystickBall(joystick, 0, &dx, &dy));
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, -32768);
    // Reading a ball takes the motion gathered so far and clears it, so the second read gives 0,
    // 0. A caller that reads twice per frame would lose motion on the second read.
    ASSERT_TRUE(VYN_GetJoystickBall(joystick, 0, &dx, &dy));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Nothing accumulated, nothing sent.
    EXPECT_TRUE(InputOnly(Update()).empty());
}

TEST_F(VirtualState, TouchpadFingersAreClampedAndLiftsKeepThePosition)
{
    // The pad has two fingers, numbered 0 and 1. The descriptor holds only a pointer to it, so the
    // pad has to be alive while the device is attached.
    VYN_VirtualJoystickTouchpadDesc pad = { 2, { 0, 0, 0 } };
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 0, 0);
    desc.ntouchpads = 1;
    desc.touchpads = &pad;
    VYN_Joystick *joystick = AttachAndOpen(desc);
    ASSERT_NE(joystick, nullptr);

    // Position and pressure are limited to 0 through 1: x 1.5 becomes 1.0, pressure -2.0 becomes
    // 0.0, and y 0.25 is already in range and stays.
    ASSERT_TRUE(VYN_SetJoystickVirtualTouchpad(joystick, 0, 1, true, 1.5f, 0.25f, -2.0f));
    auto down = OfType(Update(), VYN_EVENT_GAMEPAD_TOUCHPAD_DOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].gtouchpad.finger, 1);
    EXPECT_FLOAT_EQ(down[0].gtouchpad.x, 1.0f);
    EXPECT_FLOAT_EQ(down[0].gtouchpad.y, 0.25f);
    EXPECT_FLOAT_EQ(down[0].gtouchpad.pressure, 0.0f);

    // The finger is already down, so the same call with new coordinates is reported as motion and
    // not as a second touch.
    ASSERT_TRUE(VYN_SetJoystickVirtualTouchpad(joystick, 0, 1, true, 0.5f, 0.25f, 0.75f));
    auto motion = OfType(Update(), VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION);
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_FLOAT_EQ(motion[0].gtouchpad.x, 0.5f);
    EXPECT_FLOAT_EQ(motion[0].gtouchpad.pressure, 0.75f);

    // The lift passes 0, 0 and pressure 0.75, yet the event repeats the last position 0.5, 0.25
    // and reports pressure 0. Code handling the lift can therefore rely on where the finger left
    // the pad.
    ASSERT_TRUE(VYN_SetJoystickVirtualTouchpad(joystick, 0, 1, false, 0.0f, 0.0f, 0.75f));
    auto up = OfType(Update(), VYN_EVENT_GAMEPAD_TOUCHPAD_UP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FLOAT_EQ(up[0].gtouchpad.x, 0.5f);
    EXPECT_FLOAT_EQ(up[0].gtouchpad.y, 0.25f);
    EXPECT_FLOAT_EQ(up[0].gtouchpad.pressure, 0.0f);

    // Indexes count from 0, so touchpad 1 of one and finger 2 of two are each the first value out
    // of range.
    EXPECT_FALSE(VYN_SetJoystickVirtualTouchpad(joystick, 1, 0, true, 0, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid touchpad index");
    EXPECT_FALSE(VYN_SetJoystickVirtualTouchpad(joystick, 0, 2, true, 0, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid finger index");
}

TEST_F(VirtualState, SensorDataIsDroppedWhileSensorsAreOff)
{
    // The send call below names the same 1, so the report is for a sensor this device has.
    VYN_VirtualJoystickSensorDesc sensor = { 1, 100.0f };
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_GAMEPAD, 0, 0);
    desc.nsensors = 1;
    desc.sensors = &sensor;
    VYN_Joystick *joystick = AttachAndOpen(desc);
    ASSERT_NE(joystick, nullptr);
    const float data[3] = { 1.0f, 2.0f, 3.0f };
    // The call succeeds although nobody turned the sensor on. Success means the data was accepted,
    // not that an event will follow.
    ASSERT_TRUE(VYN_SendJoystickVirtualSensorData(joystick, 1, 42, data, 3));
    EXPECT_TRUE(OfType(Update(), VYN_EVENT_GAMEPAD_SENSOR_UPDATE).empty());
}

// Passed to a virtual device as its user data. It counts the update callbacks and, once it knows
// the handle, presses button 0 from inside the callback.
struct Feeder {
    VYN_Joystick *joystick = nullptr;
    int calls = 0;
    static void VYNCALL Update(void *userdata)
    {
        auto *self = static_cast<Feeder *>(userdata);
        ++self->calls;
        // The first callback runs while the joystick is still being opened, before the test has a
        // handle to store here.
        if (self->joystick) {
            VYN_SetJoystickVirtualButton(self->joystick, 0, true);
        }
    }
};

TEST_F(VirtualState, UpdateCallbackRunsBeforeQueuedStateIsSent)
{
    Feeder feeder;
    VYN_VirtualJoystickDesc desc = Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 1);
    desc.userdata = &feeder;
    desc.Update = Feeder::Update;
    VYN_Joystick *joystick = AttachAndOpen(desc);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(feeder.calls, 1); // the first update comes with the open
    // Set only after the open, so the press comes from the second callback, inside the Update
    // whose events are read next.
    feeder.joystick = joystick;
    auto down = OfType(Update(), VYN_EVENT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(feeder.calls, 2);
    // The press made by the callback goes out in that same update. If the callback ran after the
    // state was sent, this would be 0 and the press would arrive one update late.
    EXPECT_EQ(down.size(), 1u);
}

// The device has one input of each kind, so 0 is the only valid index; 1 and -1 test both sides of
// it.
TEST_F(VirtualState, IndexesAreChecked)
{
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 1, 1, 1, 1));
    ASSERT_NE(joystick, nullptr);
    EXPECT_FALSE(VYN_SetJoystickVirtualAxis(joystick, 1, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid axis index");
    EXPECT_FALSE(VYN_SetJoystickVirtualBall(joystick, -1, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid ball index");
    EXPECT_FALSE(VYN_SetJoystickVirtualButton(joystick, 1, true));
    EXPECT_STREQ(VYN_GetError(), "Invalid button index");
    EXPECT_FALSE(VYN_SetJoystickVirtualHat(joystick, 1, 0));
    EXPECT_STREQ(VYN_GetError(), "Invalid hat index");
    EXPECT_FALSE(VYN_SetJoystickVirtualAxis(nullptr, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'joystick' is invalid");

    // Getters return the resting value on a bad index, which looks like a real reading. Only the
    // error text, which names the count, tells the two apart.
    EXPECT_EQ(VYN_GetJoystickAxis(joystick, 3), 0);
    EXPECT_STREQ(VYN_GetError(), "Joystick only has 1 axes");
    EXPECT_EQ(VYN_GetJoystickHat(joystick, 3), 0);
    EXPECT_STREQ(VYN_GetError(), "Joystick only has 1 hats");
    EXPECT_FALSE(VYN_GetJoystickBall(joystick, 3, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Joystick only has 1 balls");
    EXPECT_FALSE(VYN_GetJoystickButton(joystick, 3));
    EXPECT_STREQ(VYN_GetError(), "Joystick only has 1 buttons");
}

TEST_F(VirtualState, DetachReleasesHeldInputsAndLeavesTheHandleDisconnected)
{
    VYN_JoystickID id = 0;
    // The ID is fetched as well because detaching takes the ID, not the handle.
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 2, 2, 1), &id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickVirtualAxis(joystick, 1, 20000));
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 1, true));
    ASSERT_TRUE(VYN_SetJoystickVirtualHat(joystick, 0, VYN_HAT_DOWN));
    // Moves the values set above into the joystick, so there is something to release. The events
    // are discarded to keep them out of the counts below.
    Update();

    ASSERT_TRUE(VYN_DetachVirtualJoystick(id));
    // Detaching queues the releases itself, so the events are drained without another Update.
    auto events = DrainJoystickEvents();
    auto up = OfType(events, VYN_EVENT_JOYSTICK_BUTTON_UP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].jbutton.button, 1);
    auto axes = OfType(events, VYN_EVENT_JOYSTICK_AXIS_MOTION);
    // Only axis 1 had left its rest. Axis 0 was still at 0 and sends nothing.
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(axes[0].jaxis.axis, 1);
    EXPECT_EQ(axes[0].jaxis.value, 0);
    auto hats = OfType(events, VYN_EVENT_JOYSTICK_HAT_MOTION);
    ASSERT_EQ(hats.size(), 1u);
    EXPECT_EQ(hats[0].jhat.value, VYN_HAT_CENTERED);
    EXPECT_EQ(OfType(events, VYN_EVENT_JOYSTICK_REMOVED).size(), 1u);

    // The handle outlives the device: it keeps its ID and can be passed to calls, which fail with
    // an error, until it is closed.
    EXPECT_FALSE(VYN_JoystickConnected(joystick));
    EXPECT_EQ(VYN_GetJoystickID(joystick), id);
    EXPECT_FALSE(VYN_SetJoystickVirtualButton(joystick, 0, true));
    EXPECT_STREQ(VYN_GetError(), "Invalid joystick");
    EXPECT_FALSE(VYN_RumbleJoystick(joystick, 1, 1, 10));
    EXPECT_STREQ(VYN_GetError(), "Rumble failed, device disconnected");
    EXPECT_FALSE(VYN_SetJoystickLED(joystick, 1, 2, 3));
    EXPECT_STREQ(VYN_GetError(), "SetLED failed, device disconnected");
    EXPECT_FALSE(VYN_SendJoystickEffect(joystick, "x", 1));
    EXPECT_STREQ(VYN_GetError(), "SendEffect failed, device disconnected");
    EXPECT_TRUE(InputOnly(Update()).empty());
    VYN_CloseJoystick(joystick);
}

TEST_F(VirtualState, UpdateCompleteFollowsAChange)
{
    VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_UPDATE_COMPLETE, true);
    VYN_Joystick *joystick = AttachAndOpen(Desc(VYN_JOYSTICK_TYPE_UNKNOWN, 0, 1));
    ASSERT_NE(joystick, nullptr);
    ASSERT_TRUE(VYN_SetJoystickVirtualButton(joystick, 0, true));
    auto events = Update();
    auto complete = OfType(events, VYN_EVENT_JOYSTICK_UPDATE_COMPLETE);
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_EQ(complete[0].jdevice.which, VYN_GetJoystickID(joystick));
    auto down = OfType(events, VYN_EVENT_JOYSTICK_BUTTON_DOWN);
    ASSERT_EQ(down.size(), 1u);
    // The completion event carries the timestamp of the change it follows, so a listener can match
    // the two.
    EXPECT_EQ(complete[0].common.timestamp, down[0].common.timestamp);
    // An update that changes nothing sends no completion event.
    EXPECT_TRUE(OfType(Update(), VYN_EVENT_JOYSTICK_UPDATE_COMPLETE).empty());
}

} // namespace

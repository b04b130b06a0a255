// The axis rules a HID-signature device meets: a spurious start-up extreme is replaced by the
// first real report, small start-up jitter is held back, known layouts start at rest, and
// removal brings held inputs back to rest.
#include "fake_joystick_driver.h"

using fake::DriverTest;

namespace {

using AxisRules = DriverTest;
using V = std::vector<int>;

// Follows one axis: -32768 is held as a suspect start, 100 replaces it as the initial value, 300
// is only 200 away and is held back, and 600 is 500 away and counts as a move.
TEST_F(AxisRules, SpuriousExtremeIsReplacedAndJitterHeldBackUntilARealMove)
{
    // Three axes are used because a two-axis device is preset to rest at 0 and would never go
    // through the start-up rules.
    VYN_Joystick *joystick = AddAndOpen("Pad", 3, 0);
    ASSERT_NE(joystick, nullptr);
    // Axis feeds one report and gives back the values sent for it. An empty list means the report
    // was swallowed.
    EXPECT_EQ(Axis(joystick, 0, -32768), V{});
    EXPECT_EQ(Axis(joystick, 0, 100), V{});
    int16_t initial = 0;
    EXPECT_TRUE(VYN_GetJoystickAxisInitialState(joystick, 0, &initial));
    EXPECT_EQ(initial, 100);
    EXPECT_EQ(Axis(joystick, 0, 300), V{});
    // The first accepted move sends the initial value before the new one, so listeners learn where
    // the axis started.
    EXPECT_EQ(Axis(joystick, 0, 600), (V{ 100, 600 }));
    // From now on every change is reported.
    EXPECT_EQ(Axis(joystick, 0, 601), V{ 601 });
    EXPECT_EQ(Axis(joystick, 0, 601), V{});
}

TEST_F(AxisRules, AnExtremeFollowedByAnotherFarValueIsKept)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 3, 0);
    ASSERT_NE(joystick, nullptr);
    // The first report is an extreme and is held back, exactly as in the test above. The next
    // report decides whether it was real.
    EXPECT_EQ(Axis(joystick, 1, 32767), V{});
    // 9000 is not near the centre: the extreme stays the initial value and this is a move.
    EXPECT_EQ(Axis(joystick, 1, 9000), (V{ 32767, 9000 }));
    int16_t initial = 0;
    EXPECT_TRUE(VYN_GetJoystickAxisInitialState(joystick, 1, &initial));
    EXPECT_EQ(initial, 32767);
}

// The distance is measured from the initial value, not from the last report. 1409 - 1000 = 409 is
// held back and 1410 - 1000 = 410 passes, although 1410 is just one step from the report before
// it.
TEST_F(AxisRules, JitterBoundIsFourHundredAndNine)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 3, 0);
    ASSERT_NE(joystick, nullptr);
    EXPECT_EQ(Axis(joystick, 2, 1000), V{});
    EXPECT_EQ(Axis(joystick, 2, 1409), V{});
    EXPECT_EQ(Axis(joystick, 2, 1410), (V{ 1000, 1410 }));
}

// Signature and axis count together select a preset: 'h' has one with 6 or 8 axes but none with 5.
struct LayoutCase {
    uint8_t signature;
    int naxes;
    std::vector<int> rest; // expected values before any report; empty: no preset
};

class KnownLayouts : public DriverTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(KnownLayouts, StartAtRest)
{
    const LayoutCase &c = GetParam();
    VYN_Joystick *joystick = AddAndOpen("Pad", c.naxes, 0, 0, c.signature);
    ASSERT_NE(joystick, nullptr);
    for (int axis = 0; axis < c.naxes; ++axis) {
        // No preset in the table is 1, so a call that returned true without writing would be
        // caught.
        int16_t initial = 1;
        const bool has = VYN_GetJoystickAxisInitialState(joystick, axis, &initial);
        // Axes past the end of the list must have no initial value either. The 'h' case with 8
        // axes lists six, so axes 6 and 7 take this branch.
        if (c.rest.empty() || axis >= int(c.rest.size())) {
            EXPECT_FALSE(has) << axis;
            continue;
        }
        EXPECT_TRUE(has) << axis;
        EXPECT_EQ(initial, c.rest[size_t(axis)]) << axis;
        EXPECT_EQ(VYN_GetJoystickAxis(joystick, axis), c.rest[size_t(axis)]) << axis;
    }
}

// Axes listed as -32768 rest at the low end of their range. Which ones do depends on the
// signature: 4 and 5 for 'h' and 'r', but 2 and 5 for 'x'.
INSTANTIATE_TEST_SUITE_P(
    Signatures, KnownLayouts,
    ::testing::Values(LayoutCase{ 'h', 6, { 0, 0, 0, 0, -32768, -32768 } },
                      LayoutCase{ 'h', 8, { 0, 0, 0, 0, -32768, -32768 } },
                      LayoutCase{ 'x', 6, { 0, 0, -32768, 0, 0, -32768 } },
                      LayoutCase{ 'r', 6, { 0, 0, 0, 0, -32768, -32768 } },
                      LayoutCase{ 'h', 5, {} }, LayoutCase{ 'm', 6, {} },
                      // Two-axis devices are taken to rest at 0.
                      LayoutCase{ 'm', 2, { 0, 0 } }));

TEST_F(AxisRules, RemovalBringsHeldInputsBackToRest)
{
    const VYN_JoystickID id = fake::AddDevice("Pad", 6, 2, 1);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    // This layout has a preset rest of 0, so the very first report already counts as a move and
    // sends 0 before 20000.
    EXPECT_EQ(Axis(joystick, 0, 20000), (V{ 0, 20000 }));
    // The send functions are called with the joystick lock held, and the events are drained once
    // it is released.
    VYN_LockJoysticks();
    VYN_SendJoystickButton(0, joystick, 1, true);
    VYN_SendJoystickHat(0, joystick, 0, VYN_HAT_UP);
    VYN_UnlockJoysticks();
    // Discards the press and the hat move, so the loop below counts only what the removal causes.
    fake::Drain();

    fake::RemoveDevice(id);
    int axis_events = 0, ups = 0, hats = 0, removed = 0;
    for (const VYN_Event &e : fake::Drain()) {
        if (e.type == VYN_EVENT_JOYSTICK_AXIS_MOTION) {
            ++axis_events;
            EXPECT_EQ(e.jaxis.axis, 0);
            EXPECT_EQ(e.jaxis.value, 0);
        } else if (e.type == VYN_EVENT_JOYSTICK_BUTTON_UP) {
            ++ups;
            EXPECT_EQ(e.jbutton.button, 1);
        } else if (e.type == VYN_EVENT_JOYSTICK_HAT_MOTION) {
            ++hats;
        } else if (e.type == VYN_EVENT_JOYSTICK_REMOVED) {
            ++removed;
        }
    }
    // One event although the device has six axes: the other five were at rest already.
    EXPECT_EQ(axis_events, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(hats, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(VYN_JoystickConnected(joystick));
    VYN_CloseJoystick(joystick);
    // The driver is closed once in total, across the removal and the closing of the handle.
    EXPECT_EQ(fake::log().closes, 1);
}

TEST_F(AxisRules, FaceButtonsAreExchangedForNintendoLayouts)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 6);
    ASSERT_NE(joystick, nullptr);
    // Set directly on the joystick, since the fake driver's Open leaves it alone.
    joystick->swap_face_buttons = true;
    const int sent[] = { 0, 1, 2, 3, 4 };
    // 0 trades places with 1 and 2 with 3, while 4 keeps its number. Each press thus lands on a
    // button that is still up, and each gives exactly one event.
    const int expected[] = { 1, 0, 3, 2, 4 };
    for (int i = 0; i < 5; ++i) {
        VYN_LockJoysticks();
        VYN_SendJoystickButton(0, joystick, uint8_t(sent[i]), true);
        VYN_UnlockJoysticks();
        auto events = fake::Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].jbutton.button, expected[i]);
    }
}

TEST_F(AxisRules, BatteryChangesAreAnnouncedOnce)
{
    VYN_Joystick *joystick = AddAndOpen("Pad", 0, 1);
    ASSERT_NE(joystick, nullptr);
    VYN_LockJoysticks();
    VYN_SendJoystickPowerInfo(joystick, VYN_POWERSTATE_ON_BATTERY, 40);
    VYN_SendJoystickPowerInfo(joystick, VYN_POWERSTATE_ON_BATTERY, 40);
    VYN_SendJoystickConnectionState(joystick, VYN_JOYSTICK_CONNECTION_WIRELESS);
    VYN_UnlockJoysticks();
    auto events = fake::Drain();
    // Three calls lead to one event: the second repeats the same state and percentage, and the
    // connection state is stored without a battery event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_JOYSTICK_BATTERY_UPDATED));
    EXPECT_EQ(events[0].jbattery.state, VYN_POWERSTATE_ON_BATTERY);
    EXPECT_EQ(events[0].jbattery.percent, 40);
    int percent = 0;
    EXPECT_EQ(VYN_GetJoystickPowerInfo(joystick, &percent), VYN_POWERSTATE_ON_BATTERY);
    EXPECT_EQ(percent, 40);
    EXPECT_EQ(VYN_GetJoystickConnectionState(joystick), VYN_JOYSTICK_CONNECTION_WIRELESS);
}

TEST_F(AxisRules, SensorReportsNeedAnEnabledSensorOfThatType)
{
    // The final 1 asks for one sensor, which the fake driver's Open registers as an accelerometer.
    const VYN_JoystickID id = fake::AddDevice("Pad", 0, 1, 0, 'h', -1, 1);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    fake::Drain();
    const float data[2] = { 1.5f, -2.5f };
    VYN_LockJoysticks();
    // Refused because the sensor exists but is not enabled yet.
    EXPECT_FALSE(VYN_SendJoystickSensor(0, joystick, VYN_JOYSTICK_SENSOR_ACCEL, 7, data, 2));
    joystick->sensors[0].enabled = true;
    // Still refused: enabling the accelerometer does not help a gyro report, as the device has no
    // gyro.
    EXPECT_FALSE(VYN_SendJoystickSensor(0, joystick, VYN_JOYSTICK_SENSOR_GYRO, 7, data, 2));
    EXPECT_TRUE(VYN_SendJoystickSensor(0, joystick, VYN_JOYSTICK_SENSOR_ACCEL, 7, data, 2));
    VYN_UnlockJoysticks();
    auto events = fake::Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].gsensor.sensor, VYN_JOYSTICK_SENSOR_ACCEL);
    EXPECT_FLOAT_EQ(events[0].gsensor.data[0], 1.5f);
    EXPECT_FLOAT_EQ(events[0].gsensor.data[1], -2.5f);
    // Only two values were sent, so the third slot of the event reads 0.
    EXPECT_FLOAT_EQ(events[0].gsensor.data[2], 0.0f);
    EXPECT_EQ(events[0].gsensor.sensor_timestamp, 7u);
}

} // namespace

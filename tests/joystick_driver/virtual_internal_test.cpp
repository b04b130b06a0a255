// Virtual-joystick rules only visible from inside: the mapping made from the masks, the
// sensor switch, and the bound on readings waiting for an update.
#include "fake_joystick_driver.h"
#include "joystick/virtual/virtual_joystick.h"

using fake::DriverTest;

namespace {

using VirtualInternal = DriverTest;

// Attaches virtual joysticks and looks at what the driver keeps for them. Gamepad fills in a
// descriptor, and MappingOf attaches it and fetches the mapping that the driver made from its
// masks. The sensor tests switch sensors through the driver table, send readings and then call
// VYN_UpdateJoysticks, because readings wait in the joystick's record until an update. Direct
// calls into the driver are made with the joystick lock held.
VYN_VirtualJoystickDesc Gamepad(uint16_t naxes, uint16_t nbuttons)
{
    VYN_VirtualJoystickDesc desc;
    // Must come before the assignments, as the local starts out uninitialised. Masks that a test
    // does not set keep the value given here, which selects the default mapping.
    VYN_INIT_INTERFACE(&desc);
    desc.type = VYN_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = naxes;
    desc.nbuttons = nbuttons;
    return desc;
}

// Attaches the described joystick and returns its mapping. The device stays attached afterwards.
VYN_DriverGamepadMapping MappingOf(const VYN_VirtualJoystickDesc &desc)
{
    VYN_DriverGamepadMapping mapping;
    // Cleared first, so that the tests never compare leftover stack contents.
    VYN_zero(mapping);
    EXPECT_NE(VYN_AttachVirtualJoystick(&desc), 0u);
    VYN_LockJoysticks();
    // The joystick just attached has the last record, hence the index of count minus one.
    EXPECT_TRUE(VIRTUAL_GetGamepadMapping(VIRTUAL_CountRecords() - 1, &mapping));
    VYN_UnlockJoysticks();
    return mapping;
}

TEST_F(VirtualInternal, DefaultMasksMapTheFirstButtonsAndAllSixAxes)
{
    const VYN_DriverGamepadMapping mapping = MappingOf(Gamepad(6, 3));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mapping.buttons[i].kind, VYN_DRIVER_BINDING_BUTTON) << i;
        EXPECT_EQ(mapping.buttons[i].target, i) << i;
    }
    // There are 26 button slots. With three buttons on the device, slots 3 to 25 must stay
    // unbound.
    for (int i = 3; i < 26; ++i) {
        EXPECT_EQ(mapping.buttons[i].kind, VYN_DRIVER_BINDING_NONE) << i;
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mapping.axes[i].kind, VYN_DRIVER_BINDING_AXIS) << i;
        EXPECT_EQ(mapping.axes[i].target, i) << i;
    }
}

TEST_F(VirtualInternal, SparseMasksTakeConsecutiveInputs)
{
    VYN_VirtualJoystickDesc desc = Gamepad(2, 2);
    // Set bits are taken from low to high, and each one gets the next unused input: bit 6 gets
    // button 0, bit 20 gets button 1, and nothing is left for bit 25. In the same way 0x30 has
    // bits 4 and 5 set, which get axes 0 and 1.
    desc.button_mask = (1u << 6) | (1u << 20) | (1u << 25); // start, touchpad, misc6
    desc.axis_mask = 0x30;                                  // the triggers only
    const VYN_DriverGamepadMapping mapping = MappingOf(desc);
    EXPECT_EQ(mapping.buttons[6].kind, VYN_DRIVER_BINDING_BUTTON);
    EXPECT_EQ(mapping.buttons[6].target, 0);
    EXPECT_EQ(mapping.buttons[20].target, 1);
    EXPECT_EQ(mapping.buttons[25].kind, VYN_DRIVER_BINDING_NONE); // only two buttons to give
    EXPECT_EQ(mapping.axes[0].kind, VYN_DRIVER_BINDING_NONE);
    EXPECT_EQ(mapping.axes[4].target, 0);
    EXPECT_EQ(mapping.axes[5].target, 1);
}

TEST_F(VirtualInternal, MaskBitsBeyondTheGamepadButtonsAreIgnored)
{
    VYN_VirtualJoystickDesc desc = Gamepad(0, 4);
    // Slots end at 25, so bits 26 and 31 name none and only bit 0 is bound. The device has four
    // buttons, so a shortage of inputs cannot explain the unbound slots.
    desc.button_mask = (1u << 26) | (1u << 31) | 1u;
    const VYN_DriverGamepadMapping mapping = MappingOf(desc);
    EXPECT_EQ(mapping.buttons[0].target, 0);
    for (int i = 1; i < 26; ++i) {
        EXPECT_EQ(mapping.buttons[i].kind, VYN_DRIVER_BINDING_NONE) << i;
    }
}

TEST_F(VirtualInternal, OnlyGamepadsHaveAMapping)
{
    VYN_VirtualJoystickDesc desc = Gamepad(2, 2);
    desc.type = VYN_JOYSTICK_TYPE_WHEEL;
    ASSERT_NE(VYN_AttachVirtualJoystick(&desc), 0u);
    VYN_DriverGamepadMapping mapping;
    VYN_LockJoysticks();
    // Index 0 is the wheel, refused for its type; index 5 has no device behind it and must be
    // refused as well.
    EXPECT_FALSE(VIRTUAL_GetGamepadMapping(0, &mapping));
    EXPECT_FALSE(VIRTUAL_GetGamepadMapping(5, &mapping));
    VYN_UnlockJoysticks();
}

// Holds the state of the sensor callback. The test chooses the answer, and calls counts how often
// the driver asked.
struct SensorSwitch {
    bool answer = true;
    int calls = 0;
    // Static, so that it fits a plain function pointer; the object comes back through the
    // descriptor's userdata.
    static bool VYNCALL Set(void *u, bool)
    {
        auto *self = static_cast<SensorSwitch *>(u);
        ++self->calls;
        return self->answer;
    }
};

TEST_F(VirtualInternal, SensorReadingsFlowOnlyWhileSensorsAreOn)
{
    VYN_VirtualJoystickSensorDesc sensor = { VYN_JOYSTICK_SENSOR_GYRO, 200.0f };
    VYN_VirtualJoystickDesc desc = Gamepad(0, 1);
    SensorSwitch sw;
    desc.nsensors = 1;
    desc.sensors = &sensor;
    desc.userdata = &sw;
    desc.SetSensorsEnabled = SensorSwitch::Set;
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(joystick->nsensors, 1);
    EXPECT_EQ(joystick->sensors[0].type, VYN_JOYSTICK_SENSOR_GYRO);
    EXPECT_FLOAT_EQ(joystick->sensors[0].rate, 200.0f);
    fake::Drain();

    // The callback refusing leaves the sensors off.
    sw.answer = false;
    VYN_LockJoysticks();
    // The driver passes on the callback's refusal. The second attempt must ask the callback again,
    // which makes two calls in all.
    EXPECT_FALSE(joystick->driver->SetSensorsEnabled(joystick, true));
    sw.answer = true;
    EXPECT_TRUE(joystick->driver->SetSensorsEnabled(joystick, true));
    joystick->sensors[0].enabled = true; // as the gamepad layer does with it
    VYN_UnlockJoysticks();
    EXPECT_EQ(sw.calls, 2);

    const float data[3] = { 0.5f, 0.25f, 0.125f };
    ASSERT_TRUE(VYN_SendJoystickVirtualSensorData(joystick, VYN_JOYSTICK_SENSOR_GYRO, 99, data, 5));
    // Sending only stores the reading; the event is made by this update. The sender's timestamp of
    // 99 arrives unchanged as sensor_timestamp.
    VYN_UpdateJoysticks();
    auto events = fake::Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, uint32_t(VYN_EVENT_GAMEPAD_SENSOR_UPDATE));
    EXPECT_FLOAT_EQ(events[0].gsensor.data[2], 0.125f);
    EXPECT_EQ(events[0].gsensor.sensor_timestamp, 99u);
}

TEST_F(VirtualInternal, SensorSwitchWithoutCallbackSucceeds)
{
    VYN_VirtualJoystickDesc desc = Gamepad(0, 1);
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    VYN_LockJoysticks();
    // With no callback to ask, the switch succeeds and is noted in the record.
    EXPECT_TRUE(joystick->driver->SetSensorsEnabled(joystick, true));
    EXPECT_TRUE(VirtualRecordOf(joystick)->sensors_enabled);
    VYN_UnlockJoysticks();
    ASSERT_TRUE(VYN_DetachVirtualJoystick(id));
    VYN_LockJoysticks();
    // The handle outlives the detached device, so the driver can still be called through it but
    // must fail with the disconnected error.
    EXPECT_FALSE(joystick->driver->SetSensorsEnabled(joystick, true));
    VYN_UnlockJoysticks();
    EXPECT_STREQ(VYN_GetError(), "SetSensorsEnabled failed, device disconnected");
}

TEST_F(VirtualInternal, PendingSensorReadingsAreBoundedKeepingTheNewest)
{
    VYN_VirtualJoystickDesc desc = Gamepad(0, 1);
    const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
    VYN_Joystick *joystick = VYN_OpenJoystick(id);
    ASSERT_NE(joystick, nullptr);
    fake::Drain();
    // One hundred more than the limit. The timestamps equal the loop index, so they show which
    // readings were kept.
    const int total = kMaxPendingVirtualSensorEvents + 100;
    for (int i = 0; i < total; ++i) {
        const float value = float(i);
        ASSERT_TRUE(VYN_SendJoystickVirtualSensorData(joystick, VYN_JOYSTICK_SENSOR_ACCEL, uint64_t(i), &value, 1));
    }
    VYN_LockJoysticks();
    const VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    ASSERT_EQ(record->num_sensor_events, kMaxPendingVirtualSensorEvents);
    // The first 100 readings, stamped 0 to 99, were pushed out, so the oldest one left is stamped
    // 100 and the newest total - 1.
    EXPECT_EQ(record->sensor_events[0].sensor_timestamp, uint64_t(total - kMaxPendingVirtualSensorEvents));
    EXPECT_EQ(record->sensor_events[kMaxPendingVirtualSensorEvents - 1].sensor_timestamp, uint64_t(total - 1));
    VYN_UnlockJoysticks();
    // Sensors are off: the update drops them all.
    VYN_UpdateJoysticks();
    EXPECT_EQ(VirtualRecordOf(joystick)->num_sensor_events, 0);
    EXPECT_TRUE(fake::Drain().empty());
}

} // namespace

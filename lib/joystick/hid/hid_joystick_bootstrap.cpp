// The HID driver framework's entry in the joystick driver table. The framework itself is
// not part of this build yet: it starts, lists no devices and has nothing to update.
#include "VYN_internal.h"

#include "joystick/hid/hid_joystick_bootstrap.h"
#include "joystick/no_devices_driver.h"

const JoystickDriver VYN_HIDAPI_JoystickDriver = vyn::joystick::no_devices::kDriver;

void VYN_HIDAPI_UpdateDevices(void)
{
}

VYN_JoystickType VYN_HIDAPI_GetJoystickTypeFromGUID(VYN_GUID)
{
    return VYN_JOYSTICK_TYPE_UNKNOWN;
}

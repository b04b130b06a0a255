// The HID driver framework's entry in the joystick driver table. The framework itself is
// not part of this build yet: it starts, lists no devices and has nothing to update.
#include "VYN_internal.h"

#include "joystick/hid/hid_joystick_bootstrap.h"
#include "joystick/joystick_internal.h"

namespace {

bool Init(void)
{
    return true;
}

int GetCount(void)
{
    return 0;
}

void Detect(void)
{
}

bool IsDevicePresent(uint16_t, uint16_t, uint16_t, const char *)
{
    return false;
}

const char *GetDeviceName(int)
{
    return nullptr;
}

VYN_GUID GetDeviceGUID(int)
{
    VYN_GUID guid;
    VYN_zero(guid);
    return guid;
}

VYN_JoystickID GetDeviceInstanceID(int)
{
    return 0;
}

bool Open(VYN_Joystick *, int)
{
    return VYN_SetError("No such device");
}

void Quit(void)
{
}

} // namespace

const JoystickDriver VYN_HIDAPI_JoystickDriver = {
    Init,
    GetCount,
    Detect,
    IsDevicePresent,
    GetDeviceName,
    nullptr, // GetDevicePath
    nullptr, // GetDeviceSteamVirtualGamepadSlot
    nullptr, // GetDevicePlayerIndex
    nullptr, // SetDevicePlayerIndex
    GetDeviceGUID,
    GetDeviceInstanceID,
    Open,
    nullptr, // Rumble
    nullptr, // RumbleTriggers
    nullptr, // SetLED
    nullptr, // SendEffect
    nullptr, // SetSensorsEnabled
    nullptr, // Update
    nullptr, // Close
    Quit,
    nullptr, // GetGamepadMapping
};

void VYN_HIDAPI_UpdateDevices(void)
{
}

VYN_JoystickType VYN_HIDAPI_GetJoystickTypeFromGUID(VYN_GUID)
{
    return VYN_JOYSTICK_TYPE_UNKNOWN;
}

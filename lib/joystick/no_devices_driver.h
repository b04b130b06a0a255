// Operations of a joystick backend that is not part of this build yet: it starts, lists no
// devices and refuses to open any. The driver table keeps such entries so that the order of
// backends is already right.
#pragma once

#include "joystick/joystick_internal.h"

namespace vyn::joystick::no_devices {

inline bool Init(void) { return true; }
inline int GetCount(void) { return 0; }
inline void Detect(void) {}
inline bool IsDevicePresent(uint16_t, uint16_t, uint16_t, const char *) { return false; }
inline const char *GetDeviceName(int) { return nullptr; }
inline VYN_GUID GetDeviceGUID(int)
{
    VYN_GUID guid;
    VYN_zero(guid);
    return guid;
}
inline VYN_JoystickID GetDeviceInstanceID(int) { return 0; }
inline bool Open(VYN_Joystick *, int) { return VYN_SetError("No such device"); }
inline void Quit(void) {}

constexpr JoystickDriver kDriver = {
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

} // namespace vyn::joystick::no_devices

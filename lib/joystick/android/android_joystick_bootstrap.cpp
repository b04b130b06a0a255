// The Android joystick backend's entry in the joystick driver table. The backend itself is
// not part of this build yet: it starts and lists no devices.
#include "VYN_internal.h"

#include "joystick/no_devices_driver.h"

const JoystickDriver VYN_ANDROID_JoystickDriver = vyn::joystick::no_devices::kDriver;

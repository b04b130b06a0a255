// What the joystick core asks of the gamepad layer (gamepad_*.cpp).
#pragma once

#include "VYN_stdinc.h"
#include "VYN_joystick.h"

struct VYN_Joystick;

#include "VYN_begin_code.h"

// The mapping database, loaded with the joystick subsystem and dropped with it.
bool VYN_InitGamepadMappings(void);
void VYN_QuitGamepadMappings(void);
// Whether the device has (or would get) a gamepad mapping.
bool VYN_IsGamepadJoystick(VYN_JoystickID instance_id);
// Announcements of gamepad devices arriving and leaving.
void VYN_PrivateGamepadAdded(VYN_JoystickID instance_id);
void VYN_PrivateGamepadRemoved(VYN_JoystickID instance_id);
// Releases a guide button whose release was held back, once its time has come.
void VYN_GamepadHandleDelayedGuideButton(VYN_Joystick *joystick);

#include "VYN_end_code.h"

// Stand-in answers of the gamepad layer for a build that does not have it yet. The gamepad
// layer replaces this file.
#include "VYN_internal.h"

#include "joystick/gamepad_hooks.h"

bool VYN_InitGamepadMappings(void)
{
    return true;
}

void VYN_QuitGamepadMappings(void)
{
}

bool VYN_IsGamepadJoystick(VYN_JoystickID)
{
    return false;
}

void VYN_PrivateGamepadAdded(VYN_JoystickID)
{
}

void VYN_PrivateGamepadRemoved(VYN_JoystickID)
{
}

void VYN_GamepadHandleDelayedGuideButton(VYN_Joystick *)
{
}

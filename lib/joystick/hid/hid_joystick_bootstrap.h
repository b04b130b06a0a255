// What the joystick core asks of the HID driver framework beyond its operation table.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_guid.h"
#include "VYN_joystick.h"

#include "VYN_begin_code.h"

// Lets the framework read and dispatch its devices' reports (once per joystick update).
void VYN_HIDAPI_UpdateDevices(void);
// The joystick type the framework's device driver gives a GUID with signature 'h'.
VYN_JoystickType VYN_HIDAPI_GetJoystickTypeFromGUID(VYN_GUID guid);

#include "VYN_end_code.h"

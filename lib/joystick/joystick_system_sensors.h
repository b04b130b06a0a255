// What sensor fusion asks of the sensor layer. Until that layer is part of the build,
// joystick_system_sensors_fallback.cpp answers as a system without sensors.
#pragma once

#include "VYN_stdinc.h"
#include "joystick/joystick_driver.h"

#include "VYN_begin_code.h"

// The first system sensor of this type (and with this name, when one is given); 0 when none.
VYN_SensorID VYN_FindSystemSensorForJoystick(int type, const char *name);
// Opens the sensor and takes one reference on the sensor subsystem; NULL on failure.
VYN_Sensor *VYN_OpenSystemSensorForJoystick(VYN_SensorID sensor);
// Closes it and drops that reference.
void VYN_CloseSystemSensorForJoystick(VYN_Sensor *sensor);

#include "VYN_end_code.h"

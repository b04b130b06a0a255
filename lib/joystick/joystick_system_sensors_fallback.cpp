// Stand-in answers of the sensor layer for a build that does not have it yet: there are no
// system sensors to fuse. The sensor layer replaces this file.
#include "VYN_internal.h"

#include "joystick/joystick_system_sensors.h"

VYN_SensorID VYN_FindSystemSensorForJoystick(int, const char *)
{
    return 0;
}

VYN_Sensor *VYN_OpenSystemSensorForJoystick(VYN_SensorID)
{
    VYN_SetError("No system sensors");
    return nullptr;
}

void VYN_CloseSystemSensorForJoystick(VYN_Sensor *)
{
}

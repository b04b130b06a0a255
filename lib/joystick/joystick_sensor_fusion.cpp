// Sensor fusion: gamepads without motion sensors of their own that are built around a phone
// (clip-on controllers) borrow the device's accelerometer and gyroscope, turned from the
// display's axes into the gamepad's.
#include "VYN_internal.h"

#include "VYN_video.h"
#include "joystick/controller_identification.h"
#include "joystick/joystick_internal.h"
#include "joystick/joystick_system_sensors.h"

namespace {

// Decides whether a joystick should borrow the system's motion sensors, opens them for it and
// feeds it their readings. Opening stores the sensor ids, the open sensors and a 3x3 matrix in the
// joystick. Each later reading is matched by id, turned by that matrix and passed to
// VYN_SendJoystickSensor, which applies its usual filters. Closing clears the ids, so readings no
// longer match; an id of 0 means no sensor throughout.
const char *const kFusedByName[] = { "Backbone One", "Kishi" };

// A handheld whose built-in sensors report in the opposite sense.
bool IsHandheldWithInvertedSensors(const VYN_Joystick *joystick)
{
    if (!VYN_IsJoystickGUIDStandard(joystick->guid)) {
        return false;
    }
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(joystick->guid, &vendor, &product, nullptr, nullptr);
    return vendor == 0x045E && product == 0x028E &&
           VYN_FindSystemSensorForJoystick(VYN_JOYSTICK_SENSOR_ACCEL, "Sensor BMI320 Acc") != 0 &&
           VYN_FindSystemSensorForJoystick(VYN_JOYSTICK_SENSOR_GYRO, "Sensor BMI320 Gyr") != 0;
}

// The hint can only add a joystick: when it does not select this one, the name and handheld rules
// still decide. Only the handheld rule sets negate, so a joystick chosen earlier by hint or name
// keeps its signs.
bool ShouldFuse(const VYN_Joystick *joystick, bool *negate)
{
    *negate = false;
    const char *hint = VYN_GetHint(VYN_HINT_GAMECONTROLLER_SENSOR_FUSION);
    if (hint && *hint) {
        bool selected;
        // A value starting with @ or 0x is matched against the joystick's vendor and product ids;
        // anything else is a yes or no for all joysticks.
        if (*hint == '@' || VYN_strncmp(hint, "0x", 2) == 0) {
            uint16_t vendor = 0, product = 0;
            VYN_GetJoystickGUIDInfo(joystick->guid, &vendor, &product, nullptr, nullptr);
            selected = VYN_VIDPIDListTextContains(hint, vendor, product);
        } else {
            selected = VYN_GetStringBoolean(hint, false);
        }
        if (selected) {
            return true;
        }
    }
    if (joystick->name) {
        for (const char *name : kFusedByName) {
            if (VYN_strstr(joystick->name, name)) {
                return true;
            }
        }
    }
    if (IsHandheldWithInvertedSensors(joystick)) {
        *negate = true;
        return true;
    }
    return false;
}

bool NaturallyLandscape()
{
    if (!VYN_WasInit(VYN_INIT_VIDEO)) {
        return true; // without a display, the host's landscape screen
    }
    return VYN_GetNaturalDisplayOrientation(VYN_GetPrimaryDisplay()) == VYN_ORIENTATION_LANDSCAPE;
}

// The id and sensor reach the joystick only when every step has succeeded. If the joystick cannot
// take the sensor, it is closed here, because nothing else holds it and its reference would stay
// taken.
void OpenOne(VYN_Joystick *joystick, int type, VYN_SensorID *id, VYN_Sensor **sensor)
{
    const VYN_SensorID found = VYN_FindSystemSensorForJoystick(type, nullptr);
    if (!found) {
        return;
    }
    VYN_Sensor *opened = VYN_OpenSystemSensorForJoystick(found);
    if (!opened) {
        return;
    }
    if (!VYN_PrivateJoystickAddSensor(joystick, type, 0.0f)) {
        VYN_CloseSystemSensorForJoystick(opened);
        return;
    }
    *id = found;
    *sensor = opened;
}

} // namespace

// Rows are the gamepad's axes, columns the device's. A reading of (1, 2, 3) becomes (1, 3, -2) on
// a landscape device and (-2, 3, -1) on a portrait one; negate flips all three signs.
void VYN_GetJoystickSensorTransform(bool landscape, bool negate, float transform[3][3])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            transform[i][j] = 0.0f;
        }
    }
    if (landscape) {
        transform[0][0] = 1.0f;
        transform[2][1] = -1.0f;
    } else {
        transform[0][1] = -1.0f;
        transform[2][0] = -1.0f;
    }
    transform[1][2] = 1.0f;
    if (negate) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                transform[i][j] = -transform[i][j];
            }
        }
    }
}

void VYN_OpenJoystickFusedSensors(VYN_Joystick *joystick)
{
    bool negate = false;
    if (!ShouldFuse(joystick, &negate)) {
        return;
    }
    // The two are independent, so a device with only one of them still lends that one.
    OpenOne(joystick, VYN_JOYSTICK_SENSOR_ACCEL, &joystick->accel_sensor, &joystick->accel);
    OpenOne(joystick, VYN_JOYSTICK_SENSOR_GYRO, &joystick->gyro_sensor, &joystick->gyro);
    VYN_GetJoystickSensorTransform(NaturallyLandscape(), negate, joystick->sensor_transform);
}

void VYN_CloseJoystickFusedSensors(VYN_Joystick *joystick)
{
    if (joystick->accel) {
        VYN_CloseSystemSensorForJoystick(joystick->accel);
        joystick->accel = nullptr;
        joystick->accel_sensor = 0;
    }
    if (joystick->gyro) {
        VYN_CloseSystemSensorForJoystick(joystick->gyro);
        joystick->gyro = nullptr;
        joystick->gyro_sensor = 0;
    }
}

void VYN_JoystickFusedSensorUpdated(VYN_SensorID sensor, int type, uint64_t sensor_timestamp, const float *data,
                                    int num_values)
{
    VYN_JoystickLockGuard lock;
    float in[3] = { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < VYN_min(num_values, 3); ++i) {
        in[i] = data[i];
    }
    for (VYN_Joystick *joystick = VYN_GetOpenJoysticks(); joystick; joystick = joystick->next) {
        // Joysticks without borrowed sensors hold id 0, so a reading with id 0 would otherwise
        // match them.
        if (sensor == 0 || (joystick->accel_sensor != sensor && joystick->gyro_sensor != sensor)) {
            continue;
        }
        float out[3];
        for (int i = 0; i < 3; ++i) {
            out[i] = joystick->sensor_transform[i][0] * in[0] + joystick->sensor_transform[i][1] * in[1] +
                     joystick->sensor_transform[i][2] * in[2];
        }
        VYN_SendJoystickSensor(0, joystick, type, sensor_timestamp, out, 3);
    }
}

// What a joystick backend sees of the core: the open joystick record and the operation
// table every backend fills. Every operation is called with the joystick lock held.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_guid.h"
#include "VYN_joystick.h"
#include "VYN_properties.h"

typedef uint32_t VYN_SensorID;
struct VYN_Sensor;
struct JoystickHWData; // each backend's own per-joystick data

// Sensor kinds as the sensor interface numbers them.
enum : int {
    VYN_JOYSTICK_SENSOR_INVALID = -1,
    VYN_JOYSTICK_SENSOR_UNKNOWN = 0,
    VYN_JOYSTICK_SENSOR_ACCEL = 1,
    VYN_JOYSTICK_SENSOR_GYRO = 2,
};

struct VYN_JoystickAxisInfo {
    int16_t value;
    int16_t initial_value;
    int16_t zero;
    bool has_initial_value;
    bool has_second_value;
    bool sent_initial_value;
    bool sending_initial_value;
};

struct VYN_JoystickBallData {
    int dx;
    int dy;
};

struct VYN_JoystickTouchpadFingerInfo {
    bool down;
    float x;
    float y;
    float pressure;
};

struct VYN_JoystickTouchpadInfo {
    int nfingers;
    VYN_JoystickTouchpadFingerInfo *fingers;
};

struct VYN_JoystickSensorInfo {
    int type;
    bool enabled;
    float rate;
    float data[3];
};

struct JoystickDriver;

struct VYN_Joystick {
    VYN_JoystickID instance_id;
    char *name;
    char *path;
    char *serial;
    VYN_GUID guid;
    uint16_t firmware_version;
    uint64_t steam_handle;
    bool swap_face_buttons;
    bool is_virtual;

    int naxes;
    VYN_JoystickAxisInfo *axes;
    int nballs;
    VYN_JoystickBallData *balls;
    int nhats;
    uint8_t *hats;
    int nbuttons;
    uint8_t *buttons;
    int ntouchpads;
    VYN_JoystickTouchpadInfo *touchpads;
    int nsensors;
    VYN_JoystickSensorInfo *sensors;

    uint16_t low_frequency_rumble;
    uint16_t high_frequency_rumble;
    uint64_t rumble_expiration;
    uint64_t rumble_resend;
    uint16_t left_trigger_rumble;
    uint16_t right_trigger_rumble;
    uint64_t trigger_rumble_expiration;
    uint64_t trigger_rumble_resend;

    uint8_t led_red;
    uint8_t led_green;
    uint8_t led_blue;
    uint64_t led_expiration;

    bool attached;
    int connection_state;
    int battery_state;
    int battery_percent;

    bool delayed_guide_button;

    VYN_SensorID accel_sensor;
    VYN_Sensor *accel;
    VYN_SensorID gyro_sensor;
    VYN_Sensor *gyro;
    float sensor_transform[3][3];

    uint64_t update_complete;

    const JoystickDriver *driver;
    JoystickHWData *hwdata;
    VYN_PropertiesID props;
    int ref_count;
    VYN_Joystick *next;
};

// A backend's own gamepad mapping: which joystick input drives each gamepad element.
// kind 0 leaves the element unbound; target is the button or axis number, or for hats
// (hat << 4) | mask.
struct VYN_DriverInputBinding {
    uint8_t kind; // 0 none, 1 button, 2 axis, 3 hat
    uint8_t target;
    bool axis_reversed;
    bool half_axis_positive;
    bool half_axis_negative;
};

enum { VYN_DRIVER_BINDING_NONE = 0, VYN_DRIVER_BINDING_BUTTON = 1, VYN_DRIVER_BINDING_AXIS = 2,
       VYN_DRIVER_BINDING_HAT = 3 };

// 26 gamepad buttons in the gamepad layer's order ("a" ... "misc6") and the six axes
// (leftx, lefty, rightx, righty, lefttrigger, righttrigger): 32 bindings.
struct VYN_DriverGamepadMapping {
    VYN_DriverInputBinding buttons[26];
    VYN_DriverInputBinding axes[6];
};

// device_index counts 0..GetCount()-1 within one driver. A null entry is an operation the
// backend does not have; the core skips it or answers "That operation is not supported".
struct JoystickDriver {
    bool (*Init)(void);
    int (*GetCount)(void);
    void (*Detect)(void);
    bool (*IsDevicePresent)(uint16_t vendor_id, uint16_t product_id, uint16_t version, const char *name);
    const char *(*GetDeviceName)(int device_index);
    const char *(*GetDevicePath)(int device_index);
    int (*GetDeviceSteamVirtualGamepadSlot)(int device_index);
    int (*GetDevicePlayerIndex)(int device_index);
    void (*SetDevicePlayerIndex)(int device_index, int player_index);
    VYN_GUID (*GetDeviceGUID)(int device_index);
    VYN_JoystickID (*GetDeviceInstanceID)(int device_index);
    bool (*Open)(VYN_Joystick *joystick, int device_index);
    bool (*Rumble)(VYN_Joystick *joystick, uint16_t low_frequency_rumble, uint16_t high_frequency_rumble);
    bool (*RumbleTriggers)(VYN_Joystick *joystick, uint16_t left_rumble, uint16_t right_rumble);
    bool (*SetLED)(VYN_Joystick *joystick, uint8_t red, uint8_t green, uint8_t blue);
    bool (*SendEffect)(VYN_Joystick *joystick, const void *data, int size);
    bool (*SetSensorsEnabled)(VYN_Joystick *joystick, bool enabled);
    void (*Update)(VYN_Joystick *joystick);
    void (*Close)(VYN_Joystick *joystick);
    void (*Quit)(void);
    bool (*GetGamepadMapping)(int device_index, VYN_DriverGamepadMapping *out);
};

// The backends of this build, in lookup order.
extern const JoystickDriver VYN_HIDAPI_JoystickDriver;
extern const JoystickDriver VYN_ANDROID_JoystickDriver;
extern const JoystickDriver VYN_VIRTUAL_JoystickDriver;

// Virtual joysticks: devices described and fed by the application. One record per attached
// device, in order of attachment; all of it is guarded by the joystick lock.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_joystick.h"
#include "joystick/joystick_driver.h"

struct VirtualSensorEvent {
    int type;
    uint64_t sensor_timestamp;
    float data[3];
    int num_values;
};

struct VirtualTouchpad {
    int nfingers;
    VYN_JoystickTouchpadFingerInfo *fingers;
};

struct VirtualSensor {
    int type;
    float rate;
};

enum : uint8_t {
    VIRTUAL_AXES_CHANGED = 0x01,
    VIRTUAL_BALLS_CHANGED = 0x02,
    VIRTUAL_BUTTONS_CHANGED = 0x04,
    VIRTUAL_HATS_CHANGED = 0x08,
    VIRTUAL_TOUCHPADS_CHANGED = 0x10,
};

// Sensor readings waiting for the next update; beyond this many the oldest are dropped so
// that an application feeding data without ever updating does not grow memory forever.
constexpr int kMaxPendingVirtualSensorEvents = 1024;

struct VirtualJoystickRecord {
    VYN_JoystickID instance_id;
    char *name;
    VYN_GUID guid;
    VYN_VirtualJoystickDesc desc; // name, touchpads and sensors cleared: the application owns those
    uint8_t changes;
    int16_t *axes;
    bool *buttons;
    uint8_t *hats;
    VYN_JoystickBallData *balls;
    VirtualTouchpad *touchpads;
    VirtualSensor *sensors;
    bool sensors_enabled;
    VirtualSensorEvent *sensor_events;
    int num_sensor_events;
    int max_sensor_events;
    VYN_Joystick *joystick;
    VirtualJoystickRecord *next;
};

inline VirtualJoystickRecord *VirtualRecordOf(VYN_Joystick *joystick)
{
    return reinterpret_cast<VirtualJoystickRecord *>(joystick->hwdata);
}

// The list of records.
VirtualJoystickRecord *VIRTUAL_GetRecords(void);
VirtualJoystickRecord *VIRTUAL_RecordByIndex(int device_index);
int VIRTUAL_CountRecords(void);
// Runs Cleanup, unlinks the record and its joystick, frees it.
void VIRTUAL_FreeRecord(VirtualJoystickRecord *record);
void VIRTUAL_FreeAllRecords(void);
// The driver's own gamepad mapping, made from the descriptor's masks (gamepads only).
bool VIRTUAL_GetGamepadMapping(int device_index, VYN_DriverGamepadMapping *out);

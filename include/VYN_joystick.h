/* Joysticks: devices, their state and events, rumble and LEDs, player slots, GUIDs and
   virtual joysticks fed by the application. */
#ifndef VYN_joystick_h_
#define VYN_joystick_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_guid.h"
#include "VYN_power.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

/* The struct body is not given here, so code that includes only this header can hold a pointer but
   cannot read fields, copy the object or take its size; all access goes through the functions
   below. */
typedef struct VYN_Joystick VYN_Joystick;

/* Instance id of an attached device: unique while the process runs, never 0. */
typedef uint32_t VYN_JoystickID;

typedef enum VYN_JoystickType {
    VYN_JOYSTICK_TYPE_UNKNOWN = 0,
    VYN_JOYSTICK_TYPE_GAMEPAD = 1,
    VYN_JOYSTICK_TYPE_WHEEL = 2,
    VYN_JOYSTICK_TYPE_ARCADE_STICK = 3,
    VYN_JOYSTICK_TYPE_FLIGHT_STICK = 4,
    VYN_JOYSTICK_TYPE_DANCE_PAD = 5,
    VYN_JOYSTICK_TYPE_GUITAR = 6,
    VYN_JOYSTICK_TYPE_DRUM_KIT = 7,
    VYN_JOYSTICK_TYPE_ARCADE_PAD = 8,
    VYN_JOYSTICK_TYPE_THROTTLE = 9,
    /* Follows THROTTLE = 9, so it is 10: a bound for loops and tables, not a device type. New
       types go before it, and existing numbers should stay put because VYN_VirtualJoystickDesc
       carries the type as a plain uint16_t. */
    VYN_JOYSTICK_TYPE_COUNT
} VYN_JoystickType;

/* INVALID is -1, which counts as true in a condition, while UNKNOWN is 0. Compare with INVALID
   explicitly instead of testing for zero. */
typedef enum VYN_JoystickConnectionState {
    VYN_JOYSTICK_CONNECTION_INVALID = -1,
    VYN_JOYSTICK_CONNECTION_UNKNOWN = 0,
    VYN_JOYSTICK_CONNECTION_WIRED = 1,
    VYN_JOYSTICK_CONNECTION_WIRELESS = 2
} VYN_JoystickConnectionState;

/* The range is that of int16_t and is not symmetric: negating -32768 gives 32768, which no longer
   fits, and dividing it by 32767 gives slightly less than -1. */
#define VYN_JOYSTICK_AXIS_MAX 32767
#define VYN_JOYSTICK_AXIS_MIN -32768

/* Hat positions are bit sets. */
#define VYN_HAT_CENTERED 0x00u
/* Each direction has its own bit, so test one with &: a hat at 0x03 is up and right together, and
   comparing it with VYN_HAT_UP by == would miss it. */
#define VYN_HAT_UP 0x01u
#define VYN_HAT_RIGHT 0x02u
#define VYN_HAT_DOWN 0x04u
#define VYN_HAT_LEFT 0x08u
/* 0x02 | 0x01 = 0x03. The parentheses matter because == binds tighter than |, so without them hat
   == VYN_HAT_RIGHTUP would parse as (hat == VYN_HAT_RIGHT) | VYN_HAT_UP and always be nonzero. */
#define VYN_HAT_RIGHTUP (VYN_HAT_RIGHT | VYN_HAT_UP)
#define VYN_HAT_RIGHTDOWN (VYN_HAT_RIGHT | VYN_HAT_DOWN)
#define VYN_HAT_LEFTUP (VYN_HAT_LEFT | VYN_HAT_UP)
#define VYN_HAT_LEFTDOWN (VYN_HAT_LEFT | VYN_HAT_DOWN)

/* Capabilities an open joystick announces in its property group. */
#define VYN_PROP_JOYSTICK_CAP_MONO_LED_BOOLEAN "VYN.joystick.cap.mono_led"
#define VYN_PROP_JOYSTICK_CAP_RGB_LED_BOOLEAN "VYN.joystick.cap.rgb_led"
#define VYN_PROP_JOYSTICK_CAP_PLAYER_LED_BOOLEAN "VYN.joystick.cap.player_led"
#define VYN_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN "VYN.joystick.cap.rumble"
#define VYN_PROP_JOYSTICK_CAP_TRIGGER_RUMBLE_BOOLEAN "VYN.joystick.cap.trigger_rumble"

/* Hints read by the joystick core. */
#define VYN_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS "VYN_JOYSTICK_ALLOW_BACKGROUND_EVENTS"
#define VYN_HINT_GAMECONTROLLER_SENSOR_FUSION "VYN_GAMECONTROLLER_SENSOR_FUSION"
#define VYN_HINT_JOYSTICK_ROG_CHAKRAM "VYN_JOYSTICK_ROG_CHAKRAM"

/* Virtual joysticks. Sensor types are those of the sensor interface: 1 accelerometer,
   2 gyroscope. */
typedef struct VYN_VirtualJoystickTouchpadDesc {
    uint16_t nfingers;
    /* Fills the record to 8 bytes (2 + 3 * 2), which is also the step between entries of the
       touchpads array. */
    uint16_t padding[3];
} VYN_VirtualJoystickTouchpadDesc;

typedef struct VYN_VirtualJoystickSensorDesc {
    int type;
    float rate; /* events per second */
} VYN_VirtualJoystickSensorDesc;

/* Set `version` to the size of this record with VYN_INIT_INTERFACE. */
typedef struct VYN_VirtualJoystickDesc {
    uint32_t version;
    uint16_t type;        /* VYN_JoystickType */
    /* Spells out the filler that brings the first three fields to 8 bytes (4 + 2 + 2). */
    uint16_t padding;
    uint16_t vendor_id;
    uint16_t product_id;
    uint16_t naxes;
    uint16_t nbuttons;
    uint16_t nballs;
    uint16_t nhats;
    /* The touchpads and sensors pointers below carry no length; this count and nsensors go with
       them and must match the arrays supplied. */
    uint16_t ntouchpads;
    uint16_t nsensors;
    uint16_t padding2[2];
    /* Buttons 0, 1 and 3 give 0x0B. With 32 bits, only buttons 0 to 31 can be named. */
    uint32_t button_mask; /* gamepads: bit i set = gamepad button i exists */
    /* Both sticks without triggers give 0x0F; all six axes give 0x3F. */
    uint32_t axis_mask;   /* gamepads: bits 0-5 = left x, left y, right x, right y, triggers */
    const char *name;
    const VYN_VirtualJoystickTouchpadDesc *touchpads;
    const VYN_VirtualJoystickSensorDesc *sensors;

    /* Handed as the first argument to every callback below, so one pointer has to lead to all the
       state they need. */
    void *userdata;
    void (VYNCALL *Update)(void *userdata);
    void (VYNCALL *SetPlayerIndex)(void *userdata, int player_index);
    /* Receives intensities but no duration, so the callback cannot tell how long the effect was
       asked to last. */
    bool (VYNCALL *Rumble)(void *userdata, uint16_t low_frequency_rumble, uint16_t high_frequency_rumble);
    bool (VYNCALL *RumbleTriggers)(void *userdata, uint16_t left_rumble, uint16_t right_rumble);
    bool (VYNCALL *SetLED)(void *userdata, uint8_t red, uint8_t green, uint8_t blue);
    bool (VYNCALL *SendEffect)(void *userdata, const void *data, int size);
    /* There is no sensor type argument: one flag covers all the sensors of the device. */
    bool (VYNCALL *SetSensorsEnabled)(void *userdata, bool enabled);
    void (VYNCALL *Cleanup)(void *userdata);
} VYN_VirtualJoystickDesc;

#ifndef VYN_INIT_INTERFACE
/* Run this before filling any field, since it clears the whole record; the version is stored after
   the clearing because the reverse order would wipe it. The argument is expanded more than once,
   so it must have no side effects, and it must be a typed pointer for sizeof to give the record's
   size. VYN_iostream.h defines the same macro under the same guard; whichever header comes first
   supplies it, so keep both bodies identical. */
#define VYN_INIT_INTERFACE(iface)               \
    do {                                        \
        VYN_zerop(iface);                       \
        (iface)->version = sizeof(*(iface));    \
    } while (0)
#endif

/* The joystick lock: every joystick function takes it; hold it to make several calls
   atomic with respect to other threads. */
extern VYN_DECLSPEC void VYNCALL VYN_LockJoysticks(void);
/* Must balance each VYN_LockJoysticks on the thread that made it; until then, joystick calls on
   other threads wait. */
extern VYN_DECLSPEC void VYNCALL VYN_UnlockJoysticks(void);

extern VYN_DECLSPEC bool VYNCALL VYN_HasJoystick(void);
/* 0-terminated; free with VYN_free. */
extern VYN_DECLSPEC VYN_JoystickID *VYNCALL VYN_GetJoysticks(int *count);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetJoystickNameForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetJoystickPathForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC int VYNCALL VYN_GetJoystickPlayerIndexForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_GUID VYNCALL VYN_GetJoystickGUIDForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickVendorForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickProductForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickProductVersionForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_JoystickType VYNCALL VYN_GetJoystickTypeForID(VYN_JoystickID instance_id);

/* Turns an id into the handle that the state, rumble and LED functions need; the ForID queries
   above work from the id alone. Pair it with VYN_CloseJoystick. */
extern VYN_DECLSPEC VYN_Joystick *VYNCALL VYN_OpenJoystick(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_Joystick *VYNCALL VYN_GetJoystickFromID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_Joystick *VYNCALL VYN_GetJoystickFromPlayerIndex(int player_index);
extern VYN_DECLSPEC void VYNCALL VYN_CloseJoystick(VYN_Joystick *joystick);

extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetJoystickProperties(VYN_Joystick *joystick);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetJoystickName(VYN_Joystick *joystick);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetJoystickPath(VYN_Joystick *joystick);
extern VYN_DECLSPEC int VYNCALL VYN_GetJoystickPlayerIndex(VYN_Joystick *joystick);
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickPlayerIndex(VYN_Joystick *joystick, int player_index);
extern VYN_DECLSPEC VYN_GUID VYNCALL VYN_GetJoystickGUID(VYN_Joystick *joystick);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickVendor(VYN_Joystick *joystick);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickProduct(VYN_Joystick *joystick);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickProductVersion(VYN_Joystick *joystick);
/* Firmware version and serial have no ForID form, so they need a joystick handle. */
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetJoystickFirmwareVersion(VYN_Joystick *joystick);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetJoystickSerial(VYN_Joystick *joystick);
extern VYN_DECLSPEC VYN_JoystickType VYNCALL VYN_GetJoystickType(VYN_Joystick *joystick);
/* Splits a GUID into its identity fields; any out pointer may be NULL. */
extern VYN_DECLSPEC void VYNCALL VYN_GetJoystickGUIDInfo(VYN_GUID guid, uint16_t *vendor, uint16_t *product,
                                                         uint16_t *version, uint16_t *crc16);
extern VYN_DECLSPEC bool VYNCALL VYN_JoystickConnected(VYN_Joystick *joystick);
extern VYN_DECLSPEC VYN_JoystickID VYNCALL VYN_GetJoystickID(VYN_Joystick *joystick);
extern VYN_DECLSPEC VYN_JoystickConnectionState VYNCALL VYN_GetJoystickConnectionState(VYN_Joystick *joystick);
extern VYN_DECLSPEC VYN_PowerState VYNCALL VYN_GetJoystickPowerInfo(VYN_Joystick *joystick, int *percent);

extern VYN_DECLSPEC int VYNCALL VYN_GetNumJoystickAxes(VYN_Joystick *joystick);
extern VYN_DECLSPEC int VYNCALL VYN_GetNumJoystickBalls(VYN_Joystick *joystick);
extern VYN_DECLSPEC int VYNCALL VYN_GetNumJoystickHats(VYN_Joystick *joystick);
extern VYN_DECLSPEC int VYNCALL VYN_GetNumJoystickButtons(VYN_Joystick *joystick);
/* Every int16_t is a possible axis position, so the result alone cannot signal an error. */
extern VYN_DECLSPEC int16_t VYNCALL VYN_GetJoystickAxis(VYN_Joystick *joystick, int axis);
extern VYN_DECLSPEC bool VYNCALL VYN_GetJoystickAxisInitialState(VYN_Joystick *joystick, int axis, int16_t *state);
/* Returns the motion accumulated since the last call and clears it. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetJoystickBall(VYN_Joystick *joystick, int ball, int *dx, int *dy);
extern VYN_DECLSPEC uint8_t VYNCALL VYN_GetJoystickHat(VYN_Joystick *joystick, int hat);
extern VYN_DECLSPEC bool VYNCALL VYN_GetJoystickButton(VYN_Joystick *joystick, int button);

/* Intensities 0-0xFFFF; the effect stops after duration_ms (at most 65535 ms). */
extern VYN_DECLSPEC bool VYNCALL VYN_RumbleJoystick(VYN_Joystick *joystick, uint16_t low_frequency_rumble,
                                                    uint16_t high_frequency_rumble, uint32_t duration_ms);
extern VYN_DECLSPEC bool VYNCALL VYN_RumbleJoystickTriggers(VYN_Joystick *joystick, uint16_t left_rumble,
                                                            uint16_t right_rumble, uint32_t duration_ms);
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickLED(VYN_Joystick *joystick, uint8_t red, uint8_t green, uint8_t blue);
extern VYN_DECLSPEC bool VYNCALL VYN_SendJoystickEffect(VYN_Joystick *joystick, const void *data, int size);

/* Polls every backend; the event pump does this unless "VYN_AUTO_UPDATE_JOYSTICKS" is false. */
extern VYN_DECLSPEC void VYNCALL VYN_UpdateJoysticks(void);
/* Takes no joystick: the switch applies to joystick events as a whole. */
extern VYN_DECLSPEC void VYNCALL VYN_SetJoystickEventsEnabled(bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_JoystickEventsEnabled(void);

/* Virtual joysticks: the application describes the device and feeds its state, which is
   sent at the next joystick update. */
extern VYN_DECLSPEC VYN_JoystickID VYNCALL VYN_AttachVirtualJoystick(const VYN_VirtualJoystickDesc *desc);
extern VYN_DECLSPEC bool VYNCALL VYN_DetachVirtualJoystick(VYN_JoystickID instance_id);
extern VYN_DECLSPEC bool VYNCALL VYN_IsJoystickVirtual(VYN_JoystickID instance_id);
/* The setters take a handle, whereas attaching returns an id: attach, open that id, then set
   values. If automatic updates are turned off, call VYN_UpdateJoysticks to have them sent. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickVirtualAxis(VYN_Joystick *joystick, int axis, int16_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickVirtualBall(VYN_Joystick *joystick, int ball, int16_t xrel, int16_t yrel);
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickVirtualButton(VYN_Joystick *joystick, int button, bool down);
/* The value is a VYN_HAT_ bit set, for example 0x0C for left and down. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickVirtualHat(VYN_Joystick *joystick, int hat, uint8_t value);
extern VYN_DECLSPEC bool VYNCALL VYN_SetJoystickVirtualTouchpad(VYN_Joystick *joystick, int touchpad, int finger,
                                                                bool down, float x, float y, float pressure);
/* The sensor is picked by type, not by index, and data must hold at least num_values floats. */
extern VYN_DECLSPEC bool VYNCALL VYN_SendJoystickVirtualSensorData(VYN_Joystick *joystick, int type,
                                                                   uint64_t sensor_timestamp, const float *data,
                                                                   int num_values);

#include "VYN_end_code.h"

#endif /* VYN_joystick_h_ */

/* Gamepads: joysticks with a mapping onto the standard gamepad's buttons and axes, the
   mapping database, and the element and type names. */
#ifndef VYN_gamepad_h_
#define VYN_gamepad_h_

#include "VYN_stdinc.h"
#include "VYN_guid.h"
#include "VYN_iostream.h"
#include "VYN_joystick.h"
#include "VYN_power.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

/* Opaque: callers hold only a pointer and reach the state through the functions below. */
typedef struct VYN_Gamepad VYN_Gamepad;

typedef enum VYN_GamepadType {
    VYN_GAMEPAD_TYPE_UNKNOWN = 0,
    VYN_GAMEPAD_TYPE_STANDARD,
    VYN_GAMEPAD_TYPE_XBOX360,
    VYN_GAMEPAD_TYPE_XBOXONE,
    VYN_GAMEPAD_TYPE_PS3,
    VYN_GAMEPAD_TYPE_PS4,
    VYN_GAMEPAD_TYPE_PS5,
    VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO,
    VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT,
    VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT,
    VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR,
    VYN_GAMEPAD_TYPE_GAMECUBE,
    /* Equals 12, so valid types are 0 to 11. A new type goes just before this line, and the string
       functions have to know about it too. */
    VYN_GAMEPAD_TYPE_COUNT
} VYN_GamepadType;

/* Buttons 0-3 are the south, east, west and north face buttons. */
typedef enum VYN_GamepadButton {
    /* Being -1, it makes the next enumerator 0, so buttons can index an array directly. It does
       not fit the uint8_t button field of an event, where it would turn into 255. */
    VYN_GAMEPAD_BUTTON_INVALID = -1,
    VYN_GAMEPAD_BUTTON_SOUTH,
    VYN_GAMEPAD_BUTTON_EAST,
    VYN_GAMEPAD_BUTTON_WEST,
    VYN_GAMEPAD_BUTTON_NORTH,
    VYN_GAMEPAD_BUTTON_BACK,
    VYN_GAMEPAD_BUTTON_GUIDE,
    VYN_GAMEPAD_BUTTON_START,
    VYN_GAMEPAD_BUTTON_LEFT_STICK,
    VYN_GAMEPAD_BUTTON_RIGHT_STICK,
    VYN_GAMEPAD_BUTTON_LEFT_SHOULDER,
    VYN_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    /* The d-pad directions are ordinary buttons, 11 to 14, even though a joystick may report them
       through a hat. */
    VYN_GAMEPAD_BUTTON_DPAD_UP,
    VYN_GAMEPAD_BUTTON_DPAD_DOWN,
    VYN_GAMEPAD_BUTTON_DPAD_LEFT,
    VYN_GAMEPAD_BUTTON_DPAD_RIGHT,
    VYN_GAMEPAD_BUTTON_MISC1,
    /* Paddles alternate right, left, right, left from 16 to 19, so a loop over them does not visit
       one side at a time. */
    VYN_GAMEPAD_BUTTON_RIGHT_PADDLE1,
    VYN_GAMEPAD_BUTTON_LEFT_PADDLE1,
    VYN_GAMEPAD_BUTTON_RIGHT_PADDLE2,
    VYN_GAMEPAD_BUTTON_LEFT_PADDLE2,
    VYN_GAMEPAD_BUTTON_TOUCHPAD,
    /* Misc buttons are not contiguous: the first is 15, and the others start at 21, after the
       paddles and touchpad. */
    VYN_GAMEPAD_BUTTON_MISC2,
    VYN_GAMEPAD_BUTTON_MISC3,
    VYN_GAMEPAD_BUTTON_MISC4,
    VYN_GAMEPAD_BUTTON_MISC5,
    VYN_GAMEPAD_BUTTON_MISC6,
    /* Equals 26, the length needed for an array indexed by button. */
    VYN_GAMEPAD_BUTTON_COUNT
} VYN_GamepadButton;

/* What is printed on a face button, as opposed to its position. The south button, for instance, is
   labelled A on some pads and with a cross on others, so on-screen prompts should use the label
   and game logic the position. */
typedef enum VYN_GamepadButtonLabel {
    VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN,
    VYN_GAMEPAD_BUTTON_LABEL_A,
    VYN_GAMEPAD_BUTTON_LABEL_B,
    VYN_GAMEPAD_BUTTON_LABEL_X,
    VYN_GAMEPAD_BUTTON_LABEL_Y,
    VYN_GAMEPAD_BUTTON_LABEL_CROSS,
    VYN_GAMEPAD_BUTTON_LABEL_CIRCLE,
    VYN_GAMEPAD_BUTTON_LABEL_SQUARE,
    VYN_GAMEPAD_BUTTON_LABEL_TRIANGLE
} VYN_GamepadButtonLabel;

/* Triggers range 0..32767, sticks -32768..32767. */
typedef enum VYN_GamepadAxis {
    /* As with buttons, -1 marks no axis and must be rejected before indexing. */
    VYN_GAMEPAD_AXIS_INVALID = -1,
    VYN_GAMEPAD_AXIS_LEFTX,
    VYN_GAMEPAD_AXIS_LEFTY,
    VYN_GAMEPAD_AXIS_RIGHTX,
    VYN_GAMEPAD_AXIS_RIGHTY,
    VYN_GAMEPAD_AXIS_LEFT_TRIGGER,
    VYN_GAMEPAD_AXIS_RIGHT_TRIGGER,
    /* Equals 6: four stick axes followed by two triggers. */
    VYN_GAMEPAD_AXIS_COUNT
} VYN_GamepadAxis;

/* Tells which union member of a binding is in use. The hat kind makes sense for inputs only, since
   the output union has no hat member. */
typedef enum VYN_GamepadBindingType {
    VYN_GAMEPAD_BINDTYPE_NONE = 0,
    VYN_GAMEPAD_BINDTYPE_BUTTON,
    VYN_GAMEPAD_BINDTYPE_AXIS,
    VYN_GAMEPAD_BINDTYPE_HAT
} VYN_GamepadBindingType;

/* One joystick input and the gamepad element it drives. */
typedef struct VYN_GamepadBinding {
    /* Set this before reading input: button, axis and hat share the same storage, so the wrong
       member gives meaningless numbers. */
    VYN_GamepadBindingType input_type;
    union {
        int button;
        struct {
            int axis;
            /* The range lets one joystick axis feed several bindings, for example -32768..0 for
               one element and 0..32767 for another. */
            int axis_min;
            int axis_max;
        } axis;
        struct {
            int hat;
            /* Picks directions within one hat, so the same hat index can appear in four bindings
               with different masks, one for each d-pad button. */
            int hat_mask;
        } hat;
    } input;

    /* Independent of input_type, so a button may drive an axis, or an axis a button. */
    VYN_GamepadBindingType output_type;
    union {
        VYN_GamepadButton button;
        struct {
            VYN_GamepadAxis axis;
            /* The output range has to fit the target: a trigger covers 0..32767, while a stick
               needs both signs. */
            int axis_min;
            int axis_max;
        } axis;
    } output;
} VYN_GamepadBinding;

/* These macros give hint names; the settings themselves are the strings stored under those names. */
#define VYN_HINT_GAMECONTROLLERCONFIG "VYN_GAMECONTROLLERCONFIG"
#define VYN_HINT_GAMECONTROLLERCONFIG_FILE "VYN_GAMECONTROLLERCONFIG_FILE"
#define VYN_HINT_GAMECONTROLLERTYPE "VYN_GAMECONTROLLERTYPE"
#define VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES "VYN_GAMECONTROLLER_IGNORE_DEVICES"
#define VYN_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT "VYN_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT"
#define VYN_HINT_GAMECONTROLLER_USE_BUTTON_LABELS "VYN_GAMECONTROLLER_USE_BUTTON_LABELS"
#define VYN_HINT_GAMECONTROLLER_USE_GAMECUBE_LABELS "VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS"

/* The mapping database. */
extern VYN_DECLSPEC int VYNCALL VYN_AddGamepadMapping(const char *mapping);
/* closeio decides who closes src. When it is true, the caller must not use or close the stream
   afterwards. */
extern VYN_DECLSPEC int VYNCALL VYN_AddGamepadMappingsFromIO(VYN_IOStream *src, bool closeio);
extern VYN_DECLSPEC int VYNCALL VYN_AddGamepadMappingsFromFile(const char *file);
extern VYN_DECLSPEC bool VYNCALL VYN_ReloadGamepadMappings(void);
extern VYN_DECLSPEC char **VYNCALL VYN_GetGamepadMappings(int *count);
extern VYN_DECLSPEC char *VYNCALL VYN_GetGamepadMappingForGUID(VYN_GUID guid);
extern VYN_DECLSPEC char *VYNCALL VYN_GetGamepadMapping(VYN_Gamepad *gamepad);
/* Looks up by device instance, whereas the GUID variant has no single device to refer to; the
   open-gamepad variant takes a handle. */
extern VYN_DECLSPEC char *VYNCALL VYN_GetGamepadMappingForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC bool VYNCALL VYN_SetGamepadMapping(VYN_JoystickID instance_id, const char *mapping);

/* Devices. */
extern VYN_DECLSPEC bool VYNCALL VYN_HasGamepad(void);
/* Yields instance IDs, not handles. Pass one to VYN_OpenGamepad to get a VYN_Gamepad. */
extern VYN_DECLSPEC VYN_JoystickID *VYNCALL VYN_GetGamepads(int *count);
extern VYN_DECLSPEC bool VYNCALL VYN_IsGamepad(VYN_JoystickID instance_id);
/* The ForID functions need only an instance ID, so they can be used to choose a device before
   opening it. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadNameForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadPathForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC int VYNCALL VYN_GetGamepadPlayerIndexForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_GUID VYNCALL VYN_GetGamepadGUIDForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadVendorForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadProductForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadProductVersionForID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_GamepadType VYNCALL VYN_GetGamepadTypeForID(VYN_JoystickID instance_id);
/* Parallel to VYN_GetGamepadTypeForID, but a separate query, so do not assume that both give the
   same type. */
extern VYN_DECLSPEC VYN_GamepadType VYNCALL VYN_GetRealGamepadTypeForID(VYN_JoystickID instance_id);

/* Open gamepads. */
extern VYN_DECLSPEC VYN_Gamepad *VYNCALL VYN_OpenGamepad(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_Gamepad *VYNCALL VYN_GetGamepadFromID(VYN_JoystickID instance_id);
extern VYN_DECLSPEC VYN_Gamepad *VYNCALL VYN_GetGamepadFromPlayerIndex(int player_index);
/* Do not use the pointer after giving up your hold on it here. */
extern VYN_DECLSPEC void VYNCALL VYN_CloseGamepad(VYN_Gamepad *gamepad);
/* Gives access to the joystick under the gamepad, whose raw button and axis numbers are not those
   of the enums above. */
extern VYN_DECLSPEC VYN_Joystick *VYNCALL VYN_GetGamepadJoystick(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetGamepadProperties(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadName(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadPath(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC VYN_GamepadType VYNCALL VYN_GetGamepadType(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC VYN_GamepadType VYNCALL VYN_GetRealGamepadType(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC int VYNCALL VYN_GetGamepadPlayerIndex(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC bool VYNCALL VYN_SetGamepadPlayerIndex(VYN_Gamepad *gamepad, int player_index);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadVendor(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadProduct(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadProductVersion(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC uint16_t VYNCALL VYN_GetGamepadFirmwareVersion(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadSerial(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC uint64_t VYNCALL VYN_GetGamepadSteamHandle(VYN_Gamepad *gamepad);
extern VYN_DECLSPEC VYN_JoystickConnectionState VYNCALL VYN_GetGamepadConnectionState(VYN_Gamepad *gamepad);
/* The power state is returned, while the charge level goes out through percent. */
extern VYN_DECLSPEC VYN_PowerState VYNCALL VYN_GetGamepadPowerInfo(VYN_Gamepad *gamepad, int *percent);
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadConnected(VYN_Gamepad *gamepad);
/* An array of pointers to bindings, with its length in count. Check both type fields of each
   binding before touching its unions. */
extern VYN_DECLSPEC VYN_GamepadBinding **VYNCALL VYN_GetGamepadBindings(VYN_Gamepad *gamepad, int *count);

/* State. */
extern VYN_DECLSPEC void VYNCALL VYN_SetGamepadEventsEnabled(bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadEventsEnabled(void);
extern VYN_DECLSPEC void VYNCALL VYN_UpdateGamepads(void);
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadHasAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis);
/* The int16_t result holds the full stick range. Dividing by 32767 maps a trigger to 0..1, but a
   stick at -32768 comes out slightly below -1, so clamp it. */
extern VYN_DECLSPEC int16_t VYNCALL VYN_GetGamepadAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis);
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadHasButton(VYN_Gamepad *gamepad, VYN_GamepadButton button);
extern VYN_DECLSPEC bool VYNCALL VYN_GetGamepadButton(VYN_Gamepad *gamepad, VYN_GamepadButton button);
extern VYN_DECLSPEC VYN_GamepadButtonLabel VYNCALL VYN_GetGamepadButtonLabelForType(VYN_GamepadType type,
                                                                                   VYN_GamepadButton button);
/* Works from an open gamepad, while the function above needs only a type and so can serve a pad
   that is not connected. */
extern VYN_DECLSPEC VYN_GamepadButtonLabel VYNCALL VYN_GetGamepadButtonLabel(VYN_Gamepad *gamepad,
                                                                            VYN_GamepadButton button);

/* Touchpads and sensors (sensor types as the sensor interface numbers them). */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumGamepadTouchpads(VYN_Gamepad *gamepad);
/* The finger count belongs to one touchpad, so ask again for each touchpad instead of reusing the
   first answer. */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumGamepadTouchpadFingers(VYN_Gamepad *gamepad, int touchpad);
/* Four separate results come back through pointers; the bool return tells whether the query
   worked, not whether the finger is down. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetGamepadTouchpadFinger(VYN_Gamepad *gamepad, int touchpad, int finger,
                                                             bool *down, float *x, float *y, float *pressure);
/* type is a plain int, so the compiler will not object to a gamepad type or an axis passed by
   mistake. */
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadHasSensor(VYN_Gamepad *gamepad, int type);
extern VYN_DECLSPEC bool VYNCALL VYN_SetGamepadSensorEnabled(VYN_Gamepad *gamepad, int type, bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_GamepadSensorEnabled(VYN_Gamepad *gamepad, int type);
extern VYN_DECLSPEC float VYNCALL VYN_GetGamepadSensorDataRate(VYN_Gamepad *gamepad, int type);
/* num_values counts floats, not bytes: a float[3] array is passed with 3, not 12. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetGamepadSensorData(VYN_Gamepad *gamepad, int type, float *data,
                                                         int num_values);

/* Rumble, LED and effects. */
extern VYN_DECLSPEC bool VYNCALL VYN_RumbleGamepad(VYN_Gamepad *gamepad, uint16_t low_frequency_rumble,
                                                  uint16_t high_frequency_rumble, uint32_t duration_ms);
/* Strengths are unsigned, 0 to 65535, unlike the signed axis values; half strength is about 32768.
   The duration is in milliseconds. */
extern VYN_DECLSPEC bool VYNCALL VYN_RumbleGamepadTriggers(VYN_Gamepad *gamepad, uint16_t left_rumble,
                                                          uint16_t right_rumble, uint32_t duration_ms);
extern VYN_DECLSPEC bool VYNCALL VYN_SetGamepadLED(VYN_Gamepad *gamepad, uint8_t red, uint8_t green, uint8_t blue);
/* size is the byte length of data, whose layout the void pointer leaves to the caller and the
   device. */
extern VYN_DECLSPEC bool VYNCALL VYN_SendGamepadEffect(VYN_Gamepad *gamepad, const void *data, int size);

/* Names. */
extern VYN_DECLSPEC VYN_GamepadType VYNCALL VYN_GetGamepadTypeFromString(const char *str);
/* The reverse of VYN_GetGamepadTypeFromString; the axis and button functions below form the same
   kind of pair. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadStringForType(VYN_GamepadType type);
/* Compare the result with VYN_GAMEPAD_AXIS_INVALID before using it as an index, as -1 would reach
   in front of the array. */
extern VYN_DECLSPEC VYN_GamepadAxis VYNCALL VYN_GetGamepadAxisFromString(const char *str);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadStringForAxis(VYN_GamepadAxis axis);
/* Test for VYN_GAMEPAD_BUTTON_INVALID with a comparison, not as a truth value: -1 counts as true,
   while the south button is 0. */
extern VYN_DECLSPEC VYN_GamepadButton VYNCALL VYN_GetGamepadButtonFromString(const char *str);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetGamepadStringForButton(VYN_GamepadButton button);

#include "VYN_end_code.h"

#endif /* VYN_gamepad_h_ */

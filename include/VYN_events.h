/* The event queue: event layout, type codes, filters, watchers and main-thread callbacks. */
#ifndef VYN_events_h_
#define VYN_events_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Windows are opaque here; the video family owns the type. */
typedef struct VYN_Window VYN_Window;

/* Event type codes (32-bit). Consecutive codes follow the listed order. */
typedef enum VYN_EventType {
    /* Serves as the lower bound of a type range: 0 up to VYN_EVENT_LAST spans the built-in and the
       application codes together. */
    VYN_EVENT_FIRST = 0x0, /* never a real event */

    VYN_EVENT_QUIT = 0x100,

    /* Application lifecycle; 0x101-0x106 are dispatched synchronously, never queued. */
    VYN_EVENT_TERMINATING,
    /* Numbering runs on from VYN_EVENT_QUIT = 0x100, so terminating is 0x101, this is 0x102 and
       VYN_EVENT_DID_ENTER_FOREGROUND is 0x106. A code inserted in this run would push the last one
       out of the synchronous range and renumber those after it. */
    VYN_EVENT_LOW_MEMORY,
    VYN_EVENT_WILL_ENTER_BACKGROUND,
    VYN_EVENT_DID_ENTER_BACKGROUND,
    VYN_EVENT_WILL_ENTER_FOREGROUND,
    VYN_EVENT_DID_ENTER_FOREGROUND,
    /* This is 0x107 and the theme change 0x108, so both lie just past the synchronous range. */
    VYN_EVENT_LOCALE_CHANGED,
    VYN_EVENT_SYSTEM_THEME_CHANGED,

    /* Displays. */
    VYN_EVENT_DISPLAY_ORIENTATION = 0x151,
    /* 0x152, counted on from the explicit 0x151 above. */
    VYN_EVENT_DISPLAY_ADDED,
    VYN_EVENT_DISPLAY_REMOVED,
    VYN_EVENT_DISPLAY_MOVED,
    VYN_EVENT_DISPLAY_DESKTOP_MODE_CHANGED,
    VYN_EVENT_DISPLAY_CURRENT_MODE_CHANGED,
    VYN_EVENT_DISPLAY_CONTENT_SCALE_CHANGED,
    VYN_EVENT_DISPLAY_USABLE_BOUNDS_CHANGED,
    VYN_EVENT_DISPLAY_FIRST = VYN_EVENT_DISPLAY_ORIENTATION,
    /* An alias for 0x158, not a new code. If a display code is appended, this must move to it, or
       range tests ending here would miss the new one. */
    VYN_EVENT_DISPLAY_LAST = VYN_EVENT_DISPLAY_USABLE_BOUNDS_CHANGED,

    /* Windows. */
    VYN_EVENT_WINDOW_SHOWN = 0x202,
    /* 0x203; the group starts at 0x202, not at a round 0x200. */
    VYN_EVENT_WINDOW_HIDDEN,
    VYN_EVENT_WINDOW_EXPOSED,
    VYN_EVENT_WINDOW_MOVED,
    VYN_EVENT_WINDOW_RESIZED,
    VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED,
    VYN_EVENT_WINDOW_METAL_VIEW_RESIZED,
    VYN_EVENT_WINDOW_MINIMIZED,
    VYN_EVENT_WINDOW_MAXIMIZED,
    VYN_EVENT_WINDOW_RESTORED,
    VYN_EVENT_WINDOW_MOUSE_ENTER,
    VYN_EVENT_WINDOW_MOUSE_LEAVE,
    VYN_EVENT_WINDOW_FOCUS_GAINED,
    VYN_EVENT_WINDOW_FOCUS_LOST,
    VYN_EVENT_WINDOW_CLOSE_REQUESTED,
    VYN_EVENT_WINDOW_HIT_TEST,
    VYN_EVENT_WINDOW_ICCPROF_CHANGED,
    VYN_EVENT_WINDOW_DISPLAY_CHANGED,
    VYN_EVENT_WINDOW_DISPLAY_SCALE_CHANGED,
    VYN_EVENT_WINDOW_SAFE_AREA_CHANGED,
    VYN_EVENT_WINDOW_OCCLUDED,
    VYN_EVENT_WINDOW_ENTER_FULLSCREEN,
    VYN_EVENT_WINDOW_LEAVE_FULLSCREEN,
    VYN_EVENT_WINDOW_DESTROYED,
    /* 0x21A, the 25th window code. A new window code belongs after this one, so that the existing
       values stay as they are. */
    VYN_EVENT_WINDOW_HDR_STATE_CHANGED,
    VYN_EVENT_WINDOW_FIRST = VYN_EVENT_WINDOW_SHOWN,
    /* Marks the inclusive end of the window range, 0x202 to 0x21A, and has to follow whichever
       window code is last. */
    VYN_EVENT_WINDOW_LAST = VYN_EVENT_WINDOW_HDR_STATE_CHANGED,

    /* Keyboard and text. */
    VYN_EVENT_KEY_DOWN = 0x300,
    VYN_EVENT_KEY_UP,
    VYN_EVENT_TEXT_EDITING,
    VYN_EVENT_TEXT_INPUT,
    VYN_EVENT_KEYMAP_CHANGED,
    VYN_EVENT_KEYBOARD_ADDED,
    VYN_EVENT_KEYBOARD_REMOVED,
    /* 0x307, apart from the other text codes at 0x302 and 0x303, and it has its own payload struct
       with a list of strings. */
    VYN_EVENT_TEXT_EDITING_CANDIDATES,
    VYN_EVENT_SCREEN_KEYBOARD_SHOWN,
    VYN_EVENT_SCREEN_KEYBOARD_HIDDEN,

    /* Mouse. */
    VYN_EVENT_MOUSE_MOTION = 0x400,
    VYN_EVENT_MOUSE_BUTTON_DOWN,
    VYN_EVENT_MOUSE_BUTTON_UP,
    VYN_EVENT_MOUSE_WHEEL,
    VYN_EVENT_MOUSE_ADDED,
    VYN_EVENT_MOUSE_REMOVED,

    /* Joysticks. */
    VYN_EVENT_JOYSTICK_AXIS_MOTION = 0x600,
    /* Joystick codes run from 0x600 to 0x608, which leaves a gap before the gamepad group at
       0x650. The two groups use separate codes and separate payload structs. */
    VYN_EVENT_JOYSTICK_BALL_MOTION,
    VYN_EVENT_JOYSTICK_HAT_MOTION,
    VYN_EVENT_JOYSTICK_BUTTON_DOWN,
    VYN_EVENT_JOYSTICK_BUTTON_UP,
    VYN_EVENT_JOYSTICK_ADDED,
    VYN_EVENT_JOYSTICK_REMOVED,
    VYN_EVENT_JOYSTICK_BATTERY_UPDATED,
    VYN_EVENT_JOYSTICK_UPDATE_COMPLETE,

    /* Gamepads. */
    VYN_EVENT_GAMEPAD_AXIS_MOTION = 0x650,
    VYN_EVENT_GAMEPAD_BUTTON_DOWN,
    VYN_EVENT_GAMEPAD_BUTTON_UP,
    VYN_EVENT_GAMEPAD_ADDED,
    VYN_EVENT_GAMEPAD_REMOVED,
    VYN_EVENT_GAMEPAD_REMAPPED,
    VYN_EVENT_GAMEPAD_TOUCHPAD_DOWN,
    VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION,
    VYN_EVENT_GAMEPAD_TOUCHPAD_UP,
    VYN_EVENT_GAMEPAD_SENSOR_UPDATE,
    VYN_EVENT_GAMEPAD_UPDATE_COMPLETE,
    /* 0x65B, the end of the gamepad run. */
    VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED,

    /* Touch and pinch. */
    VYN_EVENT_FINGER_DOWN = 0x700,
    VYN_EVENT_FINGER_UP,
    VYN_EVENT_FINGER_MOTION,
    VYN_EVENT_FINGER_CANCELED,
    /* The explicit value restarts the count, leaving 0x704 to 0x70F unused between the finger and
       pinch codes. */
    VYN_EVENT_PINCH_BEGIN = 0x710,
    VYN_EVENT_PINCH_UPDATE,
    VYN_EVENT_PINCH_END,

    /* A group of one code, like the sensor update at 0x1200. */
    VYN_EVENT_CLIPBOARD_UPDATE = 0x900,

    /* Drag and drop. */
    VYN_EVENT_DROP_FILE = 0x1000,
    VYN_EVENT_DROP_TEXT,
    VYN_EVENT_DROP_BEGIN,
    VYN_EVENT_DROP_COMPLETE,
    VYN_EVENT_DROP_POSITION,

    /* Audio devices. */
    VYN_EVENT_AUDIO_DEVICE_ADDED = 0x1100,
    VYN_EVENT_AUDIO_DEVICE_REMOVED,
    VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED,

    VYN_EVENT_SENSOR_UPDATE = 0x1200,

    /* Pens. */
    VYN_EVENT_PEN_PROXIMITY_IN = 0x1300,
    VYN_EVENT_PEN_PROXIMITY_OUT,
    VYN_EVENT_PEN_DOWN,
    VYN_EVENT_PEN_UP,
    VYN_EVENT_PEN_BUTTON_DOWN,
    VYN_EVENT_PEN_BUTTON_UP,
    VYN_EVENT_PEN_MOTION,
    /* 0x1307; the pen codes are spread over five payload structs, for proximity, touch, buttons,
       motion and axes. */
    VYN_EVENT_PEN_AXIS,

    /* Cameras. */
    VYN_EVENT_CAMERA_DEVICE_ADDED = 0x1400,
    VYN_EVENT_CAMERA_DEVICE_REMOVED,
    VYN_EVENT_CAMERA_DEVICE_APPROVED,
    VYN_EVENT_CAMERA_DEVICE_DENIED,

    /* Rendering. */
    VYN_EVENT_RENDER_TARGETS_RESET = 0x2000,
    VYN_EVENT_RENDER_DEVICE_RESET,
    VYN_EVENT_RENDER_DEVICE_LOST,

    /* Application-defined types, handed out by VYN_RegisterEvents. */
    VYN_EVENT_USER = 0x8000,

    /* The top of the 16-bit code space. From VYN_EVENT_USER, 0x8000 to 0xFFFF is 32768 codes. */
    VYN_EVENT_LAST = 0xFFFF,

    /* Not an event. It forces the enum to be wide enough for a 31-bit value, so that a type field
       in the structs below takes the same four bytes as the uint32_t type in VYN_Event. With a
       narrower enum the two views of the type would no longer match. */
    VYN_EVENT_ENUM_PADDING = 0x7FFFFFFF
} VYN_EventType;

/* The header repeated at the front of each payload struct: type at offset 0, reserved at 4 and
   timestamp at 8, 16 bytes in total. A new event struct must begin with these three fields in this
   order, or reading it through common would give wrong values. */
typedef struct VYN_CommonEvent {
    uint32_t type;
    uint32_t reserved;
    uint64_t timestamp; /* nanoseconds of VYN_GetTicksNS */
} VYN_CommonEvent;

typedef struct VYN_DisplayEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t displayID;
    /* What data1 and data2 hold depends on type, so check it before using them. */
    int32_t data1;
    int32_t data2;
} VYN_DisplayEvent;

/* Has the same field layout as VYN_DisplayEvent, but the ID at offset 16 names a window. Only type
   tells the two apart. */
typedef struct VYN_WindowEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    int32_t data1;
    int32_t data2;
} VYN_WindowEvent;

/* Keyboard, mouse, joystick, gamepad and camera device events share this layout of header plus
   which. The kind of device that which refers to follows from type alone. */
typedef struct VYN_KeyboardDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
} VYN_KeyboardDeviceEvent;

typedef struct VYN_KeyboardEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t scancode;
    uint32_t key;
    /* mod and raw are 16 bits wide, while scancode and key take 32, so storing a key value in raw
       could cut it off. */
    uint16_t mod;
    uint16_t raw;
    bool down;
    bool repeat;
} VYN_KeyboardEvent;

typedef struct VYN_TextEditingEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    /* A pointer, not inline text: copying the event copies the address only. Code that keeps the
       event for later has to think about how long the string lives. */
    const char *text;
    int32_t start;
    int32_t length;
} VYN_TextEditingEvent;

typedef struct VYN_TextEditingCandidatesEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    /* Read this array with num_candidates as its length. A copied event still points at the same
       array and strings. */
    const char *const *candidates;
    int32_t num_candidates;
    int32_t selected_candidate;
} VYN_TextEditingCandidatesEvent;

typedef struct VYN_TextInputEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    /* As with the editing text, copying the event does not duplicate the characters. */
    const char *text;
} VYN_TextInputEvent;

typedef struct VYN_MouseDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
} VYN_MouseDeviceEvent;

typedef struct VYN_MouseMotionEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    /* A mask of several buttons at once, unlike the single button number in VYN_MouseButtonEvent. */
    uint32_t state; /* button mask */
    float x;
    float y;
    float xrel;
    float yrel;
} VYN_MouseMotionEvent;

typedef struct VYN_MouseButtonEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint8_t button;
    bool down;
    uint8_t clicks;
    /* Fills the fourth byte after button, down and clicks, so with a one-byte bool x starts at
       offset 28, a multiple of four, without hidden padding. */
    uint8_t padding;
    float x;
    float y;
} VYN_MouseButtonEvent;

typedef struct VYN_MouseWheelEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    float x;
    float y;
    /* Check this before reading a sign in x or y as a scroll direction, since the device may
       report flipped values. */
    uint32_t direction; /* 0 normal, 1 flipped */
    float mouse_x;
    float mouse_y;
    /* Whole-number counterparts of the float x and y, which can carry fractions. */
    int32_t integer_x;
    int32_t integer_y;
} VYN_MouseWheelEvent;

typedef struct VYN_JoyAxisEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t axis;
    /* Three bytes bring value to offset 24: the header takes 16, which takes 4, axis 1 and the
       padding 3. Spelling them out keeps the gap visible. */
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int16_t value;
    uint16_t padding4;
} VYN_JoyAxisEvent;

typedef struct VYN_JoyBallEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t ball;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    /* Signed 16-bit movements, narrower than the float xrel and yrel of mouse motion. */
    int16_t xrel;
    int16_t yrel;
} VYN_JoyBallEvent;

typedef struct VYN_JoyHatEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t hat;
    uint8_t value;
    uint8_t padding1;
    uint8_t padding2;
} VYN_JoyHatEvent;

typedef struct VYN_JoyButtonEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t button;
    bool down;
    uint8_t padding1;
    uint8_t padding2;
} VYN_JoyButtonEvent;

typedef struct VYN_JoyDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
} VYN_JoyDeviceEvent;

typedef struct VYN_JoyBatteryEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    int32_t state;
    int32_t percent;
} VYN_JoyBatteryEvent;

/* Matches VYN_JoyAxisEvent byte for byte, but is a separate type, since a gamepad axis number is
   not the same thing as a raw joystick axis number. */
typedef struct VYN_GamepadAxisEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t axis;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
    int16_t value;
    uint16_t padding4;
} VYN_GamepadAxisEvent;

typedef struct VYN_GamepadButtonEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    uint8_t button;
    bool down;
    uint8_t padding1;
    uint8_t padding2;
} VYN_GamepadButtonEvent;

typedef struct VYN_GamepadDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
} VYN_GamepadDeviceEvent;

typedef struct VYN_GamepadTouchpadEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    int32_t touchpad;
    int32_t finger;
    float x;
    float y;
    float pressure;
} VYN_GamepadTouchpadEvent;

typedef struct VYN_GamepadSensorEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    int32_t sensor;
    /* Three values here, against six in VYN_SensorEvent, so code that handles both must not share
       a fixed loop length. */
    float data[3];
    uint64_t sensor_timestamp;
} VYN_GamepadSensorEvent;

/* The touch and finger IDs are 64 bits wide, unlike the 32-bit which of the other device events;
   storing them in a uint32_t would lose the upper half. */
typedef struct VYN_TouchFingerEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint64_t touchID;
    uint64_t fingerID;
    float x;
    float y;
    float dx;
    float dy;
    float pressure;
    uint32_t windowID;
} VYN_TouchFingerEvent;

/* Carries no finger or touch ID, so a pinch cannot be tied to single fingers from this struct
   alone. */
typedef struct VYN_PinchFingerEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    float scale;
    uint32_t windowID;
} VYN_PinchFingerEvent;

typedef struct VYN_ClipboardEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    bool owner;
    int32_t num_mime_types;
    /* An array of num_mime_types strings reached by pointer; the event holds neither the array nor
       the text. */
    const char **mime_types;
} VYN_ClipboardEvent;

typedef struct VYN_DropEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    float x;
    float y;
    /* source and data are both pointers, so a copied drop event shares its strings with the
       original. */
    const char *source;
    const char *data;
} VYN_DropEvent;

typedef struct VYN_AudioDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    bool recording;
    uint8_t padding1;
    uint8_t padding2;
    uint8_t padding3;
} VYN_AudioDeviceEvent;

/* The six floats end at offset 44. Where uint64_t is aligned to 8, four bytes of padding follow
   and sensor_timestamp starts at 48. */
typedef struct VYN_SensorEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
    float data[6];
    /* Kept apart from the header's timestamp, so the two should not be mixed when working out time
       differences. */
    uint64_t sensor_timestamp;
} VYN_SensorEvent;

/* The five pen structs agree up to pen_state, and the other four go on with x and y. Keep that
   shared order if fields are added. */
typedef struct VYN_PenProximityEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t pen_state;
} VYN_PenProximityEvent;

typedef struct VYN_PenTouchEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t pen_state;
    float x;
    float y;
    /* Set apart from down: one tells which end of the pen is used, the other whether it touches. */
    bool eraser;
    bool down;
} VYN_PenTouchEvent;

typedef struct VYN_PenButtonEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t pen_state;
    float x;
    float y;
    uint8_t button;
    bool down;
} VYN_PenButtonEvent;

typedef struct VYN_PenMotionEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t pen_state;
    float x;
    float y;
} VYN_PenMotionEvent;

typedef struct VYN_PenAxisEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    uint32_t which;
    uint32_t pen_state;
    float x;
    float y;
    /* Selects the meaning of value, so for example axis 1 with value 10 is x tilt, while axis 0 is
       pressure. */
    uint32_t axis; /* 0 pressure, 1 x tilt, 2 y tilt, 3 distance, 4 rotation, 5 slider, 6 tangential pressure */
    float value;
} VYN_PenAxisEvent;

typedef struct VYN_CameraDeviceEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t which;
} VYN_CameraDeviceEvent;

typedef struct VYN_RenderEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
} VYN_RenderEvent;

typedef struct VYN_QuitEvent {
    VYN_EventType type;
    uint32_t reserved;
    uint64_t timestamp;
} VYN_QuitEvent;

typedef struct VYN_UserEvent {
    /* A plain uint32_t rather than VYN_EventType, because codes given out at run time have no
       enumerator. */
    uint32_t type;
    uint32_t reserved;
    uint64_t timestamp;
    uint32_t windowID;
    int32_t code;
    /* Untyped pointers that travel as bare addresses; the sender and the receiver have to agree on
       what they point to and who releases it. */
    void *data1;
    void *data2;
} VYN_UserEvent;

/* One event; every member starts with the common header. Always 128 bytes. */
typedef union VYN_Event {
    /* Overlays the first field of each member. Read it first, then use only the member that
       belongs to that code, as the other members show the same bytes with different meanings. */
    uint32_t type;
    VYN_CommonEvent common;
    VYN_DisplayEvent display;
    VYN_WindowEvent window;
    VYN_KeyboardDeviceEvent kdevice;
    VYN_KeyboardEvent key;
    VYN_TextEditingEvent edit;
    VYN_TextEditingCandidatesEvent edit_candidates;
    VYN_TextInputEvent text;
    VYN_MouseDeviceEvent mdevice;
    VYN_MouseMotionEvent motion;
    VYN_MouseButtonEvent button;
    VYN_MouseWheelEvent wheel;
    VYN_JoyDeviceEvent jdevice;
    VYN_JoyAxisEvent jaxis;
    VYN_JoyBallEvent jball;
    VYN_JoyHatEvent jhat;
    VYN_JoyButtonEvent jbutton;
    VYN_JoyBatteryEvent jbattery;
    VYN_GamepadDeviceEvent gdevice;
    VYN_GamepadAxisEvent gaxis;
    VYN_GamepadButtonEvent gbutton;
    VYN_GamepadTouchpadEvent gtouchpad;
    VYN_GamepadSensorEvent gsensor;
    VYN_AudioDeviceEvent adevice;
    VYN_CameraDeviceEvent cdevice;
    VYN_SensorEvent sensor;
    VYN_QuitEvent quit;
    VYN_UserEvent user;
    VYN_TouchFingerEvent tfinger;
    VYN_PinchFingerEvent pinch;
    VYN_PenProximityEvent pproximity;
    VYN_PenTouchEvent ptouch;
    VYN_PenMotionEvent pmotion;
    VYN_PenButtonEvent pbutton;
    VYN_PenAxisEvent paxis;
    VYN_RenderEvent render;
    VYN_DropEvent drop;
    VYN_ClipboardEvent clipboard;
    /* Sets the size of the union. A payload struct may grow up to 128 bytes without changing the
       size of queued or copied events; a larger one trips the assertion below. */
    uint8_t padding[128];
} VYN_Event;

#ifdef __cplusplus
static_assert(sizeof(VYN_Event) == 128, "VYN_Event must be 128 bytes");
#else
/* The C11 keyword, which works without including assert.h; C++ uses the spelling above. */
_Static_assert(sizeof(VYN_Event) == 128, "VYN_Event must be 128 bytes");
#endif

/* Selects what VYN_PeepEvents does with its array: add from it, or copy into it with the events
   left in the queue or taken out. */
typedef enum VYN_EventAction {
    VYN_ADDEVENT = 0,
    VYN_PEEKEVENT = 1,
    VYN_GETEVENT = 2
} VYN_EventAction;

/* Filter and watcher shape: false from a filter drops the event; watchers' results are ignored. */
typedef bool (VYNCALL *VYN_EventFilter)(void *userdata, VYN_Event *event);

typedef void (VYNCALL *VYN_MainThreadCallback)(void *userdata);

extern VYN_DECLSPEC void VYNCALL VYN_PumpEvents(void);
/* For peeking and getting, events must have room for numevents entries of 128 bytes each; ten
   events need 1280 bytes. */
extern VYN_DECLSPEC int VYNCALL VYN_PeepEvents(VYN_Event *events, int numevents, VYN_EventAction action,
                                               uint32_t minType, uint32_t maxType);
extern VYN_DECLSPEC bool VYNCALL VYN_HasEvent(uint32_t type);
extern VYN_DECLSPEC bool VYNCALL VYN_HasEvents(uint32_t minType, uint32_t maxType);
extern VYN_DECLSPEC void VYNCALL VYN_FlushEvent(uint32_t type);
extern VYN_DECLSPEC void VYNCALL VYN_FlushEvents(uint32_t minType, uint32_t maxType);
extern VYN_DECLSPEC bool VYNCALL VYN_PollEvent(VYN_Event *event);
extern VYN_DECLSPEC bool VYNCALL VYN_WaitEvent(VYN_Event *event);
/* The timeout is in milliseconds while event timestamps are in nanoseconds, so 1 ms equals 1000000
   timestamp units. */
extern VYN_DECLSPEC bool VYNCALL VYN_WaitEventTimeout(VYN_Event *event, int32_t timeoutMS);
/* The pointer is not const, so do not pass an event that must stay unmodified. */
extern VYN_DECLSPEC bool VYNCALL VYN_PushEvent(VYN_Event *event);

extern VYN_DECLSPEC void VYNCALL VYN_SetEventFilter(VYN_EventFilter filter, void *userdata);
/* Hands back both halves of the registration through pointers, which lets a caller install its own
   filter and later restore the earlier one. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetEventFilter(VYN_EventFilter *filter, void **userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_AddEventWatch(VYN_EventFilter filter, void *userdata);
/* Takes the same pair as VYN_AddEventWatch, so pass the userdata used there and not just the
   function. */
extern VYN_DECLSPEC void VYNCALL VYN_RemoveEventWatch(VYN_EventFilter filter, void *userdata);
extern VYN_DECLSPEC void VYNCALL VYN_FilterEvents(VYN_EventFilter filter, void *userdata);

extern VYN_DECLSPEC void VYNCALL VYN_SetEventEnabled(uint32_t type, bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_EventEnabled(uint32_t type);
/* The result has the width of VYN_UserEvent.type and can be stored there directly. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_RegisterEvents(int numevents);

/* With wait_complete false the callback may run after this returns, so userdata must not point to
   a local variable that goes out of scope. */
extern VYN_DECLSPEC bool VYNCALL VYN_RunOnMainThread(VYN_MainThreadCallback callback, void *userdata,
                                                     bool wait_complete);

/* buflen is the size of buf in bytes and must not be larger than the real buffer. */
extern VYN_DECLSPEC int VYNCALL VYN_GetEventDescription(const VYN_Event *event, char *buf, int buflen);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetWindowFromEvent(const VYN_Event *event);

/* Application lifecycle notifications, posted by the platform layer. */
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationWillTerminate(void);
/* These six functions parallel the six codes 0x101 to 0x106. As those are dispatched
   synchronously, handlers run during the call, and a loop that only polls the queue does not see
   them. */
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationDidReceiveMemoryWarning(void);
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationWillEnterBackground(void);
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationDidEnterBackground(void);
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationWillEnterForeground(void);
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationDidEnterForeground(void);

#include "VYN_end_code.h"

#endif /* VYN_events_h_ */

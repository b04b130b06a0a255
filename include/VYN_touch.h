/* Touch devices and fingers. */
#ifndef VYN_touch_h_
#define VYN_touch_h_

#include "VYN_stdinc.h"
#include "VYN_mouse.h"

#include "VYN_begin_code.h"

/* 0 is never a device. */
typedef uint64_t VYN_TouchID;
typedef uint64_t VYN_FingerID;

typedef enum VYN_TouchDeviceType {
    VYN_TOUCH_DEVICE_INVALID = -1,
    VYN_TOUCH_DEVICE_DIRECT,
    VYN_TOUCH_DEVICE_INDIRECT_ABSOLUTE,
    VYN_TOUCH_DEVICE_INDIRECT_RELATIVE
} VYN_TouchDeviceType;

/* x and y are normalised to the window (0..1); pressure is 0..1. */
typedef struct VYN_Finger {
    VYN_FingerID id;
    float x;
    float y;
    float pressure;
} VYN_Finger;

/* The device that mirrors the pointer ("mouse_input"). */
#define VYN_MOUSE_TOUCHID ((VYN_TouchID)-1)
/* The device that mirrors pens ("pen_input"). */
#define VYN_PEN_TOUCHID ((VYN_TouchID)-2)

/* Zero-terminated; free with VYN_free. */
extern VYN_DECLSPEC VYN_TouchID *VYNCALL VYN_GetTouchDevices(int *count);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetTouchDeviceName(VYN_TouchID touchID);
extern VYN_DECLSPEC VYN_TouchDeviceType VYNCALL VYN_GetTouchDeviceType(VYN_TouchID touchID);
/* NULL-terminated pointer array in one allocation; free with VYN_free. */
extern VYN_DECLSPEC VYN_Finger **VYNCALL VYN_GetTouchFingers(VYN_TouchID touchID, int *count);

#include "VYN_end_code.h"

#endif /* VYN_touch_h_ */

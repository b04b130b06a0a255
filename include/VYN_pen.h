/* Pens and their axes. */
#ifndef VYN_pen_h_
#define VYN_pen_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Never 0. */
typedef uint32_t VYN_PenID;

/* Pen state bits (pen_state of pen events). */
typedef uint32_t VYN_PenInputFlags;

#define VYN_PEN_INPUT_DOWN (1u << 0)
#define VYN_PEN_INPUT_BUTTON_1 (1u << 1)
#define VYN_PEN_INPUT_BUTTON_2 (1u << 2)
#define VYN_PEN_INPUT_BUTTON_3 (1u << 3)
#define VYN_PEN_INPUT_BUTTON_4 (1u << 4)
#define VYN_PEN_INPUT_BUTTON_5 (1u << 5)
#define VYN_PEN_INPUT_ERASER_TIP (1u << 30)
#define VYN_PEN_INPUT_IN_PROXIMITY (1u << 31)

typedef enum VYN_PenAxis {
    VYN_PEN_AXIS_PRESSURE,
    VYN_PEN_AXIS_XTILT,
    VYN_PEN_AXIS_YTILT,
    VYN_PEN_AXIS_DISTANCE,
    VYN_PEN_AXIS_ROTATION,
    VYN_PEN_AXIS_SLIDER,
    VYN_PEN_AXIS_TANGENTIAL_PRESSURE,
    VYN_PEN_AXIS_COUNT
} VYN_PenAxis;

typedef enum VYN_PenDeviceType {
    VYN_PEN_DEVICE_TYPE_INVALID = -1,
    VYN_PEN_DEVICE_TYPE_UNKNOWN,
    VYN_PEN_DEVICE_TYPE_DIRECT,
    VYN_PEN_DEVICE_TYPE_INDIRECT
} VYN_PenDeviceType;

/* -1 with "Invalid pen instance ID" for an unknown pen. */
extern VYN_DECLSPEC VYN_PenDeviceType VYNCALL VYN_GetPenDeviceType(VYN_PenID instance_id);

#include "VYN_end_code.h"

#endif /* VYN_pen_h_ */

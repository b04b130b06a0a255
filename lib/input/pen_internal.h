// Pen registry entry points for the platform drivers.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_pen.h"

// What the platform knows about a pen when it registers it; stored unchanged.
typedef struct VYN_PenInfo {
    uint32_t capabilities;
    float max_tilt;
    uint32_t wacom_id;
    int num_buttons;
    int subtype;
    VYN_PenDeviceType device_type;
} VYN_PenInfo;


bool VYN_InitPen(void);
void VYN_QuitPen(void);

// 0 on failure.
VYN_PenID VYN_AddPenDevice(uint64_t timestamp, const char *name, VYN_Window *window, const VYN_PenInfo *info,
                           uint64_t handle, bool in_proximity);
void VYN_RemoveAllPenDevices(void (*callback)(VYN_PenID instance_id, uint64_t handle, void *userdata),
                             void *userdata);
VYN_PenID VYN_FindPenByHandle(uint64_t handle);
VYN_PenInputFlags VYN_GetPenStatus(VYN_PenID instance_id, float *axes, int num_axes);

void VYN_SendPenProximity(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, bool in, bool immediate);
void VYN_SendPenTouch(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, bool eraser, bool down);
void VYN_SendPenAxis(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, VYN_PenAxis axis, float value);
void VYN_SendPenMotion(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, float x, float y);
void VYN_SendPenButton(uint64_t timestamp, VYN_PenID instance_id, VYN_Window *window, uint8_t button, bool down);

// "VYN_PEN_TOUCH_EVENTS": pens also drive the "pen_input" touch device.
bool VYN_PenTouchEventsEnabled(void);

// Deferred proximity-outs; run by every event pump.
void VYN_ProcessPendingPenEvents(void);


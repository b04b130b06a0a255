// Touch registry entry points for the platform drivers and the pointer layers.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_touch.h"


bool VYN_InitTouch(void);
void VYN_QuitTouch(void);

// Index of the device (>= 0), or -1 when memory runs out.
int VYN_AddTouch(VYN_TouchID touchID, VYN_TouchDeviceType type, const char *name);
void VYN_DelTouch(VYN_TouchID touchID);
bool VYN_TouchDevicesAvailable(void);

// type: VYN_EVENT_FINGER_DOWN, VYN_EVENT_FINGER_UP or VYN_EVENT_FINGER_CANCELED.
void VYN_SendTouch(uint64_t timestamp, VYN_TouchID touchID, VYN_FingerID fingerID, VYN_Window *window,
                   uint32_t type, float x, float y, float pressure);
void VYN_SendTouchMotion(uint64_t timestamp, VYN_TouchID touchID, VYN_FingerID fingerID, VYN_Window *window,
                         float x, float y, float pressure);
// Pinch gestures (VYN_EVENT_PINCH_BEGIN/UPDATE/END).
void VYN_SendPinch(uint32_t type, uint64_t timestamp, VYN_Window *window, float scale);


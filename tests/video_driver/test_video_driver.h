// "testvideo": a video driver that exists only in test programs. It reaches the branches the
// headless drivers cannot: several displays with or without their own bounds, filled mode
// lists and mode switches, capability bits, the optional window operations (each can be
// switched on or off and made to fail), the driver's fullscreen answers, and driver-sent
// window and display events. Every driver call is recorded in a log.
#pragma once

#include <string>

#include "video/video_internal.h"

// Installs the bootstrap after the built-in ones ("VYN_VIDEO_DRIVER" must name "testvideo")
// and resets the configuration: one 1920x1080 display at 60 Hz, default operations only.
void VYN_TestVideo_Install(void);
void VYN_TestVideo_Uninstall(void);

// Displays registered by VideoInit (call before start-up); x == -1 means no bounds of its own.
void VYN_TestVideo_SetInitialDisplays(int count);
VYN_DisplayID VYN_TestVideo_AddDisplay(int w, int h, int x, int y, float density, float refresh, const char *name,
                                       bool send_event);
void VYN_TestVideo_RemoveDisplay(VYN_DisplayID id, bool send_event);
void VYN_TestVideo_SetDesktopMode(VYN_DisplayID id, const VYN_DisplayMode *mode);
void VYN_TestVideo_SetModes(VYN_DisplayID id, const VYN_DisplayMode *modes, int n);
void VYN_TestVideo_SetCaps(uint32_t bits);

// Operations by their table name, e.g. "ShowWindow", "SetWindowFullscreen", "SyncWindow".
void VYN_TestVideo_EnableOp(const char *name, bool on);
// What the boolean operations answer (default true): "SetWindowParent", "SetWindowFocusable", ...
void VYN_TestVideo_SetOpResult(const char *name, bool result);
void VYN_TestVideo_SetFullscreenResult(int result); // 0 failed, 1 succeeded, else pending

void VYN_TestVideo_SendWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2);
void VYN_TestVideo_SendDisplayEvent(VYN_DisplayID id, uint32_t type, int32_t data1, int32_t data2);

// Driver calls so far, one "Name" or "Name(args)" per line; the clear empties it.
std::string VYN_TestVideo_CallLog(void);
void VYN_TestVideo_ClearCallLog(void);

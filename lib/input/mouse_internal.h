// Pointer state entry points and the cursor/relative-mode hooks the video driver fills.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_mouse.h"

struct VYN_CursorAnimation;

// A cursor: the video driver keeps its own data in `internal`.
struct VYN_Cursor {
    VYN_CursorAnimation *animation;
    void *internal;
    VYN_Cursor *next;
};

struct VYN_CursorAnimation {
    int current_frame;
    int num_frames;
    uint64_t frame_start_ms;
    VYN_Cursor **frames;
    uint32_t *durations; // ms; 0 stays on the frame
};

// Hooks of the video driver; each may be null. They are cleared at mouse start-up, so the
// driver fills them in its VideoInit (which runs after the mouse comes up).
struct VYN_Mouse {
    VYN_Cursor *(*CreateCursor)(VYN_Surface *surface, int hot_x, int hot_y);
    VYN_Cursor *(*CreateAnimatedCursor)(VYN_CursorFrameInfo *frames, int frame_count, int hot_x, int hot_y);
    VYN_Cursor *(*CreateSystemCursor)(VYN_SystemCursor id);
    bool (*ShowCursor)(VYN_Cursor *cursor); // NULL hides
    bool (*MoveCursor)(VYN_Cursor *cursor);
    void (*FreeCursor)(VYN_Cursor *cursor);
    bool (*WarpMouse)(VYN_Window *window, float x, float y);
    bool (*WarpMouseGlobal)(float x, float y);
    bool (*SetRelativeMouseMode)(bool enabled);
    bool (*CaptureMouse)(VYN_Window *window); // NULL window releases
    VYN_MouseButtonFlags (*GetGlobalMouseState)(float *x, float *y);
    void (*ApplySystemScale)(void *internal, uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID,
                             float *x, float *y);
    void *system_scale_data;
};

// The one hook table; valid for the life of the process.
VYN_Mouse *VYN_GetMouse(void);


bool VYN_InitMouse(void);
// Runs when video start-up has finished: installs a transparent default cursor if the driver
// gave none.
void VYN_PostInitMouse(void);
void VYN_QuitMouse(void);

void VYN_SendMouseMotion(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, bool relative, float x,
                         float y);
void VYN_SendMouseButton(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, uint8_t button, bool down);
void VYN_SendMouseWheel(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, float x, float y,
                        VYN_MouseWheelDirection direction);

void VYN_SetMouseFocus(VYN_Window *window);
bool VYN_SetRelativeMouseMode(bool enabled);
bool VYN_GetRelativeMouseModeState(void);
// Relative mode follows the keyboard-focus window's relative-mouse flag.
bool VYN_UpdateRelativeMouseMode(void);
// A window's relative-mouse flag changed by the application: warp emulation ends for good.
bool VYN_ApplyWindowRelativeMouseMode(void);
bool VYN_UpdateMouseCapture(bool force_release);
// The window holding capture is going away.
void VYN_ReleaseMouseCaptureOf(VYN_Window *window);
// A window chose relative mode itself: warp emulation ends.
void VYN_DisableMouseWarpEmulation(void);
void VYN_SetDefaultCursor(VYN_Cursor *cursor);
// Re-applies the cursor that should be shown now.
void VYN_RedrawCursor(void);
// Warps ignoring relative mode (internal; no warp emulation).
void VYN_PerformWarpMouseInWindow(VYN_Window *window, float x, float y, bool ignore_relative_mode);
// Puts the pointer back at its last position in the window (after relative mode ended).
void VYN_WarpMouseToLastPosition(VYN_Window *window);
// The pump's step: cursor animation.
void VYN_UpdateMouseAnimation(void);

// Settings the touch and pen layers read.
bool VYN_MouseTouchEventsEnabled(void); // "VYN_MOUSE_TOUCH_EVENTS"
bool VYN_TouchMouseEventsEnabled(void); // "VYN_TOUCH_MOUSE_EVENTS"
bool VYN_PenMouseEventsEnabled(void);   // "VYN_PEN_MOUSE_EVENTS"
// Whether the pen layer has added the "pen_input" touch device.
bool VYN_PenTouchDeviceAdded(void);
void VYN_SetPenTouchDeviceAdded(bool added);


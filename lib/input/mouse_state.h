// The one pointer state shared by the mouse and cursor code.
#pragma once


#include "input/mouse_internal.h"

// Holds the pointer's position, modes, capture, cursors, input sources and settings in one
// structure that the mouse code reaches through a single accessor. Hint callbacks write the
// settings, and the warp, relative-mode and capture code reads them beside the live state.
struct VYN_MouseClickState {
    uint64_t last_timestamp; // ms of the last press
    double click_motion_x, click_motion_y;
    uint8_t click_count;
};

struct VYN_MouseInputSource {
    VYN_MouseID mouseID;
    // Bit mask of held buttons; the masks of several sources are combined with a bitwise or.
    VYN_MouseButtonFlags buttonstate;
    int num_clickstates;
    VYN_MouseClickState *clickstate;
};

struct VYN_MouseState {
    bool initialized;
    // Stands in when a warp names no window, and is the window that receives capture.
    VYN_Window *focus;
    float x, y;
    float last_x, last_y;
    bool has_position;
    float x_accu, y_accu;
    double click_motion_x, click_motion_y;
    float residual_motion_x, residual_motion_y;
    float residual_scroll_x, residual_scroll_y;
    bool relative_mode;
    // Relative mode was requested by repeated centre warps, not by the application.
    bool warp_emulation_active;
    bool app_chose_relative_mode;
    // Zero means no centre warp is pending.
    uint64_t last_center_warp_time_ns;
    bool capture_desired;
    // Null when no window holds capture.
    VYN_Window *capture_window;
    bool cursor_visible;
    VYN_Cursor *cur_cursor;
    VYN_Cursor *def_cursor;
    VYN_Cursor *cursors;
    int num_sources;
    VYN_MouseInputSource *sources;
    bool touch_left_down; // the left button is down through mouse-to-touch emulation

    VYN_MouseMotionTransformCallback transform;
    void *transform_data;

    // Settings.
    uint32_t double_click_time;
    int double_click_radius;
    // While false, the matching scale is kept at 1.0.
    bool enable_normal_speed_scale;
    float normal_speed_scale;
    bool enable_relative_speed_scale;
    float relative_speed_scale;
    bool enable_relative_system_scale;
    bool relative_mode_center;
    bool warp_emulation_hint;
    bool mouse_touch_events;
    bool pen_mouse_events;
    // True between adding and removing the mouse's touch device, which prevents doing either
    // twice.
    bool added_mouse_touch_device;
    bool added_pen_touch_device;
    bool auto_capture;
    bool relative_warp_motion;
    bool relative_cursor_visible;
    int integer_mode_flags;
};

VYN_MouseState &VYN_GetMouseState_(void);
void VYN_AddMouseHintCallbacks(void);
void VYN_RemoveMouseHintCallbacks(void);
// Motion without the focus update of VYN_SendMouseMotion.
void VYN_PrivateSendMouseMotion(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, bool relative,
                                float x, float y);
void VYN_FreeCursorRecord(VYN_Cursor *cursor);
void VYN_FreeAllCursors(void);

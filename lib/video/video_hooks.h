// Steps of the video core owned by other layers (input devices, OpenGL, renderers, clipboard).
// The table is constant; each owner fills in its entries when its code lands. A null entry is
// skipped, and the default noted beside it applies.
#pragma once

#include "VYN_stdinc.h"

struct VYN_Window;
struct VideoDevice;

struct VYN_VideoHooks {
    // Start-up and shut-down of the input state that video brings up (in this order; the
    // shut-down runs in reverse). A missing start entry counts as success.
    bool (*init_keyboard)(void);
    void (*quit_keyboard)(void);
    bool (*init_mouse)(void);
    void (*quit_mouse)(void);
    bool (*init_touch)(void);
    void (*quit_touch)(void);
    bool (*init_pen)(void);
    void (*quit_pen)(void);
    void (*mouse_post_init)(void); // default-cursor fallback after the driver came up

    // Focus and capture.
    VYN_Window *(*get_keyboard_focus)(void);
    void (*set_keyboard_focus)(VYN_Window *window);
    VYN_Window *(*get_mouse_focus)(void);
    void (*set_mouse_focus)(VYN_Window *window);
    void (*release_mouse_capture)(VYN_Window *window); // the window held mouse capture
    bool (*mouse_relative_mode)(void);                 // default: false
    bool (*update_relative_mouse_mode)(void);          // re-evaluate after a flag change; default: true

    // OpenGL library and contexts.
    bool (*gl_load_library)(const char *path);       // default: "OpenGL support is not available"
    void (*gl_unload_library)(void);
    void (*gl_reset_attributes)(void);
    void (*gl_release_window)(VYN_Window *window);   // make no context current if window is current

    // Renderers.
    void (*destroy_window_renderer)(VYN_Window *window);

    // Clipboard and primary selection, cleared at shut-down.
    void (*quit_clipboard)(VideoDevice *device);
};

extern const VYN_VideoHooks VYN_video_hooks;

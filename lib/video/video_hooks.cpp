#include "VYN_internal.h"

#include "render/render_window_hooks.h"
#include "video/clipboard_internal.h"
#include "video/egl/egl_internal.h"
#include "video/video_hooks.h"

// Entries still null belong to layers that are not built yet.
const VYN_VideoHooks VYN_video_hooks = {
    nullptr, // init_keyboard
    nullptr, // quit_keyboard
    nullptr, // init_mouse
    nullptr, // quit_mouse
    nullptr, // init_touch
    nullptr, // quit_touch
    nullptr, // init_pen
    nullptr, // quit_pen
    nullptr, // mouse_post_init
    nullptr, // get_keyboard_focus
    nullptr, // set_keyboard_focus
    nullptr, // get_mouse_focus
    nullptr, // set_mouse_focus
    nullptr, // release_mouse_capture
    nullptr, // mouse_relative_mode
    nullptr, // update_relative_mouse_mode
    VYN_GL_LoadLibrary, // gl_load_library
    VYN_GL_UnloadLibrary, // gl_unload_library
    VYN_GL_ResetAttributes, // gl_reset_attributes
    VYN_GL_ReleaseWindow, // gl_release_window
    VYN_DestroyWindowRenderer, // destroy_window_renderer
    VYN_QuitClipboard, // quit_clipboard
};

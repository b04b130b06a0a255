#include "VYN_internal.h"

#include "input/keyboard_internal.h"
#include "input/mouse_internal.h"
#include "input/pen_internal.h"
#include "input/touch_internal.h"
#include "render/render_window_hooks.h"
#include "video/clipboard_internal.h"
#include "video/egl/egl_internal.h"
#include "video/video_hooks.h"

namespace {

// Focus hand-overs from the video core cannot fail for windows it still owns.
void SetKeyboardFocus(VYN_Window *window)
{
    VYN_SetKeyboardFocus(window);
}

} // namespace

// Entries still null belong to layers that are not built yet.
const VYN_VideoHooks VYN_video_hooks = {
    VYN_InitKeyboard, // init_keyboard
    VYN_QuitKeyboard, // quit_keyboard
    VYN_InitMouse, // init_mouse
    VYN_QuitMouse, // quit_mouse
    VYN_InitTouch, // init_touch
    VYN_QuitTouch, // quit_touch
    VYN_InitPen, // init_pen
    VYN_QuitPen, // quit_pen
    VYN_PostInitMouse, // mouse_post_init
    VYN_GetKeyboardFocus, // get_keyboard_focus
    SetKeyboardFocus, // set_keyboard_focus
    VYN_GetMouseFocus, // get_mouse_focus
    VYN_SetMouseFocus, // set_mouse_focus
    VYN_ReleaseMouseCaptureOf, // release_mouse_capture
    VYN_GetRelativeMouseModeState, // mouse_relative_mode
    VYN_ApplyWindowRelativeMouseMode, // update_relative_mouse_mode
    VYN_GL_LoadLibrary, // gl_load_library
    VYN_GL_UnloadLibrary, // gl_unload_library
    VYN_GL_ResetAttributes, // gl_reset_attributes
    VYN_GL_ReleaseWindow, // gl_release_window
    VYN_DestroyWindowRenderer, // destroy_window_renderer
    VYN_QuitClipboard, // quit_clipboard
};

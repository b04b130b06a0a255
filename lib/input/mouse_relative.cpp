// Warping, relative mode (with warp emulation) and mouse capture.
#include "VYN_internal.h"

#include "input/mouse_state.h"
#include "video/messagebox_internal.h"
#include "video/video_internal.h"

namespace {

// Decides where the pointer is put, whether it reports relative motion and which window holds
// capture, by combining shared state with optional driver hooks. Repeated warps to a window's
// centre can switch on relative mode as an emulation, until the application makes its own choice.
// Changing relative mode in turn updates window grab, capture and cursor, and leaving it warps the
// pointer back to its stored position. Driver refusals leave the previous mode or capture in
// place, except when the capturing window is going away.
VYN_MouseState &g_state = VYN_GetMouseState_();
// Bound by reference, so hooks the driver fills in later are seen here. Each one is tested for
// null before use.
VYN_Mouse &g_hooks = *VYN_GetMouse();

VYN_MouseButtonFlags NonTouchButtons()
{
    VYN_MouseButtonFlags mask = 0;
    for (int i = 0; i < g_state.num_sources; ++i) {
        // Touch-made presses are left out so that they do not trigger automatic capture. Two other
        // sources holding masks 1 and 4 give 5.
        if (g_state.sources[i].mouseID != VYN_TOUCH_MOUSEID) {
            mask |= g_state.sources[i].buttonstate;
        }
    }
    return mask;
}

} // namespace

// ---- Warping ------------------------------------------------------------------------------

void VYN_PerformWarpMouseInWindow(VYN_Window *window, float x, float y, bool ignore_relative_mode)
{
    VYN_MouseState &m = g_state;
    if (!window) {
        window = m.focus;
    }
    if (!window || (window->flags & VYN_WINDOW_MINIMIZED)) {
        return;
    }
    m.last_x = x;
    m.last_y = y;
    m.has_position = false;
    // In plain relative mode a warp only records the position, in the last branch below.
    // VYN_SetRelativeMouseMode later warps to that position when the mode ends.
    if (!m.relative_mode || ignore_relative_mode || m.relative_warp_motion) {
        // The driver moves the real pointer only outside relative mode. Otherwise, or without a
        // hook, the warp is delivered as absolute motion.
        if (g_hooks.WarpMouse && !m.relative_mode) {
            g_hooks.WarpMouse(window, x, y);
        } else {
            VYN_PrivateSendMouseMotion(0, window, 0, false, x, y);
        }
    } else {
        m.x = x;
        m.y = y;
        m.has_position = true;
    }
}

void VYN_WarpMouseToLastPosition(VYN_Window *window)
{
    VYN_PerformWarpMouseInWindow(window, g_state.last_x, g_state.last_y, true);
}

void VYN_WarpMouseInWindow(VYN_Window *window, float x, float y)
{
    VYN_MouseState &m = g_state;
    if (!window) {
        window = m.focus;
    }
    if (window && !m.app_chose_relative_mode && m.warp_emulation_hint && !m.cursor_visible &&
        !m.warp_emulation_active) {
        // Rounding both ways accepts either neighbour of a fractional centre: a width of 801 has
        // its centre at 400.5, so x from 400 to 401 counts, while a width of 800 needs exactly
        // 400.
        const bool centre_x = x >= VYN_floorf(window->w / 2.0f) && x <= VYN_ceilf(window->w / 2.0f);
        const bool centre_y = y >= VYN_floorf(window->h / 2.0f) && y <= VYN_ceilf(window->h / 2.0f);
        if (centre_x && centre_y) {
            // Applications that re-centre the pointer every frame want relative motion.
            const uint64_t now = VYN_GetTicksNS();
            // Two centre warps less than 30 ms apart start emulation. Warps at 100 ms and 116 ms
            // qualify; at 100 ms and 140 ms they do not, but the second becomes the new starting
            // point.
            if (m.last_center_warp_time_ns != 0 && now - m.last_center_warp_time_ns < 30000000) {
                // Set before the switch because VYN_UpdateRelativeMouseMode counts this flag as a
                // request for relative mode. It is undone if the switch fails.
                m.warp_emulation_active = true;
                if (!VYN_SetRelativeMouseMode(true)) {
                    m.warp_emulation_active = false;
                }
            }
            m.last_center_warp_time_ns = now;
        } else {
            // A warp elsewhere breaks the sequence, so the next centre warp counts as a first one.
            m.last_center_warp_time_ns = 0;
        }
    }
    // While emulation runs, the warp must still produce motion instead of only being recorded,
    // hence the flag passed as the override.
    VYN_PerformWarpMouseInWindow(window, x, y, m.warp_emulation_active);
}

bool VYN_WarpMouseGlobal(float x, float y)
{
    if (!g_hooks.WarpMouseGlobal) {
        return VYN_SetUnsupportedError();
    }
    return g_hooks.WarpMouseGlobal(x, y);
}

// ---- Relative mode ------------------------------------------------------------------------

bool VYN_GetRelativeMouseModeState(void)
{
    return g_state.relative_mode;
}

void VYN_DisableMouseWarpEmulation(void)
{
    // Only the flag is cleared; relative mode itself stays on until it is next updated or set.
    g_state.warp_emulation_active = false;
}

bool VYN_SetRelativeMouseMode(bool enabled)
{
    VYN_MouseState &m = g_state;
    if (!enabled) {
        // Cleared even when the mode is already off or the driver then refuses, since a leftover
        // flag would make VYN_UpdateRelativeMouseMode ask for relative mode again.
        m.warp_emulation_active = false;
    }
    if (enabled == m.relative_mode) {
        return true;
    }
    if (!g_hooks.SetRelativeMouseMode) {
        return VYN_SetUnsupportedError();
    }
    if (!g_hooks.SetRelativeMouseMode(enabled)) {
        return false;
    }
    // Changed only after the driver agreed, and before the calls below, because the warp and
    // capture code read it.
    m.relative_mode = enabled;
    VYN_Window *focus = VYN_GetKeyboardFocus();
    if (enabled) {
        VYN_RedrawCursor();
        if (focus) {
            VYN_SetMouseFocus(focus);
            VYN_UpdateWindowGrab(focus);
        }
        // With relative mode on, this releases any capture held.
        VYN_UpdateMouseCapture(false);
    } else {
        if (focus) {
            VYN_UpdateWindowGrab(focus);
            VYN_PerformWarpMouseInWindow(focus, m.x, m.y, true);
        }
        VYN_UpdateMouseCapture(false);
        VYN_RedrawCursor();
    }
    // Motion queued under the old mode would be read with the wrong meaning.
    VYN_FlushEvent(VYN_EVENT_MOUSE_MOTION);
    return true;
}

bool VYN_UpdateRelativeMouseMode(void)
{
    VYN_Window *focus = VYN_GetKeyboardFocus();
    const bool wanted =
        (focus && (focus->flags & VYN_WINDOW_MOUSE_RELATIVE_MODE)) || g_state.warp_emulation_active;
    if (wanted != g_state.relative_mode) {
        return VYN_SetRelativeMouseMode(wanted);
    }
    return true;
}

bool VYN_ApplyWindowRelativeMouseMode(void)
{
    // An explicit choice by the application replaces warp emulation for good.
    g_state.warp_emulation_active = false;
    g_state.app_chose_relative_mode = true;
    return VYN_UpdateRelativeMouseMode();
}

// ---- Capture ------------------------------------------------------------------------------

bool VYN_UpdateMouseCapture(bool force_release)
{
    VYN_MouseState &m = g_state;
    // A missing hook counts as success here, as internal callers have nothing to update;
    // VYN_CaptureMouse reports it as unsupported instead.
    if (!g_hooks.CaptureMouse) {
        return true;
    }
    VYN_Window *wanted = nullptr;
    if (!force_release && VYN_GetMessageBoxCount() == 0 && !m.relative_mode) {
        if (m.capture_desired || (m.auto_capture && NonTouchButtons() != 0)) {
            // The focus may be null, in which case capture is released.
            wanted = m.focus;
        }
    }
    if (wanted == m.capture_window) {
        return true;
    }
    VYN_Window *old = m.capture_window;
    if (old) {
        old->flags &= ~VYN_WINDOW_MOUSE_CAPTURE;
    }
    if (wanted) {
        wanted->flags |= VYN_WINDOW_MOUSE_CAPTURE;
    }
    // Flags and owner change before the driver call, so a nested update sees the new owner. On
    // failure all three are put back.
    m.capture_window = wanted;
    if (!g_hooks.CaptureMouse(wanted)) {
        if (wanted) {
            wanted->flags &= ~VYN_WINDOW_MOUSE_CAPTURE;
        }
        if (old) {
            old->flags |= VYN_WINDOW_MOUSE_CAPTURE;
        }
        m.capture_window = old;
        return false;
    }
    return true;
}

void VYN_ReleaseMouseCaptureOf(VYN_Window *window)
{
    // The null test matters because capture_window is null when nothing is captured, and would
    // match a null window.
    if (window && window == g_state.capture_window) {
        VYN_UpdateMouseCapture(true);
    }
    if (window && window == g_state.capture_window) {
        // The driver refused: the window is going away regardless.
        window->flags &= ~VYN_WINDOW_MOUSE_CAPTURE;
        g_state.capture_window = nullptr;
    }
}

bool VYN_CaptureMouse(bool enabled)
{
    if (!g_hooks.CaptureMouse) {
        return VYN_SetUnsupportedError();
    }
    if (enabled && !VYN_GetKeyboardFocus()) {
        return VYN_SetError("No window has focus");
    }
    // The wish is remembered even when capture cannot be granted now, for example in relative
    // mode, so a later update can grant it.
    g_state.capture_desired = enabled;
    return VYN_UpdateMouseCapture(false);
}

// Window events: the state change made before an event is queued (or the reason it is
// dropped) and the handlers that run after it.
#include "VYN_internal.h"

#include "video/android/android_host.h"
#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

// Sets or clears `flag`; false (drop the event) when it already was that way.
bool ChangeFlag(VYN_Window *window, VYN_WindowFlags flag, bool on)
{
    const bool have = (window->flags & flag) != 0;
    // Repeating a state is not an event, so handlers run once for each real change.
    if (have == on) {
        return false;
    }
    if (on) {
        window->flags |= flag;
    } else {
        window->flags &= ~flag;
    }
    return true;
}

// Applies what was asked for while the window was hidden, such as the fullscreen request
// VYN_SetWindowFullscreen stores in pending_flags.
void OnShown(VYN_Window *window)
{
    const VYN_WindowFlags pending = window->pending_flags;
    if (pending) {
        VYN_ApplyWindowFlags(window, pending);
    }
    // Cleared only after the flags are applied: a MOVED update arriving meanwhile still sees the
    // pending fullscreen bit and keeps pending_displayID.
    window->pending_flags = 0;
}

void OnHidden(VYN_Window *window)
{
    // Remembers both states so that OnShown can bring them back.
    window->pending_flags |= window->flags & (VYN_WINDOW_FULLSCREEN | VYN_WINDOW_MAXIMIZED);
    // Without commit the display returns to its desktop mode, but the driver is not called and the
    // fullscreen flag stays as it is.
    VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_LEAVE, false);
}

void OnDisplayChanged(VYN_Window *window)
{
    // The DISPLAY_CHANGED update arms this flag, and any run of VYN_UpdateFullscreenMode disarms
    // it, so a display change already handled by such a run is not handled again.
    if (window->update_fullscreen_on_display_changed && (window->flags & VYN_WINDOW_FULLSCREEN)) {
        VideoDisplay *display = VYN_GetVideoDisplayForWindow(window);
        const VYN_DisplayMode &requested = window->requested_fullscreen_mode;
        if (VYN_GetHintBoolean(VYN_HINT_VIDEO_MATCH_EXCLUSIVE_MODE_ON_MOVE, true) && requested.w && requested.h &&
            display) {
            VYN_DisplayMode closest;
            // The requested mode is carried to the new display only if its exact size exists
            // there. For a request of 1920x1080 a closest match of 2560x1440 is rejected, and the
            // zeroed mode no longer names a size or a display.
            if (VYN_GetClosestFullscreenDisplayModeOf(display, requested.w, requested.h, requested.refresh_rate,
                                                      requested.pixel_density > 1.0f, &closest) &&
                closest.w == requested.w && closest.h == requested.h) {
                window->current_fullscreen_mode = closest;
            } else {
                VYN_zero(window->current_fullscreen_mode);
            }
        } else {
            VYN_zero(window->current_fullscreen_mode);
        }
        // A hidden or minimized window only has its mode stored; the display itself is left alone.
        if (!(window->flags & (VYN_WINDOW_HIDDEN | VYN_WINDOW_MINIMIZED))) {
            VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_UPDATE, true);
        }
    }
    VYN_CheckWindowPixelSizeChanged(window);
}

void OnFocusGained(VYN_Window *window)
{
    const VYN_VideoHooks &hooks = VYN_video_hooks;
    // In relative mode the mouse focus follows the keyboard focus, without waiting for a mouse
    // enter event.
    if (hooks.mouse_relative_mode && hooks.mouse_relative_mode() && hooks.set_mouse_focus) {
        hooks.set_mouse_focus(window);
    }
    VYN_UpdateWindowGrab(window);
}

void OnFocusLost(VYN_Window *window)
{
    VYN_UpdateWindowGrab(window);
    if (VYN_ShouldMinimizeOnFocusLoss(window)) {
        VYN_MinimizeWindow(window);
    }
}

} // namespace

// The checks run from strongest to weakest: a window that is not fullscreen or is being destroyed
// never minimizes, then the Android host can say no, then an explicit hint decides, and last the
// kind of fullscreen.
bool VYN_ShouldMinimizeOnFocusLoss(VYN_Window *window)
{
    if (!(window->flags & VYN_WINDOW_FULLSCREEN) || window->is_destroying) {
        return false;
    }
    if (!Android_Host_ShouldMinimizeOnFocusLoss()) {
        return false;
    }
    const char *hint = VYN_GetHint(VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS);
    // An unset hint, an empty one and "auto" in any letter case all leave the decision to the test
    // at the end.
    if (hint && *hint && VYN_strcasecmp(hint, "auto") != 0) {
        return VYN_GetHintBoolean(VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, false);
    }
    // Only a real mode switch has to be undone for the desktop behind.
    VideoDevice *device = VYN_GetVideoDevice();
    return window->fullscreen_exclusive && !(device->device_caps & VIDEO_DEVICE_CAP_EMULATED_MODE_SWITCHING);
}

// Runs after a RESIZED event, and is called directly by VYN_UpdateFullscreenMode when the size may
// be unchanged but the checks that depend on it are still due.
void VYN_OnWindowResized(VYN_Window *window)
{
    VYN_CheckWindowDisplayChanged(window);
    VYN_CheckWindowPixelSizeChanged(window);
    VYN_UpdateWindowSafeRect(window);
    VideoDevice *device = VYN_GetVideoDevice();
    if ((window->flags & VYN_WINDOW_TRANSPARENT) && device->UpdateWindowShape && window->props) {
        auto *shape = static_cast<VYN_Surface *>(
            VYN_GetPointerProperty(window->props, VYN_PROP_WINDOW_SHAPE_POINTER, nullptr));
        if (shape) {
            device->UpdateWindowShape(device, window, shape);
        }
    }
}

// Returns true to let the event through and false to drop it. The window's fields are already up
// to date when it returns, so VYN_WindowEventReact can rely on them.
bool VYN_WindowEventUpdate(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)
{
    if (window->is_destroying && type != VYN_EVENT_WINDOW_DESTROYED) {
        return false;
    }
    switch (type) {
    case VYN_EVENT_WINDOW_SHOWN:
        if (!(window->flags & VYN_WINDOW_HIDDEN)) {
            return false;
        }
        // Showing a window also ends its minimized state.
        window->flags &= ~(VYN_WINDOW_HIDDEN | VYN_WINDOW_MINIMIZED);
        return true;
    case VYN_EVENT_WINDOW_HIDDEN:
        return ChangeFlag(window, VYN_WINDOW_HIDDEN, true);
    case VYN_EVENT_WINDOW_EXPOSED:
        window->flags &= ~VYN_WINDOW_OCCLUDED;
        return true;
    case VYN_EVENT_WINDOW_MOVED:
        window->undefined_x = false;
        window->undefined_y = false;
        // A move that nobody requested cancels the chosen display; an outstanding position request
        // or a pending fullscreen keeps it. This has to be tested before last_position_pending is
        // cleared below.
        if (!window->last_position_pending && !(window->pending_flags & VYN_WINDOW_FULLSCREEN)) {
            window->pending_displayID = 0;
        }
        window->last_position_pending = false;
        // Three positions are kept: x and y are current, windowed is the last one outside
        // fullscreen, and floating is the last one that was also neither maximized nor tiled. A
        // window at (50,60) that goes fullscreen at (0,0) keeps (50,60) in windowed, which is
        // where leaving fullscreen puts it back. They are stored even when the event is then
        // dropped as a repeat.
        if (!(window->flags & VYN_WINDOW_FULLSCREEN)) {
            window->windowed.x = data1;
            window->windowed.y = data2;
            if (!(window->flags & VYN_WINDOW_MAXIMIZED) && !window->tiled) {
                window->floating.x = data1;
                window->floating.y = data2;
            }
        }
        if (data1 == window->x && data2 == window->y) {
            return false;
        }
        window->x = data1;
        window->y = data2;
        return true;
    case VYN_EVENT_WINDOW_RESIZED:
        window->last_size_pending = false;
        if (!(window->flags & VYN_WINDOW_FULLSCREEN)) {
            window->windowed.w = data1;
            window->windowed.h = data2;
            if (!(window->flags & VYN_WINDOW_MAXIMIZED) && !window->tiled) {
                window->floating.w = data1;
                window->floating.h = data2;
            }
        }
        if (data1 == window->w && data2 == window->h) {
            // The pixel size can change while the window size does not, and the dropped event will
            // not reach the handler that normally checks it.
            VYN_CheckWindowPixelSizeChanged(window);
            return false;
        }
        window->w = data1;
        window->h = data2;
        return true;
    case VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        if (data1 == window->last_pixel_w && data2 == window->last_pixel_h) {
            return false;
        }
        window->last_pixel_w = data1;
        window->last_pixel_h = data2;
        return true;
    case VYN_EVENT_WINDOW_MINIMIZED:
        if (window->flags & VYN_WINDOW_MINIMIZED) {
            return false;
        }
        // Minimized and maximized exclude each other here, so entering one clears the other.
        window->flags &= ~VYN_WINDOW_MAXIMIZED;
        window->flags |= VYN_WINDOW_MINIMIZED;
        return true;
    case VYN_EVENT_WINDOW_MAXIMIZED:
        if (window->flags & VYN_WINDOW_MAXIMIZED) {
            return false;
        }
        window->flags &= ~VYN_WINDOW_MINIMIZED;
        window->flags |= VYN_WINDOW_MAXIMIZED;
        return true;
    case VYN_EVENT_WINDOW_RESTORED:
        // One RESTORED event ends either state; a window in neither has nothing to restore.
        if (!(window->flags & (VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED))) {
            return false;
        }
        window->flags &= ~(VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED);
        return true;
    case VYN_EVENT_WINDOW_MOUSE_ENTER:
        return ChangeFlag(window, VYN_WINDOW_MOUSE_FOCUS, true);
    case VYN_EVENT_WINDOW_MOUSE_LEAVE:
        return ChangeFlag(window, VYN_WINDOW_MOUSE_FOCUS, false);
    case VYN_EVENT_WINDOW_FOCUS_GAINED:
        return ChangeFlag(window, VYN_WINDOW_INPUT_FOCUS, true);
    case VYN_EVENT_WINDOW_FOCUS_LOST:
        return ChangeFlag(window, VYN_WINDOW_INPUT_FOCUS, false);
    case VYN_EVENT_WINDOW_DISPLAY_CHANGED:
        if (data1 == 0 || VYN_DisplayID(data1) == window->last_display) {
            return false;
        }
        window->last_display = VYN_DisplayID(data1);
        // Tells OnDisplayChanged that the fullscreen mode has to be chosen again for the new
        // display.
        window->update_fullscreen_on_display_changed = true;
        return true;
    case VYN_EVENT_WINDOW_OCCLUDED:
        return ChangeFlag(window, VYN_WINDOW_OCCLUDED, true);
    case VYN_EVENT_WINDOW_ENTER_FULLSCREEN:
        // This is where the fullscreen flag changes, and VYN_UpdateFullscreenMode reads it back
        // after sending the event.
        return ChangeFlag(window, VYN_WINDOW_FULLSCREEN, true);
    case VYN_EVENT_WINDOW_LEAVE_FULLSCREEN:
        return ChangeFlag(window, VYN_WINDOW_FULLSCREEN, false);
    default:
        return true;
    }
}

void VYN_WindowEventReact(VYN_Window *window, uint32_t type, int32_t, int32_t)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return;
    }
    switch (type) {
    case VYN_EVENT_WINDOW_SHOWN:
        OnShown(window);
        break;
    case VYN_EVENT_WINDOW_HIDDEN:
        OnHidden(window);
        break;
    case VYN_EVENT_WINDOW_MOVED:
        VYN_CheckWindowDisplayChanged(window);
        break;
    case VYN_EVENT_WINDOW_RESIZED:
        VYN_OnWindowResized(window);
        break;
    case VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
        // The surface was made for the old pixel size.
        window->surface_valid = false;
        break;
    case VYN_EVENT_WINDOW_MINIMIZED:
        if (window->flags & VYN_WINDOW_FULLSCREEN) {
            // Gives the display its desktop mode back but keeps the fullscreen flag, which is how
            // the RESTORED case knows that it has to enter again.
            VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_LEAVE, false);
        }
        break;
    case VYN_EVENT_WINDOW_RESTORED:
        if (window->flags & VYN_WINDOW_FULLSCREEN) {
            VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_ENTER, false);
        }
        break;
    case VYN_EVENT_WINDOW_MOUSE_ENTER:
        if (device->OnWindowEnter) {
            device->OnWindowEnter(device, window);
        }
        break;
    case VYN_EVENT_WINDOW_FOCUS_GAINED:
        OnFocusGained(window);
        break;
    case VYN_EVENT_WINDOW_FOCUS_LOST:
        OnFocusLost(window);
        break;
    case VYN_EVENT_WINDOW_DISPLAY_CHANGED:
        OnDisplayChanged(window);
        break;
    default:
        break;
    }
}

void VYN_OnApplicationWillEnterBackgroundWindows(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return;
    }
    // All windows are minimized before the keyboard focus is dropped.
    for (VYN_Window *window = device->windows; window; window = window->next) {
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MINIMIZED, 0, 0);
    }
    if (auto set_focus = VYN_video_hooks.set_keyboard_focus) {
        set_focus(nullptr);
    }
}

void VYN_OnApplicationDidEnterForegroundWindows(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return;
    }
    for (VYN_Window *window = device->windows; window; window = window->next) {
        // Each window is offered the focus in list order, just before its own RESTORED event.
        if (auto set_focus = VYN_video_hooks.set_keyboard_focus) {
            set_focus(window);
        }
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESTORED, 0, 0);
    }
}

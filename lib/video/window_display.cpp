// Which display a window is on: the position rule, the fullscreen display and display changes.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Id 0 stands for no display and gives null, as do a missing device and an id that is not in the
// list.
VideoDisplay *FindDisplay(VYN_DisplayID id)
{
    VideoDevice *device = VYN_GetVideoDevice();
    for (int i = 0; device && id && i < device->num_displays; ++i) {
        if (device->displays[i]->id == id) {
            return device->displays[i];
        }
    }
    return nullptr;
}

// The window's rect in global coordinates: popups are placed relative to their parents.
VYN_Rect GlobalWindowRect(VYN_Window *window)
{
    VYN_Rect rect = { window->x, window->y, window->w, window->h };
    if (VYN_WINDOW_IS_POPUP(window)) {
        // Adds the position of each ancestor up to and including the first one that is not a
        // popup. A popup at (5,5) inside a popup at (10,20) of a window at (100,100) gives
        // (115,125).
        for (VYN_Window *parent = window->parent; parent; parent = parent->parent) {
            rect.x += parent->x;
            rect.y += parent->y;
            if (!VYN_WINDOW_IS_POPUP(parent)) {
                break;
            }
        }
    }
    return rect;
}

// The far edges are computed in 64 bits so that position plus size cannot overflow. Both extents
// must be positive, or two negative ones would multiply to a positive area. {0,0,100,100} and
// {80,50,100,100} share 20 by 50, which is 1000.
int64_t OverlapArea(const VYN_Rect &a, const VYN_Rect &b)
{
    const int64_t x1 = VYN_max(a.x, b.x), y1 = VYN_max(a.y, b.y);
    const int64_t x2 = VYN_min(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
    const int64_t y2 = VYN_min(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
    return (x2 > x1 && y2 > y1) ? (x2 - x1) * (y2 - y1) : 0;
}

} // namespace

VYN_DisplayID VYN_GetDisplayForWindowPosition(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    // The driver's answer comes first, and 0 from it means the rectangle decides.
    if (device->GetDisplayForWindow) {
        if (VYN_DisplayID id = device->GetDisplayForWindow(device, window)) {
            return id;
        }
    }
    VYN_Rect rect = GlobalWindowRect(window);
    if (window->flags & VYN_WINDOW_FULLSCREEN) {
        // A fullscreen window is judged by its top-left corner alone, so its size cannot pull it
        // towards a neighbouring display.
        rect.w = rect.h = 1;
    }
    VYN_DisplayID id = VYN_GetDisplayForRectRule(&rect);
    if (!id) {
        VideoDisplay *primary = VYN_GetPrimaryVideoDisplay();
        id = primary ? primary->id : 0;
    }
    return id;
}

// Tries the most explicit source first: the display of the current mode, then the pending display,
// then geometry, then the primary display.
VideoDisplay *VYN_GetFullscreenDisplayOfWindow(VYN_Window *window)
{
    if (VideoDisplay *display = FindDisplay(window->current_fullscreen_mode.displayID)) {
        return display;
    }
    if (VideoDisplay *display = FindDisplay(window->pending_displayID)) {
        return display;
    }
    VYN_Rect rect;
    // Position and size can be pending independently, so each is taken from the request if one is
    // outstanding and from the window otherwise.
    rect.x = window->last_position_pending ? window->pending.x : window->x;
    rect.y = window->last_position_pending ? window->pending.y : window->y;
    rect.w = window->last_size_pending ? window->pending.w : window->w;
    rect.h = window->last_size_pending ? window->pending.h : window->h;
    VideoDevice *device = VYN_GetVideoDevice();
    for (int i = 0; i < device->num_displays; ++i) {
        VYN_Rect bounds;
        VYN_GetDisplayBoundsOf(device->displays[i], &bounds);
        // A rectangle that starts exactly at a display's origin belongs to that display, before
        // the general rule is asked.
        if (bounds.x == rect.x && bounds.y == rect.y) {
            return device->displays[i];
        }
    }
    if (VideoDisplay *display = FindDisplay(VYN_GetDisplayForRectRule(&rect))) {
        return display;
    }
    return VYN_GetPrimaryVideoDisplay();
}

// Goes through VYN_GetDisplayForWindow, so a lookup also refreshes the preferred display property.
// An invalid window gives id 0 and so null.
VideoDisplay *VYN_GetVideoDisplayForWindow(VYN_Window *window)
{
    return FindDisplay(VYN_GetDisplayForWindow(window));
}

void VYN_CheckWindowDisplayChanged(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->device_caps & VIDEO_DEVICE_CAP_REPORTS_DISPLAY_CHANGES) {
        return;
    }
    const VYN_DisplayID new_id = VYN_GetDisplayForWindowPosition(window);
    if (new_id == window->last_display) {
        return;
    }
    VideoDisplay *old_display = FindDisplay(window->last_display);
    VideoDisplay *new_display = FindDisplay(new_id);
    if (old_display && new_display) {
        // A window straddling two displays moves only once most of it is on the new one.
        VYN_Rect old_bounds, new_bounds;
        VYN_GetDisplayBoundsOf(old_display, &old_bounds);
        VYN_GetDisplayBoundsOf(new_display, &new_bounds);
        const VYN_Rect rect = GlobalWindowRect(window);
        const int64_t old_area = OverlapArea(rect, old_bounds);
        const int64_t new_area = OverlapArea(rect, new_bounds);
        // With 600 of 800 columns on the new display the share is 0.75 and the window stays; with
        // 700 it is 0.875 and it moves. If either overlap is zero the window is not straddling and
        // the change goes ahead.
        if (old_area > 0 && new_area > 0 && float(new_area) / float(old_area + new_area) < 0.8f) {
            return;
        }
    }
    for (int i = 0; i < device->num_displays; ++i) {
        VideoDisplay *holder = device->displays[i];
        if (holder->fullscreen_window == window && holder != new_display && new_display) {
            if (new_display->fullscreen_window && new_display->fullscreen_window != window) {
                // The other window is minimized while the display still points to it, because its
                // leave path finds the display through that pointer.
                VYN_MinimizeWindow(new_display->fullscreen_window);
            }
            new_display->fullscreen_window = window;
            holder->fullscreen_window = nullptr;
            break;
        }
    }
    // last_display is not written here. VYN_WindowEventUpdate stores it when it accepts this
    // event, and so also filters repeats.
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_DISPLAY_CHANGED, int32_t(new_id), 0);
}

VYN_DisplayID VYN_GetDisplayForWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0;
    }
    // Remembered for code that asks which display a fullscreen window prefers.
    const VYN_PropertiesID props = VYN_GetWindowProperties(window);
    VideoDisplay *fullscreen = VYN_GetFullscreenDisplayOfWindow(window);
    if (fullscreen) {
        VYN_SetNumberProperty(props, "vyn2-compat.window.preferred_fullscreen_display", fullscreen->id);
    } else {
        VYN_ClearProperty(props, "vyn2-compat.window.preferred_fullscreen_display");
    }
    // A fullscreen mode that names a display outranks the window's position.
    if ((window->flags & VYN_WINDOW_FULLSCREEN) && window->current_fullscreen_mode.displayID) {
        return window->current_fullscreen_mode.displayID;
    }
    return VYN_GetDisplayForWindowPosition(window);
}

VYN_PixelFormat VYN_GetWindowPixelFormat(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return VYN_PIXELFORMAT_UNKNOWN;
    }
    VideoDisplay *display = VYN_GetVideoDisplayForWindow(window);
    return display ? display->current_mode->format : VYN_PIXELFORMAT_UNKNOWN;
}

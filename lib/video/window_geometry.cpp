// Window position and size, their limits, the pixel size and scale, the safe area and HDR state.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Matches on the display's id, not its index. The loop condition also covers a missing video
// device and an id of 0, so both give nullptr just as an unknown id does, and callers test for
// that before they use the result.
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

// Pixel size of the window without the error checks of the exported function.
void WindowSizeInPixels(VYN_Window *window, int *w, int *h)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->GetWindowSizeInPixels) {
        device->GetWindowSizeInPixels(device, window, w, h);
        return;
    }
    *w = window->w;
    *h = window->h;
    VideoDisplay *display = FindDisplay(VYN_GetDisplayForWindowPosition(window));
    // A fullscreen mode that names a display overrides the one found from the window's position.
    // If neither lookup finds one, the pixel size stays equal to the window size set above.
    if ((window->flags & VYN_WINDOW_FULLSCREEN) && window->current_fullscreen_mode.displayID) {
        display = FindDisplay(window->current_fullscreen_mode.displayID);
    }
    if (!display) {
        return;
    }
    // Exclusive fullscreen runs in the display's current mode, other windows on its desktop mode,
    // so the density has to come from the matching one. The products are rounded up: at density
    // 1.5 a 1281 by 721 window becomes 1922 by 1082 pixels (from 1921.5 and 1081.5).
    const VYN_DisplayMode *mode = (window->flags & VYN_WINDOW_FULLSCREEN) && window->fullscreen_exclusive
                                      ? display->current_mode
                                      : &display->desktop_mode;
    *w = int(VYN_ceilf(mode->pixel_density * float(window->w)));
    *h = int(VYN_ceilf(mode->pixel_density * float(window->h)));
}

// Runs the window's size through VYN_SetWindowSize again so that limits just stored take effect. A
// pending size is preferred over the floating one, since otherwise a change of limits would
// replace a request that is not settled yet.
void ReapplySize(VYN_Window *window)
{
    if (window->last_size_pending) {
        VYN_SetWindowSize(window, window->pending.w, window->pending.h);
    } else {
        VYN_SetWindowSize(window, window->floating.w, window->floating.h);
    }
}

// Zeroes both outputs, then fills them from two fields of a valid window.
template <typename T>
bool GetWindowPair(VYN_Window *window, T *first, T *second, T VYN_Window::*first_field, T VYN_Window::*second_field)
{
    // Either output may be null. The zeroes go in ahead of the window check, so a caller that
    // ignores a false result still reads 0 and not leftover memory.
    if (first) {
        *first = T(0);
    }
    if (second) {
        *second = T(0);
    }
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (first) {
        *first = window->*first_field;
    }
    if (second) {
        *second = window->*second_field;
    }
    return true;
}

// Stores a new pair of size bounds, lets the driver know and brings the size within them.
template <typename T>
bool StoreSizeLimits(VYN_Window *window, T VYN_Window::*first_field, T VYN_Window::*second_field, T first, T second,
                     void (*VideoDevice::*hook)(VideoDevice *, VYN_Window *))
{
    // The hook gets only the device and the window, so the limits must be in these fields before
    // the call. The hook is optional: without it the limits still work, as VYN_SetWindowSize
    // enforces them itself.
    window->*first_field = first;
    window->*second_field = second;
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->*hook) {
        (device->*hook)(device, window);
    }
    ReapplySize(window);
    return true;
}

} // namespace

// Turns the request into plain coordinates, stores them as pending and then asks the driver to
// move the window. x and y are handled apart, so either can be a number, undefined (keep the
// windowed coordinate) or centered. The low 16 bits of a centered value may name a display.
bool VYN_SetWindowPosition(VYN_Window *window, int x, int y)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // Centering needs the size the window is going to have, so a pending size wins over the
    // windowed one.
    const int w = window->last_size_pending ? window->pending.w : window->windowed.w;
    const int h = window->last_size_pending ? window->pending.h : window->windowed.h;

    window->pending_displayID = 0;
    if (VYN_WINDOWPOS_ISUNDEFINED(x)) {
        x = window->windowed.x;
    }
    if (VYN_WINDOWPOS_ISUNDEFINED(y)) {
        y = window->windowed.y;
    }
    if (VYN_WINDOWPOS_ISCENTERED(x) || VYN_WINDOWPOS_ISCENTERED(y)) {
        VYN_DisplayID id = 0;
        // The display named in x wins over the one in y. FindDisplay returns nullptr for 0 and for
        // an unknown id, which leads on to the window's last display and then to the primary one.
        if (VYN_WINDOWPOS_ISCENTERED(x) && (x & 0xFFFF)) {
            id = VYN_DisplayID(x & 0xFFFF);
        } else if (VYN_WINDOWPOS_ISCENTERED(y) && (y & 0xFFFF)) {
            id = VYN_DisplayID(y & 0xFFFF);
        }
        VideoDisplay *display = FindDisplay(id);
        if (!display) {
            display = FindDisplay(window->last_display);
        }
        if (!display) {
            display = VYN_GetPrimaryVideoDisplay();
        }
        window->pending_displayID = display->id;
        VYN_Rect bounds;
        // The usable bounds are tried first, but a window that does not fit in them is centered on
        // the whole display. On a display at y 0 with 1040 usable rows out of 1080, a window 1060
        // high gets y = 0 + (1080 - 1060) / 2 = 10.
        if (!VYN_GetDisplayUsableBounds(display->id, &bounds) || bounds.w < w || bounds.h < h) {
            if (!VYN_GetDisplayBounds(display->id, &bounds)) {
                return false;
            }
        }
        if (VYN_WINDOWPOS_ISCENTERED(x)) {
            x = bounds.x + (bounds.w - w) / 2;
        }
        if (VYN_WINDOWPOS_ISCENTERED(y)) {
            y = bounds.y + (bounds.h - h) / 2;
        }
    } else {
        // Explicit coordinates select a display only when they are exactly the top left corner of
        // one; any other position leaves pending_displayID at 0.
        for (int i = 0; i < device->num_displays; ++i) {
            VYN_Rect bounds;
            VYN_GetDisplayBoundsOf(device->displays[i], &bounds);
            if (bounds.x == x && bounds.y == y) {
                window->pending_displayID = device->displays[i]->id;
                break;
            }
        }
    }

    window->pending.x = x;
    window->pending.y = y;
    if (!device->SyncWindow && (window->flags & VYN_WINDOW_FULLSCREEN)) {
        // Nothing will confirm the windowed position while fullscreen.
        window->windowed.x = window->floating.x = x;
        window->windowed.y = window->floating.y = y;
    }
    window->undefined_x = false;
    window->undefined_y = false;
    window->last_position_pending = true;

    if (!device->SetWindowPosition) {
        return VYN_SetUnsupportedError();
    }
    const bool ok = device->SetWindowPosition(device, window);
    if (ok) {
        VYN_SyncIfRequired(window);
    }
    return ok;
}

bool VYN_GetWindowPosition(VYN_Window *window, int *x, int *y)
{
    if (x) {
        *x = 0;
    }
    if (y) {
        *y = 0;
    }
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    // A fullscreen window is reported at the origin of its display, not at the stored x and y. If
    // no display is found the bounds stay zeroed and the call still succeeds with 0, 0.
    if (window->flags & VYN_WINDOW_FULLSCREEN) {
        VYN_Rect bounds;
        VYN_zero(bounds);
        if (VideoDisplay *display = FindDisplay(VYN_GetDisplayForWindow(window))) {
            VYN_GetDisplayBoundsOf(display, &bounds);
        }
        if (x) {
            *x = bounds.x;
        }
        if (y) {
            *y = bounds.y;
        }
        return true;
    }
    // A hidden window with a pending move reports the requested position, so a get after a set
    // agrees with it before the window is shown.
    const bool pending = (window->flags & VYN_WINDOW_HIDDEN) && window->last_position_pending;
    if (x) {
        *x = pending ? window->pending.x : window->x;
    }
    if (y) {
        *y = pending ? window->pending.y : window->y;
    }
    return true;
}

bool VYN_SetWindowSize(VYN_Window *window, int w, int h)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (w <= 0) {
        return VYN_SetInvalidParamError("w");
    }
    if (h <= 0) {
        return VYN_SetInvalidParamError("h");
    }
    // The ratio is corrected by shrinking one side, the width when too wide and the height when
    // too narrow. With max_aspect 1.5, 1000 by 500 becomes 750 by 500; with min_aspect 1.0, 400 by
    // 600 becomes 400 by 400. A bound of 0 is off.
    if (window->max_aspect > 0.0f && float(w) / float(h) > window->max_aspect) {
        w = int(VYN_roundf(window->max_aspect * float(h)));
    } else if (window->min_aspect > 0.0f && float(w) / float(h) < window->min_aspect) {
        h = int(VYN_roundf(float(w) / window->min_aspect));
    }
    // The size bounds come after the ratio and so have the last word where the two disagree. A
    // bound of 0 means no limit on that side.
    if (window->min_w && w < window->min_w) {
        w = window->min_w;
    }
    if (window->max_w && w > window->max_w) {
        w = window->max_w;
    }
    if (window->min_h && h < window->min_h) {
        h = window->min_h;
    }
    if (window->max_h && h > window->max_h) {
        h = window->max_h;
    }
    // The driver hook takes no size arguments, so the clamped values travel in pending.
    window->pending.w = w;
    window->pending.h = h;
    window->last_size_pending = true;

    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowSize) {
        return VYN_SetUnsupportedError();
    }
    device->SetWindowSize(device, window);
    VYN_SyncIfRequired(window);
    return true;
}

bool VYN_GetWindowSize(VYN_Window *window, int *w, int *h)
{
    return GetWindowPair(window, w, h, &VYN_Window::w, &VYN_Window::h);
}

bool VYN_SetWindowMinimumSize(VYN_Window *window, int min_w, int min_h)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (min_w < 0) {
        return VYN_SetInvalidParamError("min_w");
    }
    if (min_h < 0) {
        return VYN_SetInvalidParamError("min_h");
    }
    // A maximum of 0 is unlimited and is left out of the comparison. The check keeps minimum <=
    // maximum on each axis, so the clamping in VYN_SetWindowSize can satisfy both.
    if ((window->max_w && window->max_w < min_w) || (window->max_h && window->max_h < min_h)) {
        return VYN_SetError("VYN_SetWindowMinimumSize(): Tried to set minimum size larger than maximum size");
    }
    return StoreSizeLimits(window, &VYN_Window::min_w, &VYN_Window::min_h, min_w, min_h,
                           &VideoDevice::SetWindowMinimumSize);
}

bool VYN_GetWindowMinimumSize(VYN_Window *window, int *w, int *h)
{
    return GetWindowPair(window, w, h, &VYN_Window::min_w, &VYN_Window::min_h);
}

bool VYN_SetWindowMaximumSize(VYN_Window *window, int max_w, int max_h)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (max_w < 0) {
        return VYN_SetInvalidParamError("max_w");
    }
    if (max_h < 0) {
        return VYN_SetInvalidParamError("max_h");
    }
    // An unset minimum is 0, so unlike the maximum it needs no test of its own.
    if ((max_w && max_w < window->min_w) || (max_h && max_h < window->min_h)) {
        return VYN_SetError("VYN_SetWindowMaximumSize(): Tried to set maximum size smaller than minimum size");
    }
    return StoreSizeLimits(window, &VYN_Window::max_w, &VYN_Window::max_h, max_w, max_h,
                           &VideoDevice::SetWindowMaximumSize);
}

bool VYN_GetWindowMaximumSize(VYN_Window *window, int *w, int *h)
{
    return GetWindowPair(window, w, h, &VYN_Window::max_w, &VYN_Window::max_h);
}

bool VYN_SetWindowAspectRatio(VYN_Window *window, float min_aspect, float max_aspect)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return StoreSizeLimits(window, &VYN_Window::min_aspect, &VYN_Window::max_aspect, min_aspect, max_aspect,
                           &VideoDevice::SetWindowAspectRatio);
}

bool VYN_GetWindowAspectRatio(VYN_Window *window, float *min_aspect, float *max_aspect)
{
    return GetWindowPair(window, min_aspect, max_aspect, &VYN_Window::min_aspect, &VYN_Window::max_aspect);
}

bool VYN_GetWindowBordersSize(VYN_Window *window, int *top, int *left, int *bottom, int *right)
{
    // Null outputs are pointed at a shared dummy, so the zeroing and the driver hook can write
    // through all four without tests.
    int dummy = 0;
    top = top ? top : &dummy;
    left = left ? left : &dummy;
    bottom = bottom ? bottom : &dummy;
    right = right ? right : &dummy;
    *top = *left = *bottom = *right = 0;
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->GetWindowBordersSize) {
        return VYN_SetUnsupportedError();
    }
    return device->GetWindowBordersSize(device, window, top, left, bottom, right);
}

bool VYN_GetWindowSizeInPixels(VYN_Window *window, int *w, int *h)
{
    int dummy_w = 0, dummy_h = 0;
    w = w ? w : &dummy_w;
    h = h ? h : &dummy_h;
    *w = *h = 0;
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    WindowSizeInPixels(window, w, h);
    return true;
}

float VYN_GetWindowPixelDensity(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0.0f;
    }
    int pixel_w = 0, pixel_h = 0;
    WindowSizeInPixels(window, &pixel_w, &pixel_h);
    // Avoids a division by zero and keeps a density of 0 from reaching the caller; 1.0 stands for
    // no scaling, while the 0.0 above is kept for an invalid window.
    if (window->w <= 0 || pixel_w <= 0) {
        return 1.0f;
    }
    return float(pixel_w) / float(window->w);
}

float VYN_GetWindowDisplayScale(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0.0f;
    }
    return window->display_scale;
}

bool VYN_GetWindowSafeArea(VYN_Window *window, VYN_Rect *rect)
{
    if (rect) {
        VYN_zerop(rect);
    }
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (rect) {
        // While the stored rect is empty the whole window counts as safe; x and y stay 0 from the
        // zeroing above.
        if (window->safe_rect.w > 0 && window->safe_rect.h > 0) {
            *rect = window->safe_rect;
        } else {
            rect->w = window->w;
            rect->h = window->h;
        }
    }
    return true;
}

// ---- Checks after geometry changes ----

void VYN_CheckWindowPixelSizeChanged(VYN_Window *window)
{
    int pixel_w = 0, pixel_h = 0;
    WindowSizeInPixels(window, &pixel_w, &pixel_h);
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED, pixel_w, pixel_h);
    // The scale can depend on the pixel size, so it is checked again whenever that may have
    // changed.
    VYN_CheckWindowDisplayScaleChanged(window);
}

void VYN_CheckWindowDisplayScaleChanged(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    float scale;
    if (device->GetWindowContentScale) {
        scale = device->GetWindowContentScale(device, window);
    } else {
        // Without a driver value the scale is pixel density times the display's content scale:
        // 3840 pixels over 1920 units is density 2, and a content scale of 1.5 gives 3. An unknown
        // display makes the scale 0.
        VideoDisplay *display = FindDisplay(window->last_display);
        const float content_scale = display ? display->content_scale : 0.0f;
        int pixel_w = 0, pixel_h = 0;
        WindowSizeInPixels(window, &pixel_w, &pixel_h);
        const float density = (window->w > 0 && pixel_w > 0) ? float(pixel_w) / float(window->w) : 1.0f;
        scale = density * content_scale;
    }
    if (scale != window->display_scale) {
        window->display_scale = scale;
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_DISPLAY_SCALE_CHANGED, 0, 0);
    }
}

void VYN_UpdateWindowSafeRect(VYN_Window *window)
{
    // The insets are distances from the window edges. An 800 by 600 window with 20 left, 20 right,
    // 40 top and 0 bottom gives x 20, y 40, 760 by 560. Comparing with the stored rect keeps the
    // event to real changes.
    const VYN_Rect rect = { window->safe_inset_left, window->safe_inset_top,
                            window->w - window->safe_inset_left - window->safe_inset_right,
                            window->h - window->safe_inset_top - window->safe_inset_bottom };
    if (VYN_memcmp(&rect, &window->safe_rect, sizeof(rect)) != 0) {
        window->safe_rect = rect;
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_SAFE_AREA_CHANGED, 0, 0);
    }
}

void VYN_SetWindowSafeAreaInsets(VYN_Window *window, int left, int right, int top, int bottom)
{
    window->safe_inset_left = left;
    window->safe_inset_right = right;
    window->safe_inset_top = top;
    window->safe_inset_bottom = bottom;
    VYN_UpdateWindowSafeRect(window);
}

void VYN_SetWindowHDRProperties(VYN_Window *window, float SDR_white_level, float HDR_headroom, bool send_event)
{
    // Both values are raised to at least 1.0 before the comparison, so inputs of 0 and 0.5 count
    // as the same state and do not cause a second event.
    HDR_headroom = VYN_max(HDR_headroom, 1.0f);
    SDR_white_level = VYN_max(SDR_white_level, 1.0f);
    if (HDR_headroom == window->HDR_headroom && SDR_white_level == window->SDR_white_level) {
        return;
    }
    const bool enabled = HDR_headroom > 1.0f;
    if (window->props == 0) {
        window->props = VYN_CreateProperties();
    }
    VYN_SetFloatProperty(window->props, VYN_PROP_WINDOW_HDR_HEADROOM_FLOAT, HDR_headroom);
    VYN_SetFloatProperty(window->props, VYN_PROP_WINDOW_SDR_WHITE_LEVEL_FLOAT, SDR_white_level);
    VYN_SetBooleanProperty(window->props, VYN_PROP_WINDOW_HDR_ENABLED_BOOLEAN, enabled);
    window->HDR_headroom = HDR_headroom;
    window->SDR_white_level = SDR_white_level;
    if (send_event) {
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_HDR_STATE_CHANGED, enabled ? 1 : 0, 0);
    }
}

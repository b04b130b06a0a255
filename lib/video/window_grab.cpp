// Mouse and keyboard grabs, the mouse confinement rect and relative mouse mode.
#include "VYN_internal.h"

#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

constexpr VYN_WindowFlags kGrabFlags = VYN_WINDOW_MOUSE_GRABBED | VYN_WINDOW_KEYBOARD_GRABBED;

// The hook is optional; without it relative mode counts as off.
bool MouseInRelativeMode()
{
    auto relative = VYN_video_hooks.mouse_relative_mode;
    return relative && relative();
}

// Shared by the mouse and keyboard setters. On a visible window the flag is set first and
// VYN_UpdateWindowGrab clears it again if the driver refuses, so the flag left afterwards is the
// result.
bool SetGrabFlag(VYN_Window *window, VYN_WindowFlags flag, bool grabbed)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    // For a hidden window only pending_flags records the wish, and the call succeeds without
    // touching the driver.
    if (window->flags & VYN_WINDOW_HIDDEN) {
        if (grabbed) {
            window->pending_flags |= flag;
        } else {
            window->pending_flags &= ~flag;
        }
        return true;
    }
    const bool have = (window->flags & flag) != 0;
    if (have != grabbed) {
        if (grabbed) {
            window->flags |= flag;
        } else {
            window->flags &= ~flag;
        }
        VYN_UpdateWindowGrab(window);
    }
    // A grab the platform could not keep reads as a failure.
    return !grabbed || (window->flags & flag) != 0;
}

} // namespace

// Brings the driver in line with the window's flags, focus and relative mode. Without input focus
// nothing is wanted and both grabs are released, but the flags stay, so a later call with focus
// takes the grab again.
void VYN_UpdateWindowGrab(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    const bool focused = (window->flags & VYN_WINDOW_INPUT_FOCUS) != 0;
    const bool mouse_wanted = focused && ((window->flags & VYN_WINDOW_MOUSE_GRABBED) || MouseInRelativeMode());
    const bool keyboard_wanted = focused && (window->flags & VYN_WINDOW_KEYBOARD_GRABBED);

    if (mouse_wanted || keyboard_wanted) {
        VYN_Window *previous = device->grabbed_window;
        // One window at a time holds the grab. The former holder also loses its flags, so it does
        // not take the grab back by itself when it next gets focus.
        if (previous && previous != window) {
            previous->flags &= ~kGrabFlags;
            if (device->SetWindowMouseGrab) {
                device->SetWindowMouseGrab(device, previous, false);
            }
            if (device->SetWindowKeyboardGrab) {
                device->SetWindowKeyboardGrab(device, previous, false);
            }
        }
        device->grabbed_window = window;
    } else if (device->grabbed_window == window) {
        device->grabbed_window = nullptr;
    }

    // A false result from the driver clears the flag, which is how SetGrabFlag learns of the
    // failure.
    if (device->SetWindowMouseGrab && !device->SetWindowMouseGrab(device, window, mouse_wanted)) {
        window->flags &= ~VYN_WINDOW_MOUSE_GRABBED;
    }
    if (device->SetWindowKeyboardGrab && !device->SetWindowKeyboardGrab(device, window, keyboard_wanted)) {
        window->flags &= ~VYN_WINDOW_KEYBOARD_GRABBED;
    }
    // Relative mode alone can want the mouse without either grab flag; such a window does not stay
    // recorded as the holder. The same goes for one whose grabs were all refused.
    if (device->grabbed_window == window && !(window->flags & kGrabFlags)) {
        device->grabbed_window = nullptr;
    }
}

bool VYN_SetWindowKeyboardGrab(VYN_Window *window, bool grabbed)
{
    return SetGrabFlag(window, VYN_WINDOW_KEYBOARD_GRABBED, grabbed);
}

bool VYN_SetWindowMouseGrab(VYN_Window *window, bool grabbed)
{
    return SetGrabFlag(window, VYN_WINDOW_MOUSE_GRABBED, grabbed);
}

bool VYN_GetWindowKeyboardGrab(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    // The flag alone is not enough, since it survives a loss of focus; the window must also be the
    // current holder.
    return window == VYN_GetVideoDevice()->grabbed_window && (window->flags & VYN_WINDOW_KEYBOARD_GRABBED);
}

bool VYN_GetWindowMouseGrab(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return window == VYN_GetVideoDevice()->grabbed_window && (window->flags & VYN_WINDOW_MOUSE_GRABBED);
}

VYN_Window *VYN_GetGrabbedWindow(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return nullptr;
    }
    VYN_Window *window = device->grabbed_window;
    return (window && (window->flags & kGrabFlags)) ? window : nullptr;
}

bool VYN_SetWindowMouseRect(VYN_Window *window, const VYN_Rect *rect)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowMouseRect) {
        return VYN_SetUnsupportedError();
    }
    // A null rect is stored as all zeroes, which VYN_GetWindowMouseRect reports as no confinement.
    VYN_Rect wanted;
    if (rect) {
        wanted = *rect;
    } else {
        VYN_zero(wanted);
    }
    if (VYN_memcmp(&wanted, &window->mouse_rect, sizeof(wanted)) == 0) {
        return true;
    }
    window->mouse_rect = wanted;
    return device->SetWindowMouseRect(device, window);
}

const VYN_Rect *VYN_GetWindowMouseRect(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return nullptr;
    }
    // The pointer leads into the window itself, so it shows later changes and must not be used
    // after the window is gone.
    return (window->mouse_rect.w > 0 && window->mouse_rect.h > 0) ? &window->mouse_rect : nullptr;
}

bool VYN_SetWindowRelativeMouseMode(VYN_Window *window, bool enabled)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    // The flag is set before the hook runs because update() takes no arguments and cannot be told
    // the new mode. The saved flags go back if it fails.
    const VYN_WindowFlags before = window->flags;
    if (enabled) {
        window->flags |= VYN_WINDOW_MOUSE_RELATIVE_MODE;
    } else {
        window->flags &= ~VYN_WINDOW_MOUSE_RELATIVE_MODE;
    }
    if (auto update = VYN_video_hooks.update_relative_mouse_mode) {
        if (!update()) {
            window->flags = before;
            return false;
        }
    }
    return true;
}

bool VYN_GetWindowRelativeMouseMode(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return (window->flags & VYN_WINDOW_MOUSE_RELATIVE_MODE) != 0;
}

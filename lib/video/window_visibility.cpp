// Showing, hiding, raising, maximising, minimising and restoring windows.
#include "VYN_internal.h"

#include "video/video_hooks.h"
#include "video/video_internal.h"

// Changes the visibility and size state of windows by calling the video driver's optional
// functions and then, for show and hide, sending the matching event. Hiding walks down the window
// tree and marks each visible child with restore_on_show, and showing walks down again and brings
// the marked children back. While a window is hidden, maximise, minimise and restore requests only
// edit pending_flags. Hiding overwrites that field, so requests recorded in it belong to the
// current hidden period.
bool VYN_ShowWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (!(window->flags & VYN_WINDOW_HIDDEN)) {
        return true;
    }
    if (window->parent && (window->parent->flags & VYN_WINDOW_HIDDEN)) {
        window->restore_on_show = true; // comes up with its parent
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    const VYN_VideoHooks &hooks = VYN_video_hooks;
    if (device->ShowWindow) {
        device->ShowWindow(device, window);
    } else {
        // Without a driver function, showing comes down to giving the window both focuses. Each
        // hook is tested separately because either may be unset.
        if (hooks.set_mouse_focus) {
            hooks.set_mouse_focus(window);
        }
        if (hooks.set_keyboard_focus) {
            hooks.set_keyboard_focus(window);
        }
    }
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_SHOWN, 0, 0);

    // Children hidden on their own stay hidden; the others come back. Every child is looked
    // at, whatever the order of its siblings.
    for (VYN_Window *child = window->first_child; child; child = child->next_sibling) {
        if ((child->flags & VYN_WINDOW_HIDDEN) && !child->restore_on_show) {
            continue;
        }
        // The event must go out before this loop: if the parent still counted as hidden here, the
        // child's call would stop at its parent test. For a child that is already visible the call
        // returns at once.
        VYN_ShowWindow(child);
        child->restore_on_show = false;
    }
    return true;
}

bool VYN_HideWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (window->flags & VYN_WINDOW_HIDDEN) {
        // An explicit hide of a child that went down with its parent cancels its return, so the
        // next show of the parent skips it.
        window->restore_on_show = false;
        return true;
    }
    // Visible children go down with their parent and come back with it; children already
    // hidden are skipped, whatever the order of their siblings.
    for (VYN_Window *child = window->first_child; child; child = child->next_sibling) {
        if (child->flags & VYN_WINDOW_HIDDEN) {
            continue;
        }
        VYN_HideWindow(child);
        child->restore_on_show = true;
    }

    // Taken before the driver runs, so it holds the state from before the hide. A maximised window
    // with the mouse grabbed keeps both bits; a restore while hidden then drops only the maximised
    // one.
    window->pending_flags = window->flags & (VYN_WINDOW_FULLSCREEN | VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED |
                                             VYN_WINDOW_MOUSE_GRABBED | VYN_WINDOW_KEYBOARD_GRABBED);
    window->is_hiding = true;
    VideoDevice *device = VYN_GetVideoDevice();
    const VYN_VideoHooks &hooks = VYN_video_hooks;
    if (device->HideWindow) {
        device->HideWindow(device, window);
    } else {
        // Focus is cleared only if this window holds it, so hiding one window doesn't take focus
        // from another.
        if (hooks.get_mouse_focus && hooks.set_mouse_focus && hooks.get_mouse_focus() == window) {
            hooks.set_mouse_focus(nullptr);
        }
        if (hooks.get_keyboard_focus && hooks.set_keyboard_focus && hooks.get_keyboard_focus() == window) {
            hooks.set_keyboard_focus(nullptr);
        }
    }
    window->is_hiding = false;
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_HIDDEN, 0, 0);
    return true;
}

bool VYN_RaiseWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (window->flags & VYN_WINDOW_HIDDEN) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // A driver that can't raise windows still yields success, unlike the three functions below,
    // which report the operation as unsupported.
    if (device->RaiseWindow) {
        device->RaiseWindow(device, window);
    }
    return true;
}

bool VYN_MaximizeWindow(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->MaximizeWindow) {
        return VYN_SetUnsupportedError();
    }
    // Tested before the hidden case, so a fixed-size window is refused at once and no maximise
    // request is left pending for it.
    if (!(window->flags & VYN_WINDOW_RESIZABLE)) {
        return VYN_SetError("A window without the 'VYN_WINDOW_RESIZABLE' flag can't be maximized");
    }
    if (window->flags & VYN_WINDOW_HIDDEN) {
        window->pending_flags |= VYN_WINDOW_MAXIMIZED;
        return true;
    }
    device->MaximizeWindow(device, window);
    VYN_SyncIfRequired(window);
    return true;
}

bool VYN_MinimizeWindow(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->MinimizeWindow) {
        return VYN_SetUnsupportedError();
    }
    if (window->flags & VYN_WINDOW_HIDDEN) {
        // Added to the pending bits without removing a maximised one, so both can be set together.
        window->pending_flags |= VYN_WINDOW_MINIMIZED;
        return true;
    }
    device->MinimizeWindow(device, window);
    VYN_SyncIfRequired(window);
    return true;
}

bool VYN_RestoreWindow(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->RestoreWindow) {
        return VYN_SetUnsupportedError();
    }
    if (window->flags & VYN_WINDOW_HIDDEN) {
        // Clears both size states but keeps the pending fullscreen and grab bits.
        window->pending_flags &= ~(VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED);
        return true;
    }
    device->RestoreWindow(device, window);
    VYN_SyncIfRequired(window);
    return true;
}

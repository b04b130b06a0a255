// Fullscreen: entering, updating and leaving, with exclusive display modes and the driver's
// immediate, failed or pending answers.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Null means that no display currently records this window as its fullscreen window.
VideoDisplay *DisplayHoldingWindow(VideoDevice *device, VYN_Window *window)
{
    for (int i = 0; i < device->num_displays; ++i) {
        if (device->displays[i]->fullscreen_window == window) {
            return device->displays[i];
        }
    }
    return nullptr;
}

// Every display other than `keep` that holds the window goes back to its desktop mode.
void ReleaseOtherDisplays(VideoDevice *device, VYN_Window *window, VideoDisplay *keep)
{
    for (int i = 0; i < device->num_displays; ++i) {
        VideoDisplay *other = device->displays[i];
        // With a null `keep` every display that holds the window is released.
        if (other != keep && other->fullscreen_window == window) {
            VYN_SetDisplayModeForDisplay(other, nullptr);
            other->fullscreen_window = nullptr;
        }
    }
}

bool IsFullscreen(const VYN_Window *window)
{
    return (window->flags & VYN_WINDOW_FULLSCREEN) != 0;
}

} // namespace

// Applies an enter, update or leave. `commit` decides whether the driver is called and the
// fullscreen flag may change; without it only the display side is handled. The loop runs at most
// twice: a failed enter goes round once more as a leave, and that branch always returns. The
// result is then still false, even if the leave worked.
bool VYN_UpdateFullscreenMode(VYN_Window *window, VYN_FullscreenOp action, bool commit)
{
    bool failed = false;
    for (;;) {
        VideoDevice *device = VYN_GetVideoDevice();
        if (!device) {
            return false;
        }
        // Both are worked out afresh on each pass, and exclusive is set again only if a matching
        // mode is found below.
        window->fullscreen_exclusive = false;
        window->update_fullscreen_on_display_changed = false;

        // A window being destroyed or hidden leaves fullscreen even if the caller asked to enter.
        if (window->is_destroying || action == VYN_FULLSCREEN_OP_LEAVE || window->is_hiding) {
            VideoDisplay *display = DisplayHoldingWindow(device, window);
            ReleaseOtherDisplays(device, window, display);
            if (display) {
                display->exclusive_mode_active = false;
                VYN_SetDisplayModeForDisplay(display, nullptr);
            }
            if (commit) {
                if (device->SetWindowFullscreen) {
                    // The driver call needs a display even when none holds the window, so the one
                    // the window would use stands in.
                    VideoDisplay *target = display ? display : VYN_GetFullscreenDisplayOfWindow(window);
                    if (!target) {
                        if (IsFullscreen(window)) {
                            VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_LEAVE_FULLSCREEN, 0, 0);
                        }
                    } else {
                        // Failure stops here with the fullscreen flag untouched. Success sends the
                        // event that clears the flag. Any other answer leaves the flag set, so the
                        // block below is skipped for now.
                        const int result = device->SetWindowFullscreen(device, window, target, VYN_FULLSCREEN_OP_LEAVE);
                        if (result == VYN_FULLSCREEN_FAILED) {
                            return false;
                        }
                        if (result == VYN_FULLSCREEN_SUCCEEDED && IsFullscreen(window)) {
                            VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_LEAVE_FULLSCREEN, 0, 0);
                        }
                    }
                } else if (IsFullscreen(window)) {
                    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_LEAVE_FULLSCREEN, 0, 0);
                }
            }
            // The display is let go only once the flag is really clear. After a leave without
            // commit, or one the driver has not finished, it still points to the window.
            if (!IsFullscreen(window)) {
                if (display) {
                    display->fullscreen_window = nullptr;
                }
                if (!(device->device_caps & VIDEO_DEVICE_CAP_REPORTS_FULLSCREEN_GEOMETRY)) {
                    // The windowed rectangle was not overwritten by fullscreen moves and resizes,
                    // so it still holds the place to return to.
                    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, window->windowed.x, window->windowed.y);
                    if (!device->SetWindowFullscreen) {
                        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, window->windowed.w, window->windowed.h);
                    } else {
                        VYN_OnWindowResized(window);
                    }
                }
            }
            window->last_fullscreen_exclusive_display = 0;
            return !failed;
        }

        VideoDisplay *display = VYN_GetFullscreenDisplayOfWindow(window);
        if (!display) {
            window->last_fullscreen_exclusive_display = 0;
            return !failed;
        }
        const VYN_DisplayMode *mode = VYN_GetFullscreenModeMatch(&window->current_fullscreen_mode);
        if (mode) {
            window->fullscreen_exclusive = true;
        } else {
            // Without a match this is fullscreen at the desktop's own size, and a stale mode must
            // not go on naming a display.
            VYN_zero(window->current_fullscreen_mode);
        }
        ReleaseOtherDisplays(device, window, display);
        // Minimizing the other window can run its own leave path, which puts this display back to
        // its desktop mode. That has to happen before the new mode is set below, or it would undo
        // it.
        if (display->fullscreen_window && display->fullscreen_window != window) {
            VYN_MinimizeWindow(display->fullscreen_window);
        }
        display->exclusive_mode_active = window->fullscreen_exclusive;

        // A null mode asks for the desktop mode.
        bool entered = VYN_SetDisplayModeForDisplay(display, const_cast<VYN_DisplayMode *>(mode));
        if (entered && commit) {
            if (!device->SetWindowFullscreen) {
                if (!IsFullscreen(window)) {
                    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_ENTER_FULLSCREEN, 0, 0);
                }
            } else {
                const int result = device->SetWindowFullscreen(device, window, display, action);
                if (result == VYN_FULLSCREEN_FAILED) {
                    // The display does not hold the window yet, so the fallback would not
                    // find it: give it back its desktop mode here.
                    display->exclusive_mode_active = false;
                    VYN_SetDisplayModeForDisplay(display, nullptr);
                    entered = false;
                } else if (result == VYN_FULLSCREEN_SUCCEEDED && !IsFullscreen(window)) {
                    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_ENTER_FULLSCREEN, 0, 0);
                }
            }
        }
        if (!entered) {
            // Fall back to the windowed state, then report the failure.
            action = VYN_FULLSCREEN_OP_LEAVE;
            failed = true;
            continue;
        }

        // If the driver has not finished yet and the window was not fullscreen before, the display
        // is not claimed and no geometry is sent.
        if (IsFullscreen(window)) {
            display->fullscreen_window = window;
            if (!(device->device_caps & VIDEO_DEVICE_CAP_REPORTS_FULLSCREEN_GEOMETRY)) {
                // An exclusive mode sets the window size; otherwise the window covers the desktop
                // mode.
                const int w = mode ? mode->w : display->desktop_mode.w;
                const int h = mode ? mode->h : display->desktop_mode.h;
                VideoDisplay *origin_display = display;
                if (mode) {
                    for (int i = 0; i < device->num_displays; ++i) {
                        if (device->displays[i]->id == mode->displayID) {
                            origin_display = device->displays[i];
                        }
                    }
                }
                VYN_Rect bounds;
                VYN_GetDisplayBoundsOf(origin_display, &bounds);
                VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, bounds.x, bounds.y);
                // A RESIZED event with an unchanged size is dropped by VYN_WindowEventUpdate, so
                // its handler would not run. With a driver callback the handler is called
                // directly, which still checks the display, the pixel size and the safe area.
                if (w == window->w && h == window->h) {
                    if (!device->SetWindowFullscreen) {
                        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, w, h);
                    } else {
                        VYN_OnWindowResized(window);
                    }
                } else {
                    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, w, h);
                }
            }
        }
        // Holds a display id only while exclusive fullscreen is in effect, and 0 in every other
        // case.
        window->last_fullscreen_exclusive_display =
            (IsFullscreen(window) && window->fullscreen_exclusive) ? display->id : 0;
        return !failed;
    }
}

// A null mode selects fullscreen at the desktop size. A mode without a match is an error and
// leaves both stored modes as they were.
bool VYN_SetWindowFullscreenMode(VYN_Window *window, const VYN_DisplayMode *mode)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    if (mode) {
        const VYN_DisplayMode *match = VYN_GetFullscreenModeMatch(mode);
        if (!match) {
            return VYN_SetError("Invalid fullscreen display mode");
        }
        // Stores a copy of the matched mode, not of the caller's struct.
        window->requested_fullscreen_mode = *match;
    } else {
        VYN_zero(window->requested_fullscreen_mode);
    }
    window->current_fullscreen_mode = window->requested_fullscreen_mode;
    // A visible fullscreen window switches at once; for others the mode is only stored.
    if (IsFullscreen(window) && !(window->flags & (VYN_WINDOW_HIDDEN | VYN_WINDOW_MINIMIZED))) {
        VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_UPDATE, true);
        VYN_SyncIfRequired(window);
    }
    return true;
}

const VYN_DisplayMode *VYN_GetWindowFullscreenMode(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return nullptr;
    }
    // In fullscreen this reports the mode in use, which can differ from the request after a move
    // to another display. Null means no exclusive mode.
    const VYN_DisplayMode *mode =
        IsFullscreen(window) ? &window->current_fullscreen_mode : &window->requested_fullscreen_mode;
    return VYN_GetFullscreenModeMatch(mode);
}

bool VYN_SetWindowFullscreen(VYN_Window *window, bool fullscreen)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    // A hidden window only records the wish, and OnShown applies it later.
    if (window->flags & VYN_WINDOW_HIDDEN) {
        if (fullscreen) {
            window->pending_flags |= VYN_WINDOW_FULLSCREEN;
        } else {
            window->pending_flags &= ~VYN_WINDOW_FULLSCREEN;
        }
        return true;
    }
    if (fullscreen) {
        // Leaving fullscreen zeroes the current mode, so each enter starts again from the request.
        window->current_fullscreen_mode = window->requested_fullscreen_mode;
        if (!VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_ENTER, true)) {
            // Only the current mode is dropped on failure; the request survives for the next
            // attempt.
            VYN_zero(window->current_fullscreen_mode);
            return false;
        }
    } else {
        const bool ok = VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_LEAVE, true);
        // Zeroed after the leave, because the leave may still need its display id to find the
        // display to pass to the driver.
        VYN_zero(window->current_fullscreen_mode);
        if (!ok) {
            return false;
        }
    }
    VYN_SyncIfRequired(window);
    return true;
}

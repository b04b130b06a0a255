// Window destruction.
#include "VYN_internal.h"

#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

// Takes the window out of two linked lists, the siblings under its parent and the device's list of
// windows, and clears its own links to both.
void UnlinkWindow(VideoDevice *device, VYN_Window *window)
{
    if (VYN_Window *parent = window->parent) {
        if (parent->first_child == window) {
            // With children A and B, removing A makes B the first child; removing B leaves this
            // pointer alone.
            parent->first_child = window->next_sibling;
        }
        window->parent = nullptr;
    }
    if (window->prev_sibling) {
        window->prev_sibling->next_sibling = window->next_sibling;
    }
    if (window->next_sibling) {
        window->next_sibling->prev_sibling = window->prev_sibling;
    }
    window->prev_sibling = window->next_sibling = nullptr;

    if (window->prev) {
        window->prev->next = window->next;
    } else {
        // No predecessor means the window was the head of the device list.
        device->windows = window->next;
    }
    if (window->next) {
        window->next->prev = window->prev;
    }
    window->prev = window->next = nullptr;
}

} // namespace

void VYN_DestroyWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    const VYN_VideoHooks &hooks = VYN_video_hooks;

    // Set before anything else: from here VYN_WindowEventUpdate refuses every event type except
    // DESTROYED, and VYN_UpdateFullscreenMode takes its leave path whatever action it is given.
    window->is_destroying = true;
    // The recursive call unlinks the child it destroys, which moves first_child on, so the head is
    // read again each time instead of following a link out of a deleted window.
    while (window->first_child) {
        VYN_DestroyWindow(window->first_child);
    }
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_DESTROYED, 0, 0);
    VYN_DestroyWindowSurfaceInternal(window);
    if (hooks.destroy_window_renderer) {
        hooks.destroy_window_renderer(window);
    }
    VYN_UpdateFullscreenMode(window, VYN_FULLSCREEN_OP_LEAVE, true);
    if (!(window->flags & VYN_WINDOW_HIDDEN)) {
        VYN_HideWindow(window);
    }
    VYN_DestroyProperties(window->text_input_props);
    window->text_input_props = 0;
    // The texture framebuffer record lives in the window properties and goes with them.
    VYN_DestroyProperties(window->props);
    window->props = 0;
    if ((window->flags & VYN_WINDOW_MODAL) && device->SetWindowModal) {
        device->SetWindowModal(device, window, false);
    }
    // With is_destroying set, a LEAVE_FULLSCREEN update is refused, so the window can keep its
    // fullscreen flag and a display can still point to it after the leave above.
    for (int i = 0; i < device->num_displays; ++i) {
        if (device->displays[i]->fullscreen_window == window) {
            device->displays[i]->fullscreen_window = nullptr;
        }
    }
    if (hooks.get_keyboard_focus && hooks.set_keyboard_focus && hooks.get_keyboard_focus() == window) {
        hooks.set_keyboard_focus(nullptr);
    }
    if ((window->flags & VYN_WINDOW_MOUSE_CAPTURE) && hooks.release_mouse_capture) {
        hooks.release_mouse_capture(window);
    }
    if (hooks.get_mouse_focus && hooks.set_mouse_focus && hooks.get_mouse_focus() == window) {
        hooks.set_mouse_focus(nullptr);
    }
    if ((window->flags & VYN_WINDOW_OPENGL) && hooks.gl_release_window) {
        hooks.gl_release_window(window);
    }
    if (device->DestroyWindow) {
        device->DestroyWindow(device, window);
    }
    // The library is unloaded only after the driver has destroyed the window that used it.
    if ((window->flags & VYN_WINDOW_OPENGL) && hooks.gl_unload_library) {
        hooks.gl_unload_library();
    }
    if (window->flags & VYN_WINDOW_VULKAN) {
        VYN_Vulkan_UnloadLibrary();
    }
    if (device->grabbed_window == window) {
        device->grabbed_window = nullptr;
    }
    if (device->current_gl_window == window) {
        device->current_gl_window = nullptr;
    }
    // A failed exchange overwrites its first argument with the value it found, so a copy is passed
    // to keep `window` intact. Another window stored there is left alone.
    VYN_Window *expected = window;
    device->wakeup_window.compare_exchange_strong(expected, nullptr);

    // A driver step above may have asked for the properties again.
    VYN_DestroyProperties(window->props);
    window->props = 0;

    VYN_RegisterObject(window, VYN_OBJECT_WINDOW, false);
    VYN_free(window->title);
    VYN_DestroySurface(window->icon);
    // Unlinking reads and writes the window's own links, so it has to come before the delete.
    UnlinkWindow(device, window);
    VYN_free(window->renderers);
    vyn::Delete(window);
}

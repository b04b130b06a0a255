// Window checks, lookup, the window list, flags and properties, event sending and sync.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "video/video_internal.h"

// Guards window calls and looks windows up. The checks set an error and return false when there is
// no video device or the pointer is not a live window, and the popup check builds on the plain
// one. Lookup, listing and the close test walk the device's linked list, which window creation
// fills from the head. Renderers are kept in a growable array on each window.
bool VYN_CheckWindow(VYN_Window *window)
{
    if (!VYN_GetVideoDevice()) {
        return VYN_UninitializedVideo();
    }
    if (!VYN_ObjectValid(window, VYN_OBJECT_WINDOW)) {
        return VYN_SetError("Invalid window");
    }
    return true;
}

bool VYN_CheckWindowNotPopup(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (VYN_WINDOW_IS_POPUP(window)) {
        return VYN_SetError("Operation invalid on popup windows");
    }
    return true;
}

bool VYN_SendWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)
{
    // The queue runs the state update before queueing and the handlers after it.
    return VYN_PostWindowEvent(window, type, data1, data2);
}

// Syncs only when the device has sync_window_operations set; otherwise, or without a device, it
// does nothing.
void VYN_SyncIfRequired(VYN_Window *window)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device && device->sync_window_operations) {
        VYN_SyncWindow(window);
    }
}

// Sets no error on a miss; VYN_GetWindowFromID adds that. Id 0 is refused at once, as
// VYN_GetWindowID returns 0 for failure.
VYN_Window *VYN_FindWindowByID(VYN_WindowID id)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device || id == 0) {
        return nullptr;
    }
    for (VYN_Window *window = device->windows; window; window = window->next) {
        if (window->id == id) {
            return window;
        }
    }
    return nullptr;
}

bool VYN_WindowCloseQuits(VYN_Window *window)
{
    // The last visible top-level window asked to close.
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return false;
    }
    for (VYN_Window *other = device->windows; other; other = other->next) {
        // Hidden windows and windows with a parent do not count: with one visible top-level window
        // and one hidden one, closing the visible one returns true.
        if (other != window && !other->parent && !(other->flags & VYN_WINDOW_HIDDEN)) {
            return false;
        }
    }
    return true;
}

void VYN_AddWindowRenderer(VYN_Window *window, struct VYN_Renderer *renderer)
{
    // Held in a local until checked, so a failed realloc leaves the old array and count intact.
    auto *renderers = static_cast<struct VYN_Renderer **>(
        VYN_realloc(window->renderers, sizeof(struct VYN_Renderer *) * size_t(window->num_renderers + 1)));
    if (!renderers) {
        return;
    }
    window->renderers = renderers;
    window->renderers[window->num_renderers++] = renderer;
}

void VYN_RemoveWindowRenderer(VYN_Window *window, struct VYN_Renderer *renderer)
{
    for (int i = 0; i < window->num_renderers; ++i) {
        if (window->renderers[i] == renderer) {
            // Closes the gap and keeps the order: removing B from A, B, C leaves A, C. The array
            // itself is not shrunk.
            for (int j = i; j + 1 < window->num_renderers; ++j) {
                window->renderers[j] = window->renderers[j + 1];
            }
            --window->num_renderers;
            return;
        }
    }
}

// ---- Exported ----

VYN_Window **VYN_GetWindows(int *count)
{
    if (count) {
        *count = 0;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    int n = 0;
    for (VYN_Window *window = device->windows; window; window = window->next) {
        ++n;
    }
    // The extra slot holds the null terminator, so with no windows the caller still gets a
    // non-null array whose first entry is null.
    auto *windows = static_cast<VYN_Window **>(VYN_malloc(sizeof(VYN_Window *) * size_t(n + 1)));
    if (!windows) {
        return nullptr;
    }
    int i = 0;
    for (VYN_Window *window = device->windows; window; window = window->next) {
        windows[i++] = window;
    }
    windows[i] = nullptr;
    if (count) {
        *count = n;
    }
    return windows;
}

VYN_WindowID VYN_GetWindowID(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0;
    }
    return window->id;
}

VYN_Window *VYN_GetWindowFromID(VYN_WindowID id)
{
    if (!VYN_GetVideoDevice()) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    VYN_Window *window = VYN_FindWindowByID(id);
    if (!window) {
        VYN_SetError("Invalid window ID");
    }
    return window;
}

VYN_Window *VYN_GetWindowParent(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return nullptr;
    }
    return window->parent;
}

VYN_PropertiesID VYN_GetWindowProperties(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0;
    }
    // The property set is created on first request and its ID reused by later calls.
    if (window->props == 0) {
        window->props = VYN_CreateProperties();
    }
    return window->props;
}

VYN_WindowFlags VYN_GetWindowFlags(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return 0;
    }
    // Pending flags are merged in, so a requested state such as fullscreen at creation is already
    // reported.
    return window->flags | window->pending_flags;
}

bool VYN_SyncWindow(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // A driver without this hook counts as already in sync.
    return device->SyncWindow ? device->SyncWindow(device, window) : true;
}

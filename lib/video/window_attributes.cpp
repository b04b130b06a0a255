// Window attributes: title, icon, decorations, focusability, opacity, parent and modal state,
// flashing, progress, shape, hit testing and the system menu.
#include "VYN_internal.h"

#include "video/video_internal.h"

namespace {

// Cleanup callback for the property that VYN_SetWindowShape fills: the property owns the converted
// surface and this frees it.
void VYNCALL DestroySurfaceCleanup(void *, void *value)
{
    VYN_DestroySurface(static_cast<VYN_Surface *>(value));
}

// Takes the window out of its parent's child list by joining its neighbours. With children A, B
// and C, removing B makes C follow A, and removing A makes B the first child. A window without a
// parent just ends with its links null.
void UnlinkFromParent(VYN_Window *window)
{
    if (VYN_Window *parent = window->parent) {
        if (parent->first_child == window) {
            parent->first_child = window->next_sibling;
        }
    }
    if (window->prev_sibling) {
        window->prev_sibling->next_sibling = window->next_sibling;
    }
    if (window->next_sibling) {
        window->next_sibling->prev_sibling = window->prev_sibling;
    }
    window->parent = nullptr;
    window->prev_sibling = window->next_sibling = nullptr;
}

// Puts the window at the head of the parent's child list, so the newest child comes first. The
// window must already be unlinked, with prev_sibling null, because that link is not written here.
void LinkUnderParent(VYN_Window *window, VYN_Window *parent)
{
    window->parent = parent;
    window->next_sibling = parent->first_child;
    if (parent->first_child) {
        parent->first_child->prev_sibling = window;
    }
    parent->first_child = window;
}

} // namespace

// Stores a private copy of the title and then tells the driver. A null title counts as empty, and
// popups are refused. Without a driver hook the title is still kept and the call succeeds.
bool VYN_SetWindowTitle(VYN_Window *window, const char *title)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    if (title == window->title) {
        return true;
    }
    if (!title) {
        title = "";
    }
    if (window->title && VYN_strcmp(title, window->title) == 0) {
        return true;
    }
    // Copied before the old title is freed, since the argument may point into that old string. A
    // failed copy also leaves the current title in place.
    char *copy = VYN_strdup(title);
    if (!copy) {
        return false;
    }
    VYN_free(window->title);
    window->title = copy;
    VideoDevice *device = VYN_GetVideoDevice();
    // The hook gets no title argument, so window->title has to be updated before this call.
    if (device->SetWindowTitle) {
        device->SetWindowTitle(device, window);
    }
    return true;
}

// Never returns null: an invalid window or an unset title gives an empty string. Otherwise the
// pointer is the window's own storage, which a later title change frees.
const char *VYN_GetWindowTitle(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return "";
    }
    return window->title ? window->title : "";
}

// Keeps an ARGB8888 conversion of the icon on the window, which VYN_RecreateWindow hands to the
// driver again. Converting comes first, so a failure there leaves the previous icon untouched.
bool VYN_SetWindowIcon(VYN_Window *window, VYN_Surface *icon)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (!icon) {
        return VYN_SetInvalidParamError("icon");
    }
    VYN_Surface *copy = VYN_ConvertSurface(icon, VYN_PIXELFORMAT_ARGB8888);
    if (!copy) {
        return false;
    }
    VYN_DestroySurface(window->icon);
    window->icon = copy;
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowIcon) {
        return VYN_SetUnsupportedError();
    }
    return device->SetWindowIcon(device, window, window->icon);
}

// The flag has the negative sense, BORDERLESS, so it is inverted before comparing. Without a
// driver hook the call returns true and the flag stays unchanged.
bool VYN_SetWindowBordered(VYN_Window *window, bool bordered)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    const bool have = !(window->flags & VYN_WINDOW_BORDERLESS);
    if (have == bordered) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->SetWindowBordered) {
        if (bordered) {
            window->flags &= ~VYN_WINDOW_BORDERLESS;
        } else {
            window->flags |= VYN_WINDOW_BORDERLESS;
        }
        device->SetWindowBordered(device, window, bordered);
    }
    return true;
}

bool VYN_SetWindowResizable(VYN_Window *window, bool resizable)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    const bool have = (window->flags & VYN_WINDOW_RESIZABLE) != 0;
    if (have == resizable) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowResizable) {
        return true;
    }
    if (resizable) {
        window->flags |= VYN_WINDOW_RESIZABLE;
    } else {
        // Turning resizing off also resets the windowed rect to the floating one, so both agree by
        // the time the driver is called.
        window->windowed = window->floating;
        window->flags &= ~VYN_WINDOW_RESIZABLE;
    }
    device->SetWindowResizable(device, window, resizable);
    return true;
}

bool VYN_SetWindowAlwaysOnTop(VYN_Window *window, bool on_top)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    const bool have = (window->flags & VYN_WINDOW_ALWAYS_ON_TOP) != 0;
    if (have == on_top) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->SetWindowAlwaysOnTop) {
        if (on_top) {
            window->flags |= VYN_WINDOW_ALWAYS_ON_TOP;
        } else {
            window->flags &= ~VYN_WINDOW_ALWAYS_ON_TOP;
        }
        device->SetWindowAlwaysOnTop(device, window, on_top);
    }
    return true;
}

// Unlike the border and resize setters, this one accepts popups and asks the driver before
// touching the flag. A missing hook returns true with the flag unchanged.
bool VYN_SetWindowFocusable(VYN_Window *window, bool focusable)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    const bool have = !(window->flags & VYN_WINDOW_NOT_FOCUSABLE);
    if (have == focusable) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowFocusable) {
        return true;
    }
    // The flag follows the platform: a refused change leaves it as it was.
    if (!device->SetWindowFocusable(device, window, focusable)) {
        return false;
    }
    if (focusable) {
        window->flags &= ~VYN_WINDOW_NOT_FOCUSABLE;
    } else {
        window->flags |= VYN_WINDOW_NOT_FOCUSABLE;
    }
    return true;
}

// Follows the order of VYN_SetWindowFocusable: the driver must accept before the flag moves.
// VYN_CreateWindowWithProperties drops the flag when the hook is missing.
bool VYN_SetWindowFillDocument(VYN_Window *window, bool fill)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    const bool have = (window->flags & VYN_WINDOW_FILL_DOCUMENT) != 0;
    if (have == fill) {
        return true;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowFillDocument) {
        return true;
    }
    if (!device->SetWindowFillDocument(device, window, fill)) {
        return false;
    }
    if (fill) {
        window->flags |= VYN_WINDOW_FILL_DOCUMENT;
    } else {
        window->flags &= ~VYN_WINDOW_FILL_DOCUMENT;
    }
    return true;
}

bool VYN_SetWindowOpacity(VYN_Window *window, float opacity)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowOpacity) {
        return VYN_SetUnsupportedError();
    }
    // Out-of-range values are pulled in, so 1.5 becomes 1.0 and -0.2 becomes 0.0. The driver and
    // the window both get the clamped value.
    opacity = VYN_clamp(opacity, 0.0f, 1.0f);
    if (!device->SetWindowOpacity(device, window, opacity)) {
        return false;
    }
    window->opacity = opacity;
    return true;
}

float VYN_GetWindowOpacity(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return -1.0f;
    }
    return window->opacity;
}

// Moves the window into another parent's child list, or makes it top-level when parent is null.
// Popups are refused on both sides, and all checks run before the driver is asked.
bool VYN_SetWindowParent(VYN_Window *window, VYN_Window *parent)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    if (parent && !VYN_CheckWindowNotPopup(parent)) {
        return false;
    }
    if (window == parent) {
        return VYN_SetError("Cannot set the parent of a window to itself.");
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowParent) {
        return VYN_SetUnsupportedError();
    }
    // Modality needs a parent, as VYN_SetWindowModal demands, so the parent is frozen until the
    // modal state is cleared.
    if (window->flags & VYN_WINDOW_MODAL) {
        return VYN_SetError("Modal windows cannot change parents; call VYN_SetWindowModal() to clear modal status "
                            "first.");
    }
    if (window->parent == parent) {
        return true;
    }
    // The old link stays when the platform refuses, so both keep agreeing on the parent.
    if (!device->SetWindowParent(device, window, parent)) {
        return false;
    }
    UnlinkFromParent(window);
    if (parent) {
        LinkUnderParent(window, parent);
    }
    return true;
}

bool VYN_SetWindowModal(VYN_Window *window, bool modal)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowModal) {
        return VYN_SetUnsupportedError();
    }
    if (modal && !window->parent) {
        return VYN_SetError("Window must have a parent to enable the modal state; use VYN_SetWindowParent() to set "
                            "the parent first.");
    }
    // Clearing an unset state does nothing, while setting it again still reaches the driver for a
    // visible window.
    if (!modal && !(window->flags & VYN_WINDOW_MODAL)) {
        return true;
    }
    if (modal) {
        window->flags |= VYN_WINDOW_MODAL;
    } else {
        window->flags &= ~VYN_WINDOW_MODAL;
    }
    // A hidden window only has the flag recorded; the driver is not called.
    if (window->flags & VYN_WINDOW_HIDDEN) {
        return true;
    }
    return device->SetWindowModal(device, window, modal);
}

bool VYN_FlashWindow(VYN_Window *window, VYN_FlashOperation operation)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->FlashWindow) {
        return VYN_SetUnsupportedError();
    }
    return device->FlashWindow(device, window, operation);
}

// Stores the state on the window and then lets the driver apply it, since the hook receives no
// state argument. Without a hook the call succeeds and the getter still reports the stored state.
bool VYN_SetWindowProgressState(VYN_Window *window, VYN_ProgressState state)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    if (int(state) < VYN_PROGRESS_STATE_NONE || int(state) > VYN_PROGRESS_STATE_ERROR) {
        return VYN_SetInvalidParamError("state");
    }
    window->progress_state = state;
    VideoDevice *device = VYN_GetVideoDevice();
    return device->ApplyWindowProgress ? device->ApplyWindowProgress(device, window) : true;
}

VYN_ProgressState VYN_GetWindowProgressState(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return VYN_PROGRESS_STATE_INVALID;
    }
    return window->progress_state;
}

bool VYN_SetWindowProgressValue(VYN_Window *window, float value)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    // Clamped before it is stored, so 1.2 is kept as 1.0.
    window->progress_value = VYN_clamp(value, 0.0f, 1.0f);
    VideoDevice *device = VYN_GetVideoDevice();
    return device->ApplyWindowProgress ? device->ApplyWindowProgress(device, window) : true;
}

float VYN_GetWindowProgressValue(VYN_Window *window)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return -1.0f;
    }
    return window->progress_value;
}

// Keeps a BGRA8888 copy of the shape in the window's properties and gives the driver that same
// copy. A null shape clears the property, and the driver then receives null.
bool VYN_SetWindowShape(VYN_Window *window, VYN_Surface *shape)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (!(window->flags & VYN_WINDOW_TRANSPARENT)) {
        return VYN_SetError("Window must be created with VYN_WINDOW_TRANSPARENT");
    }
    const VYN_PropertiesID props = VYN_GetWindowProperties(window);
    if (!props) {
        return false;
    }
    VYN_Surface *copy = nullptr;
    if (shape) {
        copy = VYN_ConvertSurface(shape, VYN_PIXELFORMAT_BGRA8888);
        if (!copy) {
            return false;
        }
        // Once this succeeds the property owns the copy and frees it through
        // DestroySurfaceCleanup, so it must not be destroyed here.
        if (!VYN_SetPointerPropertyWithCleanup(props, VYN_PROP_WINDOW_SHAPE_POINTER, copy, DestroySurfaceCleanup,
                                               nullptr)) {
            return false;
        }
    } else {
        VYN_ClearProperty(props, VYN_PROP_WINDOW_SHAPE_POINTER);
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->UpdateWindowShape) {
        return device->UpdateWindowShape(device, window, copy);
    }
    return true;
}

bool VYN_SetWindowHitTest(VYN_Window *window, VYN_HitTest callback, void *callback_data)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->SetWindowHitTest) {
        return VYN_SetUnsupportedError();
    }
    // The driver is told only whether hit testing is on; the callback and its data stay on the
    // window. A null callback turns it off.
    window->hit_test = callback;
    window->hit_test_data = callback_data;
    return device->SetWindowHitTest(device, window, callback != nullptr);
}

bool VYN_ShowWindowSystemMenu(VYN_Window *window, int x, int y)
{
    if (!VYN_CheckWindowNotPopup(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->ShowWindowSystemMenu) {
        return VYN_SetUnsupportedError();
    }
    device->ShowWindowSystemMenu(device, window, x, y);
    return true;
}

// Returns what the driver gives for the profile. The size is zeroed up front, so the failure paths
// here leave it at 0.
void *VYN_GetWindowICCProfile(VYN_Window *window, size_t *size)
{
    if (size) {
        *size = 0;
    }
    if (!VYN_CheckWindow(window)) {
        return nullptr;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->GetWindowICCProfile) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    // Gives the driver a valid place to write the size when the caller passed null.
    size_t dummy = 0;
    return device->GetWindowICCProfile(device, window, size ? size : &dummy);
}

// Window creation, the application of requested flags, and re-creation with other graphics flags.
#include "VYN_internal.h"

#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

struct FlagProperty {
    const char *name;
    VYN_WindowFlags flag;
};

// Scanned by VYN_CreateWindowWithProperties. An entry can only add its flag, so a property set to
// false does not cancel the same flag given in the flags number. Focusability is handled apart,
// because its property is the opposite of its flag.
constexpr FlagProperty kFlagProperties[] = {
    { VYN_PROP_WINDOW_CREATE_ALWAYS_ON_TOP_BOOLEAN, VYN_WINDOW_ALWAYS_ON_TOP },
    { VYN_PROP_WINDOW_CREATE_BORDERLESS_BOOLEAN, VYN_WINDOW_BORDERLESS },
    { VYN_PROP_WINDOW_CREATE_FULLSCREEN_BOOLEAN, VYN_WINDOW_FULLSCREEN },
    { VYN_PROP_WINDOW_CREATE_HIDDEN_BOOLEAN, VYN_WINDOW_HIDDEN },
    { VYN_PROP_WINDOW_CREATE_HIGH_PIXEL_DENSITY_BOOLEAN, VYN_WINDOW_HIGH_PIXEL_DENSITY },
    { VYN_PROP_WINDOW_CREATE_MAXIMIZED_BOOLEAN, VYN_WINDOW_MAXIMIZED },
    { VYN_PROP_WINDOW_CREATE_MENU_BOOLEAN, VYN_WINDOW_POPUP_MENU },
    { VYN_PROP_WINDOW_CREATE_METAL_BOOLEAN, VYN_WINDOW_METAL },
    { VYN_PROP_WINDOW_CREATE_MINIMIZED_BOOLEAN, VYN_WINDOW_MINIMIZED },
    { VYN_PROP_WINDOW_CREATE_MODAL_BOOLEAN, VYN_WINDOW_MODAL },
    { VYN_PROP_WINDOW_CREATE_MOUSE_GRABBED_BOOLEAN, VYN_WINDOW_MOUSE_GRABBED },
    { VYN_PROP_WINDOW_CREATE_OPENGL_BOOLEAN, VYN_WINDOW_OPENGL },
    { VYN_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, VYN_WINDOW_RESIZABLE },
    { VYN_PROP_WINDOW_CREATE_TRANSPARENT_BOOLEAN, VYN_WINDOW_TRANSPARENT },
    { VYN_PROP_WINDOW_CREATE_TOOLTIP_BOOLEAN, VYN_WINDOW_TOOLTIP },
    { VYN_PROP_WINDOW_CREATE_UTILITY_BOOLEAN, VYN_WINDOW_UTILITY },
    { VYN_PROP_WINDOW_CREATE_VULKAN_BOOLEAN, VYN_WINDOW_VULKAN },
};

// Used to reject combinations where at most one flag is allowed: binary 101 counts 2 and is
// refused, while 100 counts 1 and zero counts 0, which both pass.
int CountBits(VYN_WindowFlags flags)
{
    return __builtin_popcountll(flags);
}

bool IsUndefinedOrCentered(int v)
{
    return VYN_WINDOWPOS_ISUNDEFINED(v) || VYN_WINDOWPOS_ISCENTERED(v);
}

// Loads the library that the graphics flag needs; Metal or no flag needs nothing here and
// succeeds. Callers first make sure that at most one flag is set, since with OpenGL and Vulkan
// together only OpenGL would be loaded. A success has to be paired with UnloadGraphicsLibrary.
bool LoadGraphicsLibrary(VYN_WindowFlags graphics)
{
    if (graphics & VYN_WINDOW_OPENGL) {
        if (auto load = VYN_video_hooks.gl_load_library) {
            return load(nullptr);
        }
        return VYN_SetError("OpenGL support is not available");
    }
    if (graphics & VYN_WINDOW_VULKAN) {
        return VYN_Vulkan_LoadLibrary(nullptr);
    }
    return true;
}

// Undoes LoadGraphicsLibrary and takes the same flags. With no graphics flag it does nothing, so
// callers need not test for one.
void UnloadGraphicsLibrary(VYN_WindowFlags graphics)
{
    if (graphics & VYN_WINDOW_OPENGL) {
        if (auto unload = VYN_video_hooks.gl_unload_library) {
            unload();
        }
    }
    if (graphics & VYN_WINDOW_VULKAN) {
        VYN_Vulkan_UnloadLibrary();
    }
}

// Chooses the display and places undefined or centered coordinates on its usable bounds.
void PlaceWindow(VYN_Window *window, int *x, int *y, int w, int h)
{
    window->pending_displayID = 0;
    if (!IsUndefinedOrCentered(*x) && !IsUndefinedOrCentered(*y)) {
        return;
    }
    VYN_DisplayID id = 0;
    // The low 16 bits of an undefined or centered coordinate can carry a display ID, and x takes
    // priority over y. Zero there names no display, so the primary one is used below.
    if (IsUndefinedOrCentered(*x) && (*x & 0xFFFF)) {
        id = VYN_DisplayID(*x & 0xFFFF);
    } else if (IsUndefinedOrCentered(*y) && (*y & 0xFFFF)) {
        id = VYN_DisplayID(*y & 0xFFFF);
    }
    VideoDevice *device = VYN_GetVideoDevice();
    VideoDisplay *display = nullptr;
    for (int i = 0; id && i < device->num_displays; ++i) {
        if (device->displays[i]->id == id) {
            display = device->displays[i];
        }
    }
    if (!display) {
        display = VYN_GetPrimaryVideoDisplay();
    }
    VYN_Rect bounds;
    VYN_GetDisplayUsableBounds(display->id, &bounds);
    // A window that does not fit the usable area in either dimension is centered on the full
    // display bounds instead.
    if (bounds.w < w || bounds.h < h) {
        VYN_GetDisplayBoundsOf(display, &bounds);
    }
    if (IsUndefinedOrCentered(*x)) {
        // Both kinds of coordinate end up centered; undefined_x remembers which kind was asked
        // for. With bounds starting at 0 and 1920 wide, a window 800 wide lands at x = 560.
        window->undefined_x = VYN_WINDOWPOS_ISUNDEFINED(*x);
        *x = bounds.x + (bounds.w - w) / 2;
    }
    if (IsUndefinedOrCentered(*y)) {
        window->undefined_y = VYN_WINDOWPOS_ISUNDEFINED(*y);
        *y = bounds.y + (bounds.h - h) / 2;
    }
    window->pending_displayID = display->id;
}

// Pushes the window at the head of the device list and, given a parent, at the head of its child
// list too. It relies on the new window's prev and prev_sibling being null, as it sets those links
// only on the old heads.
void LinkWindow(VideoDevice *device, VYN_Window *window, VYN_Window *parent)
{
    window->next = device->windows;
    if (device->windows) {
        device->windows->prev = window;
    }
    device->windows = window;
    if (parent) {
        window->parent = parent;
        window->next_sibling = parent->first_child;
        if (parent->first_child) {
            parent->first_child->prev_sibling = window;
        }
        parent->first_child = window;
    }
}

} // namespace

bool VYN_GraphicsFlagAvailable(VideoDevice *device, VYN_WindowFlags graphics_flag)
{
    const char *api = nullptr;
    if ((graphics_flag & VYN_WINDOW_OPENGL) && !device->GL_CreateContext) {
        api = "OpenGL";
    } else if ((graphics_flag & VYN_WINDOW_VULKAN) && !device->Vulkan_CreateSurface) {
        api = "Vulkan";
    } else if ((graphics_flag & VYN_WINDOW_METAL) && !device->Metal_CreateView) {
        api = "Metal";
    }
    if (api) {
        return VYN_SetError("%s support is either not configured in VYN or not available in current VYN video "
                            "driver (%s) or platform",
                            api, device->name);
    }
    return true;
}

// Applies requested states through the public setters once the window exists; popups are left
// alone. The order is restore or maximize, then fullscreen, then minimize, then modality and
// grabs. Fullscreen is set either way, so a missing flag means leaving it.
void VYN_ApplyWindowFlags(VYN_Window *window, VYN_WindowFlags flags)
{
    if (VYN_WINDOW_IS_POPUP(window)) {
        return;
    }
    if (!(flags & (VYN_WINDOW_MINIMIZED | VYN_WINDOW_MAXIMIZED))) {
        VYN_RestoreWindow(window);
    }
    if (flags & VYN_WINDOW_MAXIMIZED) {
        VYN_MaximizeWindow(window);
    }
    VYN_SetWindowFullscreen(window, (flags & VYN_WINDOW_FULLSCREEN) != 0);
    if (flags & VYN_WINDOW_MINIMIZED) {
        VYN_MinimizeWindow(window);
    }
    if (flags & VYN_WINDOW_MODAL) {
        VYN_SetWindowModal(window, true);
    }
    if (flags & VYN_WINDOW_MOUSE_GRABBED) {
        VYN_SetWindowMouseGrab(window, true);
    }
    if (flags & VYN_WINDOW_KEYBOARD_GRABBED) {
        VYN_SetWindowKeyboardGrab(window, true);
    }
}

// Shared last step of creation and re-creation. The requested flags come separately because
// window->flags has had HIDDEN forced on until now; the window is shown here unless the caller
// asked for it to stay hidden.
void VYN_FinishWindowCreation(VYN_Window *window, VYN_WindowFlags flags)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->AcceptDragAndDrop) {
        device->AcceptDragAndDrop(device, window,
                                  VYN_EventEnabled(VYN_EVENT_DROP_FILE) || VYN_EventEnabled(VYN_EVENT_DROP_TEXT));
    }
    if (!(window->flags & VYN_WINDOW_EXTERNAL)) {
        VYN_ApplyWindowFlags(window, flags);
        if (!(flags & VYN_WINDOW_HIDDEN)) {
            VYN_ShowWindow(window);
        }
    }
    VYN_CheckWindowPixelSizeChanged(window);
    // The steps above are best effort, and an unsupported one may have set an error that should
    // not outlast a successful creation.
    VYN_ClearError();
}

// Reads the request from the properties, checks it, loads graphics support, fills in and links the
// window, lets the driver create it, and then applies title and flags. The flag checks run before
// anything is loaded or allocated, so they can simply return null.
VYN_Window *VYN_CreateWindowWithProperties(VYN_PropertiesID props)
{
    const char *title = VYN_GetStringProperty(props, VYN_PROP_WINDOW_CREATE_TITLE_STRING, nullptr);
    int x = int(VYN_GetNumberProperty(props, VYN_PROP_WINDOW_CREATE_X_NUMBER, VYN_WINDOWPOS_UNDEFINED));
    int y = int(VYN_GetNumberProperty(props, VYN_PROP_WINDOW_CREATE_Y_NUMBER, VYN_WINDOWPOS_UNDEFINED));
    int w = int(VYN_GetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, 0));
    int h = int(VYN_GetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, 0));
    auto *parent =
        static_cast<VYN_Window *>(VYN_GetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, nullptr));
    VYN_WindowFlags flags = VYN_WindowFlags(VYN_GetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, 0));
    for (const FlagProperty &entry : kFlagProperties) {
        if (VYN_GetBooleanProperty(props, entry.name, false)) {
            flags |= entry.flag;
        }
    }
    // This property defaults to true and works in reverse: only an explicit false adds a flag.
    if (!VYN_GetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_FOCUSABLE_BOOLEAN, true)) {
        flags |= VYN_WINDOW_NOT_FOCUSABLE;
    }
    const bool external_graphics =
        VYN_GetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN, false);

    if (!VYN_GetVideoDevice()) {
        if (!VYN_InitSubSystem(VYN_INIT_VIDEO)) {
            return nullptr;
        }
        if (!VYN_GetVideoDevice()) {
            VYN_UninitializedVideo();
            return nullptr;
        }
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // A pointer that is not a live window counts as no parent. Ordinary windows then go on without
    // one, while modal and popup windows are refused.
    const bool parent_valid = parent && VYN_ObjectValid(parent, VYN_OBJECT_WINDOW);

    if ((flags & VYN_WINDOW_MODAL) && !parent_valid) {
        VYN_SetError("Modal windows must specify a parent window");
        return nullptr;
    }
    if (flags & (VYN_WINDOW_TOOLTIP | VYN_WINDOW_POPUP_MENU)) {
        if (!(device->device_caps & VIDEO_DEVICE_CAP_POPUP_WINDOWS)) {
            VYN_SetUnsupportedError();
            return nullptr;
        }
        if (!parent_valid) {
            VYN_SetError("Tooltip and popup menu windows must specify a parent window");
            return nullptr;
        }
        flags &= ~(VYN_WINDOW_FULLSCREEN | VYN_WINDOW_MAXIMIZED | VYN_WINDOW_MINIMIZED | VYN_WINDOW_BORDERLESS);
    }
    const VYN_WindowFlags type_flags = flags & VYN_WINDOW_TYPE_FLAGS;
    if (CountBits(type_flags) > 1) {
        VYN_SetError("Conflicting window type flags specified: 0x%.8x", unsigned(type_flags));
        return nullptr;
    }
    if (device->PrepareWindowType) {
        device->PrepareWindowType(device, type_flags);
    }

    // Zero and negative sizes become 1, and sizes of 1 or more keep their value.
    if (w < 2) {
        w = 1;
    }
    if (h < 2) {
        h = 1;
    }

    const VYN_WindowFlags graphics = flags & VYN_WINDOW_GRAPHICS_FLAGS;
    if (CountBits(graphics) > 1) {
        VYN_SetError("Conflicting window graphics flags specified: 0x%.8x", unsigned(graphics));
        return nullptr;
    }
    // The driver is asked first, so a library is loaded only when the driver can use it. Failures
    // after this point must also unload it.
    if (!VYN_GraphicsFlagAvailable(device, graphics) || !LoadGraphicsLibrary(graphics)) {
        return nullptr;
    }

    VYN_Window *window = vyn::New<VYN_Window>();
    if (!window) {
        UnloadGraphicsLibrary(graphics);
        return nullptr;
    }
    VYN_RegisterObject(window, VYN_OBJECT_WINDOW, true);
    window->id = VYN_NextObjectID();
    PlaceWindow(window, &x, &y, w, h);
    window->x = window->windowed.x = window->floating.x = x;
    window->y = window->windowed.y = window->floating.y = y;
    window->w = window->windowed.w = window->floating.w = w;
    window->h = window->windowed.h = window->floating.h = h;
    window->parent = parent_valid ? parent : nullptr; // for the display rule of popups

    window->SDR_white_level = 1.0f;
    window->HDR_headroom = 1.0f;
    {
        // This display supplies both the HDR values and the fullscreen bounds. If none matches,
        // the 1.0 defaults above stay.
        VYN_DisplayID displayID = VYN_GetDisplayForWindowPosition(window);
        VideoDisplay *display = nullptr;
        for (int i = 0; i < device->num_displays; ++i) {
            if (device->displays[i]->id == displayID) {
                display = device->displays[i];
            }
        }
        if (display) {
            VYN_SetWindowHDRProperties(window, display->SDR_white_level, display->HDR_headroom, false);
        }
        // A fullscreen-only device takes this path even when the caller did not ask for
        // fullscreen, and the flag is then added to the request.
        if ((flags & VYN_WINDOW_FULLSCREEN) || (device->device_caps & VIDEO_DEVICE_CAP_FULLSCREEN_ONLY)) {
            if (!display) {
                display = VYN_GetPrimaryVideoDisplay();
            }
            VYN_Rect bounds;
            VYN_GetDisplayBoundsOf(display, &bounds);
            // The windowed rect keeps the placement computed above, to return to later.
            window->x = bounds.x;
            window->y = bounds.y;
            window->w = bounds.w;
            window->h = bounds.h;
            flags |= VYN_WINDOW_FULLSCREEN;
            window->pending_flags |= VYN_WINDOW_FULLSCREEN;
        }
    }

    window->display_scale = 1.0f;
    window->opacity = 1.0f;
    // HIDDEN is forced on while the window is built; the caller's own wish stays in the local
    // flags for VYN_FinishWindowCreation. Bits outside VYN_CREATE_FLAGS are not stored.
    window->flags = (flags & VYN_CREATE_FLAGS) | VYN_WINDOW_HIDDEN;
    window->is_destroying = false;
    // Drops the temporary parent used for the display lookup; LinkWindow sets it again together
    // with the sibling links.
    window->parent = nullptr;
    LinkWindow(device, window, parent_valid ? parent : nullptr);
    window->last_display = VYN_GetDisplayForWindow(window);
    window->external_graphics_context = external_graphics;
    window->constrain_popup = VYN_GetBooleanProperty(props, VYN_PROP_WINDOW_CREATE_CONSTRAIN_POPUP_BOOLEAN, true);
    if (!device->SetWindowFillDocument) {
        window->flags &= ~VYN_WINDOW_FILL_DOCUMENT;
    }

    // The window is already linked and registered, so a driver failure goes through
    // VYN_DestroyWindow rather than a plain free.
    if (device->CreateWindow && !device->CreateWindow(device, window, props)) {
        // Destroying the window may overwrite the driver's message.
        char *message = VYN_strdup(VYN_GetError());
        VYN_DestroyWindow(window);
        VYN_SetError("%s", message ? message : "");
        VYN_free(message);
        return nullptr;
    }

    // Minimising is applied with the other requested flags.
    window->flags &= ~VYN_WINDOW_MINIMIZED;
    if (title && *title) {
        VYN_SetWindowTitle(window, title);
    }
    VYN_FinishWindowCreation(window, flags);
    return window;
}

// Packs its arguments into temporary properties, which are destroyed whether or not creation
// succeeds. No position is passed, so it defaults to undefined and PlaceWindow chooses it.
VYN_Window *VYN_CreateWindow(const char *title, int w, int h, VYN_WindowFlags flags)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    if (title && *title) {
        VYN_SetStringProperty(props, VYN_PROP_WINDOW_CREATE_TITLE_STRING, title);
    }
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, w);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, h);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(flags));
    VYN_Window *window = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    return window;
}

// Insists on a popup type flag up front and leaves the checks of the parent and of driver support
// to VYN_CreateWindowWithProperties. The offsets travel in the ordinary x and y properties.
VYN_Window *VYN_CreatePopupWindow(VYN_Window *parent, int offset_x, int offset_y, int w, int h,
                                  VYN_WindowFlags flags)
{
    if (!(flags & (VYN_WINDOW_TOOLTIP | VYN_WINDOW_POPUP_MENU))) {
        VYN_SetError("Popup windows must specify either the 'VYN_WINDOW_TOOLTIP' or the 'VYN_WINDOW_POPUP_MENU' flag");
        return nullptr;
    }
    const VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetPointerProperty(props, VYN_PROP_WINDOW_CREATE_PARENT_POINTER, parent);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_X_NUMBER, offset_x);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_Y_NUMBER, offset_y);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER, w);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER, h);
    VYN_SetNumberProperty(props, VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER, int64_t(flags));
    VYN_Window *window = VYN_CreateWindowWithProperties(props);
    VYN_DestroyProperties(props);
    return window;
}

// Rebuilds the driver's window for other graphics flags while the VYN_Window object and its id
// stay the same, so pointers held elsewhere remain usable. An in-place change is tried first, then
// destroy and create. If that second path fails, the object remains but without graphics flags.
// The video device must exist, as it is used unchecked.
bool VYN_RecreateWindow(VYN_Window *window, VYN_WindowFlags flags)
{
    VideoDevice *device = VYN_GetVideoDevice();
    const VYN_WindowFlags graphics = flags & VYN_WINDOW_GRAPHICS_FLAGS;
    if (CountBits(graphics) > 1) {
        return VYN_SetError("Conflicting window flags specified");
    }
    if (!VYN_GraphicsFlagAvailable(device, graphics)) {
        return false;
    }
    const bool external = (window->flags & VYN_WINDOW_EXTERNAL) != 0;

    // In place when the driver can reconfigure a window that has no graphics API yet.
    if (device->ReconfigureWindow && !(window->flags & VYN_WINDOW_GRAPHICS_FLAGS)) {
        VYN_DestroyWindowSurfaceInternal(window);
        if (LoadGraphicsLibrary(graphics)) {
            if (device->ReconfigureWindow(device, window, graphics)) {
                window->flags |= graphics;
                return true;
            }
            UnloadGraphicsLibrary(graphics);
        }
    }

    // Modality and visibility are undone while the driver's window still exists.
    // VYN_FinishWindowCreation brings them back if the new flags ask for them.
    if (window->flags & VYN_WINDOW_MODAL) {
        VYN_SetWindowModal(window, false);
    }
    if (!(window->flags & VYN_WINDOW_HIDDEN)) {
        const bool restore = window->restore_on_show;
        VYN_HideWindow(window);
        window->restore_on_show = restore;
    }
    VYN_DestroyWindowSurfaceInternal(window);
    // Releases what the old flags had loaded, so it must run before window->flags is rewritten.
    UnloadGraphicsLibrary(window->flags & VYN_WINDOW_GRAPHICS_FLAGS);
    if (!external && device->DestroyWindow) {
        device->DestroyWindow(device, window);
    }
    if (!LoadGraphicsLibrary(graphics)) {
        window->flags &= ~VYN_WINDOW_GRAPHICS_FLAGS;
        return false;
    }
    window->is_destroying = false;
    // Built from the argument: an old flag that the caller does not pass again is lost, apart from
    // EXTERNAL.
    window->flags = (flags & VYN_CREATE_FLAGS) | VYN_WINDOW_HIDDEN | (external ? VYN_WINDOW_EXTERNAL : 0);

    if (!external && device->CreateWindow) {
        // The new window starts from the floating geometry, not from the size the old one had
        // last, such as a fullscreen one.
        window->windowed = window->floating;
        window->x = window->floating.x;
        window->y = window->floating.y;
        window->w = window->floating.w;
        window->h = window->floating.h;
        if (!device->CreateWindow(device, window, 0)) {
            UnloadGraphicsLibrary(graphics);
            window->flags &= ~graphics;
            return false;
        }
    }

    // The newly created window has none of the earlier settings, so title, icon, size limits,
    // aspect ratio and hit testing are sent again from the values kept on the object.
    if (window->title && device->SetWindowTitle) {
        device->SetWindowTitle(device, window);
    }
    if (window->icon && device->SetWindowIcon) {
        device->SetWindowIcon(device, window, window->icon);
    }
    if ((window->min_w || window->min_h) && device->SetWindowMinimumSize) {
        device->SetWindowMinimumSize(device, window);
    }
    if ((window->max_w || window->max_h) && device->SetWindowMaximumSize) {
        device->SetWindowMaximumSize(device, window);
    }
    if ((window->min_aspect > 0.0f || window->max_aspect > 0.0f) && device->SetWindowAspectRatio) {
        device->SetWindowAspectRatio(device, window);
    }
    if (window->hit_test && device->SetWindowHitTest) {
        device->SetWindowHitTest(device, window, true);
    }
    VYN_FinishWindowCreation(window, flags);
    return true;
}

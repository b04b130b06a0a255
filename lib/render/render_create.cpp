// Renderer creation, identity getters, the window-event watcher and teardown.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "render/render_core_private.h"
#include "render/render_drivers.h"
#include "video/video_internal.h"

namespace {

// Successfully created renderers, newest first, linked through next. VYN_DestroyRenderer unlinks
// them and VYN_QuitRender drains the list; a renderer whose creation fails never enters it.
VYN_Renderer *renderer_list = nullptr;

// Window property pointing back to the window's renderer. VYN_GetRenderer reads it, which is how
// creation refuses a second renderer for the same window.
constexpr const char *WINDOW_RENDERER_PROP = "VYN.internal.window.renderer";

bool VYNCALL RendererEventWatch(void *userdata, VYN_Event *event);

// Tries every driver whose name equals item (full length, any case). *matched tells whether
// any name matched.
bool TryDriversNamed(VYN_Renderer *renderer, VYN_Window *window, VYN_PropertiesID props, const char *item,
                     size_t len, bool *matched);

// Gives one driver a chance to fill the record. After a failure the record is blank again, as it
// came from VYN_calloc, so the next driver sees nothing of this attempt.
bool TryDriver(VYN_Renderer *renderer, const RenderDriver *driver, VYN_Window *window, VYN_PropertiesID props)
{
    if (driver->CreateRenderer(renderer, window, props)) {
        return true;
    }
    // Logged before the teardown, while VYN_GetError still holds the driver's reason.
    VYN_LogWarn(VYN_LOG_CATEGORY_RENDER, "Couldn't create renderer %s: %s\n", driver->name, VYN_GetError());
    // Teardown also sets destroyed; without the clearing that follows, VYN_CheckRenderer would
    // refuse the renderer even if the next driver succeeded.
    VYN_DestroyRendererWithoutFreeing(renderer);
    VYN_zerop(renderer); // the record stays registered at this address
    return false;
}

bool TryDriversNamed(VYN_Renderer *renderer, VYN_Window *window, VYN_PropertiesID props, const char *item,
                     size_t len, bool *matched)
{
    const int n = RenderDriverCount();
    for (int i = 0; i < n; ++i) {
        const RenderDriver *driver = RenderDriverAt(i);
        // item is not terminated at its comma, so the lengths must agree first. In "gpu,software"
        // the first item has length 3 and cannot match a longer name that merely starts with
        // "gpu".
        if (VYN_strlen(driver->name) == len && VYN_strncasecmp(item, driver->name, len) == 0) {
            *matched = true;
            // A failure does not end the loop: another driver with the same name still gets its
            // turn.
            if (TryDriver(renderer, driver, window, props)) {
                return true;
            }
        }
    }
    return false;
}

// Takes name as a comma-separated list and tries its entries from left to right until one
// succeeds. Entries are used exactly as written, so a space after a comma counts as part of the
// name. A null or empty name tries every driver in table order instead.
bool ChooseDriver(VYN_Renderer *renderer, VYN_Window *window, VYN_PropertiesID props, const char *name)
{
    if (name && *name) {
        bool matched = false;
        const char *item = name;
        while (true) {
            const char *comma = VYN_strchr(item, ',');
            const size_t len = comma ? size_t(comma - item) : VYN_strlen(item);
            if (TryDriversNamed(renderer, window, props, item, len, &matched)) {
                return true;
            }
            if (!comma) {
                break;
            }
            item = comma + 1;
        }
        // Set only when no entry named an existing driver. If one was found but failed, the error
        // from that attempt is not replaced by this one.
        if (!matched) {
            VYN_SetError("%s not available", name);
        }
        return false;
    }
    const int n = RenderDriverCount();
    for (int i = 0; i < n; ++i) {
        if (TryDriver(renderer, RenderDriverAt(i), window, props)) {
            return true;
        }
    }
    // Without a name the individual failures are found only in the log, because this general error
    // replaces them.
    return VYN_SetError("Couldn't find matching render driver");
}

// Length of one display frame in nanoseconds, taken from the window's display, or from the primary
// display when there is no window. Multiplying before dividing keeps fractional rates accurate:
// 60000/1001 Hz gives 1001 * 1000000000 / 60000 = 16683333.
uint64_t VsyncIntervalFor(VYN_Window *window)
{
    const VYN_DisplayID display = window ? VYN_GetDisplayForWindow(window) : VYN_GetPrimaryDisplay();
    const VYN_DisplayMode *mode = display ? VYN_GetDesktopDisplayMode(display) : nullptr;
    if (mode && mode->refresh_rate_numerator > 0 && mode->refresh_rate_denominator > 0) {
        return uint64_t(mode->refresh_rate_denominator) * 1000000000ull / uint64_t(mode->refresh_rate_numerator);
    }
    // One frame at 60 Hz, used when the display or its refresh rate is unknown.
    return 16666666ull;
}

void FreeRendererRecord(VYN_Renderer *renderer)
{
    // Unregistered before the memory goes, so the registry does not keep listing a freed address
    // as a renderer.
    VYN_RegisterObject(renderer, VYN_OBJECT_RENDERER, false);
    VYN_free(renderer);
}

// Keeps the renderer in step with its own window; events for other windows and for a destroyed
// renderer are skipped. It returns true on every path.
bool VYNCALL RendererEventWatch(void *userdata, VYN_Event *event)
{
    VYN_Renderer *renderer = static_cast<VYN_Renderer *>(userdata);
    if (event->type < VYN_EVENT_WINDOW_FIRST || event->type > VYN_EVENT_WINDOW_LAST || !renderer->window ||
        renderer->destroyed || event->window.windowID != renderer->window->id) {
        return true;
    }
    // The backend reacts first, so the shared handling below already works with whatever the
    // backend has changed.
    if (renderer->WindowEvent) {
        renderer->WindowEvent(renderer, &event->window);
    }
    const VYN_WindowFlags flags = VYN_GetWindowFlags(renderer->window);
    switch (event->type) {
    case VYN_EVENT_WINDOW_SHOWN:
        // Hidden and minimized are separate window states that share one flag here. Being shown
        // ends only the first, so a window that is still minimized keeps hidden set; the maximized
        // and restored case makes the opposite check.
        if (!(flags & VYN_WINDOW_MINIMIZED)) {
            renderer->hidden = false;
        }
        break;
    case VYN_EVENT_WINDOW_HIDDEN:
    case VYN_EVENT_WINDOW_MINIMIZED:
        renderer->hidden = true;
        break;
    case VYN_EVENT_WINDOW_RESIZED:
    case VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case VYN_EVENT_WINDOW_METAL_VIEW_RESIZED: {
        // RenderUpdateLogicalPresentation works on the current view, which need not be the main
        // one when the event arrives. The main view is put in place for the call and the former
        // view is restored afterwards.
        RenderView *saved = renderer->view;
        renderer->view = &renderer->main_view;
        RenderUpdateLogicalPresentation(renderer);
        renderer->view = saved;
        break;
    }
    case VYN_EVENT_WINDOW_MAXIMIZED:
    case VYN_EVENT_WINDOW_RESTORED:
        if (!(flags & VYN_WINDOW_HIDDEN)) {
            renderer->hidden = false;
        }
        break;
    case VYN_EVENT_WINDOW_DISPLAY_CHANGED:
    case VYN_EVENT_WINDOW_HDR_STATE_CHANGED:
        RenderUpdateHDRProperties(renderer);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

// Gate for the public calls. The registry is asked first, so destroyed is read only from a
// registered record. A renderer that was torn down but not freed stays registered, and its user
// gets an error instead of a half-empty record.
bool VYN_CheckRenderer(VYN_Renderer *renderer)
{
    if (!VYN_ObjectValid(renderer, VYN_OBJECT_RENDERER)) {
        return VYN_SetInvalidParamError("renderer");
    }
    if (renderer->destroyed) {
        return VYN_SetError("Renderer's window has been destroyed, can't use further");
    }
    return true;
}

// Takes the requested output colour space, or sRGB when none is given, and accepts only sRGB and
// linear sRGB. The value is stored before the check, so a refused one stays in the record.
bool VYN_SetupRendererColorspace(VYN_Renderer *renderer, VYN_PropertiesID props)
{
    renderer->output_colorspace = VYN_Colorspace(
        VYN_GetNumberProperty(props, VYN_PROP_RENDERER_CREATE_OUTPUT_COLORSPACE_NUMBER, VYN_COLORSPACE_SRGB));
    if (renderer->output_colorspace != VYN_COLORSPACE_SRGB &&
        renderer->output_colorspace != VYN_COLORSPACE_SRGB_LINEAR) {
        return VYN_SetError("Unsupported output colorspace");
    }
    return true;
}

bool VYN_AddSupportedTextureFormat(VYN_Renderer *renderer, VYN_PixelFormat format)
{
    // Room for the new entry and the terminator: with 3 formats present the array grows to 5
    // slots, the new format goes to index 3 and VYN_PIXELFORMAT_UNKNOWN to index 4. If the
    // allocation fails, the old array and count stay valid.
    auto *formats = static_cast<VYN_PixelFormat *>(
        VYN_realloc(renderer->texture_formats, sizeof(VYN_PixelFormat) * size_t(renderer->num_texture_formats + 2)));
    if (!formats) {
        return false;
    }
    formats[renderer->num_texture_formats++] = format;
    formats[renderer->num_texture_formats] = VYN_PIXELFORMAT_UNKNOWN;
    renderer->texture_formats = formats;
    // The array may have moved: republish.
    VYN_PropertiesID props = VYN_GetRendererProperties(renderer);
    if (props) {
        VYN_SetPointerProperty(props, VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER, formats);
    }
    return true;
}

// Starts from plain SDR values and replaces them only for a linear output with a window. The
// colour scale is refreshed last because it depends on the white point set here.
void RenderUpdateHDRProperties(VYN_Renderer *renderer)
{
    renderer->SDR_white_point = 1.0f;
    renderer->HDR_headroom = 1.0f;
    if (renderer->output_colorspace == VYN_COLORSPACE_SRGB_LINEAR && renderer->window) {
        VYN_PropertiesID window_props = VYN_GetWindowProperties(renderer->window);
        renderer->SDR_white_point = VYN_GetFloatProperty(window_props, "VYN.window.SDR_white_level", 1.0f);
        renderer->HDR_headroom = VYN_GetFloatProperty(window_props, "VYN.window.HDR_headroom", 1.0f);
    }
    VYN_PropertiesID props = VYN_GetRendererProperties(renderer);
    if (props) {
        // HDR counts as enabled only above a headroom of 1: the default 1.0 publishes false, 4.0
        // publishes true.
        VYN_SetBooleanProperty(props, VYN_PROP_RENDERER_HDR_ENABLED_BOOLEAN, renderer->HDR_headroom > 1.0f);
        VYN_SetFloatProperty(props, VYN_PROP_RENDERER_SDR_WHITE_POINT_FLOAT, renderer->SDR_white_point);
        VYN_SetFloatProperty(props, VYN_PROP_RENDERER_HDR_HEADROOM_FLOAT, renderer->HDR_headroom);
    }
    RenderUpdateColorScale(renderer);
}

// Multiplies the scale the user asked for by the white point of the bound target, or of the
// renderer when none is bound. A desired scale of 0.5 and a white point of 2.0 give 1.0. The
// desired value is kept apart, so repeated calls do not compound.
void RenderUpdateColorScale(VYN_Renderer *renderer)
{
    const float white = renderer->target ? renderer->target->SDR_white_point : renderer->SDR_white_point;
    renderer->color_scale = renderer->desired_color_scale * white;
}

// Checks the request, lets a backend fill a zeroed record, then sets the shared state, publishes
// the properties and ties the renderer to its window. It enters renderer_list only at the end, so
// a failure on the way has no list entry to undo. The caller's properties are only read.
VYN_Renderer *VYN_CreateRendererWithProperties(VYN_PropertiesID props)
{
    VYN_Window *window = static_cast<VYN_Window *>(VYN_GetPointerProperty(props, VYN_PROP_RENDERER_CREATE_WINDOW_POINTER, nullptr));
    VYN_Surface *surface =
        static_cast<VYN_Surface *>(VYN_GetPointerProperty(props, VYN_PROP_RENDERER_CREATE_SURFACE_POINTER, nullptr));
    const char *name = VYN_GetStringProperty(props, VYN_PROP_RENDERER_CREATE_NAME_STRING, nullptr);

    if (window && surface) {
        VYN_SetError("A renderer can't target both a window and surface");
        return nullptr;
    }
    // Only the exact name "gpu" may come without a window or surface. Unlike the driver search,
    // this test is case-sensitive and covers the whole string, so "gpu,software" does not pass.
    if (!window && !surface && !(name && VYN_strcmp(name, "gpu") == 0)) {
        VYN_SetInvalidParamError("window");
        return nullptr;
    }
    if (window) {
        if (!VYN_ObjectValid(window, VYN_OBJECT_WINDOW)) {
            VYN_SetInvalidParamError("window");
            return nullptr;
        }
        if (VYN_WindowHasSurface(window)) {
            VYN_SetError("Surface already associated with window");
            return nullptr;
        }
        if (VYN_GetRenderer(window)) {
            VYN_SetError("Renderer already associated with window");
            return nullptr;
        }
    }
    // From here on, every way out has to call RenderUnlockActivity.
    if (!RenderLockActivity()) {
        VYN_SetError("Android activity has been destroyed");
        return nullptr;
    }

    // The zeroed memory matters: teardown tells from null pointers which parts a failed backend
    // never set up.
    VYN_Renderer *renderer = static_cast<VYN_Renderer *>(VYN_calloc(1, sizeof(VYN_Renderer)));
    if (!renderer) {
        RenderUnlockActivity();
        return nullptr;
    }
    // Registered before any backend runs, because helpers such as VYN_AddSupportedTextureFormat
    // reach VYN_GetRendererProperties, which rejects an unregistered renderer.
    VYN_RegisterObject(renderer, VYN_OBJECT_RENDERER, true);

    // The backends see the caller's settings plus the vsync hint, in a copy: the caller's
    // property group is left untouched.
    VYN_PropertiesID create_props = VYN_CreateProperties();
    bool ok = create_props != 0 && (props == 0 || VYN_CopyProperties(props, create_props));
    const char *vsync_hint = VYN_GetHint(VYN_HINT_RENDER_VSYNC);
    // A non-empty hint overrides the caller's vsync number and reduces it to on or off: a
    // requested 2 becomes 1 or 0.
    if (ok && vsync_hint && *vsync_hint) {
        VYN_SetNumberProperty(create_props, VYN_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER,
                              VYN_GetStringBoolean(vsync_hint, true) ? 1 : 0);
    }

    if (ok) {
        if (surface) {
            // A surface goes straight to its own backend; neither the name nor the driver hint is
            // consulted.
            ok = RenderCreateForSurface(renderer, surface, create_props);
        } else {
            // The hint stands in only for a null name. An empty name is passed on as it is and
            // makes ChooseDriver try every driver.
            ok = ChooseDriver(renderer, window, create_props, name ? name : VYN_GetHint(VYN_HINT_RENDER_DRIVER));
        }
    }
    if (!ok) {
        VYN_DestroyRendererWithoutFreeing(renderer);
        FreeRendererRecord(renderer);
        VYN_DestroyProperties(create_props);
        RenderUnlockActivity();
        return nullptr;
    }

    VYN_LogBackendChoice("render", renderer->name);
    renderer->window = window;
    renderer->target_mutex = VYN_CreateMutex();
    renderer->palettes = HashTable_Create(0, false, HashTable_HashPointer, HashTable_MatchPointer, nullptr, nullptr);

    // The view begins at 0x0 and must be current before its real size is read from the output. The
    // rectangles come last because they derive from that size.
    RenderInitView(&renderer->main_view, 0, 0);
    renderer->view = &renderer->main_view;
    renderer->dpi_scale = VYN_FPoint{ 1.0f, 1.0f };
    RenderUpdateMainViewDimensions(renderer);
    RenderUpdateViewRects(&renderer->main_view);

    renderer->render_command_generation = 1;
    if (renderer->software) {
        renderer->line_method = 1;
    } else {
        const char *method = VYN_GetHint(VYN_HINT_RENDER_LINE_METHOD);
        const int value = method ? VYN_atoi(method) : 0;
        // Hint value 2 selects method 1 and value 3 selects method 2; anything else, including no
        // hint, selects 0. Software rendering ignores the hint and uses 1.
        renderer->line_method = value == 2 ? 1 : value == 3 ? 2 : 0;
    }
    renderer->scale_mode = VYN_SCALEMODE_LINEAR;
    // Covers backends that left the colour space unset.
    if (renderer->output_colorspace == VYN_COLORSPACE_UNKNOWN) {
        renderer->output_colorspace = VYN_COLORSPACE_SRGB;
    }
    renderer->SDR_white_point = 1.0f;
    renderer->HDR_headroom = 1.0f;
    renderer->desired_color_scale = 1.0f;
    renderer->color_scale = 1.0f;
    renderer->color = VYN_FColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    renderer->blendMode = VYN_BLENDMODE_NONE;
    renderer->texture_address_mode_u = VYN_TEXTURE_ADDRESS_AUTO;
    renderer->texture_address_mode_v = VYN_TEXTURE_ADDRESS_AUTO;

    if (window) {
        const VYN_WindowFlags flags = VYN_GetWindowFlags(window);
        renderer->transparent_window = (flags & VYN_WINDOW_TRANSPARENT) != 0;
        // The event watch is not installed yet, so the starting state has to come from the window
        // flags.
        renderer->hidden = (flags & (VYN_WINDOW_HIDDEN | VYN_WINDOW_MINIMIZED)) != 0;
    }

    VYN_PropertiesID rprops = VYN_GetRendererProperties(renderer);
    VYN_SetStringProperty(rprops, VYN_PROP_RENDERER_NAME_STRING, renderer->name);
    if (window) {
        VYN_SetPointerProperty(rprops, VYN_PROP_RENDERER_WINDOW_POINTER, window);
    }
    if (surface) {
        VYN_SetPointerProperty(rprops, VYN_PROP_RENDERER_SURFACE_POINTER, surface);
    }
    VYN_SetNumberProperty(rprops, VYN_PROP_RENDERER_OUTPUT_COLORSPACE_NUMBER, renderer->output_colorspace);
    VYN_SetBooleanProperty(rprops, VYN_PROP_RENDERER_TEXTURE_WRAPPING_BOOLEAN,
                           !renderer->npot_texture_wrap_unsupported);
    if (renderer->texture_formats) {
        VYN_SetPointerProperty(rprops, VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER, renderer->texture_formats);
    }
    // Needs the window and output colour space set above, and replaces the neutral HDR values with
    // the window's own.
    RenderUpdateHDRProperties(renderer);

    if (window) {
        VYN_SetPointerProperty(VYN_GetWindowProperties(window), WINDOW_RENDERER_PROP, renderer);
        VYN_AddWindowRenderer(window, renderer);
        // Added once the record is filled in, since the handler uses the window and the main view.
        // The watch holds the bare renderer pointer, so teardown has to remove it before the
        // record is freed.
        VYN_AddWindowEventWatch(1, RendererEventWatch, renderer);
    }
    RenderUpdateLogicalPresentation(renderer);

    // Read from the copy, where the hint has already been applied, and therefore before the copy
    // is destroyed. The result is ignored: a refused vsync mode does not fail the creation.
    VYN_SetRenderVSync(renderer, int(VYN_GetNumberProperty(create_props, VYN_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, 0)));
    VYN_DestroyProperties(create_props);
    renderer->simulate_vsync_interval_ns = VsyncIntervalFor(window);

    VYN_LogInfo(VYN_LOG_CATEGORY_RENDER, "Created renderer: %s", renderer->name);
    renderer->next = renderer_list;
    renderer_list = renderer;
    RenderUnlockActivity();
    // Drops errors left by drivers that were tried before the successful one.
    VYN_ClearError();
    return renderer;
}

// Wraps its arguments in a temporary property group, which is released whether or not creation
// succeeds. A null window is left to VYN_CreateRendererWithProperties, which accepts it only with
// the name "gpu".
VYN_Renderer *VYN_CreateRenderer(VYN_Window *window, const char *name)
{
    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetPointerProperty(props, VYN_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
    if (name) {
        VYN_SetStringProperty(props, VYN_PROP_RENDERER_CREATE_NAME_STRING, name);
    }
    VYN_Renderer *renderer = VYN_CreateRendererWithProperties(props);
    VYN_DestroyProperties(props);
    return renderer;
}

VYN_Renderer *VYN_CreateGPURenderer(VYN_GPUDevice *device, VYN_Window *window)
{
    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetPointerProperty(props, VYN_PROP_RENDERER_CREATE_WINDOW_POINTER, window);
    VYN_SetPointerProperty(props, VYN_PROP_RENDERER_CREATE_GPU_DEVICE_POINTER, device);
    // Naming the driver keeps the driver hint out of the choice and also makes a null window
    // acceptable.
    VYN_SetStringProperty(props, VYN_PROP_RENDERER_CREATE_NAME_STRING, "gpu");
    VYN_Renderer *renderer = VYN_CreateRendererWithProperties(props);
    VYN_DestroyProperties(props);
    return renderer;
}

VYN_Renderer *VYN_CreateSoftwareRenderer(VYN_Surface *surface)
{
    // Checked here so the error names the surface; the shared path would report a missing window
    // instead.
    if (!surface) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetPointerProperty(props, VYN_PROP_RENDERER_CREATE_SURFACE_POINTER, surface);
    VYN_Renderer *renderer = VYN_CreateRendererWithProperties(props);
    VYN_DestroyProperties(props);
    return renderer;
}

// Creates both objects or neither. The window is always created hidden and is shown only once its
// renderer exists, unless the caller asked for a hidden one.
bool VYN_CreateWindowAndRenderer(const char *title, int width, int height, VYN_WindowFlags window_flags,
                                 VYN_Window **window, VYN_Renderer **renderer)
{
    // Both outputs are cleared before either is checked, so a caller who passes only one of them
    // still gets null there.
    if (window) {
        *window = nullptr;
    }
    if (renderer) {
        *renderer = nullptr;
    }
    if (!window) {
        return VYN_SetInvalidParamError("window");
    }
    if (!renderer) {
        return VYN_SetInvalidParamError("renderer");
    }
    const bool hidden = (window_flags & VYN_WINDOW_HIDDEN) != 0;
    *window = VYN_CreateWindow(title, width, height, window_flags | VYN_WINDOW_HIDDEN);
    if (!*window) {
        return false;
    }
    *renderer = VYN_CreateRenderer(*window, nullptr);
    if (!*renderer) {
        VYN_DestroyWindow(*window);
        *window = nullptr;
        return false;
    }
    if (!hidden) {
        VYN_ShowWindow(*window);
    }
    return true;
}

// Null can mean an invalid window, for which an error is set, or a valid window without a
// renderer, for which this function sets none.
VYN_Renderer *VYN_GetRenderer(VYN_Window *window)
{
    if (!VYN_ObjectValid(window, VYN_OBJECT_WINDOW)) {
        VYN_SetInvalidParamError("window");
        return nullptr;
    }
    return static_cast<VYN_Renderer *>(VYN_GetPointerProperty(VYN_GetWindowProperties(window), WINDOW_RENDERER_PROP, nullptr));
}

VYN_Window *VYN_GetRenderWindow(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    return renderer->window;
}

const char *VYN_GetRendererName(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    return VYN_InternThreadString(renderer->name);
}

// The group is created on first use and then belongs to the record until teardown destroys it. If
// creating it fails, 0 is returned and the next call tries again.
VYN_PropertiesID VYN_GetRendererProperties(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return 0;
    }
    if (!renderer->props) {
        renderer->props = VYN_CreateProperties();
    }
    return renderer->props;
}

VYN_GPUDevice *VYN_GetGPURendererDevice(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    VYN_GPUDevice *device = static_cast<VYN_GPUDevice *>(
        VYN_GetPointerProperty(VYN_GetRendererProperties(renderer), VYN_PROP_RENDERER_GPU_DEVICE_POINTER, nullptr));
    if (!device) {
        VYN_SetError("Renderer isn't associated with a GPU device");
    }
    return device;
}

bool VYN_GetRenderOutputSize(VYN_Renderer *renderer, int *w, int *h)
{
    int dw = 0, dh = 0;
    // Null outputs are redirected to locals, so the code below can write through both pointers
    // without further tests.
    w = w ? w : &dw;
    h = h ? h : &dh;
    *w = *h = 0;
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    return RenderGetOutputSize(renderer, w, h);
}

bool VYN_GetCurrentRenderOutputSize(VYN_Renderer *renderer, int *w, int *h)
{
    if (w) {
        *w = 0;
    }
    if (h) {
        *h = 0;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Comes from the view in use at the moment, whereas VYN_GetRenderOutputSize asks for the size
    // of the output itself.
    if (w) {
        *w = renderer->view->pixel_w;
    }
    if (h) {
        *h = renderer->view->pixel_h;
    }
    return true;
}

// Releases everything except the record and its registration. It also runs on records that a
// driver filled only partly and on blank ones, so each part is tested before use. Textures and
// palettes go before the backend, and the core's own buffers last.
void VYN_DestroyRendererWithoutFreeing(VYN_Renderer *renderer)
{
    // Set first, so that from here on the public calls and the event watch turn this renderer
    // away.
    renderer->destroyed = true;
    VYN_RemoveWindowEventWatch(1, RendererEventWatch, renderer);
    if (renderer->window) {
        VYN_PropertiesID wprops = VYN_GetWindowProperties(renderer->window);
        // The property may name another renderer or none, so it is cleared only when it points to
        // this one.
        if (VYN_GetPointerProperty(wprops, WINDOW_RENDERER_PROP, nullptr) == renderer) {
            VYN_ClearProperty(wprops, WINDOW_RENDERER_PROP);
        }
        VYN_RemoveWindowRenderer(renderer->window, renderer);
    }
    // Only a software renderer still carries out its queued commands; for the others they are
    // dropped. The second test covers a backend that failed before it installed its queue
    // function.
    if (renderer->software && renderer->RunCommandQueue) {
        FlushRenderCommands(renderer);
    }
    // Return every command to the pool, then free the pool.
    if (renderer->render_commands_tail) {
        // Puts the whole used list in front of the pool in one step, so a single loop frees both.
        renderer->render_commands_tail->next = renderer->render_commands_pool;
        renderer->render_commands_pool = renderer->render_commands;
        renderer->render_commands = renderer->render_commands_tail = nullptr;
    }
    for (RenderCommand *cmd = renderer->render_commands_pool; cmd;) {
        RenderCommand *next = cmd->next;
        VYN_free(cmd);
        cmd = next;
    }
    renderer->render_commands_pool = nullptr;

    if (renderer->debug_char_texture_atlas) {
        RenderDestroyTextureInternal(renderer->debug_char_texture_atlas, true);
        renderer->debug_char_texture_atlas = nullptr;
    }
    renderer->shape_texture = nullptr; // in the texture list below
    // Ends only because RenderDestroyTextureInternal takes the texture off this list; the loop
    // itself never advances the head.
    while (renderer->textures) {
        RenderDestroyTextureInternal(renderer->textures, true);
    }
    renderer->target = nullptr;
    if (renderer->palettes) {
        RenderDestroyPalettes(renderer);
        HashTable_Destroy(renderer->palettes);
        renderer->palettes = nullptr;
    }
    if (renderer->DestroyRenderer) {
        renderer->DestroyRenderer(renderer);
        // Cleared so that another teardown of the same record cannot call the backend twice. The
        // pointers and counts below are reset for the same reason.
        renderer->DestroyRenderer = nullptr;
    }
    if (renderer->target_mutex) {
        VYN_DestroyMutex(renderer->target_mutex);
        renderer->target_mutex = nullptr;
    }
    VYN_free(renderer->vertex_data);
    renderer->vertex_data = nullptr;
    renderer->vertex_data_used = renderer->vertex_data_allocation = 0;
    VYN_free(renderer->texture_formats);
    renderer->texture_formats = nullptr;
    renderer->num_texture_formats = 0;
    if (renderer->props) {
        VYN_DestroyProperties(renderer->props);
        renderer->props = 0;
    }
}

void VYN_DestroyRenderer(VYN_Renderer *renderer)
{
    // Tests the registry alone: VYN_CheckRenderer would refuse a renderer that is already torn
    // down, and its record could then never be freed.
    if (!VYN_ObjectValid(renderer, VYN_OBJECT_RENDERER)) {
        VYN_SetInvalidParamError("renderer");
        return;
    }
    if (!renderer->destroyed) {
        VYN_DestroyRendererWithoutFreeing(renderer);
    }
    // link addresses the pointer that leads to each entry, so removing the head needs no special
    // case.
    for (VYN_Renderer **link = &renderer_list; *link; link = &(*link)->next) {
        if (*link == renderer) {
            *link = renderer->next;
            break;
        }
    }
    FreeRendererRecord(renderer);
}

void VYN_QuitRender(void)
{
    // Each call unlinks the current head, which is what ends the loop.
    while (renderer_list) {
        VYN_DestroyRenderer(renderer_list);
    }
}

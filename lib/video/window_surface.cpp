// The window surface: a CPU image of the window's pixels, backed by the driver's framebuffer
// or by a streaming texture of a 2D renderer.
#include "VYN_internal.h"

#include "pixels/surface/surface_internal.h"
#include "render/render_window_hooks.h"
#include "video/video_internal.h"

namespace {

// An unset hint is not a refusal. A value beginning with 0 counts as one, as do "false" and
// "software" in upper or lower case.
bool FramebufferAccelerationRefused()
{
    const char *hint = VYN_GetHint(VYN_HINT_FRAMEBUFFER_ACCELERATION);
    return hint && (*hint == '0' || VYN_strcasecmp(hint, "false") == 0 || VYN_strcasecmp(hint, "software") == 0);
}

void UseTextureFramebuffer(VideoDevice *device);

} // namespace

bool VYN_DestroyWindowSurfaceInternal(VYN_Window *window)
{
    if (window->surface) {
        // The flag set by VYN_GetWindowSurface makes VYN_DestroySurface leave the surface alone,
        // so it has to come off first.
        Surface_Internal(window->surface)->flags &= ~VYN_INTERNAL_SURFACE_DONTFREE;
        VYN_DestroySurface(window->surface);
        window->surface = nullptr;
    }
    window->surface_valid = false;
    VideoDevice *device = VYN_GetVideoDevice();
    // VYN_GetWindowSurface sets checked_texture_framebuffer on its first attempt for the device;
    // before that it has requested no framebuffer, so there is none to release.
    if (device->checked_texture_framebuffer && device->DestroyWindowFramebuffer) {
        device->DestroyWindowFramebuffer(device, window);
    }
    return true;
}

VYN_Surface *VYN_GetWindowSurface(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return nullptr;
    }
    // The same surface is handed out as long as it is valid. An invalid one is freed and rebuilt
    // below, so pointers from earlier calls must not be kept past that.
    if (window->surface && window->surface_valid) {
        return window->surface;
    }
    if (window->surface) {
        Surface_Internal(window->surface)->flags &= ~VYN_INTERNAL_SURFACE_DONTFREE;
        VYN_DestroySurface(window->surface);
        window->surface = nullptr;
    }
    int w = 0, h = 0;
    VYN_GetWindowSizeInPixels(window, &w, &h);

    VideoDevice *device = VYN_GetVideoDevice();
    VYN_PixelFormat format = VYN_PIXELFORMAT_UNKNOWN;
    void *pixels = nullptr;
    int pitch = 0;
    bool created = false;
    // The choice between texture and driver framebuffer is made once per device, by the first
    // window that gets here. On success VYN_CreateWindowTexture has already built this window's
    // framebuffer, and created keeps it from being built twice; later windows reach the same
    // function through the hook.
    if (!device->checked_texture_framebuffer) {
        if (!device->is_dummy && !FramebufferAccelerationRefused() &&
            VYN_CreateWindowTexture(device, window, &format, &pixels, &pitch)) {
            UseTextureFramebuffer(device);
            created = true;
        }
        device->checked_texture_framebuffer = true;
    }
    // Tested after the choice above, because the texture path supplies these hooks for a driver
    // that has none.
    if (!device->CreateWindowFramebuffer || !device->UpdateWindowFramebuffer) {
        VYN_SetError("Window framebuffer support not available");
        return nullptr;
    }
    if (!created && !device->CreateWindowFramebuffer(device, window, &format, &pixels, &pitch)) {
        return nullptr;
    }
    // The old surface was dropped above, so one found here was installed while the framebuffer was
    // created, and it is kept.
    if (!window->surface) {
        window->surface = VYN_CreateSurfaceFrom(w, h, format, pixels, pitch);
        if (!window->surface) {
            return nullptr;
        }
    }
    window->surface_valid = true;
    // The window owns it: VYN_DestroySurface from the application leaves it alone.
    Surface_Internal(window->surface)->flags |= VYN_INTERNAL_SURFACE_DONTFREE;
    return window->surface;
}

bool VYN_WindowHasSurface(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return window->surface != nullptr;
}

bool VYN_SetWindowSurfaceVSync(VYN_Window *window, int vsync)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // The hook may belong to the driver or to the texture framebuffer, depending on whether
    // VYN_GetWindowSurface has already switched the device over.
    if (!device->SetWindowFramebufferVSync) {
        return VYN_SetUnsupportedError();
    }
    return device->SetWindowFramebufferVSync(device, window, vsync);
}

bool VYN_GetWindowSurfaceVSync(VYN_Window *window, int *vsync)
{
    int dummy = 0;
    vsync = vsync ? vsync : &dummy;
    *vsync = 0;
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device->GetWindowFramebufferVSync) {
        return VYN_SetUnsupportedError();
    }
    return device->GetWindowFramebufferVSync(device, window, vsync);
}

bool VYN_UpdateWindowSurface(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VYN_Rect full = { 0, 0, 0, 0 };
    VYN_GetWindowSizeInPixels(window, &full.w, &full.h);
    return VYN_UpdateWindowSurfaceRects(window, &full, 1);
}

bool VYN_UpdateWindowSurfaceRects(VYN_Window *window, const VYN_Rect *rects, int numrects)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    if (!rects) {
        return VYN_SetInvalidParamError("rects");
    }
    if (numrects <= 0) {
        return VYN_SetInvalidParamError("numrects");
    }
    // surface_valid is set only after VYN_GetWindowSurface has seen an update hook, so the hook is
    // called below without a null test.
    if (!window->surface_valid) {
        return VYN_SetError("Window surface is invalid, please call VYN_GetWindowSurface() to get a new surface");
    }
    VideoDevice *device = VYN_GetVideoDevice();
    return device->UpdateWindowFramebuffer(device, window, rects, numrects);
}

bool VYN_DestroyWindowSurface(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return VYN_DestroyWindowSurfaceInternal(window);
}

// ---- Texture framebuffer operations ----

namespace {

// Replaces the framebuffer hooks as a set, since the texture functions share one record per window
// and cannot work on a framebuffer made by the driver. The hooks sit on the device, so the switch
// applies to all its windows.
void UseTextureFramebuffer(VideoDevice *device)
{
    device->CreateWindowFramebuffer = VYN_CreateWindowTexture;
    device->SetWindowFramebufferVSync = VYN_SetWindowTextureVSync;
    device->GetWindowFramebufferVSync = VYN_GetWindowTextureVSync;
    device->UpdateWindowFramebuffer = VYN_UpdateWindowTexture;
    device->DestroyWindowFramebuffer = VYN_DestroyWindowTexture;
}

} // namespace

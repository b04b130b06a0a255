/*
 * Gives a window a framebuffer in ordinary memory and supplies the small hooks of a video driver
 * with no real display. The surface is stored as a window property that owns it: creation sets it,
 * updates look it up and can save it as a bitmap, and destruction clears it. An update therefore
 * fails until a framebuffer has been created.
 */
#include "VYN_internal.h"

#include "video/framebuffer_plain.h"

namespace {

constexpr const char *kSurfaceProperty = "VYN.internal.window.surface";

// Runs when the property is replaced or cleared, so nothing else may free the surface.
void VYNCALL DestroySurfaceCleanup(void *, void *value)
{
    VYN_DestroySurface(static_cast<VYN_Surface *>(value));
}

} // namespace

// The pixels handed back belong to the stored surface, so they are valid only until the next
// create or destroy for this window.
bool PlainFramebuffer_Create(VideoDevice *, VYN_Window *window, VYN_PixelFormat *format, void **pixels, int *pitch)
{
    int w = 0, h = 0;
    VYN_GetWindowSizeInPixels(window, &w, &h);
    VYN_Surface *surface = VYN_CreateSurface(w, h, VYN_PIXELFORMAT_XRGB8888);
    if (!surface) {
        return false;
    }
    // Replaces (and frees) the surface of an earlier framebuffer.
    if (!VYN_SetPointerPropertyWithCleanup(VYN_GetWindowProperties(window), kSurfaceProperty, surface,
                                           DestroySurfaceCleanup, nullptr)) {
        return false;
    }
    *format = surface->format;
    *pixels = surface->pixels;
    *pitch = surface->pitch;
    return true;
}

bool PlainFramebuffer_Update(const PlainFramebufferConfig &config, int *frame_number, VYN_Window *window)
{
    auto *surface = static_cast<VYN_Surface *>(
        VYN_GetPointerProperty(VYN_GetWindowProperties(window), kSurfaceProperty, nullptr));
    if (!surface) {
        return VYN_SetError("%s", config.missing_message);
    }
    if (VYN_GetHintBoolean(config.save_frames_hint, false)) {
        char file[128];
        // The counter rises before use, so from 0 the first frame of window 2 becomes
        // "VYN_window2-00000001.bmp".
        VYN_snprintf(file, sizeof(file), "VYN_window%u-%8.8d.bmp", unsigned(window->id), ++*frame_number);
        return VYN_SaveBMP(surface, file);
    }
    return true;
}

void PlainFramebuffer_Destroy(VideoDevice *, VYN_Window *window)
{
    if (window->props) {
        VYN_ClearProperty(window->props, kSurfaceProperty);
    }
}

bool Headless_AddDisplay(void)
{
    VYN_DisplayMode mode;
    VYN_zero(mode);
    mode.format = VYN_PIXELFORMAT_XRGB8888;
    mode.w = 1024;
    mode.h = 768;
    return VYN_AddBasicVideoDisplay(&mode) != 0;
}

void Headless_SetWindowSize(VideoDevice *, VYN_Window *window)
{
    // No window system will confirm a resize, so the pending size is reported at once as the new
    // one.
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, window->pending.w, window->pending.h);
}

void Headless_PumpEvents(VideoDevice *) {}

void Headless_Free(VideoDevice *device)
{
    VYN_FreeVideoDevice(device);
}

// The "offscreen" video driver: one 1024x768 display, headless windows with a plain
// framebuffer (optionally saved to BMP files), OpenGL ES on EGL pbuffers and a headless Vulkan
// loader. Chosen only when the hint names it.
#include "VYN_internal.h"

#include "video/framebuffer_plain.h"
#include "video/offscreen/offscreen_opengl.h"
#include "video/offscreen/offscreen_vulkan.h"

namespace {

constexpr const char *kName = "offscreen";
int g_frame_number = 0;

bool Offscreen_VideoInit(VideoDevice *)
{
    g_frame_number = 0;
    VYN_DisplayMode mode;
    VYN_zero(mode);
    mode.format = VYN_PIXELFORMAT_XRGB8888;
    mode.w = 1024;
    mode.h = 768;
    return VYN_AddBasicVideoDisplay(&mode) != 0;
}

void Offscreen_VideoQuit(VideoDevice *) {}

bool Offscreen_CreateWindow(VideoDevice *device, VYN_Window *window, VYN_PropertiesID)
{
    if (window->x == int(VYN_WINDOWPOS_UNDEFINED)) {
        window->x = 0;
    }
    if (window->y == int(VYN_WINDOWPOS_UNDEFINED)) {
        window->y = 0;
    }
    if (window->flags & VYN_WINDOW_OPENGL) {
        return Offscreen_GL_CreateWindowSurface(device, window);
    }
    return true;
}

void Offscreen_DestroyWindow(VideoDevice *device, VYN_Window *window)
{
    if (window->flags & VYN_WINDOW_OPENGL) {
        Offscreen_GL_DestroyWindowSurface(device, window);
    }
}

void Offscreen_SetWindowSize(VideoDevice *, VYN_Window *window)
{
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, window->pending.w, window->pending.h);
}

bool Offscreen_CreateWindowFramebuffer(VideoDevice *, VYN_Window *window, VYN_PixelFormat *format, void **pixels,
                                       int *pitch)
{
    return PlainFramebuffer_Create(window, format, pixels, pitch);
}

bool Offscreen_UpdateWindowFramebuffer(VideoDevice *, VYN_Window *window, const VYN_Rect *, int)
{
    static const PlainFramebufferConfig config = { VYN_HINT_VIDEO_OFFSCREEN_SAVE_FRAMES,
                                                   "Couldn't find offscreen surface for window" };
    return PlainFramebuffer_Update(config, &g_frame_number, window);
}

void Offscreen_DestroyWindowFramebuffer(VideoDevice *, VYN_Window *window)
{
    PlainFramebuffer_Destroy(window);
}

void Offscreen_PumpEvents(VideoDevice *) {}

void Offscreen_Free(VideoDevice *device)
{
    VYN_FreeVideoDevice(device);
}

VideoDevice *Offscreen_CreateDevice(void)
{
    if (!VYN_VideoDriverRequested(kName)) {
        return nullptr;
    }
    VideoDevice *device = VYN_AllocateVideoDevice();
    if (!device) {
        return nullptr;
    }
    device->VideoInit = Offscreen_VideoInit;
    device->VideoQuit = Offscreen_VideoQuit;
    device->CreateWindow = Offscreen_CreateWindow;
    device->DestroyWindow = Offscreen_DestroyWindow;
    device->SetWindowSize = Offscreen_SetWindowSize;
    device->CreateWindowFramebuffer = Offscreen_CreateWindowFramebuffer;
    device->UpdateWindowFramebuffer = Offscreen_UpdateWindowFramebuffer;
    device->DestroyWindowFramebuffer = Offscreen_DestroyWindowFramebuffer;
    device->Vulkan_LoadLibrary = Offscreen_Vulkan_LoadLibrary;
    device->Vulkan_UnloadLibrary = Offscreen_Vulkan_UnloadLibrary;
    device->Vulkan_GetInstanceExtensions = Offscreen_Vulkan_GetInstanceExtensions;
    device->Vulkan_CreateSurface = Offscreen_Vulkan_CreateSurface;
    device->Vulkan_DestroySurface = Offscreen_Vulkan_DestroySurface;
    Offscreen_GL_SetOperations(device);
    device->PumpEvents = Offscreen_PumpEvents;
    device->Free = Offscreen_Free;
    return device;
}

} // namespace

extern const VideoBootstrap OFFSCREEN_bootstrap = {
    kName, "VYN offscreen video driver", Offscreen_CreateDevice, nullptr, false,
};

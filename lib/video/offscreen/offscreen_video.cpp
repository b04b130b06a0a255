// The "offscreen" video driver: one 1024x768 display, headless windows with a plain
// framebuffer (optionally saved to BMP files), OpenGL ES on EGL pbuffers and a headless Vulkan
// loader. Chosen only when the hint names it.
#include "VYN_internal.h"

#include "video/framebuffer_plain.h"
#include "video/offscreen/offscreen_opengl.h"
#include "video/offscreen/offscreen_vulkan.h"

namespace {

// Used both for the bootstrap's name and for the request check, so the name a user gives in the
// hint is the one that is compared.
constexpr const char *kName = "offscreen";
// One counter for all windows of the driver: PlainFramebuffer_Update gets its address, and
// VideoInit restarts it at 0.
int g_frame_number = 0;

bool Offscreen_VideoInit(VideoDevice *)
{
    g_frame_number = 0;
    return Headless_AddDisplay();
}

void Offscreen_VideoQuit(VideoDevice *) {}

// Only the "undefined" position is replaced, by 0; explicit coordinates are kept. The cast makes
// the comparison one between ints.
bool Offscreen_CreateWindow(VideoDevice *device, VYN_Window *window, VYN_PropertiesID)
{
    if (window->x == int(VYN_WINDOWPOS_UNDEFINED)) {
        window->x = 0;
    }
    if (window->y == int(VYN_WINDOWPOS_UNDEFINED)) {
        window->y = 0;
    }
    // An OPENGL window depends on its pbuffer: if that cannot be made, window creation fails with
    // the error set there.
    if (window->flags & VYN_WINDOW_OPENGL) {
        return Offscreen_GL_CreateWindowSurface(device, window);
    }
    return true;
}

// Tests the same flag as creation, so the flag must still be set for the pbuffer to be released.
void Offscreen_DestroyWindow(VideoDevice *device, VYN_Window *window)
{
    if (window->flags & VYN_WINDOW_OPENGL) {
        Offscreen_GL_DestroyWindowSurface(device, window);
    }
}

// The update rectangles are ignored, and the plain framebuffer code is handed only the window.
bool Offscreen_UpdateWindowFramebuffer(VideoDevice *, VYN_Window *window, const VYN_Rect *, int)
{
    // Static, so the hint name and error text are set up once and shared by every update.
    static const PlainFramebufferConfig config = { VYN_HINT_VIDEO_OFFSCREEN_SAVE_FRAMES,
                                                   "Couldn't find offscreen surface for window" };
    return PlainFramebuffer_Update(config, &g_frame_number, window);
}

VideoDevice *Offscreen_CreateDevice(void)
{
    // Returns null without allocating when the driver was not requested, so it is not picked by
    // default.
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
    device->SetWindowSize = Headless_SetWindowSize;
    device->CreateWindowFramebuffer = PlainFramebuffer_Create;
    device->UpdateWindowFramebuffer = Offscreen_UpdateWindowFramebuffer;
    device->DestroyWindowFramebuffer = PlainFramebuffer_Destroy;
    device->Vulkan_LoadLibrary = Offscreen_Vulkan_LoadLibrary;
    device->Vulkan_UnloadLibrary = Offscreen_Vulkan_UnloadLibrary;
    device->Vulkan_GetInstanceExtensions = Offscreen_Vulkan_GetInstanceExtensions;
    device->Vulkan_CreateSurface = Offscreen_Vulkan_CreateSurface;
    device->Vulkan_DestroySurface = Offscreen_Vulkan_DestroySurface;
    // Fills in the GL entries of the table; the assignments around it cover windows, framebuffers
    // and Vulkan.
    Offscreen_GL_SetOperations(device);
    device->PumpEvents = Headless_PumpEvents;
    device->Free = Headless_Free;
    return device;
}

} // namespace

// A const object at namespace scope has internal linkage by default; extern makes this one visible
// to the driver list.
extern const VideoBootstrap OFFSCREEN_bootstrap = {
    kName, "VYN offscreen video driver", Offscreen_CreateDevice, nullptr, false,
};

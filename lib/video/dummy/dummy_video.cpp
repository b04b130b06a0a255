// The "dummy" video driver: one 1024x768 display, windows that exist only as records, and a
// plain framebuffer that can be saved to BMP files. Chosen only when the hint names it.
#include "VYN_internal.h"

#include "input/mouse_internal.h"
#include "video/framebuffer_plain.h"

namespace {

constexpr const char *kName = "dummy";
int g_frame_number = 0;

// There is no pointer to confine: relative mode is only the library's own state.
bool Dummy_SetRelativeMouseMode(bool)
{
    return true;
}

bool Dummy_VideoInit(VideoDevice *)
{
    g_frame_number = 0;
    VYN_GetMouse()->SetRelativeMouseMode = Dummy_SetRelativeMouseMode;
    return Headless_AddDisplay();
}

void Dummy_VideoQuit(VideoDevice *) {}

// Nothing to wait for: the request is what the window gets.
bool Dummy_SetWindowPosition(VideoDevice *, VYN_Window *window)
{
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, window->pending.x, window->pending.y);
    return true;
}

bool Dummy_UpdateWindowFramebuffer(VideoDevice *, VYN_Window *window, const VYN_Rect *, int)
{
    static const PlainFramebufferConfig config = { VYN_HINT_VIDEO_DUMMY_SAVE_FRAMES,
                                                   "Couldn't find dummy surface for window" };
    return PlainFramebuffer_Update(config, &g_frame_number, window);
}

VideoDevice *Dummy_CreateDevice(void)
{
    if (!VYN_VideoDriverRequested(kName)) {
        return nullptr;
    }
    VideoDevice *device = VYN_AllocateVideoDevice();
    if (!device) {
        return nullptr;
    }
    device->is_dummy = true;
    device->VideoInit = Dummy_VideoInit;
    device->VideoQuit = Dummy_VideoQuit;
    device->SetWindowPosition = Dummy_SetWindowPosition;
    device->SetWindowSize = Headless_SetWindowSize;
    device->CreateWindowFramebuffer = PlainFramebuffer_Create;
    device->UpdateWindowFramebuffer = Dummy_UpdateWindowFramebuffer;
    device->DestroyWindowFramebuffer = PlainFramebuffer_Destroy;
    device->PumpEvents = Headless_PumpEvents;
    device->Free = Headless_Free;
    return device;
}

} // namespace

extern const VideoBootstrap DUMMY_bootstrap = {
    kName, "VYN dummy video driver", Dummy_CreateDevice, nullptr, false,
};

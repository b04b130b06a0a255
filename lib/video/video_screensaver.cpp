// The screen saver switch.
#include "VYN_internal.h"

#include "video/video_internal.h"

// Keeps the wanted state in the device's suspend_screensaver flag and passes changes on to the
// driver; without a device the screen saver counts as enabled.
bool VYN_ScreenSaverEnabled(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    return !device || !device->suspend_screensaver;
}

bool VYN_EnableScreenSaver(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (!device->suspend_screensaver) {
        return true;
    }
    // The hook receives only the device, so the flag must hold the new state before the call.
    device->suspend_screensaver = false;
    if (!device->SuspendScreenSaver) {
        return VYN_SetUnsupportedError();
    }
    return device->SuspendScreenSaver(device);
}

bool VYN_DisableScreenSaver(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    // A repeated request succeeds without reaching the driver.
    if (device->suspend_screensaver) {
        return true;
    }
    device->suspend_screensaver = true;
    if (!device->SuspendScreenSaver) {
        return VYN_SetUnsupportedError();
    }
    return device->SuspendScreenSaver(device);
}

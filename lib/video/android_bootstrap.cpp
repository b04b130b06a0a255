// The "android" video driver's device: the one display from the host's screen metrics, the
// operation table, and the natives and lifecycle hooks it installs while it runs. Without a
// Java host (the library was not loaded by an activity) the driver cannot run, so the choice
// by order or by name passes over it.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "video/android/android_host.h"
#include "video/android/android_video.h"
#include "video/clipboard_android.h"
#include "video/messagebox_android.h"
#include "video/screen_keyboard_android.h"
#include "video/video_internal.h"

namespace {

struct DeviceData {
    bool flag; // cleared at start-up
};

bool Android_VideoInit(VideoDevice *device)
{
    static_cast<DeviceData *>(device->internal)->flag = false;
    VYN_DisplayMode mode = Android_DesktopMode();
    const VYN_DisplayID id = VYN_AddBasicVideoDisplay(&mode);
    if (id == 0) {
        return false;
    }
    if (VideoDisplay *display = VYN_GetVideoDisplay(id)) {
        display->natural_orientation = Android_video.natural_orientation;
        display->current_orientation = Android_video.current_orientation;
        display->content_scale = Android_video.density;
    }
    Android_Host_InitTouch();
    Android_InitMouseHooks();
    Android_video.last_mouse_buttons = 0;
    Android_video.running = true;
    Android_InstallNatives();
    Android_InstallLifecycleHooks();
    return true;
}

void Android_VideoQuit(VideoDevice *)
{
    Android_RemoveLifecycleHooks();
    Android_RemoveNatives();
    Android_video.running = false;
    Android_QuitMouseHooks();
}

void Android_DeleteDevice(VideoDevice *device)
{
    VYN_free(device->internal);
    VYN_FreeVideoDevice(device);
}

// The host's own command 5 (keep the screen on); the public message call refuses commands
// below 0x8000, which are the library's.
bool Android_SuspendScreenSaver(VideoDevice *device)
{
    return Android_Host_SendMessage(5, device->suspend_screensaver ? 1 : 0) || VYN_SetUnsupportedError();
}

VideoDevice *Android_CreateDevice(void)
{
    if (!Android_JNI_GetActivityClass()) {
        return nullptr;
    }
    VideoDevice *device = VYN_AllocateVideoDevice();
    if (!device) {
        return nullptr;
    }
    auto *data = static_cast<DeviceData *>(VYN_calloc(1, sizeof(DeviceData)));
    if (!data) {
        VYN_FreeVideoDevice(device);
        return nullptr;
    }
    device->internal = data;
    device->device_caps = VIDEO_DEVICE_CAP_REPORTS_FULLSCREEN_GEOMETRY;
    device->system_theme = Android_video.theme;

    device->VideoInit = Android_VideoInit;
    device->VideoQuit = Android_VideoQuit;
    Android_SetWindowOperations(device);
    Android_GL_SetOperations(device);
    Android_Vulkan_SetOperations(device);
    device->SuspendScreenSaver = Android_SuspendScreenSaver;
    device->HasScreenKeyboardSupport = Android_HasScreenKeyboardSupport;
    device->ShowScreenKeyboard = Android_ShowScreenKeyboard;
    device->HideScreenKeyboard = Android_HideScreenKeyboard;
    device->SetClipboardText = Android_SetClipboardText;
    device->GetClipboardText = Android_GetClipboardText;
    device->HasClipboardText = Android_HasClipboardText;
    device->Free = Android_DeleteDevice;
    return device;
}

} // namespace

extern const VideoBootstrap Android_bootstrap = {
    "android", "VYN Android video driver", Android_CreateDevice, Android_ShowMessageBox, false,
};

// The host's surface life cycle, reported from its UI thread: created (a new native window),
// changed (the EGL surface is made on it), destroyed (surface and native window go).
#include "VYN_internal.h"

#include <android/native_window.h>

#include "android/jni_bridge.h"
#include "video/android/android_video.h"

namespace {

constexpr const char *kWindowProperty = VYN_PROP_WINDOW_ANDROID_WINDOW_POINTER;
constexpr int kReleaseAttempts = 50;
constexpr uint32_t kReleaseRetryMS = 10;

Android_WindowData *WindowData(void)
{
    return Android_video.window ? static_cast<Android_WindowData *>(Android_video.window->internal) : nullptr;
}

} // namespace

void JNICALL Android_OnSurfaceCreated(JNIEnv *env, jclass)
{
    Android_LockActivity();
    if (Android_WindowData *data = WindowData()) {
        if (data->native_window) {
            ANativeWindow_release(data->native_window);
        }
        data->native_window = Android_FetchNativeWindow(env);
        VYN_SetPointerProperty(VYN_GetWindowProperties(Android_video.window), kWindowProperty, data->native_window);
        if (!data->native_window) {
            VYN_SetError("Could not fetch native window from UI thread");
        }
    }
    Android_UnlockActivity();
}

void JNICALL Android_OnSurfaceChanged(JNIEnv *, jclass)
{
    Android_LockActivity();
    VYN_Window *window = Android_video.window;
    if (Android_WindowData *data = WindowData()) {
        VideoDevice *device = VYN_GetVideoDevice();
        if (device && (window->flags & VYN_WINDOW_OPENGL) && !data->egl_surface && data->native_window) {
            Android_GL_CreateWindowSurface(device, window);
        }
        if (device && device->ShowScreenKeyboard && device->screen_keyboard_shown) {
            device->ShowScreenKeyboard(device, window, window->text_input_props);
        }
    }
    Android_UnlockActivity();
}

void JNICALL Android_OnSurfaceDestroyed(JNIEnv *, jclass)
{
    // Normally the application thread has released its context for a pause by now; give it a
    // little time before the surface goes from under it.
    for (int attempt = 1;; ++attempt) {
        Android_LockActivity();
        Android_WindowData *data = WindowData();
        if (!data || !(Android_video.window->flags & VYN_WINDOW_OPENGL) || data->backup_done) {
            break;
        }
        if (attempt == kReleaseAttempts) {
            VYN_SetError("Try to release egl_surface with context probably still active");
            break;
        }
        Android_UnlockActivity();
        VYN_Delay(kReleaseRetryMS);
    }
    if (Android_WindowData *data = WindowData()) {
        if (VideoDevice *device = VYN_GetVideoDevice()) {
            Android_GL_DestroyWindowSurface(device, Android_video.window);
        }
        VYN_ClearProperty(Android_video.window->props, kWindowProperty);
        if (data->native_window) {
            ANativeWindow_release(data->native_window);
            data->native_window = nullptr;
        }
    }
    Android_UnlockActivity();
}

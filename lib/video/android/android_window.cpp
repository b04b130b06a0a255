// The one window on the host's surface: creation once the activity is active, the requests
// the host answers (title, orientation, fullscreen style, minimise) and destruction.
#include "VYN_internal.h"

#include <android/native_window.h>
#include <android/native_window_jni.h>

#include "android/jni_bridge.h"
#include "input/keyboard_internal.h"
#include "input/mouse_internal.h"
#include "video/android/android_host.h"
#include "video/android/android_video.h"

namespace {

// One key for setting the property and for clearing it when creation fails, so the two cannot
// drift apart.
constexpr const char *kWindowProperty = VYN_PROP_WINDOW_ANDROID_WINDOW_POINTER;

// Uses the window's size at the time of the call, so a caller that is about to change the size
// must call this first.
void SetOrientationFor(VYN_Window *window, bool resizable)
{
    Android_Host_SetOrientation(window->w, window->h, resizable, VYN_GetHint("VYN_ORIENTATIONS"));
}

// Gives back the reference obtained by Android_FetchNativeWindow. Clearing the internal pointer
// makes a second call return at once.
void FreeWindowData(VYN_Window *window)
{
    auto *data = static_cast<Android_WindowData *>(window->internal);
    if (!data) {
        return;
    }
    if (data->native_window) {
        ANativeWindow_release(data->native_window);
    }
    VYN_free(data);
    window->internal = nullptr;
}

// Must run with the activity lock held; Android_CreateWindow takes and releases it around this
// call, which keeps the many early returns here simple.
bool CreateWindowLocked(VideoDevice *device, VYN_Window *window)
{
    if (Android_video.window) {
        return VYN_SetError("Android only supports one window");
    }
    // Comes before the size is overwritten, because the host needs the size the application asked
    // for. A 1280x720 request is passed on as such, even if the surface then makes the window
    // 1080x2000.
    SetOrientationFor(window, (window->flags & VYN_WINDOW_RESIZABLE) != 0);
    window->x = 0;
    window->y = 0;
    window->w = Android_video.surface_width;
    window->h = Android_video.surface_height;
    VYN_SetMouseFocus(window);
    VYN_SetKeyboardFocus(window);

    auto *data = static_cast<Android_WindowData *>(VYN_calloc(1, sizeof(Android_WindowData)));
    if (!data) {
        return false;
    }
    // Attached before the steps that can fail, since FreeWindowData and the GL surface code are
    // given only the window and must find the data through it.
    window->internal = data;
    data->native_window = Android_FetchNativeWindow(Android_JNI_CurrentEnv());
    if (!data->native_window) {
        FreeWindowData(window);
        return VYN_SetError("Could not fetch native window");
    }
    VYN_SetPointerProperty(VYN_GetWindowProperties(window), kWindowProperty, data->native_window);
    if ((window->flags & VYN_WINDOW_OPENGL) && !Android_GL_CreateWindowSurface(device, window)) {
        // The property is cleared before the native window is released, so it never holds a
        // pointer whose reference is gone.
        VYN_ClearProperty(window->props, kWindowProperty);
        FreeWindowData(window);
        return false;
    }
    VYN_SetWindowSafeAreaInsets(window, Android_video.inset_left, Android_video.inset_right, Android_video.inset_top,
                                Android_video.inset_bottom);
    // Set only after everything has succeeded. A failed attempt leaves the slot empty, and another
    // window can be created.
    Android_video.window = window;
    return true;
}

bool Android_CreateWindow(VideoDevice *device, VYN_Window *window, VYN_PropertiesID)
{
    // On failure the lock is not held, so this path must not unlock.
    if (!Android_WaitActiveAndLockActivity()) {
        return false;
    }
    const bool created = CreateWindowLocked(device, window);
    Android_UnlockActivity();
    return created;
}

void Android_SetWindowTitle(VideoDevice *, VYN_Window *window)
{
    Android_Host_SetActivityTitle(window->title);
}

void Android_MinimizeWindow(VideoDevice *, VYN_Window *)
{
    Android_Host_MinimizeWindow();
}

void Android_SetWindowResizable(VideoDevice *, VYN_Window *window, bool resizable)
{
    SetOrientationFor(window, resizable);
}

// On DeX and Chromebooks the native window may already have another size than the window:
// the window follows it. A size that cannot be read fails the request (its error stays).
bool SyncWindowToNativeSize(VYN_Window *window)
{
    auto *data = static_cast<Android_WindowData *>(window->internal);
    if (!data || !data->native_window) {
        return VYN_SetError("Missing native window");
    }
    const int32_t w = ANativeWindow_getWidth(data->native_window);
    const int32_t h = ANativeWindow_getHeight(data->native_window);
    // ANativeWindow reports errors as negative values, which must not reach the resize event as a
    // size.
    if (w < 0 || h < 0) {
        return VYN_SetError("ANativeWindow_getWidth/Height() fails");
    }
    if (w != window->w || h != window->h) {
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, w, h);
    }
    return true;
}

// A window other than the current one is left alone and still reports success. Only a failed size
// check turns the result into a failure.
int Android_SetWindowFullscreen(VideoDevice *, VYN_Window *window, VideoDisplay *, VYN_FullscreenOp action)
{
    int result = VYN_FULLSCREEN_SUCCEEDED;
    Android_LockActivity();
    if (window == Android_video.window) {
        // A window being destroyed keeps the activity's style as it is.
        if (!window->is_destroying) {
            Android_Host_SetWindowStyle(action != VYN_FULLSCREEN_OP_LEAVE);
        }
        if ((VYN_IsDeXMode() || VYN_IsChromebook()) && !SyncWindowToNativeSize(window)) {
            result = VYN_FULLSCREEN_FAILED;
        }
    }
    Android_UnlockActivity();
    return result;
}

void Android_DestroyWindow(VideoDevice *device, VYN_Window *window)
{
    Android_LockActivity();
    if (window == Android_video.window) {
        // The slot is emptied first, under the lock. The GL surface then goes before
        // FreeWindowData, because it is built on the native window released there.
        Android_video.window = nullptr;
        Android_GL_DestroyWindowSurface(device, window);
        FreeWindowData(window);
    }
    Android_UnlockActivity();
}

} // namespace

void Android_LockActivity(void)
{
    VYN_LockMutex(Android_ActivityMutex);
}

void Android_UnlockActivity(void)
{
    VYN_UnlockMutex(Android_ActivityMutex);
}

// Returns true with the activity lock held, which the caller must release, and false without it.
// Pumping happens before the lock is taken, so lifecycle handling never runs here under a lock
// taken by this function.
bool Android_WaitActiveAndLockActivity(void)
{
    while (!Android_IsLifecycleDestroyed()) {
        if (Android_IsResuming()) {
            // Called from the resume handler itself: the commands wait for the next pump.
            Android_LockActivity();
            return true;
        }
        // The null buffer asks only for the number of waiting commands. Handling them can pause,
        // resume or destroy the activity, so every state is tested again from the top.
        if (Android_GetPendingLifecycleCommands(nullptr, 0) > 0) {
            Android_PumpLifecycle(0);
            continue;
        }
        if (Android_IsLifecyclePaused()) {
            Android_PumpLifecycle(-1);
            continue;
        }
        Android_LockActivity();
        return true;
    }
    return VYN_SetError("Android activity has been destroyed");
}

// The caller owns the returned reference and must release it with ANativeWindow_release. Null
// means that there is no Java environment, no surface, or no native window behind it.
ANativeWindow *Android_FetchNativeWindow(JNIEnv *env)
{
    if (!env) {
        return nullptr;
    }
    jobject surface = Android_Host_GetNativeSurface(env);
    if (!surface) {
        return nullptr;
    }
    ANativeWindow *native_window = ANativeWindow_fromSurface(env, surface);
    // The native window holds its own reference, so the Java one can go now. Left alone, it would
    // pile up on a native thread that does not return to Java.
    env->DeleteLocalRef(surface);
    return native_window;
}

void Android_SetWindowOperations(VideoDevice *device)
{
    device->CreateWindow = Android_CreateWindow;
    device->SetWindowTitle = Android_SetWindowTitle;
    device->MinimizeWindow = Android_MinimizeWindow;
    device->SetWindowResizable = Android_SetWindowResizable;
    device->SetWindowFullscreen = Android_SetWindowFullscreen;
    device->DestroyWindow = Android_DestroyWindow;
}

// The window's part of the lifecycle pump (application thread): on pause the GL context is
// saved and released; on resume it is made current again, or recreated when the platform lost
// it, which tells the renderers through VYN_EVENT_RENDER_DEVICE_RESET.
#include "VYN_internal.h"

#include "android/native_hooks.h"
#include "video/android/android_video.h"

namespace {

bool g_resuming = false;

Android_WindowData *DataOf(VYN_Window *window)
{
    return window ? static_cast<Android_WindowData *>(window->internal) : nullptr;
}

void PostRenderDeviceReset(VYN_Window *window)
{
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_RENDER_DEVICE_RESET;
    event.render.windowID = VYN_GetWindowID(window);
    VYN_PushEvent(&event);
}

// The saved context could not be bound again: a new one replaces it. Activity mutex held.
void RecreateContext(VYN_Window *window, Android_WindowData *data)
{
    VYN_GLContext lost = data->saved_context;
    data->saved_context = nullptr;
    if (lost) {
        VYN_GL_DestroyContext(lost);
    }
    VYN_GLContext context = VYN_GL_CreateContext(window);
    if (!context) {
        return;
    }
    VYN_GL_MakeCurrent(window, context);
    PostRenderDeviceReset(window);
}

} // namespace

bool Android_IsResuming(void)
{
    return g_resuming;
}

void Android_WindowPause(void)
{
    VYN_Window *window = Android_video.window;
    if (!window || window->external_graphics_context) {
        return;
    }
    Android_LockActivity();
    if (Android_WindowData *data = DataOf(window)) {
        data->saved_context = VYN_GL_GetCurrentContext();
        data->swap_interval_saved = false;
        int interval = 0;
        if (data->saved_context && VYN_GL_GetSwapInterval(&interval)) {
            data->saved_swap_interval = interval;
            data->swap_interval_saved = true;
        }
        VYN_GL_MakeCurrent(window, nullptr);
        data->backup_done = true;
    }
    Android_UnlockActivity();
}

void Android_WindowResume(void)
{
    VYN_Window *window = Android_video.window;
    if (!window || window->external_graphics_context || VYN_HasEvent(VYN_EVENT_QUIT)) {
        return;
    }
    g_resuming = true;
    Android_LockActivity();
    if (Android_WindowData *data = DataOf(window)) {
        VYN_GL_MakeCurrent(window, nullptr);
        if (!VYN_GL_MakeCurrent(window, data->saved_context)) {
            RecreateContext(window, data);
        }
        if (data->swap_interval_saved && VYN_GL_GetCurrentContext()) {
            VYN_GL_SetSwapInterval(data->saved_swap_interval);
        }
        data->backup_done = false;
    }
    Android_UnlockActivity();
    g_resuming = false;
}

void Android_InstallLifecycleHooks(void)
{
    Android_lifecycle_hooks.window_pause.store(Android_WindowPause);
    Android_lifecycle_hooks.window_resume.store(Android_WindowResume);
}

void Android_RemoveLifecycleHooks(void)
{
    Android_lifecycle_hooks.window_resume.store(nullptr);
    Android_lifecycle_hooks.window_pause.store(nullptr);
}

// OpenGL ES for the Android window: EGL on the default display, a window surface on the
// host's native window, buffer swaps under the activity mutex.
#include "VYN_internal.h"

#include "video/android/android_video.h"
#include "video/egl/egl_internal.h"

namespace {

constexpr const char *kSurfaceProperty = VYN_PROP_WINDOW_ANDROID_SURFACE_POINTER;

Android_WindowData *DataOf(VYN_Window *window)
{
    return window ? static_cast<Android_WindowData *>(window->internal) : nullptr;
}

EGLSurface SurfaceOf(VYN_Window *window)
{
    Android_WindowData *data = DataOf(window);
    return data ? static_cast<EGLSurface>(data->egl_surface) : EGL_NO_SURFACE;
}

// Binds the calling thread's context to the window's present surface when the surface it was
// bound to has been replaced (the host destroyed it without a pause). Activity mutex held.
void RebindIfNeeded(VideoDevice *device, VYN_Window *window)
{
    Android_WindowData *data = DataOf(window);
    if (!data || !data->rebind_needed || data->egl_surface == EGL_NO_SURFACE) {
        return;
    }
    if (VYN_GL_GetCurrentWindow() != window) {
        return;
    }
    VYN_GLContext context = VYN_GL_GetCurrentContext();
    if (context && VYN_EGL_MakeCurrent(device, data->egl_surface, static_cast<EGLContext>(context))) {
        data->rebind_needed = false;
    }
}

bool GL_LoadLibrary(VideoDevice *device, const char *path)
{
    return VYN_EGL_LoadLibrary(device, path, EGL_DEFAULT_DISPLAY, 0);
}

VYN_FunctionPointer GL_GetProcAddress(VideoDevice *device, const char *proc)
{
    return VYN_EGL_GetProcAddressInternal(device, proc);
}

void GL_UnloadLibrary(VideoDevice *device)
{
    VYN_EGL_UnloadLibrary(device);
}

VYN_GLContextState *GL_CreateContext(VideoDevice *device, VYN_Window *window)
{
    if (!Android_WaitActiveAndLockActivity()) {
        return nullptr;
    }
    EGLContext context = VYN_EGL_CreateContext(device, SurfaceOf(window));
    if (context != EGL_NO_CONTEXT) {
        if (Android_WindowData *data = DataOf(window)) {
            data->rebind_needed = false;
        }
    }
    Android_UnlockActivity();
    return static_cast<VYN_GLContextState *>(context);
}

bool GL_MakeCurrent(VideoDevice *device, VYN_Window *window, VYN_GLContextState *context)
{
    Android_LockActivity();
    bool ok;
    if (window && context) {
        ok = VYN_EGL_MakeCurrent(device, SurfaceOf(window), static_cast<EGLContext>(context));
        if (ok) {
            if (Android_WindowData *data = DataOf(window)) {
                data->rebind_needed = false;
            }
        }
    } else {
        ok = VYN_EGL_MakeCurrent(device, EGL_NO_SURFACE, static_cast<EGLContext>(context));
    }
    Android_UnlockActivity();
    return ok;
}

void *GL_GetEGLSurface(VideoDevice *, VYN_Window *window)
{
    return SurfaceOf(window);
}

bool GL_SwapWindow(VideoDevice *device, VYN_Window *window)
{
    Android_LockActivity();
    RebindIfNeeded(device, window);
    const bool ok = VYN_EGL_SwapBuffers(device, SurfaceOf(window));
    Android_UnlockActivity();
    return ok;
}

bool GL_DestroyContext(VideoDevice *device, VYN_GLContextState *context)
{
    return VYN_EGL_DestroyContext(device, static_cast<EGLContext>(context));
}

// The event pump's step on the application thread: a context whose surface was replaced
// binds to the new one before the application draws its next frame.
void PumpEvents(VideoDevice *device)
{
    Android_LockActivity();
    RebindIfNeeded(device, Android_video.window);
    Android_UnlockActivity();
}

} // namespace

bool Android_GL_CreateWindowSurface(VideoDevice *device, VYN_Window *window)
{
    Android_WindowData *data = DataOf(window);
    if (!data || !data->native_window) {
        return VYN_SetError("Could not fetch native window");
    }
    if (!VYN_GL_GetState()->egl) {
        return VYN_SetError("Cannot create an OPENGL window invalid egl_data");
    }
    EGLSurface surface = VYN_EGL_CreateSurface(device, window, data->native_window);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    data->egl_surface = surface;
    Android_video.screen_format = Android_PixelFormatOf(VYN_EGL_GetLastWindowFormat());
    VYN_SetPointerProperty(VYN_GetWindowProperties(window), kSurfaceProperty, surface);
    return true;
}

void Android_GL_DestroyWindowSurface(VideoDevice *device, VYN_Window *window)
{
    Android_WindowData *data = DataOf(window);
    if (!data || data->egl_surface == EGL_NO_SURFACE) {
        return;
    }
    VYN_EGL_DestroySurface(device, data->egl_surface);
    data->egl_surface = EGL_NO_SURFACE;
    // A context still bound to the old surface binds to the next one (see RebindIfNeeded).
    data->rebind_needed = true;
    VYN_ClearProperty(window->props, kSurfaceProperty);
}

void Android_GL_SetOperations(VideoDevice *device)
{
    device->GL_LoadLibrary = GL_LoadLibrary;
    device->GL_GetProcAddress = GL_GetProcAddress;
    device->GL_UnloadLibrary = GL_UnloadLibrary;
    device->GL_CreateContext = GL_CreateContext;
    device->GL_MakeCurrent = GL_MakeCurrent;
    device->GL_GetEGLSurface = GL_GetEGLSurface;
    device->GL_SetSwapInterval = VYN_EGL_SetSwapInterval;
    device->GL_GetSwapInterval = VYN_EGL_GetSwapInterval;
    device->GL_SwapWindow = GL_SwapWindow;
    device->GL_DestroyContext = GL_DestroyContext;
    device->PumpEvents = PumpEvents;
}

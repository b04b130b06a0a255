// OpenGL ES for the offscreen driver: an EGL device display (no window system) and one pbuffer
// surface per OPENGL window, of the window's size.
#include "VYN_internal.h"

#include "video/egl/egl_internal.h"
#include "video/offscreen/offscreen_opengl.h"

namespace {

// The window's pbuffer lives in a window property so the driver needs no window record.
constexpr const char *kSurfaceProperty = "VYN.internal.window.offscreen.egl_surface";

// Gives null for a null window and for one without the property. Null is also EGL's "no surface"
// value, so the result can go straight to the EGL calls below.
EGLSurface WindowSurface(VYN_Window *window)
{
    return window ? VYN_GetPointerProperty(window->props, kSurfaceProperty, nullptr) : nullptr;
}

// Works in two steps: the library has to be loaded before the offscreen display can be initialised
// through it.
bool GL_LoadLibrary(VideoDevice *_this, const char *path)
{
    if (!VYN_EGL_LoadLibraryOnly(_this, path)) {
        return false;
    }
    return VYN_EGL_InitializeOffscreen(_this, 0);
}

void GL_UnloadLibrary(VideoDevice *_this)
{
    VYN_EGL_UnloadLibrary(_this);
}

VYN_FunctionPointer GL_GetProcAddress(VideoDevice *_this, const char *proc)
{
    return VYN_EGL_GetProcAddressInternal(_this, proc);
}

// The window's pbuffer has to exist already, which holds for OPENGL windows because it is made
// while the window is being created.
VYN_GLContextState *GL_CreateContext(VideoDevice *_this, VYN_Window *window)
{
    return static_cast<VYN_GLContextState *>(VYN_EGL_CreateContext(_this, WindowSurface(window)));
}

// A null window leads to a call with no surface, the form used to release the current context.
bool GL_MakeCurrent(VideoDevice *_this, VYN_Window *window, VYN_GLContextState *context)
{
    return VYN_EGL_MakeCurrent(_this, WindowSurface(window), static_cast<EGLContext>(context));
}

void *GL_GetEGLSurface(VideoDevice *, VYN_Window *window)
{
    return WindowSurface(window);
}

// A pbuffer has no visible front buffer, so EGL gives this swap nothing to present.
bool GL_SwapWindow(VideoDevice *_this, VYN_Window *window)
{
    return VYN_EGL_SwapBuffers(_this, WindowSurface(window));
}

bool GL_DestroyContext(VideoDevice *_this, VYN_GLContextState *context)
{
    return VYN_EGL_DestroyContext(_this, static_cast<EGLContext>(context));
}

} // namespace

bool Offscreen_GL_CreateWindowSurface(VideoDevice *_this, VYN_Window *window)
{
    // The GL library must be loaded before an OPENGL window is created, since that is what sets up
    // the EGL state tested here.
    if (!VYN_GL_GetState()->egl) {
        return VYN_SetError("Cannot create an OPENGL window invalid egl_data");
    }
    // The size is read once, here; an EGL pbuffer keeps the dimensions it was created with.
    EGLSurface surface = VYN_EGL_CreateOffscreenSurface(_this, window->w, window->h);
    if (surface == EGL_NO_SURFACE) {
        return false;
    }
    // The property is the only record of the surface, so if it cannot be stored the surface is
    // destroyed at once rather than leaked.
    if (!VYN_SetPointerProperty(VYN_GetWindowProperties(window), kSurfaceProperty, surface)) {
        VYN_EGL_DestroySurface(_this, surface);
        return false;
    }
    return true;
}

void Offscreen_GL_DestroyWindowSurface(VideoDevice *_this, VYN_Window *window)
{
    // Clearing the property after the destroy makes later lookups return null, so a second call
    // does nothing.
    if (EGLSurface surface = WindowSurface(window)) {
        VYN_EGL_DestroySurface(_this, surface);
        VYN_ClearProperty(window->props, kSurfaceProperty);
    }
}

// The swap interval entries point directly at the shared EGL functions because they need no window
// surface; the others go through wrappers that look up the surface or convert the context type.
void Offscreen_GL_SetOperations(VideoDevice *device)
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
}

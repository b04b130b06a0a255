// The shared EGL layer (drivers implement their GL operations with it) and the GL front-end's
// per-device state. EGL and GLES are reached only through run-time loaded entry points; the
// Khronos headers give the types and constants.
#pragma once

#ifndef EGL_NO_X11
#define EGL_NO_X11
#endif
#ifndef MESA_EGL_NO_X11_HEADERS
#define MESA_EGL_NO_X11_HEADERS
#endif
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "VYN_opengl.h"
#include "video/video_internal.h"

// The attribute set of the front-end, indexed by VYN_GLAttr.
constexpr int VYN_GL_ATTRIBUTE_COUNT = VYN_GL_EGL_PLATFORM + 1;

struct VYN_EGLData {
    VYN_SharedObject *gl_handle;
    VYN_SharedObject *egl_handle;
    EGLDisplay display;
    EGLConfig config;
    int swap_interval;
    int surface_type_request; // 0: no requirement
    int native_visual_id;     // 0: no requirement
    int egl_version_major, egl_version_minor;
    bool is_device_display;
    EGLenum api;

    PFNEGLGETDISPLAYPROC eglGetDisplay;
    PFNEGLINITIALIZEPROC eglInitialize;
    PFNEGLTERMINATEPROC eglTerminate;
    PFNEGLGETPROCADDRESSPROC eglGetProcAddress;
    PFNEGLCHOOSECONFIGPROC eglChooseConfig;
    PFNEGLCREATECONTEXTPROC eglCreateContext;
    PFNEGLDESTROYCONTEXTPROC eglDestroyContext;
    PFNEGLCREATEPBUFFERSURFACEPROC eglCreatePbufferSurface;
    PFNEGLCREATEWINDOWSURFACEPROC eglCreateWindowSurface;
    PFNEGLDESTROYSURFACEPROC eglDestroySurface;
    PFNEGLMAKECURRENTPROC eglMakeCurrent;
    PFNEGLSWAPBUFFERSPROC eglSwapBuffers;
    PFNEGLSWAPINTERVALPROC eglSwapInterval;
    PFNEGLQUERYSTRINGPROC eglQueryString;
    PFNEGLGETCONFIGATTRIBPROC eglGetConfigAttrib;
    PFNEGLWAITNATIVEPROC eglWaitNative;
    PFNEGLWAITGLPROC eglWaitGL;
    PFNEGLBINDAPIPROC eglBindAPI;
    PFNEGLGETERRORPROC eglGetError;
    PFNEGLQUERYDEVICESEXTPROC eglQueryDevicesEXT;
    PFNEGLGETPLATFORMDISPLAYEXTPROC eglGetPlatformDisplayEXT;
    PFNEGLCREATESYNCKHRPROC eglCreateSyncKHR;
    PFNEGLDESTROYSYNCKHRPROC eglDestroySyncKHR;
    PFNEGLDUPNATIVEFENCEFDANDROIDPROC eglDupNativeFenceFDANDROID;
    PFNEGLWAITSYNCKHRPROC eglWaitSyncKHR;
    PFNEGLCLIENTWAITSYNCKHRPROC eglClientWaitSyncKHR;
    PFNEGLGETPLATFORMDISPLAYPROC eglGetPlatformDisplay;
};

// GL state of the running device (one device at a time).
struct VYN_GLState {
    int attr[VYN_GL_ATTRIBUTE_COUNT];
    bool surfaceless_supported;
    bool floatbuffers_supported;
    VYN_EGLAttribArrayCallback platform_cb;
    VYN_EGLIntArrayCallback surface_cb;
    VYN_EGLIntArrayCallback context_cb;
    void *cb_userdata;
    VYN_EGLData *egl;
    unsigned generation; // bumped when the library goes: older thread slots are stale
};

VYN_GLState *VYN_GL_GetState(void);
// The attribute-callback failure of an EGL step: only that call fails (see the layer).
bool VYN_EGL_CallbackError(const char *message);

// ---- EGL layer for drivers ---------------------------------------------------------------
bool VYN_EGL_SetErrorEx(const char *message, const char *function, EGLint error);
#define VYN_EGL_SetError(message, function) VYN_EGL_SetErrorEx(message, function, egl->eglGetError())

bool VYN_EGL_LoadLibraryOnly(VideoDevice *_this, const char *path);
bool VYN_EGL_LoadLibrary(VideoDevice *_this, const char *path, EGLNativeDisplayType native_display, EGLenum platform);
bool VYN_EGL_InitializeOffscreen(VideoDevice *_this, int device);
void VYN_EGL_UnloadLibrary(VideoDevice *_this);
VYN_FunctionPointer VYN_EGL_GetProcAddressInternal(VideoDevice *_this, const char *proc);
bool VYN_EGL_HasExtension(VideoDevice *_this, bool display_extension, const char *ext);
bool VYN_EGL_ChooseConfig(VideoDevice *_this);
EGLContext VYN_EGL_CreateContext(VideoDevice *_this, EGLSurface surface);
bool VYN_EGL_MakeCurrent(VideoDevice *_this, EGLSurface surface, EGLContext context);
bool VYN_EGL_SetSwapInterval(VideoDevice *_this, int interval);
bool VYN_EGL_GetSwapInterval(VideoDevice *_this, int *interval);
bool VYN_EGL_SwapBuffers(VideoDevice *_this, EGLSurface surface);
bool VYN_EGL_DestroyContext(VideoDevice *_this, EGLContext context);
EGLSurface VYN_EGL_CreateSurface(VideoDevice *_this, VYN_Window *window, void *native_window);
EGLSurface VYN_EGL_CreateOffscreenSurface(VideoDevice *_this, int width, int height);
void VYN_EGL_DestroySurface(VideoDevice *_this, EGLSurface surface);
// The native window format the last window surface got (the Android screen format).
int VYN_EGL_GetLastWindowFormat(void);

// ---- Front-end helpers for the video core ------------------------------------------------
// Releases the calling thread's context when `window` is its current window.
void VYN_GL_ReleaseWindow(VYN_Window *window);

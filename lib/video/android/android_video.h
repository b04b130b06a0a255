// The Android video driver's shared state: the one window on the host's surface, the screen
// metrics and orientation the host reports, and the entry points its files share.
#pragma once

#include <jni.h>

#include <atomic>

#include "video/video_internal.h"

struct ANativeWindow;

// Driver data of the one window.
struct Android_WindowData {
    void *egl_surface;                 // EGLSurface, or none (NULL)
    ANativeWindow *native_window;      // one reference held, or none
    VYN_GLContextState *saved_context; // the context released for a pause
    int saved_swap_interval;
    bool swap_interval_saved;
    bool backup_done; // true while the GL context is released for a pause
    // The EGL surface was replaced (or removed) while a context was bound to the old one: the
    // next make-current or swap binds the context to the surface there is now.
    bool rebind_needed;
};

struct Android_VideoState {
    int surface_width, surface_height;
    int device_width, device_height;
    float refresh_rate;
    float density;
    VYN_PixelFormat screen_format;
    VYN_DisplayOrientation natural_orientation;
    VYN_DisplayOrientation current_orientation;
    int inset_left, inset_right, inset_top, inset_bottom;
    VYN_SystemTheme theme;
    VYN_Window *window; // the one window, or NULL
    int last_mouse_buttons;
    // This driver is the running video device (the metric natives work without it, but only
    // touch displays and the theme while it runs).
    std::atomic<bool> running;
};

// Written by the host's natives under Android_ActivityMutex (unless noted beside them).
extern Android_VideoState Android_video;

// ---- window and activity (android_window.cpp)
// Handles queued lifecycle commands until the activity is neither paused nor destroyed, then
// locks Android_ActivityMutex and answers true; "Android activity has been destroyed" and
// false once it is destroyed (the mutex then is not held).
bool Android_WaitActiveAndLockActivity(void);
void Android_LockActivity(void);
void Android_UnlockActivity(void);
void Android_SetWindowOperations(VideoDevice *device);
// The native window of the host's current surface (one reference), or NULL.
ANativeWindow *Android_FetchNativeWindow(JNIEnv *env);

// ---- OpenGL (android_gl.cpp)
void Android_GL_SetOperations(VideoDevice *device);
// Creates the window's EGL surface on its native window and publishes it; false with the
// error set.
bool Android_GL_CreateWindowSurface(VideoDevice *device, VYN_Window *window);
// Destroys the window's EGL surface (a context bound to it must bind again).
void Android_GL_DestroyWindowSurface(VideoDevice *device, VYN_Window *window);

// ---- Vulkan (android_vulkan.cpp)
void Android_Vulkan_SetOperations(VideoDevice *device);

// ---- the host's natives (android_natives.cpp and the files they name)
void Android_InstallNatives(void);
void Android_RemoveNatives(void);
void Android_InstallLifecycleHooks(void);
void Android_RemoveLifecycleHooks(void);

// Metrics, orientation, insets, theme, focus (android_metrics.cpp).
void JNICALL Android_OnSetScreenResolution(JNIEnv *env, jclass cls, jint surface_w, jint surface_h, jint device_w,
                                           jint device_h, jfloat density, jfloat rate);
void JNICALL Android_OnResize(JNIEnv *env, jclass cls);
void JNICALL Android_OnDarkModeChanged(JNIEnv *env, jclass cls, jboolean dark);
void JNICALL Android_OnFocusChanged(JNIEnv *env, jclass cls, jboolean focused);
void JNICALL Android_OnSetNaturalOrientation(JNIEnv *env, jclass cls, jint orientation);
void JNICALL Android_OnRotationChanged(JNIEnv *env, jclass cls, jint rotation);
void JNICALL Android_OnInsetsChanged(JNIEnv *env, jclass cls, jint left, jint right, jint top, jint bottom);
// The display's desktop mode from the stored metrics.
VYN_DisplayMode Android_DesktopMode(void);

// Surface life cycle (android_surface.cpp).
void JNICALL Android_OnSurfaceCreated(JNIEnv *env, jclass cls);
void JNICALL Android_OnSurfaceChanged(JNIEnv *env, jclass cls);
void JNICALL Android_OnSurfaceDestroyed(JNIEnv *env, jclass cls);

// Keys and the screen keyboard (android_keys.cpp).
VYN_Scancode Android_ScancodeOfKeycode(int keycode); // 0 when the key has no scancode
void JNICALL Android_OnKeyDown(JNIEnv *env, jclass cls, jint keycode);
void JNICALL Android_OnKeyUp(JNIEnv *env, jclass cls, jint keycode);
jboolean JNICALL Android_OnSoftReturnKey(JNIEnv *env, jclass cls);
void JNICALL Android_OnKeyboardFocusLost(JNIEnv *env, jclass cls);
void JNICALL Android_OnScreenKeyboardShown(JNIEnv *env, jclass cls);
void JNICALL Android_OnScreenKeyboardHidden(JNIEnv *env, jclass cls);
// The input connection's natives: committed text as text input, and a character typed as a
// press and release of its key.
void JNICALL Android_OnCommitText(JNIEnv *env, jobject self, jstring text, jint cursor);
void JNICALL Android_OnGenerateScancodeForUnichar(JNIEnv *env, jobject self, jchar ch);

// Pointers (android_pointers.cpp): touch, mouse, pen.
bool Android_InstallPointerNatives(void);
void Android_RemovePointerNatives(void);

// Cursors and relative mouse through the host (android_cursors.cpp).
void Android_InitMouseHooks(void);
void Android_QuitMouseHooks(void);

// Lifecycle pump work of the window (android_lifecycle.cpp).
void Android_WindowPause(void);
void Android_WindowResume(void);
// True while the resume handler recreates a context: context creation must not pump then.
bool Android_IsResuming(void);

// The Android format of a native window as a pixel format (RGB565 for unknown ones).
VYN_PixelFormat Android_PixelFormatOf(int android_format);

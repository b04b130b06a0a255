/* Test-only control of the native-window stand-in in libandroid. Only tests include this.
   A native window is a handle value: with X11 (host builds) the ID of a real X window, so EGL
   makes real window surfaces on it; without X11 a plain token with scripted sizes. */
#ifndef VYN_STANDIN_ANDROID_NATIVE_WINDOW_CONTROL_H
#define VYN_STANDIN_ANDROID_NATIVE_WINDOW_CONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when windows are backed by X11 windows (an X server could be opened), else 0. */
int vyn_standin_window_has_x11(void);
/* A new mapped window of this size: the handle to hand out as a Surface's nativeHandle, or 0
   when it cannot be made. Without X11 the handle is a token. */
int64_t vyn_standin_window_create(int width, int height);
/* Destroys the window (its X window too); later calls on the handle see an unknown window. */
void vyn_standin_window_destroy(int64_t handle);
/* References taken by ANativeWindow_fromSurface/acquire and not yet released (0: unknown). */
int vyn_standin_window_refcount(int64_t handle);
/* Overrides what getWidth/getHeight answer (negative: a failing call); resize 0 keeps the X
   window as it is, 1 also resizes it. */
void vyn_standin_window_set_size(int64_t handle, int width, int height, int resize);
/* The last setBuffersGeometry arguments (-1 before any call). */
void vyn_standin_window_geometry(int64_t handle, int *width, int *height, int *format);
/* The pixel at (x, y) as 0xRRGGBB, or -1 without X11 or when it cannot be read. */
int64_t vyn_standin_window_read_pixel(int64_t handle, int x, int y);
/* EGL presents through its own X connection, which the server may serve after this one:
   reads the pixel until it is `expected` or max_ms have passed, and returns the last read. */
int64_t vyn_standin_window_wait_pixel(int64_t handle, int x, int y, int64_t expected, int max_ms);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_ANDROID_NATIVE_WINDOW_CONTROL_H */

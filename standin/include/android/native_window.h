/* Host stand-in for the NDK's <android/native_window.h>: the names the library uses. */
#ifndef VYN_STANDIN_ANDROID_NATIVE_WINDOW_H
#define VYN_STANDIN_ANDROID_NATIVE_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the buffer formats and the calls that count references to a native window, read its
   size and format, and set its buffer geometry. */
enum ANativeWindow_LegacyFormat {
    WINDOW_FORMAT_RGBA_8888 = 1,
    WINDOW_FORMAT_RGBX_8888 = 2,
    WINDOW_FORMAT_RGB_565 = 4
};

/* Left incomplete, so callers can only pass pointers around and can't depend on what they point
   to. */
struct ANativeWindow;
typedef struct ANativeWindow ANativeWindow;

void ANativeWindow_acquire(ANativeWindow *window);
void ANativeWindow_release(ANativeWindow *window);
int32_t ANativeWindow_getWidth(ANativeWindow *window);
int32_t ANativeWindow_getHeight(ANativeWindow *window);
int32_t ANativeWindow_getFormat(ANativeWindow *window);
int32_t ANativeWindow_setBuffersGeometry(ANativeWindow *window, int32_t width, int32_t height, int32_t format);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_ANDROID_NATIVE_WINDOW_H */

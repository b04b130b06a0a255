/* Host stand-in for the NDK's <android/native_window_jni.h>. */
#ifndef VYN_STANDIN_ANDROID_NATIVE_WINDOW_JNI_H
#define VYN_STANDIN_ANDROID_NATIVE_WINDOW_JNI_H

#include <jni.h>

#include <android/native_window.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The window behind a Java android.view.Surface, with one reference taken; NULL for none. */
ANativeWindow *ANativeWindow_fromSurface(JNIEnv *env, jobject surface);

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_ANDROID_NATIVE_WINDOW_JNI_H */

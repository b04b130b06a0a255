// Calls from the video driver into the host's activity class (static methods).
#pragma once

#include <jni.h>

#include "android/jni_internal.h"

// The environment of this thread, the activity class and the method; false (nothing to call)
// without a host or when the host lacks the method.
bool Android_HostMethod(jmethodID Android_ActivityMethods::*which, JNIEnv **env, jclass *cls, jmethodID *method);
// Clears a pending Java exception of a host call; true when there was one (no error is set).
bool Android_HostFailed(JNIEnv *env);

void Android_Host_SetOrientation(int w, int h, bool resizable, const char *hint);
void Android_Host_SetActivityTitle(const char *title);
void Android_Host_SetWindowStyle(bool fullscreen);
void Android_Host_MinimizeWindow(void);
// shouldMinimizeOnFocusLoss(). Without a Java host (or one lacking the method) there is no one
// to object, so the answer is true and the caller's own rules decide; false when it throws.
bool Android_Host_ShouldMinimizeOnFocusLoss(void);
void Android_Host_InitTouch(void);
// sendMessage(command, param): the host's answer, false when it has no such method or threw.
bool Android_Host_SendMessage(int command, int param);
// A local reference of `env` to the host's current Surface, or NULL.
jobject Android_Host_GetNativeSurface(JNIEnv *env);

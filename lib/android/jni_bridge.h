// The parts of the JNI bridge the core and platform services call. When the library was
// not loaded by a Java VM (no JNI_OnLoad), these answer without Java.
#pragma once

#include <jni.h>

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

JNIEnv *Android_JNI_CurrentEnv(void);
bool Android_JNI_SetEnv(JNIEnv *env);
// Thread start hook of VYN_CreateThread: attaches the new thread to the VM.
bool Android_JNI_SetupThread(void);
bool Android_JNI_OpenLocalFrame(JNIEnv *env, int capacity);
void Android_JNI_CloseLocalFrame(JNIEnv *env);
bool Android_JNI_CheckException(bool silent);

bool Android_JNI_IsTablet(void);
bool Android_JNI_IsAndroidTV(void);
// Heap copy (VYN_free) of the application's package name, or NULL.
char *Android_JNI_GetPackageName(void);
// Asks the host once for the manifest's environment variables (delivered through nativeSetenv).
void Android_JNI_GetManifestEnvironmentVariables(void);

// Allow-recreate flag of the activity, driven by the "VYN_ANDROID_ALLOW_RECREATE_ACTIVITY" hint.
void Android_SetAllowRecreateActivity(bool allow);

#include "VYN_end_code.h"

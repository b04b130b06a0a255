// The native tables of the five host classes and the natives implemented outside their
// table's file.
#pragma once

#include <jni.h>

#include "VYN_stdinc.h"

const JNINativeMethod *Android_JNI_ActivityNatives(int *count);
const JNINativeMethod *Android_JNI_InputConnectionNatives(int *count);
const JNINativeMethod *Android_JNI_AudioManagerNatives(int *count);
const JNINativeMethod *Android_JNI_ControllerManagerNatives(int *count);
const JNINativeMethod *Android_JNI_HIDDeviceManagerNatives(int *count);

// nativeRunMain(library, function, arguments): opens the application and runs its entry.
jint JNICALL Android_NativeRunMain(JNIEnv *env, jclass cls, jstring library, jstring function, jobject arguments);
// nativePermissionResult: hands the answer to the request with this code.
void Android_OnPermissionResult(int request_code, bool granted);
// onNativeFileDialog: the answer to the pending file dialog.
void Android_OnFileDialog(JNIEnv *env, jint request_code, jobjectArray files, jint filter);

// The parts of the JNI bridge the rest of the library calls. When the library was not loaded
// by a Java VM (no JNI_OnLoad), every call answers without Java: no environment, no error spam.
#pragma once

#include <jni.h>

#include "VYN_stdinc.h"
#include "VYN_mutex.h"

#include "VYN_begin_code.h"

// ---- per-thread environment

JNIEnv *Android_JNI_CurrentEnv(void);
bool Android_JNI_SetEnv(JNIEnv *env);
// Thread start hook of VYN_CreateThread: attaches the new thread to the VM.
bool Android_JNI_SetupThread(void);
// A JNI local frame of `capacity` references, counted; pair with Android_JNI_CloseLocalFrame.
bool Android_JNI_OpenLocalFrame(JNIEnv *env, int capacity);
void Android_JNI_CloseLocalFrame(JNIEnv *env);
// Clears a pending Java exception; unless silent the error string becomes "class: message".
// True when there was one.
bool Android_JNI_CheckException(bool silent);
// Local frames currently open (all threads).
int Android_JNI_OpenLocalFrameCount(void);

// ---- the activity class

// Global reference to the host's activity class, or NULL before its setup.
jclass Android_JNI_GetActivityClass(void);
// The host's static getContext() as a local reference of `env`, or NULL (error set).
jobject Android_JNI_GetActivityContext(JNIEnv *env);
bool Android_JNI_IsTablet(void);
bool Android_JNI_IsAndroidTV(void);
bool Android_JNI_IsChromebook(void);
bool Android_JNI_IsDeXMode(void);
// Heap copy (VYN_free) of the application's package name, or NULL.
char *Android_JNI_GetPackageName(void);
// Asks the host once for the manifest's environment variables (delivered through nativeSetenv).
void Android_JNI_GetManifestEnvironmentVariables(void);

// Allow-recreate flag of the activity, driven by the "VYN_ANDROID_ALLOW_RECREATE_ACTIVITY" hint.
void Android_SetAllowRecreateActivity(bool allow);

// ---- activity lock and lifecycle queue

// Serialises the natives that touch the window, its surfaces, metrics, orientation and the
// permission list with the application thread. Created by the first activity setup and kept
// for the life of the process (natives may still arrive while the bridge shuts down).
extern VYN_Mutex *Android_ActivityMutex;

typedef enum VYN_AndroidLifecycleCommand {
    VYN_ANDROID_LIFECYCLE_WAKE = 0,
    VYN_ANDROID_LIFECYCLE_PAUSE = 1,
    VYN_ANDROID_LIFECYCLE_RESUME = 2,
    VYN_ANDROID_LIFECYCLE_LOWMEMORY = 3,
    VYN_ANDROID_LIFECYCLE_DESTROY = 4
} VYN_AndroidLifecycleCommand;

// Any thread. A pause and a resume that meet in the queue cancel out; see lifecycle_queue.cpp.
void Android_PostLifecycleCommand(uint32_t command);
// Application thread: waits up to timeoutNS (0 = try, < 0 = without limit) for a command.
bool Android_TakeLifecycleCommand(uint32_t *command, int64_t timeoutNS);
// Copies up to `max` pending commands in order; returns how many are pending.
int Android_GetPendingLifecycleCommands(uint32_t *commands, int max);

// The lifecycle pump: handles the queued commands (pause, resume, low memory, destroy),
// waiting up to timeoutNS for the first. Run by the event pump and the event wait.
void Android_PumpLifecycle(int64_t timeoutNS);
// Start and stop of the event subsystem: reads "VYN_ANDROID_BLOCK_ON_PAUSE" and forgets
// paused/destroyed. The pump also does this on its first run after an activity setup.
void Android_InitLifecyclePump(void);
void Android_QuitLifecyclePump(void);
// True once a destroy command was handled (until the next start).
bool Android_IsLifecycleDestroyed(void);
bool Android_IsLifecyclePaused(void);

#include "VYN_end_code.h"

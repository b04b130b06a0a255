// State shared by the files of the JNI bridge.
#pragma once

#include <jni.h>

#include <type_traits>

#include "VYN_stdinc.h"

// Tag of the bridge's own lines in the system log.
#define VYN_ANDROID_LOG_TAG "VYN"

#define VYN_ANDROID_CLASS_ACTIVITY "org/libvyn/app/VYNActivity"
#define VYN_ANDROID_CLASS_INPUT_CONNECTION "org/libvyn/app/VYNInputConnection"
#define VYN_ANDROID_CLASS_AUDIO_MANAGER "org/libvyn/app/VYNAudioManager"
#define VYN_ANDROID_CLASS_CONTROLLER_MANAGER "org/libvyn/app/VYNControllerManager"
#define VYN_ANDROID_CLASS_HID_DEVICE_MANAGER "org/libvyn/app/HIDDeviceManager"

// The Java VM stored by JNI_OnLoad; NULL when the library was not loaded by Java, and then
// every bridge call answers without Java.
JavaVM *Android_JNI_GetJavaVM(void);
void Android_JNI_SetJavaVM(JavaVM *vm);
// Creates the thread key (once); false when it cannot exist.
bool Android_JNI_EnsureThreadKey(void);

// The three host classes that are set up; main-ready follows when all three are.
enum Android_SetupClass { ANDROID_SETUP_ACTIVITY = 1, ANDROID_SETUP_AUDIO = 2, ANDROID_SETUP_CONTROLLER = 4 };
void Android_JNI_MarkClassSetUp(int which);

// The activity setup's steps that belong to the lifecycle queue: creates the activity mutex,
// the lifecycle mutex and semaphore when absent, empties the queue and installs the event
// wait; Android_QuitLifecycle (nativeQuit) empties the queue and removes the event wait.
bool Android_SetupLifecycle(void);
void Android_QuitLifecycle(void);

// Static method IDs of the activity class used by the services (NULL when the host lacks them).
struct Android_ActivityMethods {
    jclass activity_class; // global reference
    jmethodID clipboard_get_text, clipboard_has_text, clipboard_set_text;
    jmethodID create_custom_cursor, destroy_custom_cursor;
    jmethodID get_context, get_manifest_environment_variables, get_native_surface;
    jmethodID init_touch, is_android_tv, is_chromebook, is_dex_mode, is_tablet;
    jmethodID manual_back_button, minimize_window, open_url, request_permission;
    jmethodID show_toast, send_message, set_activity_title, set_custom_cursor, set_orientation;
    jmethodID set_relative_mouse_enabled, set_system_cursor, set_window_style;
    jmethodID should_minimize_on_focus_loss, show_text_input, supports_relative_mouse;
    jmethodID open_file_descriptor, show_file_dialog, get_preferred_locales;
};
// NULL until the activity class was set up.
const Android_ActivityMethods *Android_JNI_GetActivityMethods(void);
void Android_JNI_SetupActivityClass(JNIEnv *env, jclass activity_class);
void Android_JNI_SetupAudioManagerClass(JNIEnv *env, jclass audio_class);
void Android_JNI_SetupControllerManagerClass(JNIEnv *env, jclass controller_class);

// The allow-recreate flag and whether anything has set it yet.
bool Android_GetAllowRecreateActivity(void);
bool Android_WasAllowRecreateActivitySet(void);
// The thread counter of nativeInitMainThread / nativeCheckVYNThreadCounter.
int Android_NextThreadCounter(void);

// Copy of a Java string's UTF-8 text (VYN_free), or NULL for a null string or no memory.
char *Android_JNI_CopyString(JNIEnv *env, jstring text);

// Registers the native table of every host class (JNI_OnLoad).
void Android_JNI_RegisterNatives(JNIEnv *env);

// Permissions still waiting for an answer (the exit path frees them).
void Android_FreePendingPermissions(void);

// OpenJDK's JNINativeMethod takes `char *` where the NDK's takes `const char *`; the cast
// fits both.
inline char *Android_JNI_Text(const char *text)
{
    return const_cast<char *>(text);
}

// AttachCurrentThread takes `void **` in OpenJDK and `JNIEnv **` in the NDK.
template <class VM>
auto Android_JNI_AttachImpl(VM *vm, JNIEnv **env, int) -> decltype(vm->AttachCurrentThread(env, nullptr))
{
    return vm->AttachCurrentThread(env, nullptr);
}
template <class VM>
jint Android_JNI_AttachImpl(VM *vm, JNIEnv **env, long)
{
    return vm->AttachCurrentThread(reinterpret_cast<void **>(env), nullptr);
}
inline jint Android_JNI_AttachCurrentThread(JavaVM *vm, JNIEnv **env)
{
    return Android_JNI_AttachImpl(vm, env, 0);
}

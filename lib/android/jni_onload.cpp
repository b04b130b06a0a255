#include "VYN_internal.h"

#include <android/log.h>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/natives.h"

// Entry of the library when the Java host loads it: registers the native table of each host
// class. This thread runs with the class loader of the host's classes, which threads
// attached later do not have, so every class is found here.

namespace {

struct HostClass {
    const char *path;
    const JNINativeMethod *(*table)(int *count);
};

constexpr HostClass kHostClasses[] = {
    { VYN_ANDROID_CLASS_ACTIVITY, Android_JNI_ActivityNatives },
    { VYN_ANDROID_CLASS_INPUT_CONNECTION, Android_JNI_InputConnectionNatives },
    { VYN_ANDROID_CLASS_AUDIO_MANAGER, Android_JNI_AudioManagerNatives },
    { VYN_ANDROID_CLASS_CONTROLLER_MANAGER, Android_JNI_ControllerManagerNatives },
    { VYN_ANDROID_CLASS_HID_DEVICE_MANAGER, Android_JNI_HIDDeviceManagerNatives },
};

void RegisterClass(JNIEnv *env, const HostClass &host)
{
    // A missing class or method leaves an exception pending; left there it would make the
    // host's System.loadLibrary throw.
    bool ok = false;
    jclass cls = env->FindClass(host.path);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        cls = nullptr;
    }
    if (cls) {
        int count = 0;
        const JNINativeMethod *methods = host.table(&count);
        ok = env->RegisterNatives(cls, methods, count) == JNI_OK;
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            ok = false;
        }
        env->DeleteLocalRef(cls);
    }
    if (!ok) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "Failed to register methods of %s", host.path);
    }
}

} // namespace

void Android_JNI_RegisterNatives(JNIEnv *env)
{
    for (const HostClass &host : kHostClasses) {
        RegisterClass(env, host);
    }
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *reserved)
{
    (void)reserved;
    Android_JNI_SetJavaVM(vm);
    // The key exists before any native or library thread can ask for its environment.
    Android_JNI_EnsureThreadKey();
    JNIEnv *env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_4) != JNI_OK || !env) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "Failed to get JNI Env");
        return JNI_VERSION_1_4;
    }
    Android_JNI_RegisterNatives(env);
    return JNI_VERSION_1_4;
}

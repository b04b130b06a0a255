/*
 * Answers Android queries by calling Java methods through JNI or by reading a system property. The
 * three storage paths share one fetch routine, which returns a cached string if its slot is filled
 * and otherwise asks the context and publishes the result. The slots own their strings, so callers
 * must not free them. Failures are not cached, so a later call tries again; the external storage
 * state is never cached, as it can change while the process runs.
 */
#include "VYN_internal.h"

#include <android/log.h>
#include <sys/system_properties.h>

#include <atomic>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// The Android-only queries of the library: the thread's environment, the activity, the SDK
// level, device kinds, and the storage paths (each fetched once and kept for the process).

namespace {

std::atomic<char *> g_internal_path{ nullptr };
std::atomic<char *> g_external_path{ nullptr };
std::atomic<char *> g_cache_path{ nullptr };
// 0 means not read yet.
std::atomic<int> g_sdk_version{ 0 };

// Keeps the first path that any thread fetched; a later copy is dropped.
const char *Keep(std::atomic<char *> &slot, char *path)
{
    // On failure the exchange writes the slot's current value into expected. If two threads fetch
    // the same path, the loser frees its own copy and returns the winner's, so pointers already
    // handed out stay valid.
    char *expected = nullptr;
    if (!slot.compare_exchange_strong(expected, path)) {
        VYN_free(path);
        return expected;
    }
    return path;
}

// `getter` on the context (a File), then `path_method` on that File, inside one local frame.
const char *FetchPath(std::atomic<char *> &slot, const char *getter, const char *getter_signature,
                      bool pass_null, const char *path_method, const char *missing)
{
    if (char *cached = slot.load()) {
        return cached;
    }
    if (!Android_JNI_GetActivityMethods()) {
        VYN_SetError("Couldn't get Android context!");
        return nullptr;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    // The frame collects the local references made below, so the nested failure branches need no
    // cleanup of their own. Every route from here must reach the matching close.
    if (!env || !Android_JNI_OpenLocalFrame(env, 16)) {
        return nullptr;
    }
    char *path = nullptr;
    if (jobject context = Android_JNI_GetActivityContext(env)) {
        jclass context_class = env->GetObjectClass(context);
        jmethodID get_dir = env->GetMethodID(context_class, getter, getter_signature);
        if (!Android_JNI_CheckException(false) && get_dir) {
            // pass_null has to agree with getter_signature: a getter declared with a parameter
            // must be given one, and null asks getExternalFilesDir for the root of the app's
            // external files directory.
            jobject dir = pass_null ? env->CallObjectMethod(context, get_dir, static_cast<jobject>(nullptr))
                                    : env->CallObjectMethod(context, get_dir);
            if (Android_JNI_CheckException(false)) {
                // error set from the exception
            } else if (!dir) {
                VYN_SetError("%s", missing);
            } else {
                jclass file_class = env->GetObjectClass(dir);
                jmethodID get_path = env->GetMethodID(file_class, path_method, "()Ljava/lang/String;");
                if (!Android_JNI_CheckException(false) && get_path) {
                    jstring text = static_cast<jstring>(env->CallObjectMethod(dir, get_path));
                    if (!Android_JNI_CheckException(false)) {
                        if (text) {
                            // The copy is native memory, so it outlives the Java string released
                            // with the frame.
                            path = Android_JNI_CopyString(env, text);
                        } else {
                            VYN_SetError("%s", missing);
                        }
                    }
                }
            }
        }
    }
    Android_JNI_CloseLocalFrame(env);
    return path ? Keep(slot, path) : nullptr;
}

} // namespace

void *VYN_GetAndroidJNIEnv(void)
{
    return Android_JNI_CurrentEnv();
}

void *VYN_GetAndroidActivity(void)
{
    if (!Android_JNI_GetActivityMethods()) {
        VYN_SetError("Couldn't get Android context!");
        return nullptr;
    }
    // The local reference belongs to the caller, so no frame around it.
    return Android_JNI_GetActivityContext(Android_JNI_CurrentEnv());
}

int VYN_GetAndroidSDKVersion(void)
{
    int version = g_sdk_version.load();
    // Threads racing here read the same property and store the same number, so no lock is needed.
    // If the read fails, 0 is returned and the next call tries again.
    if (version == 0) {
        char value[PROP_VALUE_MAX];
        if (__system_property_get("ro.build.version.sdk", value) > 0) {
            version = VYN_atoi(value);
            g_sdk_version.store(version);
        }
    }
    return version;
}

bool VYN_IsChromebook(void)
{
    return Android_JNI_IsChromebook();
}

bool VYN_IsDeXMode(void)
{
    return Android_JNI_IsDeXMode();
}

const char *VYN_GetAndroidInternalStoragePath(void)
{
    // Unlike the absolute path used for the other two directories, the canonical path has symbolic
    // links resolved, and getting it can throw an IOException.
    return FetchPath(g_internal_path, "getFilesDir", "()Ljava/io/File;", false, "getCanonicalPath",
                     "Couldn't get internal directory");
}

const char *VYN_GetAndroidExternalStoragePath(void)
{
    return FetchPath(g_external_path, "getExternalFilesDir", "(Ljava/lang/String;)Ljava/io/File;", true,
                     "getAbsolutePath", "Couldn't get external directory");
}

const char *VYN_GetAndroidCachePath(void)
{
    return FetchPath(g_cache_path, "getCacheDir", "()Ljava/io/File;", false, "getAbsolutePath",
                     "Couldn't get cache directory");
}

uint32_t VYN_GetAndroidExternalStorageState(void)
{
    if (!Android_JNI_GetActivityMethods()) {
        return 0;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env || !Android_JNI_OpenLocalFrame(env, 16)) {
        return 0;
    }
    // Stays 0, meaning no access, on any failure and for every state other than the two compared
    // below, such as "removed" or "unmounted".
    uint32_t state = 0;
    jclass environment = env->FindClass("android/os/Environment");
    if (!Android_JNI_CheckException(false) && environment) {
        jmethodID get_state = env->GetStaticMethodID(environment, "getExternalStorageState", "()Ljava/lang/String;");
        if (!Android_JNI_CheckException(false) && get_state) {
            jstring text = static_cast<jstring>(env->CallStaticObjectMethod(environment, get_state));
            if (!Android_JNI_CheckException(false) && text) {
                if (char *value = Android_JNI_CopyString(env, text)) {
                    __android_log_print(ANDROID_LOG_INFO, VYN_ANDROID_LOG_TAG, "external storage state: %s", value);
                    if (VYN_strcmp(value, "mounted") == 0) {
                        state = VYN_ANDROID_EXTERNAL_STORAGE_READ | VYN_ANDROID_EXTERNAL_STORAGE_WRITE;
                    } else if (VYN_strcmp(value, "mounted_ro") == 0) {
                        state = VYN_ANDROID_EXTERNAL_STORAGE_READ;
                    }
                    // Freed by hand because the copy is not a Java reference and closing the frame
                    // does not release it.
                    VYN_free(value);
                }
            }
        }
    }
    Android_JNI_CloseLocalFrame(env);
    return state;
}

/*
 * Answers the I/O code's questions about the Android app: storage path, package path, asset
 * manager and content descriptors. Each answer comes from the installed double if there is one,
 * and otherwise from the Java side over JNI. The JNI calls written here run as lambdas inside
 * WithContext, which supplies the environment and the activity, and they hand results back through
 * captured variables. Installing or removing a double raises a generation counter, so that state
 * derived from the old host can be recognised as stale.
 */
#include "VYN_internal.h"

#include <android/asset_manager_jni.h>

#include <atomic>

#include "android/jni_bridge.h"
#include "io/android/android_io_host.h"

// The Java-host answers of the I/O code, through the JNI bridge.

namespace {

// The flag is separate from the fields because a double with every field null still counts as
// installed: its answers fail instead of falling through to Java.
struct Double {
    bool active = false;
    Android_IOHostDouble host = {};
};

Double g_double;
std::atomic<uint32_t> g_generation{ 0 };

// The Java-side manager: a global reference kept for the process's life, and its native view.
std::atomic<AAssetManager *> g_asset_manager{ nullptr };
// Written only by the thread whose manager was published. The reference is kept because the native
// manager is valid only while its Java object is alive.
jobject g_java_asset_manager = nullptr;

// The double's manager, rebuilt for every double.
AAssetManager *g_double_asset_manager = nullptr;

bool SetNoJavaError()
{
    return VYN_SetError("Java host is not available");
}

// Runs `fn(env, context)` inside a local frame; false (error set) when there is no Java
// host or no context.
template <class Fn>
bool WithContext(Fn fn)
{
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env) {
        return SetNoJavaError();
    }
    // Local references made by `fn` are released with this frame, so the lambdas delete none
    // themselves. Whatever must outlive the call has to be copied or turned into a global
    // reference before `fn` returns.
    if (!Android_JNI_OpenLocalFrame(env, 16)) {
        return false;
    }
    bool ok = false;
    // NULL comes with the bridge's error.
    if (jobject context = static_cast<jobject>(VYN_GetAndroidActivity())) {
        ok = fn(env, context);
    }
    Android_JNI_CloseLocalFrame(env);
    return ok;
}

// Returns a heap copy that the caller frees, or null on failure, so the characters borrowed from
// the VM can be released before returning.
char *CopyJavaString(JNIEnv *env, jstring text)
{
    const char *chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        // A failed GetStringUTFChars leaves a Java exception pending, and most JNI calls are not
        // allowed until it is cleared.
        env->ExceptionClear();
        VYN_OutOfMemory();
        return nullptr;
    }
    char *copy = VYN_strdup(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

// Several threads may get past the first load together and each create a manager; the
// compare-exchange below publishes just one of them. A failure stores nothing, so the next call
// tries again.
AAssetManager *JavaAssetManager()
{
    if (AAssetManager *mgr = g_asset_manager.load()) {
        return mgr;
    }
    AAssetManager *created = nullptr;
    WithContext([&](JNIEnv *env, jobject context) {
        jclass cls = env->GetObjectClass(context);
        jmethodID get_assets = env->GetMethodID(cls, "getAssets", "()Landroid/content/res/AssetManager;");
        if (!get_assets) {
            env->ExceptionClear();
            return false;
        }
        jobject assets = env->CallObjectMethod(context, get_assets);
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            return false;
        }
        // `assets` is a local reference that ends with the frame, so the manager is built on a
        // global one.
        jobject global = assets ? env->NewGlobalRef(assets) : nullptr;
        if (!global) {
            return false;
        }
        created = AAssetManager_fromJava(env, global);
        if (!created) {
            env->DeleteGlobalRef(global);
            env->ExceptionClear();
            return false;
        }
        // When the exchange fails it writes the already published pointer into `expected`, which
        // then becomes the result.
        AAssetManager *expected = nullptr;
        if (g_asset_manager.compare_exchange_strong(expected, created)) {
            g_java_asset_manager = global;
        } else {
            // Another thread won the first use: keep its manager.
            env->DeleteGlobalRef(global);
            created = expected;
        }
        return true;
    });
    return created;
}

} // namespace

void Android_IO_SetHostDouble(const Android_IOHostDouble *host)
{
    g_double.active = host != nullptr;
    g_double.host = host ? *host : Android_IOHostDouble{};
    // Only the double's manager is dropped. One obtained from Java stays cached and is used again
    // once the double is removed.
    g_double_asset_manager = nullptr;
    // Raised last, so a caller that sees the new number finds the new host already in place.
    g_generation.fetch_add(1);
}

uint32_t Android_IO_HostGeneration(void)
{
    return g_generation.load();
}

const char *Android_IO_GetInternalStoragePath(void)
{
    if (g_double.active) {
        if (!g_double.host.internal_storage_path) {
            VYN_SetError("Couldn't get internal directory");
        }
        return g_double.host.internal_storage_path;
    }
    return VYN_GetAndroidInternalStoragePath();
}

char *Android_IO_GetPackageResourcePath(void)
{
    if (g_double.active) {
        if (!g_double.host.package_resource_path) {
            VYN_SetError("Couldn't get the package path");
            return nullptr;
        }
        // Copied even though the double's string is already in memory, so the caller can free the
        // result whichever host answered.
        return VYN_strdup(g_double.host.package_resource_path);
    }
    char *path = nullptr;
    WithContext([&](JNIEnv *env, jobject context) {
        jclass cls = env->GetObjectClass(context);
        jmethodID method = env->GetMethodID(cls, "getPackageResourcePath", "()Ljava/lang/String;");
        // The exception check stands first so that it also runs when the lookup failed, which
        // leaves an exception pending.
        if (Android_JNI_CheckException(false) || !method) {
            return false;
        }
        jstring text = static_cast<jstring>(env->CallObjectMethod(context, method));
        if (Android_JNI_CheckException(false)) {
            return false;
        }
        if (!text) {
            return VYN_SetError("Couldn't get the package path");
        }
        path = CopyJavaString(env, text);
        return path != nullptr;
    });
    return path;
}

AAssetManager *Android_IO_GetAssetManager(void)
{
    AAssetManager *mgr;
    if (g_double.active) {
        // Built on first request. A null result is not remembered, so the next call tries again.
        if (!g_double_asset_manager) {
            g_double_asset_manager =
                AAssetManager_fromJava(nullptr, static_cast<jobject>(g_double.host.java_asset_manager));
        }
        mgr = g_double_asset_manager;
    } else {
        mgr = JavaAssetManager();
    }
    if (!mgr) {
        VYN_SetError("Couldn't create asset manager");
    }
    return mgr;
}

int Android_IO_OpenFileDescriptor(const char *uri, const char *mode)
{
    if (g_double.active) {
        return g_double.host.open_file_descriptor ? g_double.host.open_file_descriptor(uri, mode) : -1;
    }
    // Starts at -1 so that every early exit, including a missing Java host, reports failure.
    int fd = -1;
    WithContext([&](JNIEnv *env, jobject context) {
        jclass cls = env->GetObjectClass(context);
        jmethodID method = env->GetStaticMethodID(cls, "openFileDescriptor", "(Ljava/lang/String;Ljava/lang/String;)I");
        if (Android_JNI_CheckException(false) || !method) {
            return false;
        }
        jstring juri = env->NewStringUTF(uri);
        jstring jmode = env->NewStringUTF(mode);
        if (!juri || !jmode) {
            env->ExceptionClear();
            return VYN_OutOfMemory();
        }
        fd = env->CallStaticIntMethod(cls, method, juri, jmode);
        // The value returned by a call that threw has no meaning, so it is replaced by -1.
        if (Android_JNI_CheckException(false)) {
            fd = -1;
            return false;
        }
        return true;
    });
    return fd;
}

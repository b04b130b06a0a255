#include "VYN_internal.h"

#include <android/log.h>
#include <dlfcn.h>
#include <string.h>

#include "VYN_main.h"
#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/natives.h"

// nativeRunMain: opens the application's shared object on the thread the host created for
// it, and enters its entry function through VYN_RunApp. That thread is the main thread.

namespace {

void *OpenLibrary(const char *path)
{
    void *library = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
    if (!library) {
        // Hosts pass a path inside the package; the loader may know the library by name only.
        if (const char *slash = strrchr(path, '/')) {
            library = dlopen(slash + 1, RTLD_LAZY | RTLD_GLOBAL);
        }
    }
    return library;
}

// The number of strings in `arguments`: a String[] (null or anything else counts as empty).
jsize ArgumentCount(JNIEnv *env, jobject arguments)
{
    if (!arguments) {
        return 0;
    }
    jclass string_array = env->FindClass("[Ljava/lang/String;");
    if (env->ExceptionCheck() || !string_array) {
        env->ExceptionClear();
        return 0;
    }
    const bool is_array = env->IsInstanceOf(arguments, string_array) == JNI_TRUE;
    env->DeleteLocalRef(string_array);
    return is_array ? env->GetArrayLength(static_cast<jobjectArray>(arguments)) : 0;
}

// argv in one block: the pointers ("app_process", the arguments, NULL), then the texts.
char **BuildArgv(JNIEnv *env, jobject arguments, int *argc)
{
    static const char kFirst[] = "app_process";
    const jsize count = ArgumentCount(env, arguments);
    jobjectArray array = static_cast<jobjectArray>(arguments);

    // First pass: the size of the texts.
    size_t text_size = sizeof(kFirst);
    for (jsize i = 0; i < count; ++i) {
        jstring element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (element) {
            text_size += static_cast<size_t>(env->GetStringUTFLength(element));
            env->DeleteLocalRef(element);
        }
        text_size += 1;
    }
    const size_t pointers = static_cast<size_t>(count) + 2;
    char **argv = static_cast<char **>(VYN_malloc(pointers * sizeof(char *) + text_size));
    if (!argv) {
        return nullptr;
    }
    char *text = reinterpret_cast<char *>(argv + pointers);
    memcpy(text, kFirst, sizeof(kFirst));
    argv[0] = text;
    text += sizeof(kFirst);
    for (jsize i = 0; i < count; ++i) {
        argv[i + 1] = text;
        jstring element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        if (element) {
            const jsize length = env->GetStringUTFLength(element);
            env->GetStringUTFRegion(element, 0, env->GetStringLength(element), text);
            text += length;
            env->DeleteLocalRef(element);
        }
        *text++ = '\0';
    }
    argv[count + 1] = nullptr;
    *argc = static_cast<int>(count) + 1;
    return argv;
}

} // namespace

jint JNICALL Android_NativeRunMain(JNIEnv *env, jclass, jstring library, jstring function, jobject arguments)
{
    char *library_path = Android_JNI_CopyString(env, library);
    char *function_name = Android_JNI_CopyString(env, function);
    jint status = -1;
    void *handle = library_path ? OpenLibrary(library_path) : nullptr;
    if (!handle) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "nativeRunMain(): Couldn't load library %s",
                            library_path ? library_path : "(null)");
    } else {
        auto entry = function_name ? reinterpret_cast<VYN_main_func>(dlsym(handle, function_name)) : nullptr;
        if (!entry) {
            __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                                "nativeRunMain(): Couldn't find function %s in library %s",
                                function_name ? function_name : "(null)", library_path);
        } else {
            int argc = 0;
            char **argv = BuildArgv(env, arguments, &argc);
            if (!argv) {
                __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                                    "nativeRunMain(): Out of memory parsing command line!");
            } else {
                status = VYN_RunApp(argc, argv, entry, nullptr);
                VYN_free(argv);
            }
        }
        dlclose(handle);
    }
    VYN_free(function_name);
    VYN_free(library_path);
    return status;
}

/*
 * Gives each calling thread its JNIEnv and turns pending Java exceptions into library errors.
 * JNI_OnLoad stores the VM in g_vm; after that Android_JNI_CurrentEnv looks in a pthread slot, and
 * when the slot is empty it attaches the thread and keeps the result there. The same slot drives
 * the cleanup, because a thread that ends with a value in it passes through DetachThread. With no
 * VM stored, Android_JNI_CurrentEnv returns null.
 */
#include "VYN_internal.h"

#include <android/log.h>
#include <pthread.h>

#include <atomic>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// One JNI environment per thread, attached on demand and detached at thread exit.

namespace {

std::atomic<JavaVM *> g_vm{ nullptr };
pthread_key_t g_thread_key;
pthread_once_t g_thread_key_once = PTHREAD_ONCE_INIT;
// pthread_once reports success even when CreateThreadKey failed, so this flag carries the real
// outcome; a failed creation is not tried again.
bool g_thread_key_ok = false;
// Counts frames opened by Android_JNI_OpenLocalFrame and not yet closed, over all threads; the
// private frame in Android_JNI_CheckException is not included.
std::atomic<int> g_local_frames{ 0 };

void DetachThread(void *value)
{
    // Run at thread exit for a thread that stored an environment.
    if (value) {
        if (JavaVM *vm = g_vm.load()) {
            vm->DetachCurrentThread();
        }
        pthread_setspecific(g_thread_key, nullptr);
    }
}

void CreateThreadKey()
{
    const int status = pthread_key_create(&g_thread_key, DetachThread);
    if (status != 0) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                            "Error initializing mThreadKey with pthread_key_create() (err=%d)", status);
        return;
    }
    g_thread_key_ok = true;
}

} // namespace

bool Android_JNI_EnsureThreadKey(void)
{
    const int status = pthread_once(&g_thread_key_once, CreateThreadKey);
    if (status != 0) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                            "Error initializing mThreadKey with pthread_once() (err=%d)", status);
        return false;
    }
    return g_thread_key_ok;
}

int Android_JNI_OpenLocalFrameCount(void)
{
    return g_local_frames.load();
}

JavaVM *Android_JNI_GetJavaVM(void)
{
    return g_vm.load();
}

void Android_JNI_SetJavaVM(JavaVM *vm)
{
    g_vm.store(vm);
}

JNIEnv *Android_JNI_CurrentEnv(void)
{
    JavaVM *vm = g_vm.load();
    if (!vm) {
        // Not loaded by Java: no environment. Not logged, because every portable caller
        // asks on every use and would flood the log.
        return nullptr;
    }
    if (!Android_JNI_EnsureThreadKey()) {
        return nullptr;
    }
    if (JNIEnv *env = static_cast<JNIEnv *>(pthread_getspecific(g_thread_key))) {
        return env;
    }
    JNIEnv *env = nullptr;
    const jint status = Android_JNI_AttachCurrentThread(vm, &env);
    if (status < 0 || !env) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "Failed to attach current thread (err=%d)",
                            int(status));
        return nullptr;
    }
    // An environment that cannot be stored is not handed out: with an empty slot DetachThread
    // would not run, and the thread would exit still attached.
    if (!Android_JNI_SetEnv(env)) {
        return nullptr;
    }
    return env;
}

// Null is a valid argument: pthreads calls the key's destructor just for non-null values, so
// storing null cancels the detach at thread exit.
bool Android_JNI_SetEnv(JNIEnv *env)
{
    if (!Android_JNI_EnsureThreadKey()) {
        return false;
    }
    const int status = pthread_setspecific(g_thread_key, env);
    if (status != 0) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                            "Failed pthread_setspecific() in Android_JNI_SetEnv() (err=%d)", status);
        return false;
    }
    return true;
}

bool Android_JNI_SetupThread(void)
{
    if (!g_vm.load()) {
        return true; // nothing to attach to
    }
    return Android_JNI_CurrentEnv() != nullptr;
}

// Call Android_JNI_CloseLocalFrame only after this succeeded, and on the same thread: a failed
// push is not counted, and closing it would pop an outer frame.
bool Android_JNI_OpenLocalFrame(JNIEnv *env, int capacity)
{
    if (!env || env->PushLocalFrame(capacity) < 0) {
        if (env) {
            env->ExceptionClear();
        }
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "Failed to allocate enough JVM local references");
        return VYN_SetError("Failed to allocate enough JVM local references");
    }
    g_local_frames.fetch_add(1);
    return true;
}

void Android_JNI_CloseLocalFrame(JNIEnv *env)
{
    if (env) {
        env->PopLocalFrame(nullptr);
        g_local_frames.fetch_sub(1);
    }
}

namespace {

// A String-returning call with its exception checked (and cleared) at once.
jstring CallStringMethod(JNIEnv *env, jobject object, jclass cls, const char *name)
{
    jmethodID method = env->GetMethodID(cls, name, "()Ljava/lang/String;");
    // A missing method leaves NoSuchMethodError pending, which must be cleared before further JNI
    // calls.
    if (env->ExceptionCheck() || !method) {
        env->ExceptionClear();
        return nullptr;
    }
    jstring text = static_cast<jstring>(env->CallObjectMethod(object, method));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return text;
}

} // namespace

// True means an exception was pending and is now cleared. Unless silent, it becomes the library
// error: a RuntimeException with the message boom gives "java.lang.RuntimeException: boom", and
// one with a null message gives the class name alone.
bool Android_JNI_CheckException(bool silent)
{
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env || !env->ExceptionCheck()) {
        return false;
    }
    jthrowable exception = env->ExceptionOccurred();
    // Cleared before the lookups below, since FindClass and method calls are not allowed while an
    // exception is pending.
    env->ExceptionClear();
    if (!silent && exception && env->PushLocalFrame(16) >= 0) {
        jclass exception_class = env->GetObjectClass(exception);
        jclass class_class = env->FindClass("java/lang/Class");
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            class_class = nullptr;
        }
        jstring class_name = class_class ? CallStringMethod(env, exception_class, class_class, "getName") : nullptr;
        jstring message = CallStringMethod(env, exception, exception_class, "getMessage");
        char *name_text = Android_JNI_CopyString(env, class_name);
        char *message_text = Android_JNI_CopyString(env, message);
        if (message_text) {
            VYN_SetError("%s: %s", name_text ? name_text : "", message_text);
        } else {
            VYN_SetError("%s", name_text ? name_text : "");
        }
        VYN_free(message_text);
        VYN_free(name_text);
        env->PopLocalFrame(nullptr);
    }
    if (exception) {
        // This reference was made before the frame was pushed, so PopLocalFrame did not release
        // it.
        env->DeleteLocalRef(exception);
    }
    return true;
}

char *Android_JNI_CopyString(JNIEnv *env, jstring text)
{
    if (!env || !text) {
        return nullptr;
    }
    const char *chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) {
        env->ExceptionClear();
        VYN_OutOfMemory();
        return nullptr;
    }
    char *copy = VYN_strdup(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

/*
 * Runs a Java VM inside the test process and turns Java exceptions and CheckJNI warnings into test
 * failures. SetUp starts the VM, empties the log and calls JNI_OnLoad; tests then use the call
 * helpers, which look up a static method by name, call it through the shared env and clear what it
 * threw. What the VM prints through its vfprintf hook gathers in one buffer, which TearDown
 * searches before it destroys the VM. The env belongs to the thread that ran StartVm, so the
 * helpers must be called on that thread, between StartVm and StopVm.
 */
#include "jvm_support.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <mutex>

#include <vyn_standin/log_capture.h>

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *reserved);

// The VM handles its own faults (implicit null checks) through SIGSEGV, and keeps
// allocations for its lifetime.
extern "C" const char *__asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char *__lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjli.so\n"; }

namespace jvmtest {

JavaVM *vm = nullptr;
JNIEnv *env = nullptr;
jint HostEnvironment::onload_result = 0;

namespace {

std::string g_class_path;
std::mutex g_output_lock;
std::string g_output;

// Replaces vfprintf for the VM, which may print from several threads, hence the lock. Formatting
// works on a copy of args because vsnprintf uses up the list it is given.
jint JNICALL CaptureOutput(FILE *stream, const char *format, va_list args)
{
    char text[4096];
    va_list copy;
    va_copy(copy, args);
    const int n = vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> guard(g_output_lock);
        g_output += text;
    }
    fputs(text, stream);
    return n;
}

void FailOnException(const char *name)
{
    if (env->ExceptionCheck()) {
        // Describing needs the exception still pending; clearing must follow, because most JNI
        // calls are not allowed while one is. ADD_FAILURE does not leave the function, so the
        // calling helper goes on to release its references.
        env->ExceptionDescribe();
        env->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << name;
    }
}

// Finds the class and static method; NULL (test failed) when missing.
jmethodID Method(const char *cls, const char *name, const char *sig, jclass *out)
{
    *out = env->FindClass(cls);
    if (!*out) {
        FailOnException(cls);
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(*out, name, sig);
    // The class reference stays in *out even when the method is missing, so callers release it on
    // this path too.
    if (!id) {
        FailOnException(name);
    }
    return id;
}

} // namespace

bool StartVm(const std::string &class_path, std::string *why)
{
    if (vm) {
        if (class_path != g_class_path) {
            *why = "a Java VM with another class path runs in this process";
            return false;
        }
        return true;
    }
    // Static, so the characters behind c_str() outlive this call in case the VM keeps the option
    // pointer.
    static std::string path_option;
    path_option = "-Djava.class.path=" + class_path;
    JavaVMOption options[] = {
        { const_cast<char *>(path_option.c_str()), nullptr },
        { const_cast<char *>("-Xcheck:jni"), nullptr },
        { const_cast<char *>("-Xrs"), nullptr },
        { const_cast<char *>("-Xmx64m"), nullptr },
        { const_cast<char *>("vfprintf"), reinterpret_cast<void *>(CaptureOutput) },
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    // An option the VM does not know makes creation fail, so the tests cannot run with -Xcheck:jni
    // silently dropped.
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void **>(&env), &args) != JNI_OK) {
        *why = "JNI_CreateJavaVM failed";
        // Keeps the early return above from taking a failed start for a running VM.
        vm = nullptr;
        return false;
    }
    g_class_path = class_path;
    return true;
}

std::string VmOutput()
{
    std::lock_guard<std::mutex> guard(g_output_lock);
    return g_output;
}

bool VmWarned()
{
    // The buffer is never emptied, so one warning keeps this true for the rest of the process.
    return VmOutput().find("WARNING in native method") != std::string::npos;
}

void StopVm()
{
    if (vm) {
        vm->DestroyJavaVM();
        vm = nullptr;
        env = nullptr;
    }
}

// Forms the whole body of a variadic helper: it reads the parameters cls, name and sig, needs sig
// to be the last named one, and returns. fail_value is used only when the lookup fails; by then
// the test has failed as well.
#define VYN_STATIC_CALL(Kind, ret_expr, fail_value)       \
    jclass cls_ref = nullptr;                             \
    jmethodID id = Method(cls, name, sig, &cls_ref);      \
    if (!id) {                                            \
        env->DeleteLocalRef(cls_ref);                     \
        return fail_value;                                \
    }                                                     \
    va_list args;                                         \
    va_start(args, sig);                                  \
    auto result = env->CallStatic##Kind##MethodV(cls_ref, id, args); \
    va_end(args);                                         \
    FailOnException(name);                                \
    env->DeleteLocalRef(cls_ref);                         \
    return ret_expr;

// Written out because the macro stores a result, which a void call does not have. The compiler
// cannot check the arguments against sig, so their types must match it.
void CallVoid(const char *cls, const char *name, const char *sig, ...)
{
    jclass cls_ref = nullptr;
    jmethodID id = Method(cls, name, sig, &cls_ref);
    if (id) {
        va_list args;
        va_start(args, sig);
        env->CallStaticVoidMethodV(cls_ref, id, args);
        va_end(args);
        FailOnException(name);
    }
    env->DeleteLocalRef(cls_ref);
}

jint CallInt(const char *cls, const char *name, const char *sig, ...)
{
    VYN_STATIC_CALL(Int, result, -12345)
}

bool CallBool(const char *cls, const char *name, const char *sig, ...)
{
    VYN_STATIC_CALL(Boolean, result == JNI_TRUE, false)
}

jobject CallObject(const char *cls, const char *name, const char *sig, ...)
{
    VYN_STATIC_CALL(Object, result, nullptr)
}

std::string CallString(const char *cls, const char *name, const char *sig, ...)
{
    jclass cls_ref = nullptr;
    jmethodID id = Method(cls, name, sig, &cls_ref);
    std::string text = "<error>";
    if (id) {
        va_list args;
        va_start(args, sig);
        jstring value = static_cast<jstring>(env->CallStaticObjectMethodV(cls_ref, id, args));
        va_end(args);
        FailOnException(name);
        if (!value) {
            text = "<null>";
        } else {
            const char *chars = env->GetStringUTFChars(value, nullptr);
            // Copied before the release, after which chars is no longer valid.
            text = chars;
            env->ReleaseStringUTFChars(value, chars);
            env->DeleteLocalRef(value);
        }
    }
    env->DeleteLocalRef(cls_ref);
    return text;
}

jstring Str(const char *text)
{
    return text ? env->NewStringUTF(text) : nullptr;
}

jobjectArray Strings(std::initializer_list<const char *> texts)
{
    jclass string_class = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), string_class, nullptr);
    jsize i = 0;
    for (const char *text : texts) {
        jstring s = Str(text);
        env->SetObjectArrayElement(array, i++, s);
        // The array now holds the string; dropping the local reference each turn keeps a long list
        // from filling the local reference table.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(string_class);
    return array;
}

std::string HostCalls()
{
    return CallString("org/libvyn/test/Host", "calls", "()Ljava/lang/String;");
}

int HostCount(const char *prefix)
{
    jstring p = Str(prefix);
    const int n = CallInt("org/libvyn/test/Host", "count", "(Ljava/lang/String;)I", p);
    env->DeleteLocalRef(p);
    return n;
}

void HostClear()
{
    CallVoid("org/libvyn/test/Host", "clear", "()V");
}

bool Logged(const char *text)
{
    char line[VYN_STANDIN_LOG_TEXT_MAX];
    const int n = vyn_standin_log_count();
    for (int i = 0; i < n; ++i) {
        if (vyn_standin_log_entry(i, nullptr, nullptr, 0, line, sizeof(line)) && strcmp(line, text) == 0) {
            return true;
        }
    }
    return false;
}

void ClearLog()
{
    vyn_standin_log_clear();
}

void HostEnvironment::SetUp()
{
    std::string why;
    // A fatal assertion leaves SetUp here, so JNI_OnLoad is not run without a VM. The log is
    // cleared first so that it holds what JNI_OnLoad writes.
    ASSERT_TRUE(StartVm(class_path_, &why)) << why;
    ClearLog();
    onload_result = JNI_OnLoad(vm, nullptr);
    ASSERT_FALSE(env->ExceptionCheck()) << "JNI_OnLoad left an exception pending";
}

void HostEnvironment::TearDown()
{
    // EXPECT rather than ASSERT, so the VM is stopped even after a warning.
    EXPECT_FALSE(VmWarned()) << VmOutput();
    StopVm();
}

} // namespace jvmtest

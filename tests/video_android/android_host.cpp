/*
 * Supplies the process-wide surroundings of the Android driver tests. HostEnvironment starts Xvfb,
 * then creates a Java VM in the same process and runs the library's JNI setup; the helpers depend
 * on the vm and env pointers it fills in. Calls into the host go through the main thread's env,
 * while natives that the UI thread would call run on a short-lived attached thread. Java
 * exceptions met on either path are cleared and turned into test failures.
 */
#include "android_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <vyn_standin/log_capture.h>

// Declared here because HostEnvironment::SetUp calls it by hand, in place of the call the VM makes
// when Java code loads a library.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM *vm, void *reserved);

// The VM handles its own faults through SIGSEGV and keeps its allocations, as do Mesa and
// Xlib for the life of the process.
extern "C" const char *__asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libjvm.so\nleak:libjli.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n"
           "leak:libGLdispatch\nleak:libEGL.so\nleak:libGLESv2.so\nleak:libdrm\nleak:swrast_dri.so\n"
           "leak:libX11\nleak:libxcb\n";
}

namespace {

// Mesa keeps allocations for the life of the process; pinning its modules keeps them mapped
// after EGL closes them, so the leak checker can name (and skip) what they still hold.
const bool g_pinned = [] {
    // The handles are dropped and no dlclose follows, which is what keeps the modules mapped. A
    // module that cannot be found is simply passed over.
    for (const char *name : { "libEGL.so", "libGLESv2.so", "libEGL_mesa.so.0",
                              "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" }) {
        dlopen(name, RTLD_NOW | RTLD_GLOBAL);
    }
    return true;
}();

} // namespace

namespace androidtest {

JavaVM *vm = nullptr;
// A JNIEnv is valid only on the thread it belongs to, so work on another thread must use the one
// OnUiThread passes in.
JNIEnv *env = nullptr;

namespace {

constexpr const char *kActivity = "org/libvyn/app/VYNActivity";
pid_t g_xvfb = -1;

// JNI allows very few calls while an exception is pending. Clearing it here lets the caller go on,
// for instance to delete its local references.
void FailOnException(JNIEnv *e, const char *what)
{
    if (e->ExceptionCheck()) {
        e->ExceptionDescribe();
        e->ExceptionClear();
        ADD_FAILURE() << "Java exception in " << what;
    }
}

// Gives null, with a test failure recorded, when the class or the method is not found. The class
// comes back through out as a local reference that the caller has to delete, even if the method
// lookup failed.
jmethodID StaticMethod(JNIEnv *e, const char *cls, const char *name, const char *sig, jclass *out)
{
    *out = e->FindClass(cls);
    if (!*out) {
        FailOnException(e, cls);
        return nullptr;
    }
    jmethodID id = e->GetStaticMethodID(*out, name, sig);
    if (!id) {
        FailOnException(e, name);
    }
    return id;
}

// Xvfb on a display it picks itself; the number comes back through -displayfd.
bool StartXServer()
{
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    // The fork comes before the VM is created, so the child never holds a copy of a running VM.
    g_xvfb = fork();
    if (g_xvfb == 0) {
        close(fds[0]);
        char fd_text[16];
        snprintf(fd_text, sizeof(fd_text), "%d", fds[1]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text, "-screen", "0", "1280x720x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        // Reached only if Xvfb could not be executed. _exit skips the exit handlers and stdio
        // buffers inherited from the test process.
        _exit(127);
    }
    // The parent must close its copy of the write end: otherwise, if the child dies without
    // writing, the read below would wait for ever instead of seeing end of file.
    close(fds[1]);
    char text[32] = {};
    size_t got = 0;
    // Reads byte by byte up to the newline, leaving room for the terminator. The answer "99\n"
    // gives got = 2 and DISPLAY ":99"; no digits at all means the server did not start.
    while (got < sizeof(text) - 1) {
        const ssize_t n = read(fds[0], text + got, 1);
        if (n <= 0 || text[got] == '\n') {
            break;
        }
        ++got;
    }
    close(fds[0]);
    text[got] = '\0';
    if (got == 0) {
        return false;
    }
    std::string display = std::string(":") + text;
    setenv("DISPLAY", display.c_str(), 1);
    return true;
}

} // namespace

void CallVoid(const char *cls, const char *name, const char *sig, ...)
{
    jclass c;
    if (jmethodID id = StaticMethod(env, cls, name, sig, &c)) {
        va_list args;
        va_start(args, sig);
        env->CallStaticVoidMethodV(c, id, args);
        va_end(args);
        FailOnException(env, name);
    }
    env->DeleteLocalRef(c);
}

jint CallInt(const char *cls, const char *name, const char *sig, ...)
{
    jclass c;
    // This value is what the caller sees if the class or method is not found, so a failed lookup
    // is not mistaken for a plain 0.
    jint result = -12345;
    if (jmethodID id = StaticMethod(env, cls, name, sig, &c)) {
        va_list args;
        va_start(args, sig);
        result = env->CallStaticIntMethodV(c, id, args);
        va_end(args);
        FailOnException(env, name);
    }
    env->DeleteLocalRef(c);
    return result;
}

std::string CallString(const char *cls, const char *name, const char *sig, ...)
{
    jclass c;
    // "<error>" remains when the lookup fails, while a null result reads "<null>"; both can be
    // told from an empty string.
    std::string text = "<error>";
    if (jmethodID id = StaticMethod(env, cls, name, sig, &c)) {
        va_list args;
        va_start(args, sig);
        auto value = static_cast<jstring>(env->CallStaticObjectMethodV(c, id, args));
        va_end(args);
        FailOnException(env, name);
        if (!value) {
            text = "<null>";
        } else {
            const char *chars = env->GetStringUTFChars(value, nullptr);
            text = chars;
            env->ReleaseStringUTFChars(value, chars);
            env->DeleteLocalRef(value);
        }
    }
    env->DeleteLocalRef(c);
    return text;
}

std::string HostCalls()
{
    return CallString("org/libvyn/test/Host", "calls", "()Ljava/lang/String;");
}

int HostCount(const char *prefix)
{
    jstring p = env->NewStringUTF(prefix);
    const int n = CallInt("org/libvyn/test/Host", "count", "(Ljava/lang/String;)I", p);
    env->DeleteLocalRef(p);
    return n;
}

void HostClear()
{
    CallVoid("org/libvyn/test/Host", "clear", "()V");
}

void SetSurfaceHandle(int64_t handle)
{
    CallVoid(kActivity, "setSurfaceHandle", "(J)V", jlong(handle));
}

void OnUiThread(const std::function<void(JNIEnv *)> &work)
{
    // Capturing by reference works because join keeps this frame alive until the thread ends. It
    // also means that what the work queued or recorded is there when the function returns.
    std::thread ui([&] {
        JNIEnv *ui_env = nullptr;
        JavaVMAttachArgs args{ JNI_VERSION_1_8, const_cast<char *>("ui-thread"), nullptr };
        ASSERT_EQ(vm->AttachCurrentThread(reinterpret_cast<void **>(&ui_env), &args), JNI_OK);
        work(ui_env);
        FailOnException(ui_env, "UI thread");
        vm->DetachCurrentThread();
    });
    ui.join();
}

void UiNative(const char *name, const char *sig, std::initializer_list<jvalue> args)
{
    // CallStaticVoidMethodA reads a plain jvalue array without a length, so the values must match
    // the signature in number, order and type.
    std::vector<jvalue> values(args);
    OnUiThread([&](JNIEnv *e) {
        // Looked up again on this thread, since local references may not cross threads.
        jclass c;
        if (jmethodID id = StaticMethod(e, kActivity, name, sig, &c)) {
            e->CallStaticVoidMethodA(c, id, values.data());
            FailOnException(e, name);
        }
        e->DeleteLocalRef(c);
    });
}

bool Logged(int priority, const char *tag, const char *text)
{
    char line[VYN_STANDIN_LOG_TEXT_MAX];
    char line_tag[VYN_STANDIN_LOG_TAG_MAX];
    const int n = vyn_standin_log_count();
    for (int i = 0; i < n; ++i) {
        int prio = -1;
        if (vyn_standin_log_entry(i, &prio, line_tag, sizeof(line_tag), line, sizeof(line)) && prio == priority &&
            strcmp(line_tag, tag) == 0 && strcmp(line, text) == 0) {
            return true;
        }
    }
    return false;
}

std::vector<VYN_Event> DrainEvents()
{
    std::vector<VYN_Event> events;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        // Copies the event structure only. Pointers inside it, such as the text of a text input
        // event, are not kept alive.
        events.push_back(event);
    }
    return events;
}

int CountEvents(const std::vector<VYN_Event> &events, uint32_t type)
{
    int n = 0;
    for (const VYN_Event &event : events) {
        n += event.type == type;
    }
    return n;
}

void HostEnvironment::SetUp()
{
    // The server comes first so that DISPLAY is set before anything opens a display.
    ASSERT_TRUE(StartXServer()) << "Xvfb did not start";
    static std::string path_option = std::string("-Djava.class.path=") + VYN_JAVA_STANDIN_CLASSES;
    JavaVMOption options[] = {
        { const_cast<char *>(path_option.c_str()), nullptr },
        { const_cast<char *>("-Xcheck:jni"), nullptr },
        { const_cast<char *>("-Xrs"), nullptr },
        { const_cast<char *>("-Xmx64m"), nullptr },
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void **>(&env), &args), JNI_OK);
    // 0x10004 is JNI_VERSION_1_4, the version the library answers with. The classes' own setup
    // calls follow it.
    ASSERT_EQ(JNI_OnLoad(vm, nullptr), 0x10004);
    CallVoid(kActivity, "nativeSetupJNI", "()V");
    CallVoid("org/libvyn/app/VYNAudioManager", "nativeSetupJNI", "()V");
    CallVoid("org/libvyn/app/VYNControllerManager", "nativeSetupJNI", "()V");
}

void HostEnvironment::TearDown()
{
    // Each part is checked on its own, so a SetUp that stopped half-way is still undone. waitpid
    // reaps the server so it does not linger as a zombie.
    if (vm) {
        vm->DestroyJavaVM();
        vm = nullptr;
        env = nullptr;
    }
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = -1;
    }
}

} // namespace androidtest

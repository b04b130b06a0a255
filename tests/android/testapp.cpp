// The application the JVM tests start through nativeRunMain: entry functions that record
// their arguments, and one that runs an event loop and reports what it sees to the Java host.
#include <jni.h>
#include <string.h>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

constexpr int kMaxArgs = 8;
constexpr int kArgText = 64;
int g_argc = -1;
char g_argv[kMaxArgs][kArgText];
bool g_argv_terminated = false;

// Reports to org.libvyn.test.AppEvents through the calling thread's environment.
void Report(const char *method, const char *signature, int type)
{
    JNIEnv *env = static_cast<JNIEnv *>(VYN_GetAndroidJNIEnv());
    if (!env) {
        return;
    }
    jclass cls = env->FindClass("org/libvyn/test/AppEvents");
    if (env->ExceptionCheck() || !cls) {
        env->ExceptionClear();
        return;
    }
    jmethodID id = env->GetStaticMethodID(cls, method, signature);
    if (env->ExceptionCheck() || !id) {
        env->ExceptionClear();
    } else if (strcmp(signature, "()V") == 0) {
        env->CallStaticVoidMethod(cls, id);
    } else {
        env->CallStaticVoidMethod(cls, id, jint(type));
    }
    env->ExceptionClear();
    env->DeleteLocalRef(cls);
}

bool VYNCALL Watch(void *, VYN_Event *event)
{
    if (event->type >= VYN_EVENT_TERMINATING && event->type <= VYN_EVENT_DID_ENTER_FOREGROUND) {
        Report("seen", "(I)V", static_cast<int>(event->type));
    }
    return true;
}

} // namespace

extern "C" {

// Records argc and argv; returns 40 + argc so the caller can see the value came back.
VYN_DECLSPEC int VYNCALL VYN_TestMain(int argc, char *argv[])
{
    g_argc = argc;
    for (int i = 0; i < argc && i < kMaxArgs; ++i) {
        strncpy(g_argv[i], argv[i], kArgText - 1);
        g_argv[i][kArgText - 1] = '\0';
    }
    g_argv_terminated = argv[argc] == nullptr;
    return 40 + argc;
}

VYN_DECLSPEC int VYNCALL testapp_argc(void) { return g_argc; }
VYN_DECLSPEC const char *VYNCALL testapp_arg(int i) { return (i >= 0 && i < kMaxArgs) ? g_argv[i] : nullptr; }
VYN_DECLSPEC bool VYNCALL testapp_argv_terminated(void) { return g_argv_terminated; }

// Waits for events until QUIT. Returns 0 when TERMINATING came before QUIT, else a code.
VYN_DECLSPEC int VYNCALL VYN_TestLifecycle(int, char *[])
{
    if (!VYN_Init(VYN_INIT_EVENTS)) {
        return 10;
    }
    VYN_AddEventWatch(Watch, nullptr);
    Report("ready", "()V", 0);
    int result = 11;
    VYN_Event event;
    while (VYN_WaitEvent(&event)) {
        if (event.type == VYN_EVENT_LOCALE_CHANGED) {
            Report("seen", "(I)V", static_cast<int>(event.type));
        }
        if (event.type == VYN_EVENT_QUIT) {
            Report("seen", "(I)V", static_cast<int>(event.type));
            result = 0;
            break;
        }
    }
    VYN_RemoveEventWatch(Watch, nullptr);
    VYN_Quit();
    return result;
}

} // extern "C"

// The system side of a thread: pthread creation and what runs first and last on it.
#include "VYN_internal.h"
#include "android/jni_bridge.h"
#include "platform/thread/thread_internal.h"

#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <string.h>

namespace {

using SetNameFunc = int (*)(pthread_t, const char *);

// Looked up once; nullptr when the C library has no naming function.
SetNameFunc g_setname = nullptr;
pthread_once_t g_setname_once = PTHREAD_ONCE_INIT;

void LookUpSetName()
{
    g_setname = reinterpret_cast<SetNameFunc>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
}

// Linux limits names to 15 characters and refuses longer ones outright.
void SetSystemName(const char *name)
{
    if (!name || !g_setname) {
        return;
    }
    if (g_setname(pthread_self(), name) == ERANGE) {
        char cut[16];
        strncpy(cut, name, sizeof(cut) - 1);
        cut[sizeof(cut) - 1] = '\0';
        g_setname(pthread_self(), cut);
    }
}

// Process signals belong to the main thread, not to library threads.
void BlockProcessSignals()
{
    static const int kSignals[] = { SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM,
                                    SIGTERM, SIGWINCH, SIGVTALRM, SIGPROF };
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : kSignals) {
        sigaddset(&mask, sig);
    }
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

void *RunThread(void *arg)
{
    VYN_Thread *thread = static_cast<VYN_Thread *>(arg);

    // The bridge logs an attach failure itself; the thread runs on without Java.
    Android_JNI_SetupThread();
    SetSystemName(thread->name);
    BlockProcessSignals();

    thread->status = thread->entry(thread->userdata);

    VYN_CleanupTLS();

    // Whichever of finishing and detaching comes second frees the object.
    if (!VYN_CompareAndSwapAtomicInt(&thread->state, VYN_THREAD_ALIVE, VYN_THREAD_COMPLETE)) {
        if (VYN_GetAtomicInt(&thread->state) == VYN_THREAD_DETACHED) {
            vyn::thread::FreeObject(thread);
        }
    }
    return nullptr;
}

} // namespace

namespace vyn::thread {

bool StartSystemThread(VYN_Thread *thread)
{
    pthread_once(&g_setname_once, LookUpSetName);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return VYN_SetError("Couldn't initialize pthread attributes");
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE);
    if (thread->stacksize) {
        pthread_attr_setstacksize(&attr, thread->stacksize);
    }
    const int rc = pthread_create(&thread->handle, &attr, RunThread, thread);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        return VYN_SetError("Not enough resources to create thread");
    }
    thread->threadid = static_cast<VYN_ThreadID>(thread->handle);
    return true;
}

void FreeObject(VYN_Thread *thread)
{
    VYN_free(thread->name);
    VYN_free(thread);
}

} // namespace vyn::thread

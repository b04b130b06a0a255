#include "VYN_internal.h"

#include <android/log.h>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "events/events_internal.h"

// The lifecycle command queue: the host's threads post pause, resume, low memory and destroy
// (and every added event posts a wake-up); only the application thread takes them, in the
// lifecycle pump. It has its own mutex and semaphore so the UI thread never waits for the
// application thread.
//
// The activity mutex, the lifecycle mutex and the semaphore are created by the first activity
// setup and kept for the life of the process. A new activity instance reuses them: creating
// them anew would strand an application thread still blocked in the old semaphore, and
// destroying them at shutdown would leave natives that still arrive with a dead lock.

VYN_Mutex *Android_ActivityMutex = nullptr;

namespace {

constexpr int kMaxCommands = 5;

VYN_Mutex *g_lifecycle_mutex = nullptr;
VYN_Semaphore *g_lifecycle_sem = nullptr;
uint32_t g_commands[kMaxCommands];
int g_num_commands = 0;

bool Pending(uint32_t command)
{
    for (int i = 0; i < g_num_commands; ++i) {
        if (g_commands[i] == command) {
            return true;
        }
    }
    return false;
}

void RemoveAt(int index)
{
    for (int i = index + 1; i < g_num_commands; ++i) {
        g_commands[i - 1] = g_commands[i];
    }
    --g_num_commands;
}

// Removes the first pending `command`; true when there was one.
bool RemoveFirst(uint32_t command)
{
    for (int i = 0; i < g_num_commands; ++i) {
        if (g_commands[i] == command) {
            RemoveAt(i);
            return true;
        }
    }
    return false;
}

// Event-queue hooks: the lifecycle queue is where the application thread sleeps.
void PumpNoWait(void)
{
    Android_PumpLifecycle(0);
}

void WaitForActivity(int64_t timeoutNS)
{
    Android_PumpLifecycle(timeoutNS);
}

void Wake(void)
{
    Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_WAKE);
}

int32_t TimeoutMS(int64_t timeoutNS)
{
    if (timeoutNS < 0) {
        return -1;
    }
    // Round up so a short remainder still sleeps instead of spinning.
    const int64_t ms = (timeoutNS + VYN_NS_PER_MS - 1) / VYN_NS_PER_MS;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

} // namespace

bool Android_SetupLifecycle(void)
{
    if (!Android_ActivityMutex) {
        Android_ActivityMutex = VYN_CreateMutex();
        if (!Android_ActivityMutex) {
            __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "failed to create Android_ActivityMutex mutex");
        }
    }
    if (!g_lifecycle_mutex) {
        g_lifecycle_mutex = VYN_CreateMutex();
        if (!g_lifecycle_mutex) {
            __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "failed to create Android_LifecycleMutex mutex");
        }
    }
    if (!g_lifecycle_sem) {
        g_lifecycle_sem = VYN_CreateSemaphore(0);
        if (!g_lifecycle_sem) {
            __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG,
                                "failed to create Android_LifecycleEventSem semaphore");
        }
    }
    if (!g_lifecycle_mutex || !g_lifecycle_sem) {
        return false;
    }
    // A new activity starts from an empty queue; an application thread that still waits
    // keeps waiting on the same semaphore and sees the new activity's commands.
    VYN_LockMutex(g_lifecycle_mutex);
    g_num_commands = 0;
    VYN_UnlockMutex(g_lifecycle_mutex);
    Android_QuitLifecyclePump();

    VYN_event_hooks.platform_pump.store(PumpNoWait);
    VYN_event_hooks.platform_wait.store(WaitForActivity);
    VYN_event_hooks.platform_wake.store(Wake);
    return true;
}

void Android_QuitLifecycle(void)
{
    VYN_event_hooks.platform_wake.store(nullptr);
    VYN_event_hooks.platform_wait.store(nullptr);
    VYN_event_hooks.platform_pump.store(nullptr);
    if (g_lifecycle_mutex) {
        VYN_LockMutex(g_lifecycle_mutex);
        g_num_commands = 0;
        VYN_UnlockMutex(g_lifecycle_mutex);
    }
}

void Android_PostLifecycleCommand(uint32_t command)
{
    if (!g_lifecycle_mutex || !g_lifecycle_sem || command > VYN_ANDROID_LIFECYCLE_DESTROY) {
        return;
    }
    bool add = true;
    VYN_LockMutex(g_lifecycle_mutex);
    switch (command) {
    case VYN_ANDROID_LIFECYCLE_WAKE:
    case VYN_ANDROID_LIFECYCLE_LOWMEMORY:
        add = !Pending(command);
        break;
    case VYN_ANDROID_LIFECYCLE_PAUSE:
        add = !RemoveFirst(VYN_ANDROID_LIFECYCLE_RESUME);
        break;
    case VYN_ANDROID_LIFECYCLE_RESUME:
        add = !RemoveFirst(VYN_ANDROID_LIFECYCLE_PAUSE);
        break;
    case VYN_ANDROID_LIFECYCLE_DESTROY:
        g_num_commands = 0;
        break;
    default:
        break;
    }
    if (add && g_num_commands == kMaxCommands) {
        // Full (a run of pauses without resumes): a repeated pause adds nothing the first
        // one does not already say, and the other kinds are each pending at most once.
        add = false;
    }
    if (add) {
        g_commands[g_num_commands++] = command;
    }
    VYN_UnlockMutex(g_lifecycle_mutex);
    if (add) {
        VYN_SignalSemaphore(g_lifecycle_sem);
    }
}

bool Android_TakeLifecycleCommand(uint32_t *command, int64_t timeoutNS)
{
    if (!g_lifecycle_mutex || !g_lifecycle_sem) {
        return false;
    }
    const int32_t ms = TimeoutMS(timeoutNS);
    for (;;) {
        if (!VYN_WaitSemaphoreTimeout(g_lifecycle_sem, ms)) {
            return false;
        }
        bool got = false;
        VYN_LockMutex(g_lifecycle_mutex);
        if (g_num_commands > 0) {
            if (command) {
                *command = g_commands[0];
            }
            RemoveAt(0);
            got = true;
        }
        VYN_UnlockMutex(g_lifecycle_mutex);
        if (got) {
            return true;
        }
        // The command behind this signal was cancelled: wait again.
    }
}

int Android_GetPendingLifecycleCommands(uint32_t *commands, int max)
{
    if (!g_lifecycle_mutex) {
        return 0;
    }
    VYN_LockMutex(g_lifecycle_mutex);
    const int count = g_num_commands;
    for (int i = 0; i < count && i < max && commands; ++i) {
        commands[i] = g_commands[i];
    }
    VYN_UnlockMutex(g_lifecycle_mutex);
    return count;
}

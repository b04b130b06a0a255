// The joystick lock. Application threads, the event pump and the input threads of the
// backends all take it. The mutex is created on first use and then kept for the rest of the
// process: destroying it when the subsystem is down would race with a thread that is just
// arriving (an input callback during shutdown) and let it lock freed memory.
#include "VYN_internal.h"

#include <atomic>

#include "joystick/joystick_internal.h"

namespace {

std::atomic<VYN_Mutex *> g_lock{ nullptr };
std::atomic<int> g_waiting{ 0 };
// Changed only by the thread holding the mutex.
std::atomic<int> g_depth{ 0 };

VYN_Mutex *LockMutex()
{
    VYN_Mutex *mutex = g_lock.load(std::memory_order_acquire);
    if (mutex) {
        return mutex;
    }
    VYN_Mutex *created = VYN_CreateMutex();
    if (!created) {
        return nullptr;
    }
    VYN_Mutex *expected = nullptr;
    if (!g_lock.compare_exchange_strong(expected, created, std::memory_order_acq_rel)) {
        VYN_DestroyMutex(created); // another thread was first
        return expected;
    }
    return created;
}

} // namespace

VYN_Mutex *VYN_GetJoystickLockMutex(void)
{
    return LockMutex();
}

void VYN_LockJoysticks(void)
{
    VYN_Mutex *mutex = LockMutex();
    g_waiting.fetch_add(1, std::memory_order_relaxed);
    VYN_LockMutex(mutex);
    g_waiting.fetch_sub(1, std::memory_order_relaxed);
    g_depth.fetch_add(1, std::memory_order_relaxed);
}

void VYN_UnlockJoysticks(void)
{
    VYN_Mutex *mutex = g_lock.load(std::memory_order_acquire);
    if (!mutex) {
        return;
    }
    g_depth.fetch_sub(1, std::memory_order_relaxed);
    VYN_UnlockMutex(mutex);
}

bool VYN_JoysticksLocked(void)
{
    return g_depth.load(std::memory_order_relaxed) > 0;
}

void VYN_AssertJoysticksLocked(void)
{
    VYN_assert(VYN_JoysticksLocked());
}

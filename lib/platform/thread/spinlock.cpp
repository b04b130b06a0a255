// Spinlocks: an int exchanged between 0 (free) and 1 (held).
#include "VYN_internal.h"

namespace {

inline void CpuPauseHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

} // namespace

bool VYN_TryLockSpinlock(VYN_SpinLock *lock)
{
    return __atomic_exchange_n(lock, 1, __ATOMIC_SEQ_CST) == 0;
}

void VYN_LockSpinlock(VYN_SpinLock *lock)
{
    // Spin briefly with the processor hint, then give the CPU away while the holder runs.
    int attempts = 0;
    while (!VYN_TryLockSpinlock(lock)) {
        if (attempts < 32) {
            CpuPauseHint();
            ++attempts;
        } else {
            VYN_Delay(0);
        }
    }
}

void VYN_UnlockSpinlock(VYN_SpinLock *lock)
{
    __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
}

// Counting semaphores private to the process, timed on the monotonic clock.
#include "VYN_internal.h"
#include "platform/thread/sync_internal.h"
#include "platform/thread/timeout_internal.h"

#include <errno.h>

namespace {

#if defined(__ANDROID__) || (defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 30)))
// Deadlines are built on this clock, so its conditions must stay in step with the branches in
// TimedWait.
constexpr clockid_t kDeadlineClock = CLOCK_MONOTONIC;
#else
// No monotonic variant in this C library.
constexpr clockid_t kDeadlineClock = CLOCK_REALTIME;
#endif

// The deadline is an absolute time; returns 0 once a count is taken, or -1 with the reason in
// errno.
int TimedWait(sem_t *sem, const struct timespec *deadline)
{
#if defined(__ANDROID__)
    return sem_timedwait_monotonic_np(sem, deadline);
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 30))
    return sem_clockwait(sem, CLOCK_MONOTONIC, deadline);
#else
    return sem_timedwait(sem, deadline);
#endif
}

} // namespace

// The initial value is how many waits can succeed before the first signal; one above the system's
// limit makes sem_init fail.
VYN_Semaphore *VYN_CreateSemaphore(uint32_t initial_value)
{
    VYN_Semaphore *sem = static_cast<VYN_Semaphore *>(VYN_calloc(1, sizeof(VYN_Semaphore)));
    if (!sem) {
        return nullptr;
    }
    if (sem_init(&sem->sem, 0, initial_value) < 0) {
        VYN_SetError("sem_init() failed");
        VYN_free(sem);
        return nullptr;
    }
    return sem;
}

void VYN_DestroySemaphore(VYN_Semaphore *sem)
{
    if (sem) {
        sem_destroy(&sem->sem);
        VYN_free(sem);
    }
}

// Zero polls, a negative timeout waits without limit, and a positive one waits that many
// milliseconds. True means one count was taken; false covers both timeout and error.
bool VYN_WaitSemaphoreTimeout(VYN_Semaphore *sem, int32_t timeoutMS)
{
    // Nothing was taken, so this must not report success.
    if (!sem) {
        return VYN_SetInvalidParamError("sem");
    }
    int rc;
    if (timeoutMS == 0) {
        do {
            // A signal handler can interrupt the call without a count being taken, so EINTR means
            // try again.
            rc = sem_trywait(&sem->sem);
        } while (rc < 0 && errno == EINTR);
        return rc == 0;
    }
    if (timeoutMS < 0) {
        do {
            rc = sem_wait(&sem->sem);
        } while (rc < 0 && errno == EINTR);
        return rc == 0;
    }
    // One deadline for all attempts, so a restart after a signal does not extend the wait.
    const struct timespec deadline = vyn::DeadlineAfterMS(kDeadlineClock, timeoutMS);
    do {
        rc = TimedWait(&sem->sem, &deadline);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool VYN_WaitSemaphore(VYN_Semaphore *sem)
{
    return VYN_WaitSemaphoreTimeout(sem, -1);
}

bool VYN_TryWaitSemaphore(VYN_Semaphore *sem)
{
    return VYN_WaitSemaphoreTimeout(sem, 0);
}

// Adds one count, releasing a waiter if there is one; a signal sent before the wait is not lost.
void VYN_SignalSemaphore(VYN_Semaphore *sem)
{
    if (sem) {
        sem_post(&sem->sem);
    }
}

// A snapshot only: other threads may change the count before the caller uses it.
uint32_t VYN_GetSemaphoreValue(VYN_Semaphore *sem)
{
    if (!sem) {
        return 0;
    }
    int value = 0;
    sem_getvalue(&sem->sem, &value);
    // POSIX allows a negative value to report the number of waiters; that is shown as 0.
    return value < 0 ? 0 : static_cast<uint32_t>(value);
}

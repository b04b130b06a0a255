// Condition variables, timed on the monotonic clock.
#include "VYN_internal.h"
#include "platform/thread/sync_internal.h"
#include "platform/thread/timeout_internal.h"

#include <errno.h>

// Wraps pthread condition variables in heap objects that waiters use together with a VYN_Mutex.
// Creation ties the object to the monotonic clock, and timed waits compute their deadline on that
// same clock. Waiting without a limit is the timed wait with a negative timeout. Signal, broadcast
// and destroy ignore a null handle, whereas a wait reports it as an error.
VYN_Condition *VYN_CreateCondition(void)
{
    VYN_Condition *cond = static_cast<VYN_Condition *>(VYN_calloc(1, sizeof(VYN_Condition)));
    if (!cond) {
        return nullptr;
    }
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must match the clock used for the deadline in VYN_WaitConditionTimeout; otherwise the
    // timeouts would be measured against an unrelated time.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    const int rc = pthread_cond_init(&cond->id, &attr);
    pthread_condattr_destroy(&attr);
    if (rc != 0) {
        VYN_SetError("pthread_cond_init() failed");
        VYN_free(cond);
        return nullptr;
    }
    return cond;
}

// No thread may still be waiting on the condition when it is destroyed.
void VYN_DestroyCondition(VYN_Condition *cond)
{
    if (cond) {
        pthread_cond_destroy(&cond->id);
        VYN_free(cond);
    }
}

void VYN_SignalCondition(VYN_Condition *cond)
{
    if (cond) {
        pthread_cond_signal(&cond->id);
    }
}

void VYN_BroadcastCondition(VYN_Condition *cond)
{
    if (cond) {
        pthread_cond_broadcast(&cond->id);
    }
}

// The caller must hold the mutex; it is released during the wait and held again on return, even
// after a timeout. Wake-ups can be spurious, so recheck the awaited state in a loop.
bool VYN_WaitConditionTimeout(VYN_Condition *cond, VYN_Mutex *mutex, int32_t timeoutMS)
{
    // Nothing was waited for, so this must not look like a wake-up.
    if (!cond) {
        return VYN_SetInvalidParamError("cond");
    }
    if (!mutex) {
        return VYN_SetInvalidParamError("mutex");
    }
    if (timeoutMS < 0) {
        int rc;
        do {
            rc = pthread_cond_wait(&cond->id, &mutex->id);
        } while (rc == EINTR);
        return true;
    }
    // The deadline is absolute, so repeating the wait does not lengthen it.
    const struct timespec deadline = vyn::DeadlineAfterMS(CLOCK_MONOTONIC, timeoutMS);
    int rc;
    do {
        rc = pthread_cond_timedwait(&cond->id, &mutex->id, &deadline);
    } while (rc == EINTR);
    return rc != ETIMEDOUT;
}

bool VYN_WaitCondition(VYN_Condition *cond, VYN_Mutex *mutex)
{
    return VYN_WaitConditionTimeout(cond, mutex, -1);
}

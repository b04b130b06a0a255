// Scheduling policy and priority of the calling thread.
#include "VYN_internal.h"

#include <pthread.h>
#include <sched.h>
#include <string.h>

namespace {

// Sets the scheduling policy and priority of the calling thread as one read-modify-write: the
// current policy and parameters are read, ChoosePolicy picks the policy, the priority is scaled
// into that policy's range, and both are written back together. Hints can override the policy, so
// the numeric range is known only after that choice.
bool IsDefinedPriority(VYN_ThreadPriority priority)
{
    return priority >= VYN_THREAD_PRIORITY_LOW && priority <= VYN_THREAD_PRIORITY_TIME_CRITICAL;
}

// The policy hint is applied last and beats the choice made from the priority; unrecognised text
// leaves that choice standing. A priority outside the defined range starts from the current
// policy.
int ChoosePolicy(VYN_ThreadPriority priority, int current_policy)
{
    const bool force_realtime = VYN_GetHintBoolean("VYN_THREAD_FORCE_REALTIME_TIME_CRITICAL", false);
    int policy;
    if (force_realtime && priority == VYN_THREAD_PRIORITY_TIME_CRITICAL) {
        policy = SCHED_RR;
    } else if (IsDefinedPriority(priority)) {
        policy = SCHED_OTHER;
    } else {
        policy = current_policy;
    }
    const char *hint = VYN_GetHint("VYN_THREAD_PRIORITY_POLICY");
    if (hint) {
        if (strcmp(hint, "current") == 0) {
            policy = current_policy;
        } else if (strcmp(hint, "other") == 0) {
            policy = SCHED_OTHER;
        } else if (strcmp(hint, "rr") == 0) {
            policy = SCHED_RR;
        } else if (strcmp(hint, "fifo") == 0) {
            policy = SCHED_FIFO;
        }
    }
    return policy;
}

} // namespace

bool VYN_SetCurrentThreadPriority(VYN_ThreadPriority priority)
{
    const pthread_t self = pthread_self();
    int current_policy;
    struct sched_param sched;
    // Also fills sched, whose priority the default case below passes back unchanged.
    if (pthread_getschedparam(self, &current_policy, &sched) != 0) {
        return VYN_SetError("pthread_getschedparam() failed");
    }
    const int policy = ChoosePolicy(priority, current_policy);

    const int min_priority = sched_get_priority_min(policy);
    const int max_priority = sched_get_priority_max(policy);
    const int span = max_priority - min_priority;
    switch (priority) {
    case VYN_THREAD_PRIORITY_LOW:
        sched.sched_priority = min_priority;
        break;
    case VYN_THREAD_PRIORITY_NORMAL:
        // On Linux SCHED_RR runs from 1 to 99, so span is 98: normal becomes 1 + 49 = 50 and high
        // 1 + 49 + 24 = 74.
        sched.sched_priority = min_priority + span / 2;
        break;
    case VYN_THREAD_PRIORITY_HIGH:
        sched.sched_priority = min_priority + span / 2 + span / 4;
        break;
    case VYN_THREAD_PRIORITY_TIME_CRITICAL:
        sched.sched_priority = max_priority;
        break;
    default:
        // Not a priority we know: keep the current one.
        break;
    }
    if (pthread_setschedparam(self, policy, &sched) != 0) {
        return VYN_SetError("pthread_setschedparam() failed");
    }
    return true;
}

// Millisecond time-outs of the timed waits turned into absolute deadlines.
#pragma once

#include <stdint.h>
#include <time.h>

namespace vyn {

// Deadline timeoutMS milliseconds from now on the given clock. Deadlines of the library's
// waits use the monotonic clock, so a wall-clock step cannot stretch or cut a wait.
inline struct timespec DeadlineAfterMS(clockid_t clock, int32_t timeoutMS)
{
    struct timespec now;
    clock_gettime(clock, &now);
    const int64_t ns = static_cast<int64_t>(timeoutMS) * 1000000;
    int64_t sec = static_cast<int64_t>(now.tv_sec) + ns / 1000000000;
    int64_t nsec = static_cast<int64_t>(now.tv_nsec) + ns % 1000000000;
    if (nsec >= 1000000000) {
        nsec -= 1000000000;
        sec += 1;
    }
    struct timespec deadline;
    deadline.tv_sec = static_cast<time_t>(sec);
    deadline.tv_nsec = static_cast<long>(nsec);
    return deadline;
}

} // namespace vyn

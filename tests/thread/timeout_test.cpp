// Millisecond time-outs turned into deadlines.
#include <gtest/gtest.h>

#include "VYN_internal.h"
#include "platform/thread/timeout_internal.h"

namespace {

// Checks that a millisecond time-out becomes an absolute deadline by reading the same clock before
// and after the conversion and requiring the result to lie between the two readings plus the
// time-out. ToNS turns each timespec into one 64-bit count for these comparisons.
int64_t ToNS(const struct timespec &ts)
{
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TEST(Deadline, IsNormalisedAndLiesTheTimeOutAhead)
{
    const int32_t cases[] = { 0, 1, 999, 1000, 1001, 1500, 59999, INT32_MAX };
    for (int32_t ms : cases) {
        struct timespec before;
        clock_gettime(CLOCK_MONOTONIC, &before);
        const struct timespec deadline = vyn::DeadlineAfterMS(CLOCK_MONOTONIC, ms);
        struct timespec after;
        clock_gettime(CLOCK_MONOTONIC, &after);
        EXPECT_GE(deadline.tv_nsec, 0) << ms;
        EXPECT_LT(deadline.tv_nsec, 1000000000) << ms;
        // Widened before multiplying, since INT32_MAX ms is about 2.1e15 ns.
        const int64_t ahead = static_cast<int64_t>(ms) * 1000000;
        EXPECT_GE(ToNS(deadline), ToNS(before) + ahead) << ms;
        EXPECT_LE(ToNS(deadline), ToNS(after) + ahead) << ms;
    }
}

} // namespace

// The monotonic clock and its tick conversions.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

TEST(Ticks, FrequencyIsNanosecondsOrMicroseconds)
{
    const uint64_t frequency = VYN_GetPerformanceFrequency();
    EXPECT_TRUE(frequency == 1000000000u || frequency == 1000000u) << frequency;
}

// Each clock is compared only with its own previous reading, and equal readings pass because a
// coarse clock may not advance between calls. ASSERT stops at the first step backwards instead of
// reporting thousands.
TEST(Ticks, CountersNeverGoBackwards)
{
    uint64_t last_counter = VYN_GetPerformanceCounter();
    uint64_t last_ns = VYN_GetTicksNS();
    uint64_t last_ms = VYN_GetTicks();
    for (int i = 0; i < 10000; ++i) {
        const uint64_t counter = VYN_GetPerformanceCounter();
        const uint64_t ns = VYN_GetTicksNS();
        const uint64_t ms = VYN_GetTicks();
        ASSERT_GE(counter, last_counter);
        ASSERT_GE(ns, last_ns);
        ASSERT_GE(ms, last_ms);
        last_counter = counter;
        last_ns = ns;
        last_ms = ms;
    }
}

TEST(Ticks, MillisecondsAndNanosecondsAgree)
{
    // The millisecond reading is taken between two nanosecond readings, so it must lie between
    // their truncated values. With 2999999 before and 3000100 after, both 2 and 3 are correct.
    const uint64_t ns_before = VYN_GetTicksNS();
    const uint64_t ms = VYN_GetTicks();
    const uint64_t ns_after = VYN_GetTicksNS();
    EXPECT_GE(ms, ns_before / VYN_NS_PER_MS);
    EXPECT_LE(ms, ns_after / VYN_NS_PER_MS);
}

TEST(Ticks, ConversionMacrosWidenBeforeMultiplying)
{
    // 5000 ms is 5000000000 ns, which is above the 32-bit limit of 4294967295, so a product
    // computed in the argument's own type would wrap.
    EXPECT_EQ(VYN_MS_TO_NS(5000u), 5000000000ull);
    EXPECT_EQ(VYN_MS_TO_NS(0xFFFFFFFFu), 4294967295000000ull);
    EXPECT_EQ(VYN_SECONDS_TO_NS(3), 3000000000ull);
    EXPECT_EQ(VYN_US_TO_NS(7), 7000ull);
    // Conversions to coarser units drop the remainder: 2999999 ns is 2 ms, not 3.
    EXPECT_EQ(VYN_NS_TO_MS(2999999ull), 2ull);
    EXPECT_EQ(VYN_NS_TO_SECONDS(1999999999ull), 1ull);
    EXPECT_EQ(VYN_NS_TO_US(1999ull), 1ull);
}

} // namespace

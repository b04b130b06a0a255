// Delays sleep at least as long as asked (upper bounds are not checked: slow machines).
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

TEST(Delay, MillisecondDelayIsNotShort)
{
    const uint64_t start = VYN_GetTicksNS();
    VYN_Delay(15);
    EXPECT_GE(VYN_GetTicksNS() - start, 15 * VYN_NS_PER_MS);
}

TEST(Delay, NanosecondDelayIsNotShort)
{
    const uint64_t start = VYN_GetTicksNS();
    VYN_DelayNS(3 * VYN_NS_PER_MS + 500);
    EXPECT_GE(VYN_GetTicksNS() - start, 3 * VYN_NS_PER_MS + 500);
}

TEST(Delay, PreciseDelayIsNotShort)
{
    for (const uint64_t ns : { 1000ull, 250000ull, 1500000ull, 12000000ull }) {
        const uint64_t start = VYN_GetTicksNS();
        VYN_DelayPrecise(ns);
        EXPECT_GE(VYN_GetTicksNS() - start, ns) << ns;
    }
}

TEST(Delay, ZeroDelaysReturn)
{
    VYN_Delay(0);
    VYN_DelayNS(0);
    VYN_DelayPrecise(0);
    SUCCEED();
}

} // namespace

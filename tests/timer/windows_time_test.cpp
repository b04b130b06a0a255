// Windows FILETIME conversion.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

// Joins the two halves into one count. The high half is widened first, since shifting a 32-bit
// value by 32 is undefined.
uint64_t ToFileTime(VYN_Time t)
{
    uint32_t low = 0, high = 0;
    VYN_TimeToWindows(t, &low, &high);
    return (static_cast<uint64_t>(high) << 32) | low;
}

TEST(WindowsTime, EpochAndKnownValues)
{
    // FILETIME counts 100 ns units from 1601, and this is its value at the Unix epoch. A time of
    // 100 ns is thus one unit more.
    EXPECT_EQ(ToFileTime(0), 116444736000000000ull);
    EXPECT_EQ(ToFileTime(100), 116444736000000001ull);
    EXPECT_EQ(ToFileTime(-9000000000000000000LL), 26444736000000000ull);
    // Division by 100 truncates toward zero: INT64_MIN becomes -92233720368547758, and adding the
    // epoch offset gives 24211015631452242.
    EXPECT_EQ(ToFileTime(INT64_MIN), 24211015631452242ull);
    EXPECT_EQ(ToFileTime(INT64_MAX), 208678456368547758ull);
}

TEST(WindowsTime, RoundTripOfWholeUnits)
{
    // Only multiples of 100 ns survive the trip unchanged, so the values are all whole units.
    for (const VYN_Time t : { 0LL, 100LL, -100LL, 1704067200000000000LL, -9000000000000000000LL, 9000000000000000000LL }) {
        const uint64_t ft = ToFileTime(t);
        EXPECT_EQ(VYN_TimeFromWindows(static_cast<uint32_t>(ft), static_cast<uint32_t>(ft >> 32)), t);
    }
}

TEST(WindowsTime, FromWindowsClampsBeforeScaling)
{
    EXPECT_EQ(VYN_TimeFromWindows(0, 0), (24211015631452242LL - 116444736000000000LL) * 100);
    EXPECT_EQ(VYN_TimeFromWindows(0xFFFFFFFFu, 0xFFFFFFFFu), (208678456368547758LL - 116444736000000000LL) * 100);
    // With the top bit set, the count would be negative if read as signed. It must clamp to the
    // upper limit, not the lower one.
    EXPECT_EQ(VYN_TimeFromWindows(0, 0x80000000u), (208678456368547758LL - 116444736000000000LL) * 100);
}

TEST(WindowsTime, EitherHalfMayBeSkipped)
{
    uint32_t low = 0, high = 0;
    VYN_TimeToWindows(0, &low, nullptr);
    VYN_TimeToWindows(0, nullptr, &high);
    VYN_TimeToWindows(0, nullptr, nullptr);
    EXPECT_EQ((static_cast<uint64_t>(high) << 32) | low, 116444736000000000ull);
}

} // namespace

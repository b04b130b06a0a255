// Hint parsing and the vendor text.
#include <gtest/gtest.h>

#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "VYN_internal.h"
#include "platform/cpuinfo/cpuinfo_internal.h"

namespace {

// Calls the hint parser and the vendor text function directly, without setting a hint. Parser
// results are compared as whole 32-bit masks, so bits that belong to no known feature count too.
// The vendor text is checked against the processor's own answer on x86 and against a fixed word
// elsewhere.
TEST(CPUFeatureMask, ParsesItemsOverAllBits)
{
    struct Case {
        const char *hint;
        uint32_t expected;
    };
    // Items apply from left to right, starting with all bits set: "-all,neon,-neon" clears
    // everything, sets NEON and clears it again, giving 0. Items with other letter case or added
    // spaces match no name and change nothing.
    const Case cases[] = {
        { nullptr, 0xFFFFFFFFu },
        { "", 0xFFFFFFFFu },
        { "-all", 0 },
        { "-all,neon", VYN_CPU_HAS_NEON },
        { "-all,+arm-simd,sse42", VYN_CPU_HAS_ARMSIMD | VYN_CPU_HAS_SSE42 },
        { "-mmx", ~VYN_CPU_HAS_MMX },
        { "-mmx,mmx", 0xFFFFFFFFu },
        { "-all,neon,-neon", 0 },
        { ",,,-lsx,", ~VYN_CPU_HAS_LSX },
        { "-all,NEON,Neon, neon,neon ", 0 },
        { "-all,-,+", 0 },
        { "-avx512,-avx512f", ~VYN_CPU_HAS_AVX512F },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_ParseCPUFeatureMask(c.hint), c.expected) << (c.hint ? c.hint : "(null)");
    }
}

TEST(CPUVendor, MatchesTheProcessor)
{
    const char *vendor = VYN_GetCPUVendorText();
    ASSERT_NE(vendor, nullptr);
    EXPECT_LE(strlen(vendor), 12u);
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax, ebx, ecx, edx;
    ASSERT_TRUE(__get_cpuid(0, &eax, &ebx, &ecx, &edx));
    char expected[13] = {};
    // CPUID leaf 0 spreads the twelve characters over EBX, EDX and ECX in that order. The
    // thirteenth byte stays zero and ends the string.
    memcpy(expected, &ebx, 4);
    memcpy(expected + 4, &edx, 4);
    memcpy(expected + 8, &ecx, 4);
    EXPECT_STREQ(vendor, expected);
#else
    EXPECT_STREQ(vendor, "Unknown");
#endif
    // This compares pointers, not text: the second call has to return the same buffer.
    EXPECT_EQ(VYN_GetCPUVendorText(), vendor) << "computed once";
}

} // namespace

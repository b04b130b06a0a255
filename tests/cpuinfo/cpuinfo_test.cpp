// CPU counts, sizes and the feature mask with its "VYN_CPU_FEATURE_MASK" hint.
#include <gtest/gtest.h>

#include <unistd.h>

#include "VYN.h"

namespace {

// Collects the answers of the public feature queries into one mask and compares it under different
// hints. The bit positions are the test's own copy, so a query wired to the wrong feature shows up
// as a wrong bit. Tests take the mask detected without a hint as their base, which lets the same
// expectations hold on different processors. The library caches the mask, so a new hint takes
// effect only after VYN_Quit.
constexpr uint32_t ALTIVEC = 0x1, MMX = 0x2, SSE = 0x4, SSE2 = 0x8, SSE3 = 0x10, SSE41 = 0x20, SSE42 = 0x40,
                   AVX = 0x80, AVX2 = 0x100, NEON = 0x200, AVX512F = 0x400, ARMSIMD = 0x800, LSX = 0x1000,
                   LASX = 0x2000;

// The mask as seen through the public queries.
uint32_t ReportedFeatures()
{
    uint32_t mask = 0;
    mask |= VYN_HasAltiVec() ? ALTIVEC : 0;
    mask |= VYN_HasMMX() ? MMX : 0;
    mask |= VYN_HasSSE() ? SSE : 0;
    mask |= VYN_HasSSE2() ? SSE2 : 0;
    mask |= VYN_HasSSE3() ? SSE3 : 0;
    mask |= VYN_HasSSE41() ? SSE41 : 0;
    mask |= VYN_HasSSE42() ? SSE42 : 0;
    mask |= VYN_HasAVX() ? AVX : 0;
    mask |= VYN_HasAVX2() ? AVX2 : 0;
    mask |= VYN_HasNEON() ? NEON : 0;
    mask |= VYN_HasAVX512F() ? AVX512F : 0;
    mask |= VYN_HasARMSIMD() ? ARMSIMD : 0;
    mask |= VYN_HasLSX() ? LSX : 0;
    mask |= VYN_HasLASX() ? LASX : 0;
    return mask;
}

class CPUInfo : public ::testing::Test {
protected:
    // Quitting first drops a mask that an earlier test left cached; quitting afterwards keeps this
    // test's hint from reaching the next one.
    void SetUp() override { VYN_Quit(); }
    void TearDown() override { VYN_Quit(); }
};

TEST_F(CPUInfo, CountsAndSizes)
{
    EXPECT_GE(VYN_GetNumLogicalCPUCores(), 1);
    EXPECT_GT(VYN_GetSystemRAM(), 0);
    const int page = VYN_GetSystemPageSize();
    EXPECT_EQ(page, static_cast<int>(sysconf(_SC_PAGESIZE)));
    // A power of two has a single bit set, so subtracting one clears it and sets those below: 4096
    // & 4095 is 0, while 4097 & 4096 is not.
    EXPECT_EQ(page & (page - 1), 0) << "page size is a power of two";
    EXPECT_GT(VYN_GetCPUCacheLineSize(), 0);
    EXPECT_EQ(VYN_GetSIMDAlignment(), 16u);
    EXPECT_EQ(VYN_CACHELINE_SIZE, 128);
}

TEST_F(CPUInfo, DetectedFeaturesWithoutHint)
{
    const uint32_t features = ReportedFeatures();
#if defined(__aarch64__)
    // 0xA00 is NEON (0x200) plus ARMSIMD (0x800), and no other bit may be set.
    EXPECT_EQ(features, 0xA00u);
#elif defined(__x86_64__)
    // Never features of another architecture; the x86-64 baseline is always there.
    EXPECT_EQ(features & (NEON | ARMSIMD | ALTIVEC | LSX | LASX), 0u);
    EXPECT_EQ(features & (MMX | SSE | SSE2), MMX | SSE | SSE2);
    // The builtin returns an int that may be any non-zero value, so it is turned into a bool
    // before the comparison.
    EXPECT_EQ(VYN_HasAVX2(), static_cast<bool>(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(VYN_HasSSE42(), static_cast<bool>(__builtin_cpu_supports("sse4.2")));
#endif
}

TEST_F(CPUInfo, HintCanOnlyRemoveFeatures)
{
    // Read before any hint is set. Each expectation below is this mask with bits taken away, so
    // naming a feature the processor lacks never turns it on.
    const uint32_t detected = ReportedFeatures();
    struct Case {
        const char *hint;
        uint32_t expected;
    };
    // Parsing starts with everything allowed, so "sse" alone changes nothing. "-all,+sse2,avx"
    // clears the mask and allows two features again, leaving those of the two that were detected.
    // In "-sse4,-sse41" the first name is unknown and the second removes its bit.
    const Case cases[] = {
        { "", detected },
        { "-neon", detected & ~NEON },
        { "-all,neon", detected & NEON },
        { "sse", detected },
        { "all", detected },
        { "-all", 0u },
        { "-all,+sse2,avx", detected & (SSE2 | AVX) },
        { "-sse,-neon,,-mmx", detected & ~(SSE | NEON | MMX) },
        { "+neon,-neon", detected & ~NEON },
        { "-NEON,-Sse2", detected },        // names are case-sensitive; unknown ones are skipped
        { "-bogus,-arm-simd", detected & ~ARMSIMD },
        { "-all,altivec,lsx,lasx,avx512f", detected & (ALTIVEC | LSX | LASX | AVX512F) },
        { "-sse4,-sse41", detected & ~SSE41 },
    };
    for (const Case &c : cases) {
        // Quit has to come before SetHint: it drops the cached mask, but it also drops the hint.
        VYN_Quit();
        ASSERT_TRUE(VYN_SetHint("VYN_CPU_FEATURE_MASK", c.hint)) << VYN_GetError();
        EXPECT_EQ(ReportedFeatures(), c.expected) << "hint \"" << c.hint << "\"";
        EXPECT_EQ(VYN_GetSIMDAlignment(), 16u);
    }
}

TEST_F(CPUInfo, MaskIsCachedUntilQuit)
{
    // This query fills the cache; without it the hint set next would be the first one read and
    // would take effect.
    const uint32_t detected = ReportedFeatures();
    ASSERT_TRUE(VYN_SetHint("VYN_CPU_FEATURE_MASK", "-all"));
    EXPECT_EQ(ReportedFeatures(), detected) << "the hint is read once, not on every query";

    VYN_Quit();  // forgets the mask (and the hint)
    ASSERT_TRUE(VYN_SetHint("VYN_CPU_FEATURE_MASK", "-all"));
    EXPECT_EQ(ReportedFeatures(), 0u);

    VYN_Quit();
    // No hint is set after this last quit, so the full mask returns.
    EXPECT_EQ(ReportedFeatures(), detected);
}

} // namespace

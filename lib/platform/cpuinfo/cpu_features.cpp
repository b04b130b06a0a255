// The cached CPU feature mask, reduced by the "VYN_CPU_FEATURE_MASK" hint.
#include "VYN_internal.h"

#include <atomic>
#include <string.h>

#include "platform/cpuinfo/cpuinfo_internal.h"

namespace {

// The same value as VYN_CPU_HAS_ALL. It can serve as a marker because detection reports only a few
// named bits, so a real mask never equals it.
constexpr uint32_t kNotComputed = 0xFFFFFFFF;

std::atomic<uint32_t> g_features{kNotComputed};

struct FeatureName {
    const char *name;
    uint32_t bits;
};

constexpr FeatureName kFeatureNames[] = {
    { "all", VYN_CPU_HAS_ALL },         { "altivec", VYN_CPU_HAS_ALTIVEC }, { "mmx", VYN_CPU_HAS_MMX },
    { "sse", VYN_CPU_HAS_SSE },         { "sse2", VYN_CPU_HAS_SSE2 },       { "sse3", VYN_CPU_HAS_SSE3 },
    { "sse41", VYN_CPU_HAS_SSE41 },     { "sse42", VYN_CPU_HAS_SSE42 },     { "avx", VYN_CPU_HAS_AVX },
    { "avx2", VYN_CPU_HAS_AVX2 },       { "avx512f", VYN_CPU_HAS_AVX512F }, { "arm-simd", VYN_CPU_HAS_ARMSIMD },
    { "neon", VYN_CPU_HAS_NEON },       { "lsx", VYN_CPU_HAS_LSX },         { "lasx", VYN_CPU_HAS_LASX },
};

// Bits named by item[0, length); 0 when the name is unknown.
uint32_t LookupFeature(const char *item, size_t length)
{
    for (const FeatureName &entry : kFeatureNames) {
        // Comparing lengths first stops "sse" from matching "sse2", and lets item point into the
        // middle of a longer list without a terminator of its own.
        if (strlen(entry.name) == length && memcmp(entry.name, item, length) == 0) {
            return entry.bits;
        }
    }
    return 0;
}

uint32_t GetFeatures()
{
    uint32_t features = g_features.load(std::memory_order_acquire);
    if (features == kNotComputed) {
        // Threads that race here each do the detection themselves. The hint is read only now, so a
        // later change to it has no effect until VYN_QuitCPUInfo clears the cache.
        features = VYN_DetectCPUFeatures();
        const char *hint = VYN_GetHint("VYN_CPU_FEATURE_MASK");
        if (hint && *hint) {
            // The hint can only take features away: it never enables what is not there.
            features &= VYN_ParseCPUFeatureMask(hint);
        }
        g_features.store(features, std::memory_order_release);
    }
    return features;
}

} // namespace

// Items apply from left to right on top of a full mask, so order matters: "-all,sse2" first clears
// everything and then sets 0x8, while "sse2,-all" ends at 0. "-avx2" alone gives 0xFFFFFEFF.
uint32_t VYN_ParseCPUFeatureMask(const char *hint)
{
    uint32_t mask = VYN_CPU_HAS_ALL;
    if (!hint) {
        return mask;
    }
    const char *item = hint;
    for (;;) {
        const char *end = strchr(item, ',');
        // The item runs up to the comma or the end of the text. Spaces are not trimmed, so " sse"
        // counts as an unknown name.
        size_t length = end ? static_cast<size_t>(end - item) : strlen(item);
        bool remove = false;
        if (length > 0 && (*item == '-' || *item == '+')) {
            remove = (*item == '-');
            ++item;
            --length;
        }
        // Unknown and empty names give 0, which changes nothing in either branch below.
        const uint32_t bits = LookupFeature(item, length);
        if (remove) {
            mask &= ~bits;
        } else {
            // The mask starts full, so adding a feature matters only after an earlier item has
            // removed it.
            mask |= bits;
        }
        if (!end) {
            break;
        }
        item = end + 1;
    }
    return mask;
}

void VYN_QuitCPUInfo(void)
{
    // The next query detects the processor again and rereads the hint.
    g_features.store(kNotComputed, std::memory_order_release);
}

size_t VYN_GetSIMDAlignment(void)
{
    GetFeatures();
    // 16 bytes suits every SIMD width the blitters and converters use on this platform.
    return 16;
}

// These queries test the reduced mask, so they return false for a feature the hint took away even
// if the processor has it.
bool VYN_HasAltiVec(void) { return (GetFeatures() & VYN_CPU_HAS_ALTIVEC) != 0; }
bool VYN_HasMMX(void) { return (GetFeatures() & VYN_CPU_HAS_MMX) != 0; }
bool VYN_HasSSE(void) { return (GetFeatures() & VYN_CPU_HAS_SSE) != 0; }
bool VYN_HasSSE2(void) { return (GetFeatures() & VYN_CPU_HAS_SSE2) != 0; }
bool VYN_HasSSE3(void) { return (GetFeatures() & VYN_CPU_HAS_SSE3) != 0; }
bool VYN_HasSSE41(void) { return (GetFeatures() & VYN_CPU_HAS_SSE41) != 0; }
bool VYN_HasSSE42(void) { return (GetFeatures() & VYN_CPU_HAS_SSE42) != 0; }
bool VYN_HasAVX(void) { return (GetFeatures() & VYN_CPU_HAS_AVX) != 0; }
bool VYN_HasAVX2(void) { return (GetFeatures() & VYN_CPU_HAS_AVX2) != 0; }
bool VYN_HasAVX512F(void) { return (GetFeatures() & VYN_CPU_HAS_AVX512F) != 0; }
bool VYN_HasARMSIMD(void) { return (GetFeatures() & VYN_CPU_HAS_ARMSIMD) != 0; }
bool VYN_HasNEON(void) { return (GetFeatures() & VYN_CPU_HAS_NEON) != 0; }
bool VYN_HasLSX(void) { return (GetFeatures() & VYN_CPU_HAS_LSX) != 0; }
bool VYN_HasLASX(void) { return (GetFeatures() & VYN_CPU_HAS_LASX) != 0; }

// The AVX2 form of the blended 8888 run: 16 pixels per step, the same bytes as BlendRun8888.
#include "VYN_internal.h"

#include "render/software/sw_blend_ops.h"
#include "render/software/sw_blend_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace vyn::sw {

namespace {

// s + floor(d * inv / 255) on 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i Half(__m256i d, __m256i s16, __m256i inv16)
{
    const __m256i x = _mm256_mullo_epi16(d, inv16);
    const __m256i t =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(1)), 8);
    return _mm256_add_epi16(t, s16);
}

__attribute__((target("avx2"))) inline __m256i Block(__m256i d, __m256i s16, __m256i inv16, __m256i mask)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = Half(_mm256_unpacklo_epi8(d, zero), s16, inv16);
    const __m256i hi = Half(_mm256_unpackhi_epi8(d, zero), s16, inv16);
    return _mm256_and_si256(_mm256_packus_epi16(lo, hi), mask);
}

__attribute__((target("avx2"))) void Run(uint32_t *p, int n, uint32_t premultiplied, uint32_t inv, uint32_t keep)
{
    const __m256i s16 = _mm256_unpacklo_epi8(_mm256_set1_epi32((int)premultiplied), _mm256_setzero_si256());
    const __m256i inv16 = _mm256_set1_epi16((short)inv);
    const __m256i mask = _mm256_set1_epi32((int)keep);
    for (; n >= 16; n -= 16, p += 16) {
        // Two independent blocks per step keep more loads in flight.
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), Block(d0, s16, inv16, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 8), Block(d1, s16, inv16, mask));
    }
    BlendRun8888(p, n, premultiplied, inv, keep);
}

} // namespace

BlendRun8888Func ChooseBlendRun8888()
{
    // The CPU does not change under a running process.
    static const BlendRun8888Func chosen = VYN_HasAVX2() ? Run : BlendRun8888;
    return chosen;
}

} // namespace vyn::sw

#else

namespace vyn::sw {

BlendRun8888Func ChooseBlendRun8888() { return BlendRun8888; }

} // namespace vyn::sw

#endif

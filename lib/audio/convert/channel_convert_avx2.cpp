#include "VYN_internal.h"

#include "audio/convert/channel_convert_simd.h"

// The sums must round exactly as the per-frame formulas' do: no fused multiply-add.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#if defined(__x86_64__)
#include <immintrin.h>

__attribute__((target("avx2"))) void AudioAVX2_MonoToStereo(float *dst, const float *src, int frames)
{
    for (int f = frames - 8; f >= 0; f -= 8) {
        const __m256 x = _mm256_loadu_ps(src + f);
        // Per 128-bit half: M0 M0 M1 M1 | M4 M4 M5 M5 and M2 M2 M3 M3 | M6 M6 M7 M7.
        const __m256 lo = _mm256_unpacklo_ps(x, x);
        const __m256 hi = _mm256_unpackhi_ps(x, x);
        _mm256_storeu_ps(dst + 2 * f, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(dst + 2 * f + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
}

__attribute__((target("avx2"))) void AudioAVX2_StereoTo51(float *dst, const float *src, int frames)
{
    // Four frames L0 R0 .. L3 R3 become three vectors of six-channel frames:
    // L0 R0 0 0 0 0 L1 R1 | 0 0 0 0 L2 R2 0 0 | 0 0 L3 R3 0 0 0 0.
    const __m256i i0 = _mm256_setr_epi32(0, 1, 0, 0, 0, 0, 2, 3);
    const __m256i i1 = _mm256_setr_epi32(0, 0, 0, 0, 4, 5, 0, 0);
    const __m256i i2 = _mm256_setr_epi32(0, 0, 6, 7, 0, 0, 0, 0);
    const __m256 zero = _mm256_setzero_ps();
    for (int f = frames - 4; f >= 0; f -= 4) {
        const __m256 x = _mm256_loadu_ps(src + 2 * f);
        float *o = dst + 6 * f;
        _mm256_storeu_ps(o, _mm256_blend_ps(zero, _mm256_permutevar8x32_ps(x, i0), 0xC3));
        _mm256_storeu_ps(o + 8, _mm256_blend_ps(zero, _mm256_permutevar8x32_ps(x, i1), 0x30));
        _mm256_storeu_ps(o + 16, _mm256_blend_ps(zero, _mm256_permutevar8x32_ps(x, i2), 0x0C));
    }
}

template <int S>
__attribute__((target("avx2"))) void AudioAVX2_PairsToStereo(float *dst, const float *src, int frames, const float *left,
                                                             const float *right)
{
    // Each 128-bit half holds two frames: frames f, f+1 in the low halves, f+2, f+3 in the
    // high ones; the output of both halves is then four consecutive stereo frames.
    __m256 coef[S - 1];
    for (int k = 0; k < S - 1; ++k) {
        coef[k] = _mm256_setr_ps(left[k], right[k], left[k], right[k], left[k], right[k], left[k], right[k]);
    }
    for (int f = 0; f < frames; f += 4) {
        const float *p = src + S * f;
        __m256 a[S / 2];
        for (int i = 0; i < S / 2; ++i) {
            a[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4 * i)), _mm_loadu_ps(p + 2 * S + 4 * i), 1);
        }
        __m256 pair[S / 2];
        if constexpr (S == 6) {
            pair[0] = _mm256_shuffle_ps(a[0], a[1], _MM_SHUFFLE(3, 2, 1, 0));
            pair[1] = _mm256_shuffle_ps(a[0], a[2], _MM_SHUFFLE(1, 0, 3, 2));
            pair[2] = _mm256_shuffle_ps(a[1], a[2], _MM_SHUFFLE(3, 2, 1, 0));
        } else {
            pair[0] = _mm256_shuffle_ps(a[0], a[2], _MM_SHUFFLE(1, 0, 1, 0));
            pair[1] = _mm256_shuffle_ps(a[0], a[2], _MM_SHUFFLE(3, 2, 3, 2));
            pair[2] = _mm256_shuffle_ps(a[1], a[3], _MM_SHUFFLE(1, 0, 1, 0));
            pair[3] = _mm256_shuffle_ps(a[1], a[3], _MM_SHUFFLE(3, 2, 3, 2));
        }
        __m256 acc = _mm256_mul_ps(coef[0], pair[0]);
        for (int k = 1; k < S / 2; ++k) {
            acc = _mm256_add_ps(acc, _mm256_mul_ps(coef[2 * k - 1], _mm256_moveldup_ps(pair[k])));
            acc = _mm256_add_ps(acc, _mm256_mul_ps(coef[2 * k], _mm256_movehdup_ps(pair[k])));
        }
        _mm256_storeu_ps(dst + 2 * f, acc);
    }
}

template __attribute__((target("avx2"))) void AudioAVX2_PairsToStereo<6>(float *, const float *, int, const float *, const float *);
template __attribute__((target("avx2"))) void AudioAVX2_PairsToStereo<8>(float *, const float *, int, const float *, const float *);
#endif

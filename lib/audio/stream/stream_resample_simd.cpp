/*
 * Computes stereo output frames in pairs, for x86-64 with SSE2 and otherwise with NEON. For each
 * frame of a pair, the fixed-point position selects a table phase, a fraction within it and a
 * window of input frames. Weights turns phase and fraction into 12 tap weights, which are
 * interleaved so that one vector sums both frames at once. An odd last frame is left to the
 * caller.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_resample_simd.h"

#if VYN_RESAMPLE_SIMD

#if defined(__x86_64__)
#include <emmintrin.h>
#else
#include <arm_neon.h>
#endif

// The same sums as the per-frame loop, so no fused multiply-adds here either.
#pragma GCC optimize("fp-contract=off")

namespace {

// Must match the tap count of the coefficient table that the caller passes.
constexpr int kTaps = 12;
constexpr int kBefore = 5; // taps before the frame at the position

// Uses the low 29 bits of the position. A fractional part of 0.3125 is 2.5 eighths, so Phase picks
// row 2 and this returns 0.5.
inline float Fraction(int64_t position)
{
    return static_cast<float>(static_cast<uint32_t>(position) & 0x1FFFFFFFu) * (1.0f / 536870912.0f);
}

inline const float (*Phase(const float (*coeffs)[4][kTaps], int64_t position))[kTaps]
{
    return coeffs[static_cast<uint32_t>(position) >> 29];
}

// The upper 32 bits are the frame index, and each frame is two floats. For index i the taps cover
// frames i - 5 to i + 6, so the input must be readable that far on both sides.
inline const float *Window(const float *in, int64_t position)
{
    return in + ((position >> 32) - kBefore) * 2;
}

#if defined(__x86_64__)

// Weights of the 12 taps, as c0 + c1 t + c2 t^2 + c3 t^3 summed left to right.
inline void Weights(const float (*c)[kTaps], float t, __m128 w[3])
{
    const float t2 = t * t;
    const __m128 tv = _mm_set1_ps(t), t2v = _mm_set1_ps(t2), t3v = _mm_set1_ps(t2 * t);
    for (int q = 0; q < 3; ++q) {
        // Aligned loads: the table must start on a 16-byte boundary. Each row of 12 floats takes
        // 48 bytes, so every group of four then stays aligned.
        const __m128 c3 = _mm_load_ps(&c[3][4 * q]);
        const __m128 c2 = _mm_load_ps(&c[2][4 * q]);
        const __m128 c1 = _mm_load_ps(&c[1][4 * q]);
        const __m128 c0 = _mm_load_ps(&c[0][4 * q]);
        w[q] = _mm_add_ps(_mm_add_ps(_mm_add_ps(c0, _mm_mul_ps(c1, tv)), _mm_mul_ps(c2, t2v)), _mm_mul_ps(c3, t3v));
    }
}

#else

// The NEON twin uses separate multiplies and adds, because a fused one would round differently
// from the per-frame loop.
inline void Weights(const float (*c)[kTaps], float t, float32x4_t w[3])
{
    const float t2 = t * t;
    const float32x4_t tv = vdupq_n_f32(t), t2v = vdupq_n_f32(t2), t3v = vdupq_n_f32(t2 * t);
    for (int q = 0; q < 3; ++q) {
        const float32x4_t c3 = vld1q_f32(&c[3][4 * q]);
        const float32x4_t c2 = vld1q_f32(&c[2][4 * q]);
        const float32x4_t c1 = vld1q_f32(&c[1][4 * q]);
        const float32x4_t c0 = vld1q_f32(&c[0][4 * q]);
        w[q] = vaddq_f32(vaddq_f32(vaddq_f32(c0, vmulq_f32(c1, tv)), vmulq_f32(c2, t2v)), vmulq_f32(c3, t3v));
    }
}

#endif

} // namespace

int ResampleStereoPairs(const float (*coeffs)[4][12], const float *in, float *out, int frames, int64_t position,
                        int64_t step)
{
    // For 7 frames this makes 3 pairs and the function returns 6.
    const int pairs = frames / 2;
    for (int p = 0; p < pairs; ++p) {
        // Lanes: left and right of frame A, then left and right of frame B.
        const int64_t pa = position, pb = position + step;
        const float *sa = Window(in, pa), *sb = Window(in, pb);
#if defined(__x86_64__)
        __m128 wa[3], wb[3];
        Weights(Phase(coeffs, pa), Fraction(pa), wa);
        Weights(Phase(coeffs, pb), Fraction(pb), wb);
        __m128 acc = _mm_setzero_ps();
        for (int q = 0; q < 3; ++q) {
            const __m128 lo = _mm_unpacklo_ps(wa[q], wb[q]); // a0 b0 a1 b1
            const __m128 hi = _mm_unpackhi_ps(wa[q], wb[q]); // a2 b2 a3 b3
            // Each weight is doubled to cover left and right: w[0] is a0 a0 b0 b0 and w[1] is a1
            // a1 b1 b1, matching the lanes of x.
            const __m128 w[4] = { _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(1, 1, 0, 0)),
                                  _mm_shuffle_ps(lo, lo, _MM_SHUFFLE(3, 3, 2, 2)),
                                  _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(1, 1, 0, 0)),
                                  _mm_shuffle_ps(hi, hi, _MM_SHUFFLE(3, 3, 2, 2)) };
            for (int k = 0; k < 4; ++k) {
                const int j = 4 * q + k;
                __m128 x = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64 *>(sa + 2 * j));
                x = _mm_loadh_pi(x, reinterpret_cast<const __m64 *>(sb + 2 * j));
                const __m128 prod = _mm_mul_ps(w[k], x);
                // The first product starts the sum, as in the per-frame loop. Adding it to zero
                // instead could turn a negative zero into a positive one.
                acc = j == 0 ? prod : _mm_add_ps(acc, prod);
            }
        }
        _mm_storeu_ps(out + 4 * p, acc);
#else
        float32x4_t wa[3], wb[3];
        Weights(Phase(coeffs, pa), Fraction(pa), wa);
        Weights(Phase(coeffs, pb), Fraction(pb), wb);
        float32x4_t acc = vdupq_n_f32(0.0f);
        for (int q = 0; q < 3; ++q) {
            const float32x4_t lo = vzip1q_f32(wa[q], wb[q]); // a0 b0 a1 b1
            const float32x4_t hi = vzip2q_f32(wa[q], wb[q]); // a2 b2 a3 b3
            const float32x4_t w[4] = { vzip1q_f32(lo, lo), vzip2q_f32(lo, lo), vzip1q_f32(hi, hi),
                                       vzip2q_f32(hi, hi) };
            for (int k = 0; k < 4; ++k) {
                const int j = 4 * q + k;
                const float32x4_t x = vcombine_f32(vld1_f32(sa + 2 * j), vld1_f32(sb + 2 * j));
                const float32x4_t prod = vmulq_f32(w[k], x);
                acc = j == 0 ? prod : vaddq_f32(acc, prod);
            }
        }
        vst1q_f32(out + 4 * p, acc);
#endif
        // Only the local copy moves; the caller advances its own position by the returned count.
        position += 2 * step;
    }
    return 2 * pairs;
}

#endif // VYN_RESAMPLE_SIMD

#include "VYN_internal.h"

#include "audio/convert/channel_convert_simd.h"

// The sums must round exactly as the per-frame formulas' do: no fused multiply-add.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#if defined(__aarch64__)
#include <arm_neon.h>

void AudioNEON_MonoToStereo(float *dst, const float *src, int frames)
{
    // Each vector zipped with itself gives its samples twice, interleaved.
    for (int f = frames - 16; f >= 0; f -= 16) {
        const float32x4_t a = vld1q_f32(src + f), b = vld1q_f32(src + f + 4);
        const float32x4_t c = vld1q_f32(src + f + 8), d = vld1q_f32(src + f + 12);
        float *o = dst + 2 * f;
        vst1q_f32(o, vzip1q_f32(a, a));
        vst1q_f32(o + 4, vzip2q_f32(a, a));
        vst1q_f32(o + 8, vzip1q_f32(b, b));
        vst1q_f32(o + 12, vzip2q_f32(b, b));
        vst1q_f32(o + 16, vzip1q_f32(c, c));
        vst1q_f32(o + 20, vzip2q_f32(c, c));
        vst1q_f32(o + 24, vzip1q_f32(d, d));
        vst1q_f32(o + 28, vzip2q_f32(d, d));
    }
}

void AudioNEON_StereoTo51(float *dst, const float *src, int frames)
{
    // Two frames L0 R0 L1 R1 become L0 R0 0 0 | 0 0 L1 R1 | 0 0 0 0: each frame's pair is one
    // 64-bit half, stored beside a zero half.
    const float32x2_t zero2 = vdup_n_f32(0.0f);
    const float32x4_t zero4 = vdupq_n_f32(0.0f);
    for (int f = frames - 8; f >= 0; f -= 8) {
        float32x4_t in[4];
        for (int i = 0; i < 4; ++i) {
            in[i] = vld1q_f32(src + 2 * f + 4 * i);
        }
        for (int i = 0; i < 4; ++i) {
            float *o = dst + 6 * f + 12 * i;
            vst1q_f32(o, vcombine_f32(vget_low_f32(in[i]), zero2));
            vst1q_f32(o + 4, vcombine_f32(zero2, vget_high_f32(in[i])));
            vst1q_f32(o + 8, zero4);
        }
    }
}

// Two frames per step: the frames' channel pairs taken as 64-bit lanes and loaded apart
// (LD3 for 5.1, LD4 for 7.1), so pair k of both frames sits in one vector.
template <int S>
void AudioNEON_PairsToStereo(float *dst, const float *src, int frames, const float *left, const float *right)
{
    float32x4_t coef[S - 1];
    for (int k = 0; k < S - 1; ++k) {
        const float c[4] = { left[k], right[k], left[k], right[k] };
        coef[k] = vld1q_f32(c);
    }
    for (int f = 0; f < frames; f += 2) {
        const float64_t *p = reinterpret_cast<const float64_t *>(src + S * f);
        float32x4_t pair[S / 2];
        if constexpr (S == 6) {
            const float64x2x3_t v = vld3q_f64(p);
            for (int k = 0; k < 3; ++k) {
                pair[k] = vreinterpretq_f32_f64(v.val[k]);
            }
        } else {
            const float64x2x4_t v = vld4q_f64(p);
            for (int k = 0; k < 4; ++k) {
                pair[k] = vreinterpretq_f32_f64(v.val[k]);
            }
        }
        float32x4_t acc = vmulq_f32(coef[0], pair[0]);
        for (int k = 1; k < S / 2; ++k) {
            acc = vaddq_f32(acc, vmulq_f32(coef[2 * k - 1], vtrn1q_f32(pair[k], pair[k])));
            acc = vaddq_f32(acc, vmulq_f32(coef[2 * k], vtrn2q_f32(pair[k], pair[k])));
        }
        vst1q_f32(dst + 2 * f, acc);
    }
}

template void AudioNEON_PairsToStereo<6>(float *, const float *, int, const float *, const float *);
template void AudioNEON_PairsToStereo<8>(float *, const float *, int, const float *, const float *);
#endif

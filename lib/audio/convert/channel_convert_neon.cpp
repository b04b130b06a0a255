#include "VYN_internal.h"

#include "audio/convert/channel_convert_simd.h"

#if defined(__aarch64__)
#include <arm_neon.h>

void AudioNEON_MonoToStereo(float *dst, const float *src, int frames)
{
    // ST2 of a vector with itself writes each sample twice, interleaved.
    for (int f = frames - 8; f >= 0; f -= 8) {
        const float32x4_t a = vld1q_f32(src + f);
        const float32x4_t b = vld1q_f32(src + f + 4);
        vst2q_f32(dst + 2 * f, (float32x4x2_t{ { a, a } }));
        vst2q_f32(dst + 2 * f + 8, (float32x4x2_t{ { b, b } }));
    }
}

void AudioNEON_StereoTo51(float *dst, const float *src, int frames)
{
    // A frame pair L R taken as one 64-bit lane: ST3 with two zero vectors writes
    // L R 0 0 0 0 for two frames per store.
    const float64x2_t zero = vdupq_n_f64(0.0);
    for (int f = frames - 8; f >= 0; f -= 8) {
        const float64x2_t a = vreinterpretq_f64_f32(vld1q_f32(src + 2 * f));
        const float64x2_t b = vreinterpretq_f64_f32(vld1q_f32(src + 2 * f + 4));
        const float64x2_t c = vreinterpretq_f64_f32(vld1q_f32(src + 2 * f + 8));
        const float64x2_t d = vreinterpretq_f64_f32(vld1q_f32(src + 2 * f + 12));
        double *o = reinterpret_cast<double *>(dst + 6 * f);
        vst3q_f64(o, (float64x2x3_t{ { a, zero, zero } }));
        vst3q_f64(o + 6, (float64x2x3_t{ { b, zero, zero } }));
        vst3q_f64(o + 12, (float64x2x3_t{ { c, zero, zero } }));
        vst3q_f64(o + 18, (float64x2x3_t{ { d, zero, zero } }));
    }
}
#endif

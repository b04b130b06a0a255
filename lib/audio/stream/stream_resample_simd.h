// The resampler's vector path for stereo: two output frames per step, one per vector half,
// with the same operations in the same order as the per-frame loop.
#pragma once

#include <stdint.h>

#if defined(__x86_64__) || defined(__aarch64__)
#define VYN_RESAMPLE_SIMD 1

// Resamples the largest even number of frames <= `frames` and returns it. `coeffs` is the
// coefficient-major table: [phase][power of t][tap].
int ResampleStereoPairs(const float (*coeffs)[4][12], const float *in, float *out, int frames, int64_t position,
                        int64_t step);
#else
#define VYN_RESAMPLE_SIMD 0
#endif

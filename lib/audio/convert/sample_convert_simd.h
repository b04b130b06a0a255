// Vector bodies of the sample conversions (SSE2 on x86-64, NEON on arm64, plain loops
// elsewhere). Each handles a whole number of blocks and gives exactly the bytes of the
// per-sample routines in sample_convert.cpp; those handle the remainder.
#pragma once

#include <stdint.h>

#if defined(__x86_64__) || defined(__aarch64__)
#define VYN_AUDIO_SIMD 1
#else
#define VYN_AUDIO_SIMD 0
#endif

// Samples per block of every routine below; `n` must be a multiple of it.
constexpr int kAudioSIMDBlock = 16;

// Widening, from the last block down to the first, so dst may start at src.
#if VYN_AUDIO_SIMD
void AudioSIMD_S8ToF32(float *dst, const int8_t *src, int n);
void AudioSIMD_U8ToF32(float *dst, const uint8_t *src, int n);
void AudioSIMD_S16ToF32(float *dst, const int16_t *src, int n);
void AudioSIMD_S32ToF32(float *dst, const int32_t *src, int n);

// Narrowing, first block to last, so dst may start at src. "Trunc": scale by 2^31,
// truncate toward zero with saturation (NaN 0), keep the top bits. "Round": scale by
// 2^(bits-1), NaN 0, clamp, round to nearest with ties away from zero.
void AudioSIMD_F32ToS32Trunc(int32_t *dst, const float *src, int n);
void AudioSIMD_F32ToS16Trunc(int16_t *dst, const float *src, int n);
void AudioSIMD_F32ToS8Trunc(int8_t *dst, const float *src, int n);
void AudioSIMD_F32ToU8Trunc(uint8_t *dst, const float *src, int n);
void AudioSIMD_F32ToS16Round(int16_t *dst, const float *src, int n);
void AudioSIMD_F32ToS8Round(int8_t *dst, const float *src, int n);
void AudioSIMD_F32ToU8Round(uint8_t *dst, const float *src, int n);
#endif

#if defined(__x86_64__)
// Test seam: false keeps the 128-bit forms even where the CPU has AVX2.
void AudioSIMD_AllowAVX2(bool allowed);
// True where the CPU has AVX2 and the seam above allows it: the 256-bit forms then serve.
bool AudioSIMD_UseAVX2(void);
#endif

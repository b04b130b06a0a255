// Sample-format, channel-layout and channel-order conversion of interleaved audio blocks,
// shared by the audio streams and the device threads.
#pragma once

#include "VYN_internal.h"

// True for the eight sample format codes.
bool IsSupportedAudioFormat(VYN_AudioFormat format);
// The silence byte of a format (0x80 for U8, 0 for every other code).
uint8_t AudioSilenceByte(VYN_AudioFormat format);

// Sample conversions to and from native F32. The "to" routines may run in place (they
// walk backwards when widening); so may the "from" routines (they walk forwards).
struct AudioSampleConverters {
    void (*s8_to_f32)(float *dst, const void *src, int num_samples);
    void (*u8_to_f32)(float *dst, const void *src, int num_samples);
    void (*s16_to_f32)(float *dst, const void *src, int num_samples);
    void (*s32_to_f32)(float *dst, const void *src, int num_samples);
    void (*f32_to_s8)(void *dst, const float *src, int num_samples);
    void (*f32_to_u8)(void *dst, const float *src, int num_samples);
    void (*f32_to_s16)(void *dst, const float *src, int num_samples);
    void (*f32_to_s32)(void *dst, const float *src, int num_samples);
};

// How F32 is narrowed to integers. Vector: scale by 2^31, truncate with saturation to 32 bits
// and keep the top bits (the NEON behaviour). Scalar: round to nearest (ties away from zero)
// with clamping for 8 and 16 bits, truncate with saturation for 32 bits.
enum class AudioConvertPath { Automatic, Scalar, Vector };

// Chooses the routines once per process (vector when the CPU has NEON); idempotent.
void SelectAudioConverters(void);
// Test seam: pins one path (Automatic returns to the CPU-based choice).
void ForceAudioConvertPath(AudioConvertPath path);
const AudioSampleConverters &GetAudioSampleConverters(void);
// True while the scalar path is pinned; the vector channel mixes then step aside too.
bool AudioScalarConversionForced(void);

// Swaps the byte order of `num_samples` samples of 2 or 4 bytes, in place.
void SwapAudioSamples(void *buf, int num_samples, int bytes_per_sample);

// Reorders frames by a channel map: out[i] = in[map[i]], silence for -1. `dst` may equal `src`.
void SwizzleAudioFrames(int frames, void *dst, const void *src, int channels, const int *map,
                        int bytes_per_sample, uint8_t silence);
// True when both maps are absent or hold the same `channels` entries.
bool AudioChannelMapsEqual(int channels, const int *a, const int *b);
// True when the map is null or the identity.
bool AudioChannelMapIsIdentity(int channels, const int *map);

// Up/down-mix of F32 frames from `src_channels` to `dst_channels` (1..8, different). Runs in
// place when dst == src.
void ConvertAudioChannels(float *dst, const float *src, int frames, int src_channels, int dst_channels);

// Converts `frames` frames: source map, format to F32, gain, channel layout, F32 to the
// destination format, destination map. `scratch` holds frames x max(channels) x
// max(sample bytes, 4) bytes. With equal channel counts and equal maps neither map is
// applied (the data keeps its order).
void ConvertAudioBlock(int frames, const void *src, VYN_AudioFormat src_format, int src_channels,
                       const int *src_map, void *dst, VYN_AudioFormat dst_format, int dst_channels,
                       float gain, const int *dst_map, void *scratch);

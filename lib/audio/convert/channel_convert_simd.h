// Wider forms of the commonest upmixes: 256-bit ones for x86-64 CPUs with AVX2, and NEON ones
// built on the interleaving stores. They move the input's bits unchanged (copies and zeros
// only), so their bytes equal the per-frame routines'. Each takes a whole number of blocks and
// walks from the last block down, so dst may equal src.
#pragma once

#if defined(__x86_64__)
// Mono to FL = FR = M; `frames` a multiple of 8.
void AudioAVX2_MonoToStereo(float *dst, const float *src, int frames);
// Stereo to 5.1 (FL, FR copied, the rest 0); `frames` a multiple of 4.
void AudioAVX2_StereoTo51(float *dst, const float *src, int frames);
// 5.1 or 7.1 (`channels` 6 or 8) to stereo, four frames per step, first block to last (so dst
// may equal src): left = left[0] x FL + left[1] x ch2 + ... + left[channels-2] x ch(channels-1),
// right likewise from FR, each sum term by term as written, so the bytes equal the per-frame
// formula's. `frames` a multiple of 4.
void AudioAVX2_PairsToStereo(float *dst, const float *src, int frames, int channels, const float *left,
                             const float *right);
#elif defined(__aarch64__)
// As above; `frames` a multiple of 8 for both.
void AudioNEON_MonoToStereo(float *dst, const float *src, int frames);
void AudioNEON_StereoTo51(float *dst, const float *src, int frames);
#endif

// Wider forms of the commonest layouts: 256-bit ones for x86-64 CPUs with AVX2, and NEON ones.
// The upmixes move the input's bits unchanged (copies and zeros only) and walk from the last
// block down; the downmixes compute each sum term by term as the per-frame formula does and
// walk from the first block up. So their bytes equal the per-frame routines', and dst may
// equal src. Each takes a whole number of blocks.
#pragma once

#if defined(__x86_64__)
// Mono to FL = FR = M; `frames` a multiple of 8.
void AudioAVX2_MonoToStereo(float *dst, const float *src, int frames);
// Stereo to 5.1 (FL, FR copied, the rest 0); `frames` a multiple of 4.
void AudioAVX2_StereoTo51(float *dst, const float *src, int frames);
// 5.1 or 7.1 (S = 6 or 8) to stereo, four frames per step, first block to last (so dst may
// equal src): left = left[0] x FL + left[1] x ch2 + ... + left[S-2] x ch(S-1), right likewise
// from FR, each sum term by term as written, so the bytes equal the per-frame formula's.
// `frames` a multiple of 4.
template <int S>
void AudioAVX2_PairsToStereo(float *dst, const float *src, int frames, const float *left, const float *right);
#elif defined(__aarch64__)
// As above; `frames` a multiple of 16 for mono to stereo, of 8 for stereo to 5.1, and of 2
// for the downmix (two frames per step).
void AudioNEON_MonoToStereo(float *dst, const float *src, int frames);
void AudioNEON_StereoTo51(float *dst, const float *src, int frames);
template <int S>
void AudioNEON_PairsToStereo(float *dst, const float *src, int frames, const float *left, const float *right);
#endif

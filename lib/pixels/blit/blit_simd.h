// Vector forms of the hot family members. Each returns false when it does not apply (no
// suitable CPU feature), and then the caller runs the scalar form; both give the same bytes.
#pragma once

#include "pixels/blit/blit_internal.h"

bool Blit_SIMDPerPixelAlpha8888(BlitInfo *info);
bool Blit_SIMDPermute8888(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask);
// XRGB8888-layout source (R at bit 16) to RGB565 (is565) or XRGB1555, by truncation.
bool Blit_SIMD8888To16(BlitInfo *info, bool is565);

// The 8888 family's premultiplied blend without modulation, unscaled: per channel
// min(s + m(255 - a, d), 255), alpha included; shifts are {r, g, b, a} in bits, -1 for none
// (an alpha-less source reads alpha 255; an alpha-less destination gets 0 in its unused byte).
bool Blit_SIMDPremultipliedBlend8888(BlitInfo *info, const int src_shift[4], const int dst_shift[4]);

// RGB565 to an 8888 layout by bit replication, the remaining byte 0xFF; shifts of the
// destination's red, green and blue bytes.
bool Blit_SIMDRGB565To32(BlitInfo *info, int rshift, int gshift, int bshift);

// Test hook: false makes every vector form decline, so tests can compare with scalar.
void Blit_SetSIMDEnabled(bool enabled);
bool Blit_SIMDEnabled();

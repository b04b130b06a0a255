// Vector rows of the YUV conversions. Each returns how many pixels (or chroma blocks) of the
// row it converted, a multiple of its vector width and 0 without a suitable CPU feature; the
// caller converts the rest with the scalar code. Both give the same bytes.
#pragma once

#include "pixels/yuv/yuv_internal.h"

namespace vyn::yuv {

// Destination byte order of the 4-byte RGB packings (alpha/unused byte 0xFF).
enum Packing : int { PACK_ARGB = 0, PACK_RGBA = 1, PACK_ABGR = 2, PACK_BGRA = 3 };

// One row of 4:2:0 decoding. `u` and `v` point at the row's first chroma sample of each
// plane; `uv_step` is 1 for planar and 2 for interleaved chroma.
int SIMDDecodeRow(const uint8_t *y, const uint8_t *u, const uint8_t *v, int uv_step, int w, const DecodeRow &k,
                  Packing packing, uint8_t *dst);
// Luma of one row of XRGB8888 pixels.
int SIMDEncodeLumaRow(const uint8_t *src, int w, const EncodeRow &k, uint8_t *y);
// Chroma of the full 2x2 blocks of two XRGB8888 rows; returns the number of blocks written.
int SIMDEncodeChromaRow(const uint8_t *row0, const uint8_t *row1, int blocks, const EncodeRow &k, uint8_t *u,
                        uint8_t *v, int uv_step);

// Test hook: false makes every vector row decline.
void SetSIMDEnabled(bool enabled);
bool SIMDEnabled();

} // namespace vyn::yuv

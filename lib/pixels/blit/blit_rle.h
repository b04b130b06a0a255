// Layout helpers of the run-length encoded data (shared by the encoder and the RLE blitters).
#pragma once

#include "pixels/blit/pixel_util.h"

namespace vyn::rle {

// Counts are bytes or 16-bit words depending on the encoding.
inline uint32_t ReadCount(const uint8_t *&p, int size)
{
    uint32_t v;
    if (size == 1) {
        v = *p;
    } else {
        uint16_t w;
        __builtin_memcpy(&w, p, 2);
        v = w;
    }
    p += size;
    return v;
}

inline void WriteCount(uint8_t *&p, int size, uint32_t v)
{
    if (size == 1) {
        *p = (uint8_t)v;
    } else {
        uint16_t w = (uint16_t)v;
        __builtin_memcpy(p, &w, 2);
    }
    p += size;
}

inline size_t PadTo4(size_t offset) { return (offset + 3) & ~(size_t)3; }

// Spread masks of the 16-bit alpha encodings.
constexpr uint32_t kSpread565 = 0x07E0F81F;
constexpr uint32_t kSpread555 = 0x03E07C1F;

} // namespace vyn::rle

// Plain per-pixel statements of each blitter family's arithmetic, written independently of
// the library's blitters, for byte-for-byte comparison.
#pragma once

#include <cstdint>
#include <cstring>

#include "VYN.h"

namespace ref {

inline uint32_t Load(const uint8_t *p, int bpp)
{
    uint32_t v = 0;
    for (int i = 0; i < bpp; ++i) v |= (uint32_t)p[i] << (8 * i);
    return v;
}

inline void Store(uint8_t *p, int bpp, uint32_t v)
{
    for (int i = 0; i < bpp; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// Bit replication of an n-bit value to 8 bits; no bits reads 255.
inline uint32_t Widen(uint32_t v, int bits)
{
    if (bits == 0) return 255;
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        int shift = 8 - bits - filled;
        out |= shift >= 0 ? v << shift : v >> -shift;
    }
    return out & 0xFF;
}

struct RGBA {
    uint32_t r, g, b, a;
};

inline RGBA Decode(const VYN_PixelFormatDetails *f, uint32_t px)
{
    return { Widen((px & f->Rmask) >> f->Rshift, f->Rbits), Widen((px & f->Gmask) >> f->Gshift, f->Gbits),
             Widen((px & f->Bmask) >> f->Bshift, f->Bbits), Widen((px & f->Amask) >> f->Ashift, f->Abits) };
}

inline uint32_t Field(uint32_t c, int bits, int shift) { return bits ? (c >> (8 - bits)) << shift : 0; }

inline uint32_t Encode(const VYN_PixelFormatDetails *f, RGBA c, bool with_alpha = true)
{
    uint32_t v = Field(c.r, f->Rbits, f->Rshift) | Field(c.g, f->Gbits, f->Gshift) | Field(c.b, f->Bbits, f->Bshift);
    if (with_alpha) v |= Field(c.a, f->Abits, f->Ashift);
    return v;
}

// m(x, y) of the 8888 family.
inline uint32_t M(uint32_t x, uint32_t y)
{
    uint32_t z = x * y + 1;
    return (z + (z >> 8)) >> 8;
}

// The channel blend of the alpha families.
inline uint32_t CB(uint32_t s, uint32_t d, uint32_t a)
{
    int32_t x = (int32_t)a * ((int32_t)s - (int32_t)d) + 255 * (int32_t)d + 1;
    return (uint32_t)((x + (x >> 8)) >> 8);
}

inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

} // namespace ref

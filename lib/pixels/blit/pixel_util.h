// Small pixel helpers shared by the surface and blit code: format-code predicates, pixel
// loads and stores, component widening and the rounding rules of the blitters.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_pixels.h"
#include "core/hashtable.h"

namespace vyn::pix {

// --- format code fields (packed descriptions) ---
inline bool IsFourCC(uint32_t f) { return f != 0 && ((f >> 28) & 0xF) != 1; }
inline uint32_t Type(uint32_t f) { return (f >> 24) & 0xF; }
inline uint32_t Order(uint32_t f) { return (f >> 20) & 0xF; }
inline uint32_t Layout(uint32_t f) { return (f >> 16) & 0xF; }
inline uint32_t Bits(uint32_t f) { return (f >> 8) & 0xFF; }
inline uint32_t Bytes(uint32_t f) { return f & 0xFF; }
inline bool IsIndexed(uint32_t f)
{
    if (IsFourCC(f)) return false;
    uint32_t t = Type(f);
    return t == 1 || t == 2 || t == 3 || t == 12;
}
inline bool IsPacked(uint32_t f)
{
    if (IsFourCC(f)) return false;
    uint32_t t = Type(f);
    return t == 4 || t == 5 || t == 6;
}
inline bool IsArray(uint32_t f)
{
    if (IsFourCC(f)) return false;
    uint32_t t = Type(f);
    return t >= 7 && t <= 11;
}
inline bool IsFloat(uint32_t f) { return !IsFourCC(f) && (Type(f) == 10 || Type(f) == 11); }
inline bool Is10Bit(uint32_t f) { return !IsFourCC(f) && Type(f) == 6 && Layout(f) == 7; }
inline bool Is8888(uint32_t f) { return !IsFourCC(f) && Type(f) == 6 && Layout(f) == 6; }
inline bool HasAlpha(uint32_t f)
{
    if (IsPacked(f)) {
        uint32_t o = Order(f);
        return o == 3 || o == 4 || o == 7 || o == 8;
    }
    if (IsArray(f)) {
        uint32_t o = Order(f);
        return o == 2 || o == 3 || o == 5 || o == 6;
    }
    return false;
}
// Bytes per pixel of a FourCC: 2 for the packed 4:2:2 layouts and P010, 1 otherwise.
inline int FourCCBytes(uint32_t f)
{
    switch (f) {
    case VYN_PIXELFORMAT_YUY2:
    case VYN_PIXELFORMAT_UYVY:
    case VYN_PIXELFORMAT_YVYU:
    case VYN_PIXELFORMAT_P010:
        return 2;
    default:
        return 1;
    }
}
inline int BytesPerPixel(uint32_t f) { return IsFourCC(f) ? FourCCBytes(f) : (int)Bytes(f); }
inline int BitsPerPixel(uint32_t f) { return IsFourCC(f) ? FourCCBytes(f) * 8 : (int)Bits(f); }

// --- colour space fields ---
inline uint32_t CSTransfer(uint32_t cs) { return (cs >> 5) & 0x1F; }
inline uint32_t CSPrimaries(uint32_t cs) { return (cs >> 10) & 0x1F; }
inline uint32_t CSType(uint32_t cs) { return (cs >> 28) & 0xF; }
enum : uint32_t { TRANSFER_LINEAR = 8, TRANSFER_SRGB = 13, TRANSFER_PQ = 16 };
enum : uint32_t { PRIMARIES_BT709 = 1, PRIMARIES_BT2020 = 9 };
uint32_t DefaultColorspace(uint32_t format);

// --- widening by bit replication: Expand(bits, v) ---
struct ExpandTables {
    uint8_t t[9][256];
};
extern const ExpandTables g_expand;
inline uint8_t Expand(int bits, uint32_t v) { return g_expand.t[bits][v & 0xFF]; }

// --- loads and stores of 1 to 4 byte pixels (little-endian, 3 bytes assembled) ---
inline uint32_t Load(const uint8_t *p, int bpp)
{
    switch (bpp) {
    case 1: return p[0];
    case 2: { uint16_t v; __builtin_memcpy(&v, p, 2); return v; }
    case 3: return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
    default: { uint32_t v; __builtin_memcpy(&v, p, 4); return v; }
    }
}
inline void Store(uint8_t *p, int bpp, uint32_t v)
{
    switch (bpp) {
    case 1: p[0] = (uint8_t)v; break;
    case 2: { uint16_t w = (uint16_t)v; __builtin_memcpy(p, &w, 2); break; }
    case 3: p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); p[2] = (uint8_t)(v >> 16); break;
    default: __builtin_memcpy(p, &v, 4); break;
    }
}
inline uint32_t Load32(const uint8_t *p) { uint32_t v; __builtin_memcpy(&v, p, 4); return v; }
inline void Store32(uint8_t *p, uint32_t v) { __builtin_memcpy(p, &v, 4); }
inline uint16_t Load16(const uint8_t *p) { uint16_t v; __builtin_memcpy(&v, p, 2); return v; }
inline void Store16(uint8_t *p, uint16_t v) { __builtin_memcpy(p, &v, 2); }

// Components of a packed (non-indexed) pixel, widened by bit replication; 0 alpha bits read 255.
inline void Unpack(const VYN_PixelFormatDetails *f, uint32_t px, uint32_t &r, uint32_t &g, uint32_t &b,
                   uint32_t &a)
{
    r = Expand(f->Rbits, (px & f->Rmask) >> f->Rshift);
    g = Expand(f->Gbits, (px & f->Gmask) >> f->Gshift);
    b = Expand(f->Bbits, (px & f->Bmask) >> f->Bshift);
    a = Expand(f->Abits, (px & f->Amask) >> f->Ashift);
}
// Narrowing by truncation; alpha only where the format has it.
inline uint32_t Pack(const VYN_PixelFormatDetails *f, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return ((r >> (8 - f->Rbits)) << f->Rshift) | ((g >> (8 - f->Gbits)) << f->Gshift) |
           ((b >> (8 - f->Bbits)) << f->Bshift) | (((a >> (8 - f->Abits)) << f->Ashift) & f->Amask);
}
inline uint32_t PackRGB(const VYN_PixelFormatDetails *f, uint32_t r, uint32_t g, uint32_t b)
{
    return ((r >> (8 - f->Rbits)) << f->Rshift) | ((g >> (8 - f->Gbits)) << f->Gshift) |
           ((b >> (8 - f->Bbits)) << f->Bshift);
}

// m(x, y): x * y / 255 rounded, as the 8888 family computes it.
inline uint32_t Mul255(uint32_t x, uint32_t y)
{
    uint32_t z = x * y + 1;
    return (z + (z >> 8)) >> 8;
}
// The channel blend of the alpha families: a * s + (255 - a) * d, divided by 255.
inline uint32_t ChannelBlend(uint32_t s, uint32_t d, uint32_t a)
{
    uint32_t x = a * s + (255 - a) * d + 1;
    return (x + (x >> 8)) >> 8;
}

// Nearest palette entry of (r, g, b, a): squared distance over the four components.
uint8_t NearestColor(const VYN_Palette *pal, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// The same through a per-blit cache keyed by r << 24 | g << 16 | b << 8 | a.
uint8_t CachedNearestColor(VYN_HashTable *cache, const VYN_Palette *pal, uint8_t r, uint8_t g, uint8_t b,
                           uint8_t a);
VYN_HashTable *CreateNearestCache(void);

} // namespace vyn::pix

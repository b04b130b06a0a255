// Colours to pixel values and back: narrowing truncates (10-bit fields round), widening
// replicates the bit pattern, indexed formats go through the palette.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"

namespace {

// 8-bit component into a field of `bits` bits. Fields wider than 8 bits only occur in
// layouts without a named format (1010102); they are widened by replication rather than
// shifted by a negative amount.
inline uint32_t Narrow(uint8_t v, uint8_t bits)
{
    if (bits <= 8) {
        return static_cast<uint32_t>(v) >> (8 - bits);
    }
    if (bits <= 16) {
        return (static_cast<uint32_t>(v) << (bits - 8)) | (static_cast<uint32_t>(v) >> (16 - bits));
    }
    return static_cast<uint32_t>(v) << (bits - 8);
}

// Field value of `bits` bits widened (or, above 8 bits, narrowed) to 8 bits.
inline uint8_t Widen(uint32_t field, uint8_t bits)
{
    if (bits <= 8) {
        // The mask keeps the index inside the table even for hand-made, inconsistent records.
        return VYN_expand_byte[bits][field & ((1u << bits) - 1u)];
    }
    return static_cast<uint8_t>(field >> (bits - 8));
}

inline uint32_t Field(uint32_t pixel, uint32_t mask, uint8_t shift)
{
    return (pixel & mask) >> shift;
}

inline uint32_t AlphaBits(const VYN_PixelFormatDetails *format, uint8_t a)
{
    return (Narrow(a, format->Abits) << format->Ashift) & format->Amask;
}

uint32_t MapColor(const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t r, uint8_t g,
                  uint8_t b, uint8_t a, bool opaque)
{
    if (!format) {
        VYN_SetInvalidParamError("format");
        return 0;
    }
    if (VYN_ISPIXELFORMAT_INDEXED(format->format)) {
        if (!palette) {
            VYN_SetInvalidParamError("palette");
            return 0;
        }
        return static_cast<uint32_t>(VYN_FindColor(palette, r, g, b, opaque ? VYN_ALPHA_OPAQUE : a));
    }
    uint32_t pixel;
    if (VYN_ISPIXELFORMAT_10BIT(format->format)) {
        pixel = (static_cast<uint32_t>(VYN_expand_byte10[r]) << format->Rshift) |
                (static_cast<uint32_t>(VYN_expand_byte10[g]) << format->Gshift) |
                (static_cast<uint32_t>(VYN_expand_byte10[b]) << format->Bshift);
    } else {
        pixel = (Narrow(r, format->Rbits) << format->Rshift) | (Narrow(g, format->Gbits) << format->Gshift) |
                (Narrow(b, format->Bbits) << format->Bshift);
    }
    return pixel | (opaque ? format->Amask : AlphaBits(format, a));
}

void ReadColor(uint32_t pixel, const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t *r,
               uint8_t *g, uint8_t *b, uint8_t *a)
{
    uint8_t cr = 0, cg = 0, cb = 0, ca = 0;
    if (!format) {
        // every requested output 0
    } else if (VYN_ISPIXELFORMAT_INDEXED(format->format)) {
        if (palette && pixel < static_cast<uint32_t>(palette->ncolors)) {
            const VYN_Color &c = palette->colors[pixel];
            cr = c.r;
            cg = c.g;
            cb = c.b;
            ca = c.a;
        }
    } else {
        if (VYN_ISPIXELFORMAT_10BIT(format->format)) {
            cr = static_cast<uint8_t>(Field(pixel, format->Rmask, format->Rshift) >> 2);
            cg = static_cast<uint8_t>(Field(pixel, format->Gmask, format->Gshift) >> 2);
            cb = static_cast<uint8_t>(Field(pixel, format->Bmask, format->Bshift) >> 2);
        } else {
            cr = Widen(Field(pixel, format->Rmask, format->Rshift), format->Rbits);
            cg = Widen(Field(pixel, format->Gmask, format->Gshift), format->Gbits);
            cb = Widen(Field(pixel, format->Bmask, format->Bshift), format->Bbits);
        }
        // No alpha bits: the 0-bit table reads 255, opaque.
        ca = Widen(Field(pixel, format->Amask, format->Ashift), format->Abits);
    }
    if (r) {
        *r = cr;
    }
    if (g) {
        *g = cg;
    }
    if (b) {
        *b = cb;
    }
    if (a) {
        *a = ca;
    }
}

} // namespace

uint32_t VYN_MapRGB(const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t r, uint8_t g,
                    uint8_t b)
{
    return MapColor(format, palette, r, g, b, VYN_ALPHA_OPAQUE, true);
}

uint32_t VYN_MapRGBA(const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t r, uint8_t g,
                     uint8_t b, uint8_t a)
{
    return MapColor(format, palette, r, g, b, a, false);
}

void VYN_GetRGB(uint32_t pixel, const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t *r,
                uint8_t *g, uint8_t *b)
{
    ReadColor(pixel, format, palette, r, g, b, nullptr);
}

void VYN_GetRGBA(uint32_t pixel, const VYN_PixelFormatDetails *format, const VYN_Palette *palette, uint8_t *r,
                 uint8_t *g, uint8_t *b, uint8_t *a)
{
    ReadColor(pixel, format, palette, r, g, b, a);
}

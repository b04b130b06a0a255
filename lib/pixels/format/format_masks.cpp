// Conversion between format codes and bit depth plus RGBA masks, both ways.
#include "VYN_internal.h"

namespace {

// Field masks of each packed layout, from the lowest field to the highest.
constexpr uint32_t kLayoutMasks[9][4] = {
    { 0, 0, 0, 0 },                                    // none
    { 0x03, 0x1C, 0xE0, 0 },                           // 332
    { 0x000F, 0x00F0, 0x0F00, 0xF000 },                // 4444
    { 0x001F, 0x03E0, 0x7C00, 0x8000 },                // 1555
    { 0x0001, 0x003E, 0x07C0, 0xF800 },                // 5551
    { 0x001F, 0x07E0, 0xF800, 0 },                     // 565
    { 0xFF, 0xFF00, 0xFF0000, 0xFF000000 },            // 8888
    { 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000 },        // 2101010
    { 0x3, 0xFFC, 0x3FF000, 0xFFC00000 },              // 1010102
};

// The values 0 to 3 index the masks[4] arrays below and are the entries of kOrderFromTop, so
// renumbering them moves the masks to other components.
enum Field { kR, kG, kB, kA };

// For each packed order: which component sits in the highest, 2nd highest, ... field
// (-1 = unused bits).
constexpr int kOrderFromTop[9][4] = {
    { -1, -1, -1, -1 },     // none
    { -1, kR, kG, kB },     // XRGB
    { kR, kG, kB, -1 },     // RGBX
    { kA, kR, kG, kB },     // ARGB
    { kR, kG, kB, kA },     // RGBA
    { -1, kB, kG, kR },     // XBGR
    { kB, kG, kR, -1 },     // BGRX
    { kA, kB, kG, kR },     // ABGR
    { kB, kG, kR, kA },     // BGRA
};

// Combines two tables: the layout gives the bit fields, the order says which component owns each
// one. ARGB (order 3) with 4444 (layout 2) gives A 0xF000, R 0x0F00, G 0x00F0 and B 0x000F.
bool PackedMasks(uint32_t order, uint32_t layout, uint32_t masks[4])
{
    masks[kR] = masks[kG] = masks[kB] = masks[kA] = 0;
    // Row 0 of both tables is only a placeholder, so 0 is refused along with values past the last
    // row. The masks are already zero when this fails.
    if (order < 1 || order > 8 || layout < 1 || layout > 8) {
        return VYN_SetError("Unknown pixel format");
    }
    // The order's letters name the fields from the highest down. Three-field layouts have
    // an empty 4th field, so their first letter is the missing one by the same rule.
    const uint32_t *fields = kLayoutMasks[layout];
    const int *from_top = kOrderFromTop[order];
    // The fields are stored lowest first while the order is read from the top, hence fields[3 -
    // i]. For XRGB with 565 the -1 skips the empty fields[3], then R takes 0xF800, G 0x07E0 and B
    // 0x001F. Without the sign test, -1 would index before the array.
    for (int i = 0; i < 4; ++i) {
        if (from_top[i] >= 0) {
            masks[from_top[i]] = fields[3 - i];
        }
    }
    return true;
}

// Here the order names bytes from the lowest up, the reverse of the packed formats: array RGBA has
// R in 0xFF, while packed RGBA8888 has R in 0xFF000000.
bool ArrayU8Masks(uint32_t order, uint32_t bytes, uint32_t masks[4])
{
    masks[kR] = masks[kG] = masks[kB] = masks[kA] = 0;
    if (bytes == 3) {
        switch (order) {
        case VYN_ARRAYORDER_RGB:
            masks[kR] = 0xFF; masks[kG] = 0xFF00; masks[kB] = 0xFF0000;
            return true;
        case VYN_ARRAYORDER_BGR:
            masks[kR] = 0xFF0000; masks[kG] = 0xFF00; masks[kB] = 0xFF;
            return true;
        default:
            break;
        }
    } else if (bytes == 4) {
        switch (order) {
        case VYN_ARRAYORDER_RGBA:
            masks[kR] = 0xFF; masks[kG] = 0xFF00; masks[kB] = 0xFF0000; masks[kA] = 0xFF000000;
            return true;
        case VYN_ARRAYORDER_ARGB:
            masks[kA] = 0xFF; masks[kR] = 0xFF00; masks[kG] = 0xFF0000; masks[kB] = 0xFF000000;
            return true;
        case VYN_ARRAYORDER_BGRA:
            masks[kB] = 0xFF; masks[kG] = 0xFF00; masks[kR] = 0xFF0000; masks[kA] = 0xFF000000;
            return true;
        case VYN_ARRAYORDER_ABGR:
            masks[kA] = 0xFF; masks[kB] = 0xFF00; masks[kG] = 0xFF0000; masks[kR] = 0xFF000000;
            return true;
        default:
            break;
        }
    }
    // Reached for byte counts other than 3 and 4, and for orders that do not belong to the given
    // count, such as a three-component order with 4 bytes.
    return VYN_SetError("Unknown pixel format");
}

// One row of the mask-to-format tables. Several rows may name the same format, so a format does
// not identify a row.
struct MaskEntry {
    uint32_t R, G, B, A;
    VYN_PixelFormat format;
};

// Shared by 15 and 16 bits per pixel, tried in this order.
constexpr MaskEntry k16BitMasks[] = {
    { 0x7C00, 0x03E0, 0x001F, 0, VYN_PIXELFORMAT_XRGB1555 },
    { 0x001F, 0x03E0, 0x7C00, 0, VYN_PIXELFORMAT_XBGR1555 },
    { 0x0F00, 0x00F0, 0x000F, 0xF000, VYN_PIXELFORMAT_ARGB4444 },
    { 0xF000, 0x0F00, 0x00F0, 0x000F, VYN_PIXELFORMAT_RGBA4444 },
    { 0x000F, 0x00F0, 0x0F00, 0xF000, VYN_PIXELFORMAT_ABGR4444 },
    { 0x00F0, 0x0F00, 0xF000, 0x000F, VYN_PIXELFORMAT_BGRA4444 },
    { 0x7C00, 0x03E0, 0x001F, 0x8000, VYN_PIXELFORMAT_ARGB1555 },
    { 0xF800, 0x07C0, 0x003E, 0x0001, VYN_PIXELFORMAT_RGBA5551 },
    { 0x001F, 0x03E0, 0x7C00, 0x8000, VYN_PIXELFORMAT_ABGR1555 },
    { 0x003E, 0x07C0, 0xF800, 0x0001, VYN_PIXELFORMAT_BGRA5551 },
    { 0xF800, 0x07E0, 0x001F, 0, VYN_PIXELFORMAT_RGB565 },
    { 0x001F, 0x07E0, 0xF800, 0, VYN_PIXELFORMAT_BGR565 },
    // A layout some drivers report for 565 with a 6-bit red field.
    { 0x003F, 0x07C0, 0xF800, 0, VYN_PIXELFORMAT_RGB565 },
};

// The X and A variants of a layout differ only in the alpha mask: 0 gives XRGB8888, 0xFF000000
// gives ARGB8888. The 2101010 rows are needed here as well as under 30 bits, because
// VYN_GetMasksForPixelFormat reports 4-byte formats as 32 bits.
constexpr MaskEntry k32BitMasks[] = {
    { 0x00FF0000, 0x0000FF00, 0x000000FF, 0, VYN_PIXELFORMAT_XRGB8888 },
    { 0xFF000000, 0x00FF0000, 0x0000FF00, 0, VYN_PIXELFORMAT_RGBX8888 },
    { 0x000000FF, 0x0000FF00, 0x00FF0000, 0, VYN_PIXELFORMAT_XBGR8888 },
    { 0x0000FF00, 0x00FF0000, 0xFF000000, 0, VYN_PIXELFORMAT_BGRX8888 },
    { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, VYN_PIXELFORMAT_ARGB8888 },
    { 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, VYN_PIXELFORMAT_RGBA8888 },
    { 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, VYN_PIXELFORMAT_ABGR8888 },
    { 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, VYN_PIXELFORMAT_BGRA8888 },
    { 0x3FF00000, 0x000FFC00, 0x000003FF, 0, VYN_PIXELFORMAT_XRGB2101010 },
    { 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, VYN_PIXELFORMAT_ARGB2101010 },
    { 0x000003FF, 0x000FFC00, 0x3FF00000, 0, VYN_PIXELFORMAT_XBGR2101010 },
    { 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000, VYN_PIXELFORMAT_ABGR2101010 },
};

// Linear search for a row where all four masks are equal; a near match does not count. Without one
// the result is UNKNOWN, and no error is set here.
template <size_t N>
VYN_PixelFormat FindMasks(const MaskEntry (&table)[N], uint32_t R, uint32_t G, uint32_t B, uint32_t A)
{
    for (const MaskEntry &e : table) {
        if (e.R == R && e.G == G && e.B == B && e.A == A) {
            return e.format;
        }
    }
    return VYN_PIXELFORMAT_UNKNOWN;
}

} // namespace

// Splits the format code into a depth and, for packed and byte-array types, masks. Success does
// not imply usable masks: FourCC formats and types outside the switch return true with all four at
// 0, so callers have to check the format kind before relying on them.
bool VYN_GetMasksForPixelFormat(VYN_PixelFormat format, int *bpp, uint32_t *Rmask, uint32_t *Gmask,
                                uint32_t *Bmask, uint32_t *Amask)
{
    uint32_t masks[4] = { 0, 0, 0, 0 };
    int bits = 0;
    bool ok = true;

    if (VYN_ISPIXELFORMAT_FOURCC(format)) {
        // Packed YUV reports 32 bits per two pixels; planar formats have no per-pixel size.
        if (format == VYN_PIXELFORMAT_YUY2 || format == VYN_PIXELFORMAT_UYVY || format == VYN_PIXELFORMAT_YVYU) {
            bits = 32;
        }
    } else {
        // The low byte of the code is the bytes per pixel and the next byte the bits per pixel.
        // The stored bit count is used only up to 2 bytes; beyond that the depth is the full
        // storage size, so 3 bytes give 24 and 4 give 32.
        const uint32_t code = static_cast<uint32_t>(format);
        const uint32_t bytes = code & 0xFF;
        // XRGB8888 reports 32, not its 24 significant bits; XRGB4444 reports 12.
        bits = (bytes <= 2) ? static_cast<int>((code >> 8) & 0xFF) : static_cast<int>(bytes * 8);
        switch (VYN_PIXELTYPE(format)) {
        case VYN_PIXELTYPE_PACKED8:
        case VYN_PIXELTYPE_PACKED16:
        case VYN_PIXELTYPE_PACKED32:
            ok = PackedMasks(VYN_PIXELORDER(format), VYN_PIXELLAYOUT(format), masks);
            break;
        case VYN_PIXELTYPE_ARRAYU8:
            ok = ArrayU8Masks(VYN_PIXELORDER(format), bytes, masks);
            break;
        // Other types have no masks to report. This is not a failure: ok stays true and the masks
        // stay 0.
        default:
            break;
        }
        // Only the masks are cleared on failure; the depth decoded above is still handed out.
        if (!ok) {
            masks[0] = masks[1] = masks[2] = masks[3] = 0;
        }
    }

    // Every output is written, failure or not.
    if (bpp) {
        *bpp = bits;
    }
    if (Rmask) {
        *Rmask = masks[kR];
    }
    if (Gmask) {
        *Gmask = masks[kG];
    }
    if (Bmask) {
        *Bmask = masks[kB];
    }
    if (Amask) {
        *Amask = masks[kA];
    }
    return ok;
}

// Not an exact inverse of VYN_GetMasksForPixelFormat: the depth selects the case, and in several
// cases a zero Rmask means "the usual format of this depth". YUY2, for instance, reports 32 bits
// with zero masks, which comes back as XRGB8888. Unmatched input gives UNKNOWN without setting an
// error here.
VYN_PixelFormat VYN_GetPixelFormatForMasks(int bpp, uint32_t Rmask, uint32_t Gmask, uint32_t Bmask, uint32_t Amask)
{
    switch (bpp) {
    // Below 8 bits the masks are ignored and the MSB-first variant is chosen.
    case 1:
        return VYN_PIXELFORMAT_INDEX1MSB;
    case 2:
        return VYN_PIXELFORMAT_INDEX2MSB;
    case 4:
        return VYN_PIXELFORMAT_INDEX4MSB;
    case 8:
        if (Rmask == 0xE0 && Gmask == 0x1C && Bmask == 0x03 && Amask == 0) {
            return VYN_PIXELFORMAT_RGB332;
        }
        // Any masks other than the exact RGB332 set end up here, not just zero ones.
        return VYN_PIXELFORMAT_INDEX8;
    case 12:
        // A zero Rmask is enough for the default; the other three masks are then not looked at.
        if (Rmask == 0 || (Rmask == 0xF00 && Gmask == 0xF0 && Bmask == 0xF && Amask == 0)) {
            return VYN_PIXELFORMAT_XRGB4444;
        }
        if (Rmask == 0xF && Gmask == 0xF0 && Bmask == 0xF00 && Amask == 0) {
            return VYN_PIXELFORMAT_XBGR4444;
        }
        return VYN_PIXELFORMAT_UNKNOWN;
    case 15:
    case 16:
        // With no red mask the depth alone decides. With one, 15 and 16 are treated alike, so the
        // 565 masks at depth 15 still give RGB565.
        if (Rmask == 0) {
            return (bpp == 15) ? VYN_PIXELFORMAT_XRGB1555 : VYN_PIXELFORMAT_RGB565;
        }
        return FindMasks(k16BitMasks, Rmask, Gmask, Bmask, Amask);
    case 24:
        // Only Rmask is examined at this depth. Red in 0xFF0000 is the third byte, hence BGR24, in
        // agreement with ArrayU8Masks.
        if (Rmask == 0 || Rmask == 0xFF0000) {
            return VYN_PIXELFORMAT_BGR24;
        }
        if (Rmask == 0xFF) {
            return VYN_PIXELFORMAT_RGB24;
        }
        return VYN_PIXELFORMAT_UNKNOWN;
    case 30:
        // Depth 30 has no default: zero masks, or a nonzero alpha mask, give UNKNOWN. The variants
        // with alpha are found under 32.
        if (Rmask == 0x3FF00000 && Gmask == 0xFFC00 && Bmask == 0x3FF && Amask == 0) {
            return VYN_PIXELFORMAT_XRGB2101010;
        }
        if (Rmask == 0x3FF && Gmask == 0xFFC00 && Bmask == 0x3FF00000 && Amask == 0) {
            return VYN_PIXELFORMAT_XBGR2101010;
        }
        return VYN_PIXELFORMAT_UNKNOWN;
    case 32:
        // Must come before the table search, which has no row with a zero red mask and would
        // return UNKNOWN.
        if (Rmask == 0) {
            return VYN_PIXELFORMAT_XRGB8888;
        }
        return FindMasks(k32BitMasks, Rmask, Gmask, Bmask, Amask);
    default:
        return VYN_PIXELFORMAT_UNKNOWN;
    }
}

// Run-length encoding of surfaces: colour-key runs and opaque/translucent alpha runs.
#include "VYN_internal.h"

#include <climits>

#include "pixels/blit/blit_rle.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;
using namespace vyn::rle;

namespace {

// Growable-by-worst-case output: allocated once for the worst case, shrunk at the end.
struct Writer {
    // Start of the malloc block. It stays the start until Finish() hands the block over to the
    // map, so a position is kept as an offset from here and not as a pointer.
    uint8_t *base = nullptr;
    uint8_t *p = nullptr;
    size_t Offset() const { return (size_t)(p - base); }
};

// Computes an upper bound for the encoded size, so that the writing code needs no bounds checks.
// Returns false when the size would overflow. With w = 10, h = 2, 2-byte counts, 4-byte pixels and
// one list, a pair takes 4 bytes, a list (10 + 0 + 2) * 4 + 40 + 3 = 91, and the total is 4 + 182
// + 4 + 4 = 194.
bool WorstCase(size_t w, size_t h, size_t count_size, size_t pixel_size, size_t max_count, size_t lists,
               size_t *out)
{
    // Per list and row: at most one pair per pixel plus the pairs of splitting long
    // segments, the pixels themselves and 3 bytes of padding.
    const size_t pair = 2 * count_size;
    // Without rows only the 4-byte header and the end marker are needed; the early return also
    // keeps h == 0 away from the division below.
    if (w > SIZE_MAX / 4 || h == 0) {
        *out = 4 + pair;
        return w <= SIZE_MAX / 4;
    }
    const size_t per_list = (w + w / max_count + 2) * pair + w * pixel_size + 3;
    if (per_list > SIZE_MAX / lists) return false;
    const size_t per_row = per_list * lists;
    // The 64 bytes held back cover the header, the end marker and the 4 spare bytes added in the
    // next step.
    if (per_row > (SIZE_MAX - 64) / h) return false;
    *out = 4 + per_row * h + pair + 4;
    return true;
}

// Emits one segment of `skip` transparent and `run` kept pixels; returns where the run's
// pixel data go (the caller writes them with the pair layout given).
template <typename PixelWriter>
void EmitSegment(Writer &out, int count_size, uint32_t max_count, uint32_t skip, uint32_t run, int x_run,
                 PixelWriter write_pixels)
{
    // A skip too long for one count is split into pairs with an empty run. With max_count 255, a
    // skip of 600 and a run of 300 give (255, 0), (255, 0), (90, 255) and (0, 45).
    while (skip > max_count) {
        WriteCount(out.p, count_size, max_count);
        WriteCount(out.p, count_size, 0);
        skip -= max_count;
    }
    uint32_t first = VYN_min(run, max_count);
    WriteCount(out.p, count_size, skip);
    WriteCount(out.p, count_size, first);
    // The pixels must follow their pair directly, because the blitters read them from where the
    // counts end. The callback advances out.p itself.
    write_pixels(x_run, (int)first);
    x_run += (int)first;
    run -= first;
    while (run > 0) {
        uint32_t n = VYN_min(run, max_count);
        WriteCount(out.p, count_size, 0);
        WriteCount(out.p, count_size, n);
        write_pixels(x_run, (int)n);
        x_run += (int)n;
        run -= n;
    }
}

// Encodes one list of a row: pixels where keep(x) holds become runs. Returns whether the
// row had any kept pixel.
template <typename Keep, typename PixelWriter>
bool EncodeList(Writer &out, int w, int count_size, uint32_t max_count, Keep keep, PixelWriter write_pixels)
{
    // The skips and runs of a list add up to exactly w, which is how the blitters find its end.
    // Each segment covers at least one pixel, so a list never begins with the pair (0, 0) that
    // marks the end of the data.
    int x = 0;
    bool any = false;
    while (x < w) {
        int start = x;
        while (x < w && !keep(x)) ++x;
        const uint32_t skip = (uint32_t)(x - start);
        start = x;
        while (x < w && keep(x)) ++x;
        const uint32_t run = (uint32_t)(x - start);
        if (run) any = true;
        // Transparent pixels at the end of the row still get a segment, with run 0; without it the
        // walk would go on into the next list.
        EmitSegment(out, count_size, max_count, skip, run, start, write_pixels);
    }
    return any;
}

// Closes the data with a (0, 0) pair and passes ownership of the block to the map. The pair goes
// to end_offset, just after the last row with kept pixels, so it overwrites any empty rows that
// follow and the blitters stop there.
bool Finish(BlitMap *map, Writer &out, size_t end_offset, int end_count_size)
{
    out.p = out.base + end_offset;
    WriteCount(out.p, end_count_size, 0);
    WriteCount(out.p, end_count_size, 0);
    const size_t used = out.Offset();
    uint8_t *shrunk = static_cast<uint8_t *>(VYN_realloc(out.base, used));
    // When the shrinking realloc fails the old block is still valid, so it is kept at its full
    // size.
    map->rle_data = shrunk ? shrunk : out.base;
    map->rle_size = used;
    return true;
}

bool EncodeColorKey(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const VYN_PixelFormatDetails *fmt = Surface_Internal(surface)->fmt;
    const int bpp = fmt->bytes_per_pixel;
    if (bpp < 1 || bpp > 4) return false;
    // RLE_BlitColorKey picks the count size by the same rule; both have to change together.
    const int cs = bpp == 4 ? 2 : 1;
    const uint32_t max_count = bpp == 4 ? 65535 : 255;
    const int w = surface->w, h = surface->h;
    size_t size = 0;
    if (!WorstCase((size_t)w, (size_t)h, (size_t)cs, (size_t)bpp, max_count, 1, &size)) return false;
    Writer out;
    out.base = static_cast<uint8_t *>(VYN_malloc(size));
    if (!out.base) return false;
    out.p = out.base;
    const uint32_t dst_format = (uint32_t)map->dst->format;
    __builtin_memcpy(out.p, &dst_format, 4);
    out.p += 4;

    const uint32_t mask = ~fmt->Amask;
    // The alpha bits are removed from the key as well as from each pixel, so a pixel matches the
    // key whatever its alpha is.
    const uint32_t key = map->info.colorkey & mask;
    size_t end = out.Offset();
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = static_cast<const uint8_t *>(surface->pixels) + (ptrdiff_t)y * surface->pitch;
        auto keep = [&](int x) { return (Load(row + x * bpp, bpp) & mask) != key; };
        auto write = [&](int x, int n) {
            // Pixels are stored unconverted, since the blitter copies them straight to the
            // destination. RLE_Encode therefore comes here only when map->identity is set.
            __builtin_memcpy(out.p, row + x * bpp, (size_t)n * bpp);
            out.p += (size_t)n * bpp;
        };
        if (EncodeList(out, w, cs, max_count, keep, write)) end = out.Offset();
    }
    return Finish(map, out, end, cs);
}

// Each row becomes two lists, first the opaque pixels in destination format, then the translucent
// ones as 32-bit words. Fully transparent pixels are in neither. Returns false before allocating
// when the formats do not suit.
bool EncodeAlpha(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const VYN_PixelFormatDetails *sf = Surface_Internal(surface)->fmt;
    const VYN_PixelFormatDetails *df = map->dst_fmt;
    if (sf->bytes_per_pixel != 4 || Is10Bit(sf->format)) return false;
    int kind; // 0: 32-bit, 1: 565, 2: 555
    // The colour masks must fill exactly the low 24 bits, because the translucent words carry
    // their alpha in the top byte.
    if (df->bytes_per_pixel == 4 && (df->Rmask | df->Gmask | df->Bmask) == 0xFFFFFF) {
        kind = 0;
    } else if (df->bytes_per_pixel == 2 && df->Rmask == 0xF800 && df->Gmask == 0x7E0 && df->Bmask == 0x1F) {
        kind = 1;
    } else if (df->bytes_per_pixel == 2 && df->Rmask == 0x7C00 && df->Gmask == 0x3E0 && df->Bmask == 0x1F) {
        kind = 2;
    } else {
        return false;
    }
    // Has to agree with kOpaqueCount in BlitAlphaRows. Opaque runs are split at 255 for both count
    // sizes.
    const int ocs = kind == 0 ? 2 : 1;
    const int opix = kind == 0 ? 4 : 2;
    const int w = surface->w, h = surface->h;
    size_t size = 0;
    // Uses the larger count and pixel size and the smaller maximum count, so one bound holds for
    // both lists and all three kinds.
    if (!WorstCase((size_t)w, (size_t)h, 2, 4, 255, 2, &size)) return false;
    Writer out;
    out.base = static_cast<uint8_t *>(VYN_malloc(size));
    if (!out.base) return false;
    out.p = out.base;
    const uint32_t dst_format = (uint32_t)map->dst->format;
    __builtin_memcpy(out.p, &dst_format, 4);
    out.p += 4;

    auto to16 = [&](uint32_t r, uint32_t g, uint32_t b) -> uint32_t {
        return kind == 1 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    };
    auto to32 = [&](uint32_t r, uint32_t g, uint32_t b, uint32_t a) -> uint32_t {
        return (r << df->Rshift) | (g << df->Gshift) | (b << df->Bshift) | (a << 24);
    };

    size_t end = out.Offset();
    for (int y = 0; y < h; ++y) {
        const uint8_t *row = static_cast<const uint8_t *>(surface->pixels) + (ptrdiff_t)y * surface->pitch;
        auto comps = [&](int x, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a) {
            Unpack(sf, Load32(row + x * 4), r, g, b, a);
        };
        auto alpha = [&](int x) { return (Load32(row + x * 4) & sf->Amask) >> sf->Ashift; };
        auto opaque = [&](int x) { return alpha(x) == 255; };
        auto translucent = [&](int x) {
            uint32_t a = alpha(x);
            return a > 0 && a < 255;
        };
        auto write_opaque = [&](int x0, int n) {
            for (int x = x0; x < x0 + n; ++x) {
                uint32_t r, g, b, a;
                comps(x, r, g, b, a);
                if (kind == 0) {
                    Store32(out.p, to32(r, g, b, a));
                } else {
                    Store16(out.p, (uint16_t)to16(r, g, b));
                }
                out.p += opix;
            }
        };
        auto write_translucent = [&](int x0, int n) {
            for (int x = x0; x < x0 + n; ++x) {
                uint32_t r, g, b, a, word;
                comps(x, r, g, b, a);
                if (kind == 0) {
                    word = to32(r, g, b, a);
                } else if (kind == 1) {
                    const uint32_t p = to16(r, g, b);
                    // Green moves to the upper half, which frees bits 5 to 9 for the alpha that
                    // BlendRun16 takes out again. Colour 0xFC01 with alpha 128 gives 0xF801 | (16
                    // << 5) | (0x400 << 16) = 0x0400FA01.
                    word = (p & 0xF81F) | ((a >> 3) << 5) | ((p & 0x7E0) << 16);
                } else {
                    const uint32_t p = to16(r, g, b);
                    word = (p & 0xFC1F) | ((a >> 3) << 5) | ((p & 0x3E0) << 16);
                }
                Store32(out.p, word);
                out.p += 4;
            }
        };
        bool any = EncodeList(out, w, ocs, 255, opaque, write_opaque);
        // The translucent list starts at a multiple of 4 from base; BlitAlphaRows pads its read
        // position in the same way. Pairs and words there are 4 bytes each, so the next row starts
        // aligned too.
        const size_t padded = PadTo4(out.Offset());
        while (out.Offset() < padded) *out.p++ = 0;
        // The call stands left of || on purpose: the other way round, a row with opaque pixels
        // would skip writing its translucent list.
        any = EncodeList(out, w, 2, 65535, translucent, write_translucent) || any;
        if (any) end = out.Offset();
    }
    return Finish(map, out, end, ocs);
}

} // namespace

// Tries to replace the surface's blitter by an RLE one. On false neither the RLE flags nor
// map->blit have been changed, and the pixels are still in place.
bool RLE_Encode(VYN_Surface *surface)
{
    SurfaceInternal *in = Surface_Internal(surface);
    BlitMap *map = &in->map;
    const uint32_t flags = map->info.flags;
    const VYN_PixelFormatDetails *fmt = in->fmt;
    const bool has_alpha = fmt->Amask != 0;

    if (!surface->pixels || IsFourCC(surface->format) || fmt->bits_per_pixel < 8) return false;
    if (!(flags & VYN_COPY_COLORKEY) && (!(flags & VYN_COPY_BLEND) || !has_alpha)) return false;
    if (flags & VYN_COPY_MODULATE_COLOR) return false;
    // Constant alpha is possible only for sources without an alpha channel, where RLE_BlitColorKey
    // applies it from map->info.a.
    if ((flags & VYN_COPY_MODULATE_ALPHA) && has_alpha) return false;
    if (flags & (VYN_COPY_BLEND_PREMULTIPLIED | VYN_COPY_ADD | VYN_COPY_ADD_PREMULTIPLIED | VYN_COPY_MOD |
                 VYN_COPY_MUL | VYN_COPY_NEAREST)) {
        return false;
    }
    if (map->rle_data) {
        VYN_free(map->rle_data);
        map->rle_data = nullptr;
    }
    if (has_alpha && (flags & VYN_COPY_BLEND)) {
        if (!EncodeAlpha(surface)) return false;
        map->info.flags |= VYN_COPY_RLE_ALPHAKEY;
        map->blit = RLE_BlitAlpha;
    } else if (map->identity) {
        if (!EncodeColorKey(surface)) return false;
        map->info.flags |= VYN_COPY_RLE_COLORKEY;
        map->blit = RLE_BlitColorKey;
    } else {
        return false;
    }
    if (!(surface->flags & VYN_SURFACE_PREALLOCATED)) {
        // The pixel memory is kept as it is: decoding hands it back unchanged.
        map->saved_pixels = surface->pixels;
        // While encoded, the surface has no pixels, and the check at the top refuses to encode it
        // again. Preallocated surfaces keep their pointer.
        surface->pixels = nullptr;
    }
    in->flags |= VYN_INTERNAL_SURFACE_RLE;
    Surface_UpdateLockFlags(surface);
    return true;
}

// Nothing is rebuilt from the runs: the saved pixel pointer is put back and the encoded data are
// freed. A surface that is not encoded is left alone, so calling this twice does no harm.
void RLE_Decode(VYN_Surface *surface)
{
    SurfaceInternal *in = Surface_Internal(surface);
    BlitMap *map = &in->map;
    if (!(in->flags & VYN_INTERNAL_SURFACE_RLE)) return;
    in->flags &= ~VYN_INTERNAL_SURFACE_RLE;
    map->info.flags &= ~(VYN_COPY_RLE_COLORKEY | VYN_COPY_RLE_ALPHAKEY);
    if (map->saved_pixels) {
        surface->pixels = map->saved_pixels;
        map->saved_pixels = nullptr;
    }
    if (map->rle_data) {
        VYN_free(map->rle_data);
        map->rle_data = nullptr;
        map->rle_size = 0;
    }
    // map->blit may still point to an RLE blitter whose data are gone, so the map must not be used
    // as it is.
    Blit_InvalidateMap(map);
    Surface_UpdateLockFlags(surface);
}

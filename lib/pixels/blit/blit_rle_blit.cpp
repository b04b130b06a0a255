// The two RLE blitters: they walk the encoded rows directly, skipping transparent spans.
#include "VYN_internal.h"

#include "pixels/blit/blit_rle.h"
#include "pixels/blit/blit_rle_blend.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;
using namespace vyn::rle;

namespace {

// Locks the destination for the duration of an RLE blit when it needs it.
struct DstLock {
    VYN_Surface *s = nullptr;
    bool ok = true;
    explicit DstLock(VYN_Surface *dst)
    {
        if (VYN_MUSTLOCK(dst)) {
            ok = VYN_LockSurface(dst);
            if (ok) s = dst;
        }
    }
    ~DstLock()
    {
        if (s) VYN_UnlockSurface(s);
    }
};

// Walks one list of a row: calls run(offset, count, data) for every run and returns the
// position after the list (or nullptr at the end marker when end_allowed).
template <typename RunFunc>
const uint8_t *WalkList(const uint8_t *p, int w, int count_size, int pixel_size, bool end_allowed, RunFunc run)
{
    int ofs = 0;
    bool first = true;
    while (ofs < w) {
        const uint32_t skip = ReadCount(p, count_size);
        const uint32_t n = ReadCount(p, count_size);
        if (first && end_allowed && skip == 0 && n == 0) return nullptr;
        first = false;
        ofs += (int)skip;
        if (n) {
            run(ofs, (int)n, p);
            p += (size_t)n * pixel_size;
            ofs += (int)n;
        }
    }
    return p;
}

// Calls body(column in source, count, first pixel data) for the part of [ofs, ofs + n)
// inside [x0, x0 + w).
template <typename Body>
inline void ClipRun(int ofs, int n, const uint8_t *data, int pixel_size, int x0, int w, Body body)
{
    int start = VYN_max(ofs, x0), end = VYN_min(ofs + n, x0 + w);
    if (start >= end) return;
    body(start - x0, end - start, data + (size_t)(start - ofs) * pixel_size);
}

// d + ((s - d) * a >> 8) on one field of a packed pixel (floor division).
inline uint32_t BlendField(uint32_t s, uint32_t d, uint32_t mask, int shift, uint32_t a)
{
    const int sv = (int)((s & mask) >> shift), dv = (int)((d & mask) >> shift);
    return (uint32_t)(dv + (((sv - dv) * (int)a) >> 8)) << shift;
}

uint32_t BlendKeyPixel(const VYN_PixelFormatDetails *df, uint32_t s, uint32_t d, uint32_t a)
{
    const int bpp = df->bytes_per_pixel;
    if (bpp == 2 && df->Gmask == 0x7E0) {
        if (a == 128) return ((s & 0xF7DE) >> 1) + ((d & 0xF7DE) >> 1) + (s & d & 0x0821);
        uint32_t ss = (s | (s << 16)) & kSpread565, dd = (d | (d << 16)) & kSpread565;
        dd += (ss - dd) * (a >> 3) >> 5;
        dd &= kSpread565;
        return (dd | (dd >> 16)) & 0xFFFF;
    }
    if (bpp == 2 && df->Gmask == 0x3E0) {
        if (a == 128) return (((s & 0x7BDE) >> 1) + ((d & 0x7BDE) >> 1) + (s & d & 0x0421)) | (d & 0x8000);
        uint32_t ss = (s | (s << 16)) & kSpread555, dd = (d | (d << 16)) & kSpread555;
        dd += (ss - dd) * (a >> 3) >> 5;
        dd &= kSpread555;
        return ((dd | (dd >> 16)) & 0x7FFF) | (d & 0x8000);
    }
    const uint32_t other = ~(df->Rmask | df->Gmask | df->Bmask);
    return BlendField(s, d, df->Rmask, df->Rshift, a) | BlendField(s, d, df->Gmask, df->Gshift, a) |
           BlendField(s, d, df->Bmask, df->Bshift, a) | (d & other);
}

// The destination rows ahead of the one being blended are fetched early: sprite rows are a
// screen pitch apart, a stride the hardware prefetchers do not follow.
constexpr int kPrefetchRows = 4;
constexpr size_t kPrefetchSpan = 1024; // longer rows are streamed by the hardware anyway

inline void PrefetchRow(const uint8_t *row, size_t bytes)
{
    bytes = VYN_min(bytes, kPrefetchSpan);
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(row + off, 1, 3);
    __builtin_prefetch(row + bytes - 1, 1, 3);
}

// Walks one list of a row whose counts are CountSize bytes and pixels PixelSize bytes: calls
// run(column from x0, count, first pixel data) for the part of every run inside [x0, x1), and
// returns the position after the list (or nullptr at the end marker when end_allowed).
template <int CountSize, int PixelSize, typename RunFunc>
inline const uint8_t *ClippedList(const uint8_t *p, int w, int x0, int x1, bool end_allowed, RunFunc run)
{
    int ofs = 0;
    bool first = true;
    while (ofs < w) {
        const int skip = (int)ReadCount(p, CountSize);
        const int n = (int)ReadCount(p, CountSize);
        if (first && end_allowed && (skip | n) == 0) return nullptr;
        first = false;
        ofs += skip;
        if (n) {
            const int start = VYN_max(ofs, x0), end = VYN_min(ofs + n, x1);
            if (start < end) run(start - x0, end - start, p + (size_t)(start - ofs) * PixelSize);
            p += (size_t)n * PixelSize;
            ofs += n;
        }
    }
    return p;
}

// The alpha-encoded rows of src onto dst for a destination of DstBytes per pixel. Rows above
// the clip are only walked; the walk stops after its last row.
template <int DstBytes, typename Translucent>
void BlitAlphaRows(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect,
                   Translucent translucent)
{
    constexpr int kOpaqueCount = DstBytes == 4 ? 2 : 1;
    const int sw = src->w, x0 = srcrect->x, x1 = srcrect->x + srcrect->w, y0 = srcrect->y, h = srcrect->h;
    const uint8_t *base = Surface_Map(src)->rle_data;
    const uint8_t *p = base + 4;
    const ptrdiff_t pitch = dst->pitch;
    uint8_t *drow = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * pitch +
                    (ptrdiff_t)dstrect->x * DstBytes;
    const size_t span = (size_t)srcrect->w * DstBytes;
    auto pad = [&](const uint8_t *q) { return base + PadTo4((size_t)(q - base)); };
    auto skip_row = [&](const uint8_t *q) -> const uint8_t * {
        auto none = [](int, int, const uint8_t *) {};
        q = ClippedList<kOpaqueCount, DstBytes>(q, sw, 0, 0, true, none);
        return q ? ClippedList<2, 4>(pad(q), sw, 0, 0, false, none) : nullptr;
    };
    for (int y = 0; y < y0 && p; ++y) p = skip_row(p);
    if (span == 0) return;
    for (int r = 0; r < VYN_min(kPrefetchRows, h); ++r) PrefetchRow(drow + r * pitch, span);
    for (int r = 0; r < h && p; ++r) {
        uint8_t *d = drow + r * pitch;
        if (r + kPrefetchRows < h) PrefetchRow(d + kPrefetchRows * pitch, span);
        p = ClippedList<kOpaqueCount, DstBytes>(p, sw, x0, x1, true, [d](int col, int count, const uint8_t *px) {
            VYN_memcpy(d + (ptrdiff_t)col * DstBytes, px, (size_t)count * DstBytes);
        });
        if (!p) break;
        p = ClippedList<2, 4>(pad(p), sw, x0, x1, false, [&](int col, int count, const uint8_t *px) {
            translucent(d + (ptrdiff_t)col * DstBytes, px, count);
        });
    }
}

// Translucent runs onto 565 or 555: the encoded word holds the colour spread apart with the
// alpha scaled to 5 bits between the halves.
void BlendRun16(uint8_t *out, const uint8_t *px, int count, uint32_t spread)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t s = Load32(px + i * 4);
        const uint32_t a5 = (s >> 5) & 0x1F; // at most 31; for 555 bit 10 is red
        uint32_t dv = Load16(out + i * 2);
        dv = (dv | (dv << 16)) & spread;
        dv += ((s & spread) - dv) * a5 >> 5;
        dv &= spread;
        Store16(out + i * 2, (uint16_t)(dv | (dv >> 16)));
    }
}

} // namespace

bool RLE_BlitColorKey(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    DstLock lock(dst);
    if (!lock.ok) return false;
    BlitMap *map = Surface_Map(src);
    const VYN_PixelFormatDetails *df = Surface_Internal(dst)->fmt;
    const int bpp = df->bytes_per_pixel;
    const int cs = bpp == 4 ? 2 : 1;
    const uint32_t alpha = map->info.a;
    const int x0 = srcrect->x, w = srcrect->w, y0 = srcrect->y, h = srcrect->h;
    const uint8_t *p = map->rle_data + 4;
    uint8_t *drow = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch +
                    (ptrdiff_t)dstrect->x * bpp;
    for (int y = 0; y < y0 + h && p; ++y) {
        if (y < y0) {
            p = WalkList(p, src->w, cs, bpp, true, [](int, int, const uint8_t *) {});
            continue;
        }
        uint8_t *d = drow + (ptrdiff_t)(y - y0) * dst->pitch;
        p = WalkList(p, src->w, cs, bpp, true, [&](int ofs, int n, const uint8_t *data) {
            ClipRun(ofs, n, data, bpp, x0, w, [&](int col, int count, const uint8_t *px) {
                uint8_t *out = d + (ptrdiff_t)col * bpp;
                if (alpha == 255) {
                    VYN_memcpy(out, px, (size_t)count * bpp);
                    return;
                }
                for (int i = 0; i < count; ++i) {
                    const uint32_t s = Load(px + i * bpp, bpp), dv = Load(out + i * bpp, bpp);
                    Store(out + i * bpp, bpp, BlendKeyPixel(df, s, dv, alpha));
                }
            });
        });
    }
    return true;
}

bool RLE_BlitAlpha(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    DstLock lock(dst);
    if (!lock.ok) return false;
    const VYN_PixelFormatDetails *df = Surface_Internal(dst)->fmt;
    if (df->bytes_per_pixel == 4) {
        const BlendRun32Func blend = ChooseBlendRun32();
        BlitAlphaRows<4>(src, srcrect, dst, dstrect, blend);
    } else {
        const uint32_t spread = df->Gmask == 0x7E0 ? kSpread565 : kSpread555;
        BlitAlphaRows<2>(src, srcrect, dst, dstrect,
                         [spread](uint8_t *out, const uint8_t *px, int count) { BlendRun16(out, px, count, spread); });
    }
    return true;
}

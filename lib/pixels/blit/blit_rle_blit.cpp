// The two RLE blitters: they walk the encoded rows directly, skipping transparent spans.
#include "VYN_internal.h"

#include "pixels/blit/blit_rle.h"
#include "pixels/surface/surface_internal.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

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

// One translucent run onto a 32-bit destination: each colour byte becomes
// dc + floor((sc - dc) a / 256) == (dc (256 - a) + sc a) >> 8 (no term is negative and every
// sum stays below 2^16), the alpha byte 0xFF. Vector blocks compute exactly that per byte.
void BlendRun32(uint8_t *out, const uint8_t *px, int count)
{
    int i = 0;
#if defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    auto half = [&](__m128i s8, __m128i d8) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s8, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d8, _mm_sub_epi16(k256, a)), _mm_mullo_epi16(s8, a));
        return _mm_srli_epi16(sum, 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px + 4 * i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + 4 * i));
        const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#elif defined(__aarch64__)
    for (; i + 8 <= count; i += 8) {
        const uint8x8x4_t s = vld4_u8(px + 4 * i);
        uint8x8x4_t d = vld4_u8(out + 4 * i);
        const uint16x8_t a = vmovl_u8(s.val[3]);
        const uint16x8_t na = vsubq_u16(vdupq_n_u16(256), a);
        for (int c = 0; c < 3; ++c) {
            const uint16x8_t sum = vmlaq_u16(vmulq_u16(vmovl_u8(d.val[c]), na), vmovl_u8(s.val[c]), a);
            d.val[c] = vshrn_n_u16(sum, 8);
        }
        d.val[3] = vdup_n_u8(0xFF);
        vst4_u8(out + 4 * i, d);
    }
#endif
    for (; i < count; ++i) {
        const uint32_t sv = Load32(px + i * 4), a = sv >> 24, na = 256 - a, dv = Load32(out + i * 4);
        const uint32_t rb = (((dv & 0xFF00FFu) * na + (sv & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
        const uint32_t g = (((dv & 0xFF00u) * na + (sv & 0xFF00u) * a) >> 8) & 0xFF00u;
        Store32(out + i * 4, 0xFF000000u | rb | g);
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
    BlitMap *map = Surface_Map(src);
    const VYN_PixelFormatDetails *df = Surface_Internal(dst)->fmt;
    const int dbpp = df->bytes_per_pixel;
    const bool wide = dbpp == 4;
    const uint32_t spread = df->Gmask == 0x7E0 ? kSpread565 : kSpread555;
    const int ocs = wide ? 2 : 1;
    const int x0 = srcrect->x, w = srcrect->w, y0 = srcrect->y, h = srcrect->h;
    const uint8_t *base = map->rle_data;
    const uint8_t *p = base + 4;
    uint8_t *drow = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch +
                    (ptrdiff_t)dstrect->x * dbpp;
    auto pad = [&](const uint8_t *q) { return base + PadTo4((size_t)(q - base)); };
    for (int y = 0; y < y0 + h && p; ++y) {
        const bool visible = y >= y0;
        uint8_t *d = drow + (ptrdiff_t)(y - y0) * dst->pitch;
        p = WalkList(p, src->w, ocs, dbpp, true, [&](int ofs, int n, const uint8_t *data) {
            if (!visible) return;
            ClipRun(ofs, n, data, dbpp, x0, w, [&](int col, int count, const uint8_t *px) {
                VYN_memcpy(d + (ptrdiff_t)col * dbpp, px, (size_t)count * dbpp);
            });
        });
        if (!p) break;
        p = pad(p);
        p = WalkList(p, src->w, 2, 4, false, [&](int ofs, int n, const uint8_t *data) {
            if (!visible) return;
            ClipRun(ofs, n, data, 4, x0, w, [&](int col, int count, const uint8_t *px) {
                uint8_t *out = d + (ptrdiff_t)col * dbpp;
                if (wide) {
                    BlendRun32(out, px, count);
                    return;
                }
                for (int i = 0; i < count; ++i) {
                    const uint32_t s = Load32(px + i * 4);
                    const uint32_t a5 = (s >> 5) & 0x1F; // at most 31; for 555 bit 10 is red
                    uint32_t dv = Load16(out + i * 2);
                    dv = (dv | (dv << 16)) & spread;
                    dv += ((s & spread) - dv) * a5 >> 5;
                    dv &= spread;
                    Store16(out + i * 2, (uint16_t)(dv | (dv >> 16)));
                }
            });
        });
    }
    return true;
}

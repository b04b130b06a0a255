// The alpha family: per-pixel alpha (blend flag) and surface alpha (blend with alpha
// modulation), with the channel blend x = a * (s - d) + 255 * d + 1, (x + (x >> 8)) >> 8.
#include "VYN_internal.h"

#include "pixels/blit/blit_rows.h"
#include "pixels/blit/blit_simd.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;
using namespace vyn::blit;

namespace {

// Both sides of the 8888 layout, the source with alpha. An alpha-less destination gets
// 0xFF in its unused byte.
void PerPixelAlpha8888(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    // A true result means the vector routine has finished the blit.
    if (Blit_SIMDPerPixelAlpha8888(info)) return;
    const int sr = sf->Rshift, sg = sf->Gshift, sb = sf->Bshift, sa = sf->Ashift;
    const int dr = df->Rshift, dg = df->Gshift, db = df->Bshift;
    const bool dalpha = df->Amask != 0;
    const int da = dalpha ? df->Ashift : 0;
    // The bits that no colour mask covers, such as 0xFF000000 when the colours fill the low 24
    // bits. With destination alpha it is 0 and the alpha is computed instead.
    const uint32_t unused = dalpha ? 0 : ~(df->Rmask | df->Gmask | df->Bmask);
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = Load32(s + x * 4), dp = Load32(d + x * 4);
            const uint32_t a = (sp >> sa) & 0xFF;
            // Channels are read with the source's shifts and placed with the destination's, so
            // ARGB over ABGR swaps red and blue on the way.
            uint32_t out = (ChannelBlend((sp >> sr) & 0xFF, (dp >> dr) & 0xFF, a) << dr) |
                           (ChannelBlend((sp >> sg) & 0xFF, (dp >> dg) & 0xFF, a) << dg) |
                           (ChannelBlend((sp >> sb) & 0xFF, (dp >> db) & 0xFF, a) << db);
            if (dalpha) {
                // Coverage grows towards 255 by the share a: 128 over 128 gives 191, and a
                // destination already at 255 stays there.
                out |= ChannelBlend(255, (dp >> da) & 0xFF, a) << da;
            } else {
                out |= unused;
            }
            Store32(d + x * 4, out);
        }
    });
}

// Fallback for format pairs without a loop of their own: each pixel is unpacked into channels with
// the source's format and blended and packed by BlendStore with the destination's.
void PerPixelAlphaGeneric(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, d += dbpp) {
            uint32_t r, g, b, a;
            Unpack(sf, Load(s, sbpp), r, g, b, a);
            BlendStore(df, d, dbpp, r, g, b, a);
        }
    });
}

// Writes a blended colour into an indexed destination through the nearest-colour cache.
inline void BlendIndexed(BlitInfo *info, uint8_t *d, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Palette indexes cannot be blended, so the old index is first turned into its colour. The
    // mixed colour is then looked up in the same palette, with palette_map as the cache.
    const VYN_Palette *pal = info->dst_pal;
    VYN_Color c = { 0, 0, 0, 0 };
    // An index past the end of the palette blends against the zeroed colour instead of reading
    // beyond the array.
    if (pal && *d < pal->ncolors) c = pal->colors[*d];
    *d = CachedNearestColor(info->palette_map, pal, (uint8_t)ChannelBlend(r, c.r, a), (uint8_t)ChannelBlend(g, c.g, a),
                            (uint8_t)ChannelBlend(b, c.b, a), (uint8_t)ChannelBlend(255, c.a, a));
}

// Chosen only for a one-byte destination with a palette, hence the step of one byte in d.
void PerPixelAlphaToIndexed(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt;
    const int sbpp = sf->bytes_per_pixel;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, ++d) {
            uint32_t r, g, b, a;
            Unpack(sf, Load(s, sbpp), r, g, b, a);
            BlendIndexed(info, d, r, g, b, a);
        }
    });
}

// One alpha, info->a, applies to the whole surface, and the alpha that Unpack delivers is dropped.
// KEYED is a template argument, so the unkeyed version carries no key test.
template <bool KEYED>
void SurfaceAlphaToIndexed(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt;
    const int sbpp = sf->bytes_per_pixel;
    const uint32_t a = info->a, key = info->colorkey;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, ++d) {
            uint32_t px = Load(s, sbpp), r, g, b, unused;
            // The key is compared with the raw pixel before unpacking, and a match leaves the
            // destination as it was. The loop's increments still run on continue, so s and d stay
            // in step.
            if (KEYED && IsKey(px, key, sf->Amask)) continue;
            Unpack(sf, px, r, g, b, unused);
            BlendIndexed(info, d, r, g, b, a);
        }
    });
}

// Counterpart of SurfaceAlphaToIndexed for destinations that need no palette search.
template <bool KEYED>
void SurfaceAlphaGeneric(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    const uint32_t a = info->a, key = info->colorkey;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, d += dbpp) {
            uint32_t px = Load(s, sbpp), r, g, b, unused;
            if (KEYED && IsKey(px, key, sf->Amask)) continue;
            Unpack(sf, px, r, g, b, unused);
            BlendStore(df, d, dbpp, r, g, b, a);
        }
    });
}

// 4-byte pixels with the same 888 colour layout on both sides.
void SurfaceAlpha888(BlitInfo *info)
{
    const VYN_PixelFormatDetails *df = info->dst_fmt;
    const uint32_t a = info->a;
    // The destination's shifts serve for the source too, because Blit_ChooseAlpha has checked that
    // the three colour masks are equal.
    const int r = df->Rshift, g = df->Gshift, b = df->Bshift;
    const bool dalpha = df->Amask != 0;
    const int as = df->Ashift;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = Load32(s + x * 4), dp = Load32(d + x * 4);
            uint32_t out = (ChannelBlend((sp >> r) & 0xFF, (dp >> r) & 0xFF, a) << r) |
                           (ChannelBlend((sp >> g) & 0xFF, (dp >> g) & 0xFF, a) << g) |
                           (ChannelBlend((sp >> b) & 0xFF, (dp >> b) & 0xFF, a) << b);
            // The source has no alpha of its own here, so it counts as 255, weighted by the
            // surface alpha.
            if (dalpha) out |= ChannelBlend(255, (dp >> as) & 0xFF, a) << as;
            Store32(d + x * 4, out);
        }
    });
}

// 5-bit alpha on spread 16-bit pixels: d + ((s - d) * a5 >> 5) in unsigned 32-bit arithmetic.
template <uint32_t MASK>
inline uint16_t Blend16(uint32_t s, uint32_t d, uint32_t a5)
{
    // Doubling and masking leaves green in the upper half and red and blue in the lower, with at
    // least five free bits above each field. Multiplying by a5, at most 31, needs five more bits,
    // so one multiplication serves all three channels.
    s = (s | (s << 16)) & MASK;
    d = (d | (d << 16)) & MASK;
    // Where the source is darker, s - d wraps, which unsigned arithmetic allows; bits left outside
    // the fields are removed by the next mask. Blue 31 over 0 with a5 = 16 gives 31 * 16 >> 5 =
    // 15.
    d += (s - d) * a5 >> 5;
    d &= MASK;
    // Folds green from the upper half back between red and blue.
    return (uint16_t)(d | (d >> 16));
}

// The low half, 0xF81F, keeps red and blue in place, and the high half is green's 0x07E0 moved up
// by 16 bits. The 555 mask is built the same way from 0x7C1F and 0x03E0.
constexpr uint32_t kSpread565 = 0x07E0F81F;
constexpr uint32_t kSpread555 = 0x03E07C1F;

// Keeps the top 5, 6 and 5 bits of the channels: 0x00FF8040 becomes 0xF800 | 0x0400 | 0x0008 =
// 0xFC08. It works by position, so red and blue keep their order.
inline uint32_t To565(uint32_t p) { return ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F); }
// Green has five bits here as well, and bit 15 stays 0: 0x00FF8040 becomes 0x7C00 | 0x0200 |
// 0x0008 = 0x7E08.
inline uint32_t To555(uint32_t p) { return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F); }

// Consults no masks: it relies on Blit_ChooseAlpha to pass only sources with alpha in the top byte
// and colours in the destination's order.
template <bool IS565>
void PerPixelAlpha8888To16(BlitInfo *info)
{
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = Load32(s + x * 4);
            const uint32_t a5 = sp >> 27; // (alpha >> 3) of the top byte
            // Alpha 0 to 7 counts as fully transparent.
            if (a5 == 0) continue;
            const uint32_t s16 = IS565 ? To565(sp) : To555(sp);
            // Alpha 248 to 255 is copied, since blending divides by 32 and would fall short of the
            // source: 31 over 0 gives 31 * 31 >> 5 = 30.
            if (a5 == 31) {
                Store16(d + x * 2, (uint16_t)s16);
                continue;
            }
            const uint32_t d16 = Load16(d + x * 2);
            Store16(d + x * 2, IS565 ? Blend16<kSpread565>(s16, d16, a5) : Blend16<kSpread555>(s16, d16, a5));
        }
    });
}

template <bool IS565>
void SurfaceAlpha16(BlitInfo *info)
{
    const uint32_t a5 = info->a >> 3;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        // A surface alpha below 8 changes nothing. This return leaves the lambda, so it ends the
        // row, not the whole blit.
        if (a5 == 0) return;
        for (int x = 0; x < w; ++x) {
            const uint32_t s16 = Load16(s + x * 2);
            if (a5 == 31) {
                Store16(d + x * 2, (uint16_t)s16);
                continue;
            }
            const uint32_t d16 = Load16(d + x * 2);
            Store16(d + x * 2, IS565 ? Blend16<kSpread565>(s16, d16, a5) : Blend16<kSpread555>(s16, d16, a5));
        }
    });
}

} // namespace

// Picks a loop for the map's flags and formats, trying special cases before general ones. It
// returns nullptr when no loop here handles the combination, and the caller must allow for that.
BlitFunc Blit_ChooseAlpha(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const VYN_PixelFormatDetails *sf = Surface_Internal(surface)->fmt;
    const VYN_PixelFormatDetails *df = map->dst_fmt;
    const VYN_Palette *dpal = Surface_Internal(map->dst)->palette;
    // The switch compares whole flag values, so the RLE bits have to go first. Another extra flag,
    // such as colour modulation, ends in the default case.
    const uint32_t flags = map->info.flags & ~VYN_COPY_RLE_MASK;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;

    switch (flags) {
    case VYN_COPY_BLEND:
        if (dbpp == 4) {
            if (Is8888(sf->format) && Is8888(df->format) && sf->Amask) return PerPixelAlpha8888;
            return PerPixelAlphaGeneric;
        }
        if (dbpp == 2) {
            // The shifts in To565 and To555 assume exactly this source layout. Red or blue must be
            // lowest on both sides, as the conversion cannot swap them.
            if (sbpp == 4 && sf->Amask == 0xFF000000 && sf->Gmask == 0xFF00 &&
                ((sf->Rmask == 0xFF && df->Rmask == 0x1F) || (sf->Bmask == 0xFF && df->Bmask == 0x1F))) {
                if (df->Gmask == 0x7E0) return PerPixelAlpha8888To16<true>;
                // A destination with an alpha bit goes to the generic loop, because To555 leaves
                // bit 15 at 0.
                if (df->Gmask == 0x3E0 && !df->Amask) return PerPixelAlpha8888To16<false>;
            }
            return PerPixelAlphaGeneric;
        }
        if (dbpp == 1 && dpal) return PerPixelAlphaToIndexed;
        return PerPixelAlphaGeneric;
    case VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA:
        // The surface-alpha loops ignore the pixel's own alpha, so a source that has one is not
        // given to them.
        if (sf->Amask) return nullptr;
        if (dbpp == 4 && sbpp == 4 && sf->Rmask == df->Rmask && sf->Gmask == df->Gmask && sf->Bmask == df->Bmask &&
            (sf->Rmask | sf->Gmask | sf->Bmask) == 0xFFFFFF) {
            return SurfaceAlpha888;
        }
        // SurfaceAlpha16 uses source pixels without conversion, so both sides must share one
        // format.
        if (dbpp == 2 && map->identity) {
            if (df->Gmask == 0x7E0) return SurfaceAlpha16<true>;
            if (df->Gmask == 0x3E0) return SurfaceAlpha16<false>;
        }
        if (dbpp == 1 && dpal) return SurfaceAlphaToIndexed<false>;
        return SurfaceAlphaGeneric<false>;
    case VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA | VYN_COPY_COLORKEY:
        if (sf->Amask) return nullptr;
        // The 888 and 16-bit loops have no key test, so keyed blits use only the two templates
        // that do.
        if (dbpp == 1 && dpal) return SurfaceAlphaToIndexed<true>;
        return SurfaceAlphaGeneric<true>;
    default:
        return nullptr;
    }
}

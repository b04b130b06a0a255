// The generic blitter: any readable source onto any writable destination, every copy flag,
// scaling by 16.16 steps, integer arithmetic with truncating divisions by 255.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/blit/blit_internal.h"

using namespace vyn::pix;

namespace {

// Blits with 8-bit integer channels, whatever the two layouts are. KindOf sorts each format once
// per blit, and ReadPixel then turns a pixel into its raw value plus r, g, b, a. Blit_Generic
// tests the raw value against the colour key, then modulates, premultiplies, blends and writes in
// that order, so blending sees the modulated alpha. The destination is read only when a blend flag
// is set.
enum class Kind { Indexed, TenBit, Packed };

Kind KindOf(const VYN_PixelFormatDetails *fmt)
{
    if (IsIndexed(fmt->format)) return Kind::Indexed;
    if (Is10Bit(fmt->format)) return Kind::TenBit;
    return Kind::Packed;
}

// The raw value is returned beside the channels because the colour key is compared in the source's
// own encoding.
inline void ReadPixel(Kind kind, const VYN_PixelFormatDetails *fmt, const VYN_Palette *pal, const uint8_t *p,
                      uint32_t &pixel, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a)
{
    switch (kind) {
    case Kind::Indexed: {
        pixel = p[0];
        if (pal && (int)pixel < pal->ncolors) {
            const VYN_Color &c = pal->colors[pixel];
            r = c.r;
            g = c.g;
            b = c.b;
            a = c.a;
        } else {
            // An index without a palette entry reads as transparent black.
            r = g = b = a = 0;
        }
        break;
    }
    case Kind::TenBit: {
        pixel = Load32(p);
        // Dropping the two low bits takes 10 bits to 8, so 1023 becomes 255.
        r = ((pixel & fmt->Rmask) >> fmt->Rshift) >> 2;
        g = ((pixel & fmt->Gmask) >> fmt->Gshift) >> 2;
        b = ((pixel & fmt->Bmask) >> fmt->Bshift) >> 2;
        // Spreads two bits over the full range: 0, 85, 170, 255. Without an alpha mask the pixel
        // is opaque.
        a = fmt->Amask ? ((pixel & fmt->Amask) >> fmt->Ashift) * 85 : 255;
        break;
    }
    case Kind::Packed:
        pixel = Load(p, fmt->bytes_per_pixel);
        Unpack(fmt, pixel, r, g, b, a);
        break;
    }
}

// Fills the two new low bits with ones so that 255 reaches 1023, and keeps 0 at 0. ReadPixel's
// shift by 2 gives back the same 8-bit value.
inline uint32_t Widen10(uint32_t c) { return c ? c * 4 + 3 : 0; }

} // namespace

void Blit_Generic(BlitInfo *info)
{
    const uint32_t flags = info->flags;
    const VYN_PixelFormatDetails *sf = info->src_fmt;
    const VYN_PixelFormatDetails *df = info->dst_fmt;
    const VYN_Palette *sp = info->src_pal;
    const VYN_Palette *dp = info->dst_pal;
    const Kind sk = KindOf(sf), dk = KindOf(df);
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    const uint32_t key = info->colorkey, not_alpha = ~sf->Amask;
    const uint32_t mr = info->r, mg = info->g, mb = info->b, ma = info->a;
    const bool read_dst = (flags & VYN_COPY_BLEND_MASK) != 0;

    if (info->dst_w <= 0 || info->dst_h <= 0) return;
    // Nearest sampling from half a step in. Going from 2 pixels to 4, the step is 0.5 and the
    // start 0.25, so columns 0, 0, 1, 1 are read.
    const uint32_t incx = (uint32_t)(((uint64_t)info->src_w << 16) / (uint32_t)info->dst_w);
    const uint32_t incy = (uint32_t)(((uint64_t)info->src_h << 16) / (uint32_t)info->dst_h);

    uint32_t posy = incy / 2;
    for (int y = 0; y < info->dst_h; ++y, posy += incy) {
        const uint8_t *srow = info->src + (ptrdiff_t)(posy >> 16) * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        uint32_t posx = incx / 2;
        bool have_last = false;
        uint32_t last_rgba = 0;
        uint8_t last_index = 0;
        for (int x = 0; x < info->dst_w; ++x, posx += incx, d += dbpp) {
            const uint8_t *s = srow + (ptrdiff_t)(posx >> 16) * sbpp;
            uint32_t spx, r, g, b, a;
            ReadPixel(sk, sf, sp, s, spx, r, g, b, a);
            // Skipping before the write keeps the destination pixel; alpha bits do not take part
            // in the match.
            if ((flags & VYN_COPY_COLORKEY) && ((spx ^ key) & not_alpha) == 0) continue;

            uint32_t dpx = 0, dr = 0, dg = 0, db = 0, da = 0;
            if (read_dst) ReadPixel(dk, df, dp, d, dpx, dr, dg, db, da);

            if (flags & VYN_COPY_MODULATE_COLOR) {
                r = mr * r / 255;
                g = mg * g / 255;
                b = mb * b / 255;
            }
            if (flags & VYN_COPY_MODULATE_ALPHA) a = ma * a / 255;
            // At alpha 255 the multiplication would change nothing, so the divisions are skipped.
            if ((flags & (VYN_COPY_BLEND | VYN_COPY_ADD)) && a <= 254) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            switch (flags & VYN_COPY_BLEND_MASK) {
            case 0:
                break;
            case VYN_COPY_BLEND:
                // No clamp is needed: the premultiplied r is at most a, and the second term at
                // most 255 - a. Red 200 at alpha 128 becomes 100; over 50 it adds 127 * 50 / 255 =
                // 24, giving 124.
                r = r + (255 - a) * dr / 255;
                g = g + (255 - a) * dg / 255;
                b = b + (255 - a) * db / 255;
                a = a + (255 - a) * da / 255;
                break;
            case VYN_COPY_BLEND_PREMULTIPLIED:
                // Here the source arrives premultiplied by the caller and its colour may exceed
                // its alpha, so the sum is clamped.
                r = VYN_min(r + (255 - a) * dr / 255, 255u);
                g = VYN_min(g + (255 - a) * dg / 255, 255u);
                b = VYN_min(b + (255 - a) * db / 255, 255u);
                a = VYN_min(a + (255 - a) * da / 255, 255u);
                break;
            case VYN_COPY_ADD:
            case VYN_COPY_ADD_PREMULTIPLIED:
                r = VYN_min(r + dr, 255u);
                g = VYN_min(g + dg, 255u);
                b = VYN_min(b + db, 255u);
                a = da;
                break;
            case VYN_COPY_MOD:
                r = dr * r / 255;
                g = dg * g / 255;
                b = db * b / 255;
                a = da;
                break;
            case VYN_COPY_MUL:
                // The sum r + 255 - a passes 255 when r is greater than a, hence the clamp. With r
                // and a both 0 the destination stays unchanged.
                r = VYN_min((r + 255 - a) * dr / 255, 255u);
                g = VYN_min((g + 255 - a) * dg / 255, 255u);
                b = VYN_min((b + 255 - a) * db / 255, 255u);
                a = da;
                break;
            default:
                break;
            }
            r &= 0xFF;
            g &= 0xFF;
            b &= 0xFF;
            a &= 0xFF;

            switch (dk) {
            case Kind::Indexed: {
                uint32_t rgba = (r << 24) | (g << 16) | (b << 8) | a;
                // The palette search is repeated only when the colour differs from the last one
                // written in this row.
                if (!have_last || rgba != last_rgba) {
                    last_index = CachedNearestColor(info->palette_map, dp, (uint8_t)r, (uint8_t)g, (uint8_t)b,
                                                    (uint8_t)a);
                    last_rgba = rgba;
                    have_last = true;
                }
                *d = last_index;
                break;
            }
            case Kind::TenBit: {
                uint32_t px = (Widen10(r) << df->Rshift) | (Widen10(g) << df->Gshift) | (Widen10(b) << df->Bshift);
                // The division truncates, so only alpha 255 gives 3; 254 gives 2.
                uint32_t a2 = df->Amask ? a * 3 / 255 : 3;
                px |= a2 << (df->Amask ? df->Ashift : 30);
                Store32(d, px);
                break;
            }
            case Kind::Packed:
                Store(d, dbpp, Pack(df, r, g, b, a));
                break;
            }
        }
    }
}

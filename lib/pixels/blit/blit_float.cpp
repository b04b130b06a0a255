// The float blitter: colour-space conversion (transfer, primaries), HDR tone mapping and
// formats wider than 4 bytes per pixel.
#include "VYN_internal.h"

#include "pixels/blit/blit_rows.h"
#include "pixels/format/colorspace_internal.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

namespace {

// Converts pixels between formats and colour spaces by way of four floats. Blit_Float describes
// both surfaces with a Side, picks tone mapping and matrices once, then takes each pixel through
// ReadRaw, Decode, tone mapping, primaries conversion, modulation and blending, Encode and
// WriteRaw. That order matters: modulation and blending work on decoded values already in the
// destination's primaries, and the destination pixel is decoded the same way before it is mixed
// in. The half-float helpers serve the 16-bit float layouts at both ends.
float HalfToFloat(uint16_t h)
{
    const uint32_t sign = (uint32_t)(h & 0x8000) << 16;
    uint32_t exp = (h >> 10) & 0x1F, mant = h & 0x3FF, bits;
    if (exp == 0) {
        if (mant == 0) {
            bits = sign;
        } else {
            // A half subnormal becomes a normal float: the mantissa moves left until bit 10 is
            // set, and the exponent drops by one per shift. For 0x0001 that is ten shifts, so exp
            // goes from 113 to 103 and the value is 2^-24.
            exp = 127 - 15 + 1;
            while (!(mant & 0x400)) {
                mant <<= 1;
                --exp;
            }
            bits = sign | (exp << 23) | ((mant & 0x3FF) << 13);
        }
    } else if (exp == 31) {
        // A zero mantissa stays infinity and a nonzero one stays NaN, because the mantissa bits
        // are carried over.
        bits = sign | 0x7F800000 | (mant << 13);
    } else {
        bits = sign | ((exp + 127 - 15) << 23) | (mant << 13);
    }
    float f;
    __builtin_memcpy(&f, &bits, 4);
    return f;
}

// Rounds to the nearest half, ties to even. Values too large become infinity, values too small
// become a signed zero, and a NaN stays a NaN but loses its payload.
uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &f, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    const int32_t exp = (int32_t)((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mant = bits & 0x7FFFFF;
    if (((bits >> 23) & 0xFF) == 0xFF) return (uint16_t)(sign | 0x7C00 | (mant ? 0x200 : 0));
    if (exp >= 31) return (uint16_t)(sign | 0x7C00);
    if (exp <= 0) {
        // Below exp -10 the value is under half of the smallest subnormal, so it rounds to zero.
        // At -10 the shift is 24 and only the rounding step can still produce 1.
        if (exp < -10) return (uint16_t)sign;
        // Subnormals have no implicit leading bit, so it is put into the mantissa before shifting.
        mant |= 0x800000;
        const int shift = 14 - exp;
        uint32_t half = mant >> shift;
        const uint32_t rest = mant & ((1u << shift) - 1), mid = 1u << (shift - 1);
        if (rest > mid || (rest == mid && (half & 1))) ++half;
        return (uint16_t)(sign | half);
    }
    uint32_t half = sign | ((uint32_t)exp << 10) | (mant >> 13);
    const uint32_t rest = mant & 0x1FFF;
    // For example, 65520 gives 0x7BFF with a remainder of exactly 0x1000; the odd value rounds up
    // to 0x7C00, which is infinity.
    if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half; // may carry into the exponent: correct
    return (uint16_t)half;
}

// Where the four channels sit in an array pixel: component indices of r, g, b, a (-1: none).
struct ArrayLayout {
    int r, g, b, a;
};

// The indices count components, not bytes; Channel and PutChannel multiply them by the component
// size.
ArrayLayout LayoutOf(uint32_t format)
{
    switch (Order(format)) {
    case 1: return { 0, 1, 2, -1 }; // RGB
    case 2: return { 0, 1, 2, 3 };  // RGBA
    case 3: return { 1, 2, 3, 0 };  // ARGB
    case 4: return { 2, 1, 0, -1 }; // BGR
    case 5: return { 2, 1, 0, 3 };  // BGRA
    case 6: return { 3, 2, 1, 0 };  // ABGR
    default: return { 0, 1, 2, -1 };
    }
}

enum class Storage { Indexed, Packed8, TenBit, U16, F16, F32 };

struct Side {
    const VYN_PixelFormatDetails *fmt;
    const VYN_Palette *pal;
    Storage storage;
    ArrayLayout layout;
    int bpp;
    uint32_t transfer;
    float white;
};

// Indexed and 10-bit formats are picked out before the type is looked at. Whatever matches no case
// is handled as Packed8, through the masks in the format details.
Storage StorageOf(uint32_t format)
{
    if (IsIndexed(format)) return Storage::Indexed;
    if (Is10Bit(format)) return Storage::TenBit;
    switch (Type(format)) {
    case 8: return Storage::U16;
    case 10: return Storage::F16;
    case 11: return Storage::F32;
    default: return Storage::Packed8;
    }
}

inline float Channel(const uint8_t *p, Storage st, int index)
{
    // A missing channel reads as 1.0, so a layout without alpha is opaque.
    if (index < 0) return 1.0f;
    switch (st) {
    case Storage::U16: { uint16_t v; __builtin_memcpy(&v, p + index * 2, 2); return v / 65535.0f; }
    case Storage::F16: { uint16_t v; __builtin_memcpy(&v, p + index * 2, 2); return HalfToFloat(v); }
    case Storage::F32: { float v; __builtin_memcpy(&v, p + index * 4, 4); return v; }
    default: return 0.0f;
    }
}

// Fills c with r, g, b, a as stored, before any transfer function. Integer layouts land in 0..1,
// while float layouts pass through unscaled and may lie outside that range.
void ReadRaw(const Side &s, const uint8_t *p, float c[4])
{
    switch (s.storage) {
    case Storage::Indexed: {
        VYN_Color col = { 0, 0, 0, 0 };
        // An index past the palette, or a missing palette, reads as transparent black.
        if (s.pal && p[0] < s.pal->ncolors) col = s.pal->colors[p[0]];
        c[0] = col.r / 255.0f;
        c[1] = col.g / 255.0f;
        c[2] = col.b / 255.0f;
        c[3] = col.a / 255.0f;
        break;
    }
    case Storage::Packed8: {
        uint32_t r, g, b, a;
        Unpack(s.fmt, Load(p, s.bpp), r, g, b, a);
        c[0] = r / 255.0f;
        c[1] = g / 255.0f;
        c[2] = b / 255.0f;
        c[3] = a / 255.0f;
        break;
    }
    case Storage::TenBit: {
        const uint32_t px = Load32(p);
        const VYN_PixelFormatDetails *f = s.fmt;
        c[0] = ((px & f->Rmask) >> f->Rshift) / 1023.0f;
        c[1] = ((px & f->Gmask) >> f->Gshift) / 1023.0f;
        c[2] = ((px & f->Bmask) >> f->Bshift) / 1023.0f;
        // Two alpha bits give the steps 0, 1/3, 2/3 and 1.
        c[3] = f->Amask ? ((px & f->Amask) >> f->Ashift) / 3.0f : 1.0f;
        break;
    }
    default:
        c[0] = Channel(p, s.storage, s.layout.r);
        c[1] = Channel(p, s.storage, s.layout.g);
        c[2] = Channel(p, s.storage, s.layout.b);
        c[3] = Channel(p, s.storage, s.layout.a);
        break;
    }
}

// Linear and PQ values are divided by the side's white point, so SDR white becomes 1.0 and
// brighter content goes above it. With a white of 80, a linear 160 decodes to 2.0. Callers pass
// only colour channels; alpha has no transfer function.
inline float Decode(const Side &s, float v)
{
    switch (s.transfer) {
    case TRANSFER_LINEAR: return v / s.white;
    case TRANSFER_PQ: return VYN_PQtoNits(v) / s.white;
    case TRANSFER_SRGB: return VYN_sRGBtoLinear(v);
    default: return v;
    }
}

// Exact counterpart of Decode, using the white point of the side being written; a change to one
// must be mirrored in the other.
inline float Encode(const Side &s, float v)
{
    switch (s.transfer) {
    case TRANSFER_LINEAR: return v * s.white;
    case TRANSFER_PQ: return VYN_PQfromNits(v * s.white);
    case TRANSFER_SRGB: return VYN_sRGBfromLinear(v);
    default: return v;
    }
}

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
// Clamps first, so out-of-range colours saturate instead of wrapping in the integer target; 0.5 at
// scale 255 gives 128.
inline uint32_t Round(float v, float scale) { return (uint32_t)(Clamp01(v) * scale + 0.5f); }

void PutChannel(uint8_t *p, Storage st, int index, float v)
{
    // A layout without this channel has no room for it, so nothing is written.
    if (index < 0) return;
    switch (st) {
    case Storage::U16: { uint16_t x = (uint16_t)Round(v, 65535.0f); __builtin_memcpy(p + index * 2, &x, 2); break; }
    case Storage::F16: { uint16_t x = FloatToHalf(v); __builtin_memcpy(p + index * 2, &x, 2); break; }
    case Storage::F32: __builtin_memcpy(p + index * 4, &v, 4); break;
    default: break;
    }
}

// Stores c in the side's layout. The last three arguments belong to the caller and remember the
// previous palette lookup, which spares runs of equal colours a new search.
void WriteRaw(const Side &s, BlitInfo *info, uint8_t *p, const float c[4], bool &have_last, uint32_t &last_rgba,
              uint8_t &last_index)
{
    switch (s.storage) {
    case Storage::Indexed: {
        const uint32_t r = Round(c[0], 255.0f), g = Round(c[1], 255.0f), b = Round(c[2], 255.0f),
                       a = Round(c[3], 255.0f);
        const uint32_t rgba = (r << 24) | (g << 16) | (b << 8) | a;
        // have_last is needed because last_rgba starts at 0, which is also a valid colour:
        // transparent black.
        if (!have_last || rgba != last_rgba) {
            last_index = CachedNearestColor(info->palette_map, s.pal, (uint8_t)r, (uint8_t)g, (uint8_t)b, (uint8_t)a);
            last_rgba = rgba;
            have_last = true;
        }
        *p = last_index;
        break;
    }
    case Storage::Packed8:
        Store(p, s.bpp, Pack(s.fmt, Round(c[0], 255.0f), Round(c[1], 255.0f), Round(c[2], 255.0f), Round(c[3], 255.0f)));
        break;
    case Storage::TenBit: {
        const VYN_PixelFormatDetails *f = s.fmt;
        uint32_t px = (Round(c[0], 1023.0f) << f->Rshift) | (Round(c[1], 1023.0f) << f->Gshift) |
                      (Round(c[2], 1023.0f) << f->Bshift);
        // Without an alpha mask the top two bits are set to 3, the opaque value.
        px |= f->Amask ? Round(c[3], 3.0f) << f->Ashift : 3u << 30;
        Store32(p, px);
        break;
    }
    default:
        PutChannel(p, s.storage, s.layout.r, c[0]);
        PutChannel(p, s.storage, s.layout.g, c[1]);
        PutChannel(p, s.storage, s.layout.b, c[2]);
        PutChannel(p, s.storage, s.layout.a, c[3]);
        break;
    }
}

Side MakeSide(const VYN_PixelFormatDetails *fmt, const VYN_Palette *pal, uint32_t colorspace, float white)
{
    Side s;
    s.fmt = fmt;
    s.pal = pal;
    s.storage = StorageOf(fmt->format);
    s.layout = LayoutOf(fmt->format);
    s.bpp = fmt->bytes_per_pixel;
    s.transfer = CSTransfer(colorspace);
    // A white point of zero or less is replaced by 1, since Decode divides by it.
    s.white = white > 0.0f ? white : 1.0f;
    return s;
}

enum class Tonemap { None, Chrome, Scale };

} // namespace

void Blit_Float(BlitInfo *info)
{
    VYN_Surface *src = info->src_surface;
    VYN_Surface *dst = info->dst_surface;
    const uint32_t scs = Surface_Internal(src)->colorspace;
    const uint32_t dcs = Surface_Internal(dst)->colorspace;
    const Side s = MakeSide(info->src_fmt, info->src_pal, scs, Surface_GetSDRWhitePoint(src, (VYN_Colorspace)scs));
    const Side d = MakeSide(info->dst_fmt, info->dst_pal, dcs, Surface_GetSDRWhitePoint(dst, (VYN_Colorspace)dcs));
    const float src_headroom = Surface_GetHDRHeadroom(src, (VYN_Colorspace)scs);
    const float dst_headroom = Surface_GetHDRHeadroom(dst, (VYN_Colorspace)dcs);

    // Tone mapping applies only when the source has more headroom than the destination. A missing
    // operator means chrome, "*=0.5" halves the colours, and an unrecognised string leaves them
    // alone.
    Tonemap tonemap = Tonemap::None;
    float scale = 1.0f;
    if (dst_headroom == 0.0f) {
        // The destination takes whatever range the source has.
        VYN_SetFloatProperty(VYN_GetSurfaceProperties(dst), VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT, src_headroom);
    } else if (src_headroom > dst_headroom) {
        const char *op = nullptr;
        // The property set is consulted only if the source already has one.
        if (Surface_Internal(src)->props) {
            op = VYN_GetStringProperty(Surface_Internal(src)->props, VYN_PROP_SURFACE_TONEMAP_OPERATOR_STRING, nullptr);
        }
        if (!op || VYN_strcasecmp(op, "chrome") == 0) {
            tonemap = Tonemap::Chrome;
        } else if (op[0] == '*' && op[1] == '=') {
            tonemap = Tonemap::Scale;
            scale = (float)VYN_atof(op + 2);
        }
    }

    // Tracks which primaries the colours are in, so that to_dst starts from the right ones after a
    // detour through BT.2020.
    uint32_t working = CSPrimaries(scs);
    const float *to2020 = nullptr;
    float e = 0.0f, k = 0.0f;
    if (tonemap == Tonemap::Chrome) {
        if (working != PRIMARIES_BT2020) {
            to2020 = VYN_GetColorPrimariesConversionMatrix((VYN_ColorPrimaries)working, VYN_COLOR_PRIMARIES_BT2020);
            if (to2020) working = PRIMARIES_BT2020;
        }
        // These make the curve map the source's peak onto the destination's. With headrooms 4 and
        // 2, e is 0.5 and k is 0.125; a maximum of 4 gets the factor 1.5 / 3 = 0.5 and lands on 2,
        // while a maximum of 1 becomes 0.75.
        e = 1.0f / dst_headroom;
        k = dst_headroom / (src_headroom * src_headroom);
    }
    const float *to_dst = nullptr;
    // Stays null when the primaries already match, and the pixel loop then skips the conversion.
    if (working != CSPrimaries(dcs)) {
        to_dst = VYN_GetColorPrimariesConversionMatrix((VYN_ColorPrimaries)working, (VYN_ColorPrimaries)CSPrimaries(dcs));
    }

    const uint32_t flags = info->flags;
    const uint32_t op = flags & VYN_COPY_BLEND_MASK;
    const bool read_dst = op != 0;
    const float mr = info->r / 255.0f, mg = info->g / 255.0f, mb = info->b / 255.0f, ma = info->a / 255.0f;
    const bool float_dst = IsFloat(d.fmt->format);
    // The key is compared with the raw pixel value, so sources wider than 4 bytes, and 16-bit
    // integer ones, are copied without a key test.
    const bool keyed = (flags & VYN_COPY_COLORKEY) && s.bpp <= 4 && s.storage != Storage::U16;

    // Also guards the divisions below against a zero size.
    if (info->dst_w <= 0 || info->dst_h <= 0) return;
    // 16.16 source steps; the 64-bit shift keeps large widths from overflowing. Starting half a
    // step in samples near the centre: going from 4 pixels to 2, the step is 2.0, the start 1.0,
    // and columns 1 and 3 are read.
    const uint32_t incx = (uint32_t)(((uint64_t)info->src_w << 16) / (uint32_t)info->dst_w);
    const uint32_t incy = (uint32_t)(((uint64_t)info->src_h << 16) / (uint32_t)info->dst_h);
    uint32_t posy = incy / 2;
    for (int y = 0; y < info->dst_h; ++y, posy += incy) {
        const uint8_t *srow = info->src + (ptrdiff_t)(posy >> 16) * info->src_pitch;
        uint8_t *dp = info->dst + (ptrdiff_t)y * info->dst_pitch;
        uint32_t posx = incx / 2;
        bool have_last = false;
        uint32_t last_rgba = 0;
        uint8_t last_index = 0;
        for (int x = 0; x < info->dst_w; ++x, posx += incx, dp += d.bpp) {
            const uint8_t *sp = srow + (ptrdiff_t)(posx >> 16) * s.bpp;
            // Alpha bits are masked out of the comparison, so a pixel matches the key whatever its
            // alpha. A match leaves the destination pixel untouched.
            if (keyed && ((Load(sp, s.bpp) ^ info->colorkey) & ~s.fmt->Amask) == 0) continue;
            float c[4];
            ReadRaw(s, sp, c);
            for (int i = 0; i < 3; ++i) c[i] = Decode(s, c[i]);

            if (tonemap == Tonemap::Chrome) {
                if (to2020) VYN_ConvertColorPrimaries(&c[0], &c[1], &c[2], to2020);
                // One factor, taken from the largest component, scales all three, which keeps
                // their ratio and so the hue. The test for m > 0 leaves black alone.
                const float m = VYN_max(VYN_max(c[0], c[1]), c[2]);
                if (m > 0.0f) {
                    const float f = (1.0f + k * m) / (1.0f + e * m);
                    c[0] *= f;
                    c[1] *= f;
                    c[2] *= f;
                }
            } else if (tonemap == Tonemap::Scale) {
                c[0] *= scale;
                c[1] *= scale;
                c[2] *= scale;
            }
            if (to_dst) VYN_ConvertColorPrimaries(&c[0], &c[1], &c[2], to_dst);

            if (flags & VYN_COPY_MODULATE_COLOR) {
                c[0] *= mr;
                c[1] *= mg;
                c[2] *= mb;
            }
            if (flags & VYN_COPY_MODULATE_ALPHA) c[3] *= ma;
            // Blend and add expect a premultiplied source, so straight alpha is applied here,
            // after alpha modulation. The premultiplied operations skip this step.
            if ((op == VYN_COPY_BLEND || op == VYN_COPY_ADD) && c[3] < 1.0f) {
                c[0] *= c[3];
                c[1] *= c[3];
                c[2] *= c[3];
            }
            if (read_dst) {
                float dc[4];
                ReadRaw(d, dp, dc);
                for (int i = 0; i < 3; ++i) dc[i] = Decode(d, dc[i]);
                const float inv = 1.0f - c[3];
                switch (op) {
                case VYN_COPY_BLEND:
                case VYN_COPY_BLEND_PREMULTIPLIED:
                    // The premultiplied form is the same sum (the source is premultiplied
                    // already); integer targets clamp when they are written.
                    for (int i = 0; i < 3; ++i) c[i] = c[i] + inv * dc[i];
                    c[3] = c[3] + inv * dc[3];
                    // Premultiplied sums can pass 1.0; float destinations keep the excess.
                    if (op == VYN_COPY_BLEND_PREMULTIPLIED && !float_dst) {
                        for (int i = 0; i < 4; ++i) c[i] = VYN_min(c[i], 1.0f);
                    }
                    break;
                case VYN_COPY_ADD:
                case VYN_COPY_ADD_PREMULTIPLIED:
                    for (int i = 0; i < 3; ++i) c[i] = c[i] + dc[i];
                    // Add, mod and mul leave the destination's alpha as it was.
                    c[3] = dc[3];
                    break;
                case VYN_COPY_MOD:
                    for (int i = 0; i < 3; ++i) c[i] = c[i] * dc[i];
                    c[3] = dc[3];
                    break;
                case VYN_COPY_MUL:
                    // The second term lets the destination show through where the source is
                    // transparent: colour 0.5, alpha 0.5 over 0.8 gives 0.4 + 0.4 = 0.8.
                    for (int i = 0; i < 3; ++i) c[i] = c[i] * dc[i] + inv * dc[i];
                    c[3] = dc[3];
                    break;
                default:
                    break;
                }
            }
            for (int i = 0; i < 3; ++i) c[i] = Encode(d, c[i]);
            WriteRaw(d, info, dp, c, have_last, last_rgba, last_index);
        }
    }
}

// Every blitter family against a plain statement of its rule, byte for byte, over a table
// of formats and blit states; the table also pins down which family the chooser picks.
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#include "blit_reference.h"
#include "VYN_internal.h"
#include "pixels/blit/blit_internal.h"
#include "pixels/blit/blit_simd.h"
#include "pixels/surface/surface_internal.h"

namespace {

using namespace ref;

// Names the arithmetic that Reference applies to a row of the table. Several rules share one
// branch there and differ in a single choice, such as where the alpha comes from or what fills the
// spare bits.
enum class Rule {
    Copy, Generic, Family8888, Permute, PerPixel8888, PerPixelGeneric, PerPixel565, PerPixel555, SurfaceAlpha,
    Surface565, Surface555, NtoN, NtoNCopyAlpha, MaskAlpha, RGB565To32, Bytes34, KeyCopy2, KeyCopyKeepAlpha,
    KeyCopyGeneric, Index8Table, Index8Alpha, BitSource, Float,
};

// One row of the table: the two formats plus the whole blit state. mr, mg and mb are the colour
// multipliers and ma the alpha multiplier, with 255 meaning no change. The rows are
// brace-initialized by position, so a new field belongs at the end and needs a default.
struct Case {
    const char *name;
    VYN_PixelFormat src, dst;
    VYN_BlendMode mode;
    uint8_t mr, mg, mb, ma;
    bool key;
    Rule rule;
    int dw = 0, dh = 0; // scaled destination size (0: unscaled)
};

// googletest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of a dump of the struct's bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// 13 is not a multiple of 4 or 8, so a loop that takes pixels in such groups has a remainder to
// finish in every row (13 = 8 + 4 + 1).
constexpr int W = 13, H = 7;

// The seed is fixed but never reset between cases, so the pixels a case sees depend on which cases
// ran before it in the same process. Running one case through a filter gives it different data
// than a full run.
uint32_t g_seed = 12345;
uint32_t Rand()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    // The low bits of a power-of-two congruential generator repeat quickly (bit 0 simply
    // alternates), so the lowest 8 are dropped and 24 bits are returned.
    return g_seed >> 8;
}

void FillRandom(VYN_Surface *s)
{
    uint8_t *p = static_cast<uint8_t *>(s->pixels);
    // Runs over pitch * h rather than the visible width, so padding at the end of a row is random
    // too.
    for (int i = 0; i < s->pitch * s->h; ++i) p[i] = (uint8_t)Rand();
}

// Source alpha spread over the interesting values: 0, 1..7, 128, 248..255 and random.
void SpreadAlpha(VYN_Surface *s)
{
    const VYN_PixelFormatDetails *f = VYN_GetPixelFormatDetails(s->format);
    // Formats without alpha and one-byte formats keep their random content.
    if (!f->Amask || f->bytes_per_pixel < 2) return;
    static const uint32_t alphas[] = { 0, 255, 128, 1, 7, 8, 247, 248, 254, 64 };
    int n = 0;
    for (int y = 0; y < s->h; ++y) {
        uint8_t *row = static_cast<uint8_t *>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x, ++n) {
            uint8_t *p = row + x * f->bytes_per_pixel;
            uint32_t px = Load(p, f->bytes_per_pixel);
            // Every third pixel gets a random alpha, the others a table entry. 3 and 10 share no
            // factor, so each entry still comes up: n = 0 is random, but n = 10 and n = 20 use
            // entry 0. The counter runs on across rows, so the pattern shifts from row to row.
            uint32_t a = n % 3 == 0 ? Rand() & 0xFF : alphas[n % 10];
            // Only the alpha bits are replaced, which is why FillRandom has to run first. The
            // 8-bit value is cut to the field's width by dropping low bits: with 4 bits 128
            // becomes 8 and 247 becomes 15, with 1 bit 64 becomes 0 and 128 becomes 1.
            px = (px & ~f->Amask) | (((a >> (8 - f->Abits)) << f->Ashift) & f->Amask);
            Store(p, f->bytes_per_pixel, px);
        }
    }
}

// Returns a palette of n random colours, which the caller must release.
VYN_Palette *MakePalette(int n)
{
    VYN_Palette *p = VYN_CreatePalette(n);
    std::vector<VYN_Color> c(n);
    // Every fourth entry is fully opaque, so opaque and translucent colours both occur. A braced
    // list is evaluated left to right, which keeps the order of the Rand calls fixed.
    for (int i = 0; i < n; ++i) c[i] = { (uint8_t)Rand(), (uint8_t)Rand(), (uint8_t)Rand(), (uint8_t)(i % 4 == 0 ? 255 : Rand()) };
    VYN_SetPaletteColors(p, c.data(), 0, n);
    return p;
}

// --- references ---

struct Ctx {
    // What Reference needs besides the two pixel values. The pointers are borrowed and must
    // outlive the comparison loop in RunCase.
    const VYN_PixelFormatDetails *sf, *df;
    const VYN_Palette *spal;
    const Case *c;
    uint32_t flags; // blend bits of the mode
    // Stays 0 when the row has no key, and 0 is also a possible pixel value, so rules that can run
    // without a key must test c->key before comparing.
    uint32_t key;
};

// Gives each blend mode one bit, and 0 for a plain copy. Reference compares the result for
// equality, so exactly one mode is active at a time.
uint32_t BlendBits(VYN_BlendMode m)
{
    switch (m) {
    case VYN_BLENDMODE_BLEND: return 0x10;
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED: return 0x20;
    case VYN_BLENDMODE_ADD: return 0x40;
    case VYN_BLENDMODE_ADD_PREMULTIPLIED: return 0x80;
    case VYN_BLENDMODE_MOD: return 0x100;
    case VYN_BLENDMODE_MUL: return 0x200;
    default: return 0;
    }
}

bool Is10(const VYN_PixelFormatDetails *f) { return f->format == VYN_PIXELFORMAT_ARGB2101010 || f->format == VYN_PIXELFORMAT_XRGB2101010 || f->format == VYN_PIXELFORMAT_ABGR2101010 || f->format == VYN_PIXELFORMAT_XBGR2101010; }

// Reads a pixel the way the Generic rule needs it, as four 8-bit channels. Indexed and 10-bit
// formats are handled here, and the rest goes to Decode.
RGBA GenericRead(const VYN_PixelFormatDetails *f, const VYN_Palette *pal, uint32_t px)
{
    if (f->format == VYN_PIXELFORMAT_INDEX8) {
        // An index without a palette entry reads as transparent black rather than running past the
        // colour array.
        if (!pal || (int)px >= pal->ncolors) return { 0, 0, 0, 0 };
        const VYN_Color &c = pal->colors[px];
        return { c.r, c.g, c.b, c.a };
    }
    if (Is10(f)) {
        // 10-bit colours lose their two low bits, so 1023 becomes 255. The 2-bit alpha is
        // multiplied by 85, which maps 0, 1, 2, 3 to 0, 85, 170, 255. A format without alpha
        // counts as opaque.
        return { ((px & f->Rmask) >> f->Rshift) >> 2, ((px & f->Gmask) >> f->Gshift) >> 2,
                 ((px & f->Bmask) >> f->Bshift) >> 2, f->Amask ? ((px & f->Amask) >> f->Ashift) * 85 : 255 };
    }
    return Decode(f, px);
}

uint32_t GenericWrite(const VYN_PixelFormatDetails *f, RGBA c)
{
    if (Is10(f)) {
        // Widens 8 bits to 10 by filling the two new low bits with ones, except that 0 stays 0: 1
        // becomes 7, 128 becomes 515 and 255 becomes 1023. GenericRead turns each of these back
        // into the original value.
        auto w = [](uint32_t v) { return v ? v * 4 + 3 : 0; };
        uint32_t px = (w(c.r) << f->Rshift) | (w(c.g) << f->Gshift) | (w(c.b) << f->Bshift);
        // Alpha is rounded down to 2 bits, so only 255 gives 3, while 254 gives 2. In formats
        // without alpha the top two bits are set.
        return px | (f->Amask ? (c.a * 3 / 255) << f->Ashift : 3u << 30);
    }
    return Encode(f, c);
}

// Returns false when the destination pixel stays as it is.
bool Reference(const Ctx &x, uint32_t spx, uint32_t dpx, uint32_t &out)
{
    // spx and dpx are raw pixel values, or a palette index in the case of indexed sources. out is
    // written only when the result is true, so the caller has to supply the unchanged pixel
    // itself.
    const Case &c = *x.c;
    const VYN_PixelFormatDetails *sf = x.sf, *df = x.df;
    const uint32_t op = x.flags;
    switch (c.rule) {
    case Rule::Generic: {
        // The XOR leaves the differing bits and the mask discards those in alpha, so a pixel
        // matches on colour alone: in ARGB8888 the key 0x80112233 also hides 0x7F112233. The test
        // uses the raw pixel, before modulation.
        if (c.key && ((spx ^ x.key) & ~sf->Amask) == 0) return false;
        RGBA s = GenericRead(sf, x.spal, spx), d = GenericRead(df, nullptr, dpx);
        // Products are divided by 255 and truncated, e.g. 200 * 100 / 255 = 78. The truncation
        // happens at every step, so merging two steps into one would change the expected bytes.
        if (c.mr != 255 || c.mg != 255 || c.mb != 255) {
            s.r = c.mr * s.r / 255;
            s.g = c.mg * s.g / 255;
            s.b = c.mb * s.b / 255;
        }
        if (c.ma != 255) s.a = c.ma * s.a / 255;
        // Blend and add take straight-alpha colours, so these are multiplied by alpha here, after
        // the alpha multiplier has been applied. The premultiplied modes skip this, and so do mod
        // and mul.
        if ((op == 0x10 || op == 0x40) && s.a <= 254) {
            s.r = s.r * s.a / 255;
            s.g = s.g * s.a / 255;
            s.b = s.b * s.a / 255;
        }
        RGBA o = s;
        switch (op) {
        case 0x10:
        case 0x20:
            // Source plus the part of the destination that shows through. With source 200, alpha
            // 128 and destination 50, the source was cut to 100 above, and 127 * 50 / 255 = 24 is
            // added, giving 124.
            o = { s.r + (255 - s.a) * d.r / 255, s.g + (255 - s.a) * d.g / 255, s.b + (255 - s.a) * d.b / 255,
                  s.a + (255 - s.a) * d.a / 255 };
            // After the multiplication by alpha a colour cannot exceed its alpha, so the straight
            // blend stays within 255. Premultiplied input carries no such guarantee (random pixels
            // often have colour above alpha), so its sums are clamped.
            if (op == 0x20) o = { Min255(o.r), Min255(o.g), Min255(o.b), Min255(o.a) };
            break;
        case 0x40:
        // Both add modes clamp the colours and keep the destination's alpha. They differ only in
        // the multiplication by alpha done above.
        case 0x80: o = { Min255(s.r + d.r), Min255(s.g + d.g), Min255(s.b + d.b), d.a }; break;
        case 0x100: o = { d.r * s.r / 255, d.g * s.g / 255, d.b * s.b / 255, d.a }; break;
        case 0x200:
            // The sum is multiplied and divided once, whereas Family8888 forms two separate
            // products. The rounding can differ, so the two formulas are not interchangeable.
            o = { Min255((s.r + 255 - s.a) * d.r / 255), Min255((s.g + 255 - s.a) * d.g / 255),
                  Min255((s.b + 255 - s.a) * d.b / 255), d.a };
            break;
        default: break;
        }
        out = GenericWrite(df, o);
        return true;
    }
    // Runs through the same stages as Generic, but its products go through M instead of a
    // truncating division, and there is no colour key test.
    case Rule::Family8888: {
        RGBA s = { (spx >> sf->Rshift) & 0xFF, (spx >> sf->Gshift) & 0xFF, (spx >> sf->Bshift) & 0xFF,
                   sf->Amask ? (spx >> sf->Ashift) & 0xFF : 255 };
        RGBA d = { (dpx >> df->Rshift) & 0xFF, (dpx >> df->Gshift) & 0xFF, (dpx >> df->Bshift) & 0xFF,
                   df->Amask ? (dpx >> df->Ashift) & 0xFF : 255 };
        if (c.mr != 255 || c.mg != 255 || c.mb != 255) s = { M(s.r, c.mr), M(s.g, c.mg), M(s.b, c.mb), s.a };
        if (c.ma != 255) s.a = M(s.a, c.ma);
        if ((op == 0x10 || op == 0x40) && s.a < 255) s = { M(s.r, s.a), M(s.g, s.a), M(s.b, s.a), s.a };
        RGBA o = s;
        switch (op) {
        // These sums are not clamped. The 0xFF masks at the packing step keep a channel out of its
        // neighbour's bits, but they would wrap a larger value, not limit it.
        case 0x10: o = { s.r + M(255 - s.a, d.r), s.g + M(255 - s.a, d.g), s.b + M(255 - s.a, d.b), s.a + M(255 - s.a, d.a) }; break;
        case 0x20:
            o = { Min255(s.r + M(255 - s.a, d.r)), Min255(s.g + M(255 - s.a, d.g)), Min255(s.b + M(255 - s.a, d.b)),
                  Min255(s.a + M(255 - s.a, d.a)) };
            break;
        case 0x40:
        case 0x80: o = { Min255(s.r + d.r), Min255(s.g + d.g), Min255(s.b + d.b), d.a }; break;
        case 0x100: o = { M(s.r, d.r), M(s.g, d.g), M(s.b, d.b), d.a }; break;
        case 0x200:
            o = { Min255(M(s.r, d.r) + M(d.r, 255 - s.a)), Min255(M(s.g, d.g) + M(d.g, 255 - s.a)),
                  Min255(M(s.b, d.b) + M(d.b, 255 - s.a)), d.a };
            break;
        default: break;
        }
        out = ((o.r & 0xFF) << df->Rshift) | ((o.g & 0xFF) << df->Gshift) | ((o.b & 0xFF) << df->Bshift);
        if (df->Amask) out |= (o.a & 0xFF) << df->Ashift; // the X byte stays 0
        return true;
    }
    case Rule::Permute: {
        out = (((spx >> sf->Rshift) & 0xFF) << df->Rshift) | (((spx >> sf->Gshift) & 0xFF) << df->Gshift) |
              (((spx >> sf->Bshift) & 0xFF) << df->Bshift);
        // The bits outside the three colours. They carry the source alpha when both formats have
        // one and are otherwise set to ones, so ARGB8888 0x40102030 becomes 0xFF102030 in
        // XRGB8888. Family8888 leaves that byte 0.
        const uint32_t rest = ~(df->Rmask | df->Gmask | df->Bmask);
        if (sf->Amask && df->Amask) {
            out |= ((spx >> sf->Ashift) & 0xFF) << df->Ashift;
        } else {
            out |= rest;
        }
        return true;
    }
    case Rule::PerPixel8888:
    case Rule::PerPixelGeneric:
    case Rule::SurfaceAlpha: {
        if (c.key && ((spx ^ x.key) & ~sf->Amask) == 0) return false;
        RGBA s = Decode(sf, spx), d = Decode(df, dpx);
        // The one difference in weighting: SurfaceAlpha uses the surface's multiplier for every
        // pixel, the per-pixel rules use the alpha decoded from the source.
        const uint32_t a = c.rule == Rule::SurfaceAlpha ? c.ma : s.a;
        RGBA o = { CB(s.r, d.r, a), CB(s.g, d.g, a), CB(s.b, d.b, a), CB(255, d.a, a) };
        out = Encode(df, o);
        // Only the 8888 rule sets the spare byte of an X format to ones. The other two keep what
        // Encode produced.
        if (c.rule == Rule::PerPixel8888 && !df->Amask) out |= ~(df->Rmask | df->Gmask | df->Bmask);
        return true;
    }
    case Rule::PerPixel565:
    case Rule::PerPixel555:
    case Rule::Surface565:
    case Rule::Surface555: {
        const bool is565 = c.rule == Rule::PerPixel565 || c.rule == Rule::Surface565;
        const bool surface = c.rule == Rule::Surface565 || c.rule == Rule::Surface555;
        // Alpha is reduced to 5 bits, so 0 to 7 leaves the destination alone and 248 to 255 copies
        // the source. A surface alpha of 100 gives 12, while 250 gives 31 and takes the copy path.
        // The per-pixel form reads the top byte directly, so its rows need sources with alpha in
        // bits 24 to 31.
        const uint32_t a5 = (surface ? c.ma : (spx >> 24)) >> 3;
        if (a5 == 0) return false;
        uint32_t s16;
        if (surface) {
            s16 = spx;
        } else {
            RGBA s = Decode(sf, spx);
            s16 = Encode(df, s, false);
        }
        if (a5 == 31) {
            out = s16;
            return true;
        }
        // Doubling the 16-bit pixel and masking moves green to the upper half and leaves red and
        // blue below, with gaps wide enough for a multiplication by a 5-bit alpha. One 32-bit
        // operation then blends three channels.
        const uint32_t mask = is565 ? 0x07E0F81F : 0x03E07C1F;
        uint32_t ss = (s16 | s16 << 16) & mask, dd = (dpx | dpx << 16) & mask;
        // ss - dd may wrap around as an unsigned value. The later addition and mask undo that and
        // remove bits that strayed into the gaps. For blue alone, source 31 over 0 with a5 = 12
        // gives 31 * 12 >> 5 = 11.
        dd = (dd + ((ss - dd) * a5 >> 5)) & mask;
        out = (dd | dd >> 16) & 0xFFFF;
        return true;
    }
    case Rule::NtoN:
    case Rule::NtoNCopyAlpha:
    case Rule::KeyCopyKeepAlpha:
    case Rule::KeyCopyGeneric: {
        // The two key rules compare without looking at c.key, so their table rows must set it.
        if ((c.rule == Rule::KeyCopyKeepAlpha || c.rule == Rule::KeyCopyGeneric) && ((spx ^ x.key) & ~sf->Amask) == 0) {
            return false;
        }
        RGBA s = Decode(sf, spx);
        // NtoN and KeyCopyGeneric replace alpha with the surface's multiplier. NtoNCopyAlpha and
        // KeyCopyKeepAlpha carry the source alpha over.
        if (c.rule == Rule::NtoN || c.rule == Rule::KeyCopyGeneric) s.a = c.ma;
        out = Encode(df, s);
        return true;
    }
    case Rule::MaskAlpha:
        // Colour bits are copied in place, which holds only for format pairs whose red, green and
        // blue masks agree, such as XRGB4444 and ARGB4444. Without destination alpha the remaining
        // bits become 0.
        out = (spx & (df->Rmask | df->Gmask | df->Bmask)) | (df->Amask ? Field(c.ma, df->Abits, df->Ashift) : 0);
        return true;
    case Rule::RGB565To32: {
        RGBA s = Decode(sf, spx);
        // Every bit outside the colours is set, in X formats as well as in alpha formats.
        out = Encode(df, s, false) | ~(df->Rmask | df->Gmask | df->Bmask);
        return true;
    }
    case Rule::Bytes34: {
        // Red and blue trade places when red is the lowest byte in exactly one of the formats, and
        // green always stays in the middle. With a swap 0x112233 becomes 0x332211.
        const bool swap = (sf->Rmask == 0xFF) != (df->Rmask == 0xFF);
        uint32_t b0 = spx & 0xFF, b1 = (spx >> 8) & 0xFF, b2 = (spx >> 16) & 0xFF;
        out = (swap ? b2 : b0) | (b1 << 8) | ((swap ? b0 : b2) << 16);
        // The fourth byte is copied when both formats have alpha, filled from the surface's
        // multiplier when only the destination has it, and left 0 in an X format.
        if (df->bytes_per_pixel == 4) {
            if (sf->Amask && df->Amask) {
                out |= spx & 0xFF000000;
            } else if (df->Amask) {
                out |= (uint32_t)c.ma << 24;
            }
        }
        return true;
    }
    case Rule::KeyCopy2:
        if (((spx ^ x.key) & ~sf->Amask) == 0) return false;
        out = spx;
        return true;
    case Rule::Index8Table:
    case Rule::BitSource: {
        // The key is compared as a bare index, with no alpha mask. Two indices with the same
        // colour are therefore still different keys.
        if (c.key && spx == x.key) return false;
        const VYN_Color &col = x.spal->colors[spx];
        // For products of two bytes, multiplying by 32897 and shifting right by 23 equals division
        // by 255 rounded down: 200 * 100 gives 78. The largest product, 255 * 255 * 32897, still
        // fits in 32 unsigned bits.
        RGBA e = { (uint32_t)col.r * c.mr * 32897u >> 23, (uint32_t)col.g * c.mg * 32897u >> 23,
                   (uint32_t)col.b * c.mb * 32897u >> 23, (uint32_t)col.a * c.ma * 32897u >> 23 };
        out = Encode(df, e);
        return true;
    }
    case Rule::Index8Alpha: {
        if (c.key && spx == x.key) return false;
        const VYN_Color &col = x.spal->colors[spx];
        RGBA d = Decode(df, dpx);
        // Palette alpha and surface alpha combine into one weight, so an opaque entry under a
        // multiplier of 140 blends with 140. The colour multipliers are not used by this rule.
        const uint32_t a = (uint32_t)col.a * c.ma / 255;
        out = Encode(df, { CB(col.r, d.r, a), CB(col.g, d.g, a), CB(col.b, d.b, a), CB(255, d.a, a) });
        return true;
    }
    case Rule::Copy:
        out = spx;
        return true;
    default:
        return false;
    }
}

// Extracts one packed index of 1, 2 or 4 bits. With 2 bits, x = 5 is the second pixel of byte 1:
// the msb order shifts it down by 4, the other order by 2.
uint32_t BitPixel(const uint8_t *row, int x, int bits, bool msb)
{
    const int per = 8 / bits;
    const uint32_t byte = row[x / per];
    const int k = x % per;
    return msb ? (byte >> (8 - (k + 1) * bits)) & ((1u << bits) - 1) : (byte >> (k * bits)) & ((1u << bits) - 1);
}

// Holds no state and exists to carry the Case parameter into the tests.
class BlitFamily : public ::testing::TestWithParam<Case> {};

// Builds both surfaces, applies the row's state, blits once and then checks the chosen function
// and every destination pixel. The return type has to be void because a failing ASSERT returns
// from the function.
void RunCase(const Case &c)
{
    VYN_Surface *src = VYN_CreateSurface(W, H, c.src);
    const int dw = c.dw ? c.dw : W, dh = c.dh ? c.dh : H;
    VYN_Surface *dst = VYN_CreateSurface(dw, dh, c.dst);
    ASSERT_TRUE(src && dst) << VYN_GetError();
    FillRandom(src);
    SpreadAlpha(src);
    FillRandom(dst);
    const VYN_PixelFormatDetails *sf = VYN_GetPixelFormatDetails(c.src);
    const VYN_PixelFormatDetails *df = VYN_GetPixelFormatDetails(c.dst);
    VYN_Palette *pal = nullptr;
    const int sbits = sf->bits_per_pixel;
    if (sf->format == VYN_PIXELFORMAT_INDEX8 || sbits < 8) {
        // One entry for each value the bits can form (2, 4, 16 or 256), so random pixels cannot
        // index past the palette.
        pal = MakePalette(1 << sbits);
        VYN_SetSurfacePalette(src, pal);
        // Drops the local reference only. The palette is read again through the surface further
        // down, so this relies on the surface keeping it alive.
        VYN_DestroyPalette(pal);
    }
    // Keep 10-bit layouts in sRGB so the integer path is taken.
    if (Is10(sf)) VYN_SetSurfaceColorspace(src, VYN_COLORSPACE_SRGB);
    if (Is10(df)) VYN_SetSurfaceColorspace(dst, VYN_COLORSPACE_SRGB);
    ASSERT_TRUE(VYN_SetSurfaceBlendMode(src, c.mode));
    VYN_SetSurfaceColorMod(src, c.mr, c.mg, c.mb);
    VYN_SetSurfaceAlphaMod(src, c.ma);
    uint32_t key = 0;
    if (c.key) {
        // A key that really occurs: the value of one source pixel.
        const int bpp = sf->bytes_per_pixel;
        if (sbits < 8) {
            // Packed formats take their key from pixel 2 of the first row. Bits 20 to 23 of the
            // format value decide the bit order, and the same test is used when the pixels are
            // compared.
            key = BitPixel(static_cast<uint8_t *>(src->pixels), 2, sbits, (c.src >> 20 & 0xF) == 2);
        } else {
            // Takes the pixel at row 1, column 3.
            key = Load(static_cast<uint8_t *>(src->pixels) + src->pitch + 3 * bpp, bpp);
            // Make more pixels match (alpha bits aside for alpha formats: a different alpha).
            uint8_t *p = static_cast<uint8_t *>(src->pixels) + 2 * src->pitch + 5 * bpp;
            // The pixel at row 2, column 5 gets the key's colour with every alpha bit flipped: for
            // ARGB8888, 0x40112233 is stored as 0xBF112233. A blitter that compared alpha too
            // would copy it and fail. Without alpha bits it is an exact duplicate.
            Store(p, bpp, (key & ~sf->Amask) | (~key & sf->Amask));
        }
        ASSERT_TRUE(VYN_SetSurfaceColorKey(src, true, key));
    }

    // The blit overwrites its destination, yet the reference needs the old pixels for blending and
    // for those that are skipped. Padding is included, so the copy can be indexed with dst->pitch.
    std::vector<uint8_t> before(static_cast<uint8_t *>(dst->pixels), static_cast<uint8_t *>(dst->pixels) + dst->pitch * dh);
    if (c.dw) {
        ASSERT_TRUE(VYN_BlitSurfaceScaled(src, nullptr, dst, nullptr, VYN_SCALEMODE_NEAREST)) << VYN_GetError();
    } else {
        ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr)) << VYN_GetError();
    }
    BlitMap *map = Surface_Map(src);
    // Only Generic and Copy are tied to one exact function. The other rules merely exclude
    // Blit_Generic and depend on the pixel comparison to tell the families apart.
    if (c.rule == Rule::Generic) {
        EXPECT_EQ(map->func, Blit_Generic) << c.name;
    } else {
        EXPECT_NE(map->func, Blit_Generic) << c.name;
    }
    if (c.rule == Rule::Copy) {
        EXPECT_EQ(map->func, Blit_Copy) << c.name;
    }

    Ctx x = { sf, df, VYN_GetSurfacePalette(src), &c, BlendBits(c.mode), key };
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    // Source steps in 16.16 fixed point, rounded down. Scaling 13 columns to 6 gives 851968 / 6 =
    // 141994, a little under 2.17 pixels.
    const uint32_t incx = (uint32_t)((W << 16) / dw), incy = (uint32_t)((H << 16) / dh);
    int mismatches = 0;
    for (int y = 0; y < dh; ++y) {
        const int sy = c.dw ? (int)((incy / 2 + (uint32_t)y * incy) >> 16) : y;
        const uint8_t *srow = static_cast<uint8_t *>(src->pixels) + sy * src->pitch;
        for (int xx = 0; xx < dw; ++xx) {
            // Sampling starts half a step in, at the centre of the destination pixel. With a step
            // of 141994 the six columns read source columns 1, 3, 5, 7, 9 and 11. Rounding the
            // step down keeps the last one inside the row.
            const int sx = c.dw ? (int)((incx / 2 + (uint32_t)xx * incx) >> 16) : xx;
            const uint32_t spx = sbits < 8 ? BitPixel(srow, sx, sbits, (c.src >> 20 & 0xF) == 2)
                                           : Load(srow + sx * sbpp, sbpp);
            const uint32_t dpx = Load(before.data() + y * dst->pitch + xx * dbpp, dbpp);
            uint32_t expect = dpx;
            // A skipped pixel must still hold its old value, so keyed and fully transparent pixels
            // are checked as well.
            if (!Reference(x, spx, dpx, expect)) expect = dpx;
            const uint32_t got = Load(static_cast<uint8_t *>(dst->pixels) + y * dst->pitch + xx * dbpp, dbpp);
            // The counter moves only on a mismatch. The first five are printed in detail, while
            // the total is reported after the loop.
            if (got != expect && mismatches++ < 5) {
                ADD_FAILURE() << c.name << " at (" << xx << "," << y << "): src 0x" << std::hex << spx << " dst 0x"
                              << dpx << " expected 0x" << expect << " got 0x" << got;
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
    VYN_DestroySurface(src);
    VYN_DestroySurface(dst);
}

TEST_P(BlitFamily, MatchesReference)
{
    RunCase(GetParam());
}

TEST_P(BlitFamily, ScalarFormsGiveTheSameBytes)
{
    // This switch outlasts the test, so it has to be turned on again for the cases that follow. A
    // failed ASSERT leaves only RunCase, so the restoring call below still runs.
    Blit_SetSIMDEnabled(false);
    RunCase(GetParam());
    Blit_SetSIMDEnabled(true);
}

TEST_P(BlitFamily, SSE2FormsGiveTheSameBytes)
{
    // Without AVX2 the 128-bit forms run (on hosts that have them).
    VYN_SetHint("VYN_CPU_FEATURE_MASK", "-avx2");
    // Called after the hint changes so that the processor features are worked out again under the
    // mask. The same pair of steps after the run brings the full set back for later tests.
    VYN_QuitCPUInfo();
    RunCase(GetParam());
    VYN_ResetHint("VYN_CPU_FEATURE_MASK");
    VYN_QuitCPUInfo();
}

// Shorthands that paste the format and blend mode prefixes to keep each row on one line. They are
// undefined after the table so that such short names do not reach later code.
#define F(x) VYN_PIXELFORMAT_##x
#define B(x) VYN_BLENDMODE_##x
// Each name becomes part of a googletest name, so it must be unique and use only letters, digits
// and underscores. A row's rule also depends on its other columns: ARGB8888 to XRGB8888 with blend
// is PerPixel8888, but scaling it moves it to Family8888 and adding a key moves it to Generic.
const Case kCases[] = {
    { "copy", F(ARGB8888), F(ARGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Copy },
    { "permute_argb_xrgb", F(ARGB8888), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Permute },
    { "permute_xrgb_abgr", F(XRGB8888), F(ABGR8888), B(NONE), 255, 255, 255, 255, false, Rule::Permute },
    { "permute_rgba_bgra", F(RGBA8888), F(BGRA8888), B(NONE), 255, 255, 255, 255, false, Rule::Permute },
    { "perpixel_argb_xrgb", F(ARGB8888), F(XRGB8888), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixel8888 },
    { "perpixel_rgba_abgr", F(RGBA8888), F(ABGR8888), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixel8888 },
    { "family_add", F(ARGB8888), F(XRGB8888), B(ADD), 255, 255, 255, 255, false, Rule::Family8888 },
    { "family_colormod", F(ARGB8888), F(XRGB8888), B(NONE), 200, 100, 50, 255, false, Rule::Family8888 },
    { "family_blend_mods", F(BGRA8888), F(ARGB8888), B(BLEND), 250, 128, 3, 99, false, Rule::Family8888 },
    { "family_premul", F(ARGB8888), F(ABGR8888), B(BLEND_PREMULTIPLIED), 255, 255, 255, 255, false, Rule::Family8888 },
    { "family_add_premul", F(ABGR8888), F(XBGR8888), B(ADD_PREMULTIPLIED), 255, 255, 255, 255, false, Rule::Family8888 },
    { "family_mod", F(RGBA8888), F(ARGB8888), B(MOD), 255, 255, 255, 255, false, Rule::Family8888 },
    { "family_mul", F(BGRA8888), F(XBGR8888), B(MUL), 255, 255, 255, 255, false, Rule::Family8888 },
    { "family_x_source_add_mod", F(XRGB8888), F(XBGR8888), B(ADD), 90, 255, 180, 255, false, Rule::Family8888 },
    { "family_scaled_blend", F(ARGB8888), F(XRGB8888), B(BLEND), 255, 255, 255, 255, false, Rule::Family8888, 29, 5 },
    { "family_scaled_copy", F(XBGR8888), F(ARGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Family8888, 6, 11 },
    { "surface_alpha_888", F(XRGB8888), F(ARGB8888), B(BLEND), 255, 255, 255, 128, false, Rule::SurfaceAlpha },
    { "perpixel_565", F(ARGB8888), F(RGB565), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixel565 },
    { "perpixel_bgr565", F(ABGR8888), F(BGR565), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixel565 },
    { "perpixel_555", F(ARGB8888), F(XRGB1555), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixel555 },
    { "perpixel_generic_rgb24", F(ARGB8888), F(RGB24), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixelGeneric },
    { "perpixel_generic_4444", F(ARGB4444), F(RGB565), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixelGeneric },
    { "perpixel_generic_5551", F(RGBA5551), F(ARGB8888), B(BLEND), 255, 255, 255, 255, false, Rule::PerPixelGeneric },
    { "surface_565", F(RGB565), F(RGB565), B(BLEND), 255, 255, 255, 100, false, Rule::Surface565 },
    { "surface_555", F(XRGB1555), F(XRGB1555), B(BLEND), 255, 255, 255, 250, false, Rule::Surface555 },
    { "surface_generic", F(RGB24), F(XRGB8888), B(BLEND), 255, 255, 255, 77, false, Rule::SurfaceAlpha },
    { "surface_generic_key", F(RGB24), F(RGB565), B(BLEND), 255, 255, 255, 77, true, Rule::SurfaceAlpha },
    { "rgb565_to_argb", F(RGB565), F(ARGB8888), B(NONE), 255, 255, 255, 255, false, Rule::RGB565To32 },
    { "rgb565_to_xbgr", F(RGB565), F(XBGR8888), B(NONE), 255, 255, 255, 255, false, Rule::RGB565To32 },
    { "rgb565_to_rgba", F(RGB565), F(RGBA8888), B(NONE), 255, 255, 255, 255, false, Rule::RGB565To32 },
    { "rgb565_to_bgra", F(RGB565), F(BGRA8888), B(NONE), 255, 255, 255, 255, false, Rule::RGB565To32 },
    { "bytes_rgb24_xrgb", F(RGB24), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "bytes_rgb24_abgr", F(RGB24), F(ABGR8888), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "bytes_bgr24_xrgb", F(BGR24), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "bytes_rgb24_bgr24", F(RGB24), F(BGR24), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "bytes_xrgb_rgb24", F(XRGB8888), F(RGB24), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "bytes_argb_bgr24", F(ARGB8888), F(BGR24), B(NONE), 255, 255, 255, 255, false, Rule::Bytes34 },
    { "xrgb_to_565", F(XRGB8888), F(RGB565), B(NONE), 255, 255, 255, 255, false, Rule::NtoN },
    { "argb_to_555", F(ARGB8888), F(XRGB1555), B(NONE), 255, 255, 255, 255, false, Rule::NtoN },
    { "ntn_copy_alpha", F(ARGB4444), F(ARGB1555), B(NONE), 255, 255, 255, 255, false, Rule::NtoNCopyAlpha },
    { "ntn_generic", F(RGB565), F(BGR565), B(NONE), 255, 255, 255, 255, false, Rule::NtoN },
    { "ntn_generic_332", F(RGB332), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::NtoN },
    { "ntn_set_alpha", F(RGB565), F(ARGB4444), B(NONE), 255, 255, 255, 255, false, Rule::NtoN },
    { "mask_alpha_2", F(XRGB4444), F(ARGB4444), B(NONE), 255, 255, 255, 255, false, Rule::MaskAlpha },
    { "mask_alpha_drop", F(ARGB1555), F(XRGB1555), B(NONE), 255, 255, 255, 255, false, Rule::MaskAlpha },
    { "key_copy_2", F(RGB565), F(RGB565), B(NONE), 255, 255, 255, 255, true, Rule::KeyCopy2 },
    { "key_keep_alpha", F(ARGB4444), F(ARGB8888), B(NONE), 255, 255, 255, 255, true, Rule::KeyCopyKeepAlpha },
    { "key_keep_alpha_8888", F(ARGB8888), F(ARGB8888), B(NONE), 255, 255, 255, 255, true, Rule::KeyCopyKeepAlpha },
    { "key_generic", F(RGB24), F(ARGB8888), B(NONE), 255, 255, 255, 255, true, Rule::KeyCopyGeneric },
    { "key_blend_generic", F(ARGB8888), F(XRGB8888), B(BLEND), 255, 255, 255, 255, true, Rule::Generic },
    { "generic_10bit_dst", F(ARGB8888), F(ARGB2101010), B(NONE), 255, 255, 255, 255, false, Rule::Generic },
    { "generic_10bit_src", F(ABGR2101010), F(RGB565), B(BLEND), 255, 255, 255, 255, false, Rule::Generic },
    { "generic_10bit_xrgb", F(XRGB8888), F(XRGB2101010), B(NONE), 10, 255, 255, 255, false, Rule::Generic },
    { "generic_scaled", F(ARGB8888), F(RGB565), B(BLEND), 255, 255, 255, 255, false, Rule::Generic, 20, 3 },
    { "generic_mod_565", F(RGB565), F(ARGB4444), B(MOD), 255, 255, 255, 255, false, Rule::Generic },
    { "generic_mul_colormod", F(ARGB1555), F(RGB24), B(MUL), 30, 60, 90, 255, false, Rule::Generic },
    { "generic_add_premul", F(ARGB4444), F(BGR24), B(ADD_PREMULTIPLIED), 255, 255, 255, 255, false, Rule::Generic },
    { "generic_premul", F(RGBA5551), F(ARGB4444), B(BLEND_PREMULTIPLIED), 255, 255, 255, 200, false, Rule::Generic },
    { "index8_xrgb", F(INDEX8), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::Index8Table },
    { "index8_argb_mod", F(INDEX8), F(ARGB8888), B(NONE), 100, 200, 50, 255, false, Rule::Generic },
    { "index8_rgb24", F(INDEX8), F(RGB24), B(NONE), 255, 255, 255, 255, false, Rule::Index8Table },
    { "index8_565", F(INDEX8), F(RGB565), B(NONE), 255, 255, 255, 255, false, Rule::Index8Table },
    { "index8_332", F(INDEX8), F(RGB332), B(NONE), 255, 255, 255, 255, false, Rule::Index8Table },
    { "index8_key", F(INDEX8), F(ARGB8888), B(NONE), 255, 255, 255, 255, true, Rule::Index8Table },
    { "index8_key_blend_opaque", F(INDEX8), F(XRGB8888), B(BLEND), 255, 255, 255, 255, true, Rule::Index8Table },
    { "index8_alpha", F(INDEX8), F(ARGB8888), B(BLEND), 255, 255, 255, 255, false, Rule::Index8Alpha },
    { "index8_alpha_mod", F(INDEX8), F(RGB24), B(BLEND), 255, 255, 255, 140, false, Rule::Index8Alpha },
    { "index8_alpha_key", F(INDEX8), F(RGB565), B(BLEND), 255, 255, 255, 140, true, Rule::Index8Alpha },
    { "bits1_xrgb", F(INDEX1MSB), F(XRGB8888), B(NONE), 255, 255, 255, 255, false, Rule::BitSource },
    { "bits2_rgb24", F(INDEX2LSB), F(RGB24), B(NONE), 255, 255, 255, 255, false, Rule::BitSource },
    { "bits4_565_key", F(INDEX4MSB), F(RGB565), B(NONE), 255, 255, 255, 255, true, Rule::BitSource },
    { "bits4lsb_332", F(INDEX4LSB), F(RGB332), B(NONE), 255, 255, 255, 255, false, Rule::BitSource },
};
#undef F
#undef B

// Runs each row through all three tests and uses the row's name as the suffix, giving for example
// Table/BlitFamily.MatchesReference/copy, which a filter can select.
INSTANTIATE_TEST_SUITE_P(Table, BlitFamily, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace

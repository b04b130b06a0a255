// The N-to-N family: format conversion without blending, with or without colour key.
#include "VYN_internal.h"

#include "pixels/blit/blit_rows.h"
#include "pixels/blit/blit_simd.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;
using namespace vyn::blit;

namespace {

// --- byte permutation between 8888 layouts ---

struct Permutation {
    uint8_t shuffle[4]; // source byte per destination byte; 0x80 = none
    uint32_t or_mask;   // 0xFF in the alpha or unused byte when either side lacks alpha
};

// Works on byte numbers counted from the low end of the pixel value, so both formats need 8-bit
// channels on byte boundaries. Red at shift 16 going to red at shift 0, with blue the other way
// round and alpha at 24 on both sides, gives shuffle {2, 1, 0, 3} and no OR mask.
Permutation MakePermutation(const VYN_PixelFormatDetails *sf, const VYN_PixelFormatDetails *df)
{
    Permutation p{};
    for (int i = 0; i < 4; ++i) p.shuffle[i] = 0x80;
    p.shuffle[df->Rshift / 8] = (uint8_t)(sf->Rshift / 8);
    p.shuffle[df->Gshift / 8] = (uint8_t)(sf->Gshift / 8);
    p.shuffle[df->Bshift / 8] = (uint8_t)(sf->Bshift / 8);
    const uint32_t drgb = df->Rmask | df->Gmask | df->Bmask;
    // The alpha or unused byte is the one the colour masks leave free: 0x00FFFFFF gives byte 3,
    // 0xFFFFFF00 gives byte 0. The search ends because three one-byte channels cannot cover four
    // bytes.
    int abyte = 0;
    while ((drgb >> (abyte * 8)) & 0xFF) ++abyte;
    if (sf->Amask && df->Amask) {
        p.shuffle[abyte] = (uint8_t)(sf->Ashift / 8);
    } else {
        // The shuffle entry keeps 0x80 here, which yields zero, and the OR then sets the byte to
        // 0xFF.
        p.or_mask = 0xFFu << (abyte * 8);
    }
    return p;
}

// The vector form gets the first try; the scalar loop runs only when it returns false. Modulation
// is not applied, which fits because the chooser picks this only with no copy flags set.
void BytePermute(BlitInfo *info)
{
    const Permutation p = MakePermutation(info->src_fmt, info->dst_fmt);
    if (Blit_SIMDPermute8888(info, p.shuffle, p.or_mask)) return;
    int shift[4];
    uint32_t keep[4];
    for (int i = 0; i < 4; ++i) {
        keep[i] = p.shuffle[i] & 0x80 ? 0 : 0xFF;
        // Masking with 3 turns the 0x80 marker into a valid shift of 0; its zero keep mask then
        // discards the byte.
        shift[i] = (p.shuffle[i] & 3) * 8;
    }
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t sp = Load32(s + x * 4);
            uint32_t out = p.or_mask;
            out |= ((sp >> shift[0]) & keep[0]);
            out |= ((sp >> shift[1]) & keep[1]) << 8;
            out |= ((sp >> shift[2]) & keep[2]) << 16;
            out |= ((sp >> shift[3]) & keep[3]) << 24;
            Store32(d + x * 4, out);
        }
    });
}

// --- RGB565 to 32-bit through two byte-indexed tables per destination layout ---

struct Table565 {
    // Two tables of 256 entries, one per pixel byte, stand in for a single one of 65536.
    uint32_t lo[256], hi[256];
};

constexpr Table565 Make565Table(int rs, int gs, int bs)
{
    Table565 t{};
    // Covers the byte that holds no colour. It goes into the high table only, and the OR of both
    // halves then makes each pixel opaque.
    const uint32_t alpha = ~((0xFFu << rs) | (0xFFu << gs) | (0xFFu << bs));
    for (uint32_t v = 0; v < 256; ++v) {
        // Bit replication separates by byte: the low byte holds blue and the low 3 green
        // bits, the high byte red and the high 3 green bits.
        const uint32_t b = v & 0x1F, glo = v >> 5;
        const uint32_t r = v >> 3, ghi = v & 0x7;
        t.lo[v] = ((b << 3 | b >> 2) << bs) | ((glo << 2) << gs);
        // Green is split across the bytes but its parts fill separate bits. Green 32 of 63 has ghi
        // = 4 and glo = 0, giving 128 | 2 = 130, the same as replicating the full 6 bits.
        t.hi[v] = ((r << 3 | r >> 2) << rs) | (((ghi << 5) | (ghi >> 1)) << gs) | alpha;
    }
    return t;
}

template <int RS, int GS, int BS>
void RGB565To32(BlitInfo *info)
{
    // Built at compile time, once per destination layout.
    static constexpr Table565 t = Make565Table(RS, GS, BS);
    if (Blit_SIMDRGB565To32(info, RS, GS, BS)) return;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = Load16(s + x * 2);
            Store32(d + x * 4, t.lo[p & 0xFF] | t.hi[p >> 8]);
        }
    });
}

// --- 3 or 4 byte pixels, same or swapped colour order ---

template <int SBPP, int DBPP, bool SWAP, int ALPHA_CLASS>
void Bytes34(BlitInfo *info)
{
    const uint8_t ma = info->a;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += SBPP, d += DBPP) {
            // Read before the first write, so a swap also holds when source and destination are
            // the same pixel.
            const uint8_t c0 = s[0], c1 = s[1], c2 = s[2];
            d[0] = SWAP ? c2 : c0;
            d[1] = c1;
            d[2] = SWAP ? c0 : c2;
            if constexpr (DBPP == 4) {
                // Byte 3 is the alpha or unused byte because the table rows for four-byte
                // destinations that use this function keep colour in the low three bytes. Class 4
                // copies it, class 2 writes the modulation alpha, and class 1 clears it.
                if constexpr (ALPHA_CLASS == 4 && SBPP == 4) {
                    d[3] = s[3];
                } else if constexpr (ALPHA_CLASS == 2) {
                    d[3] = ma;
                } else {
                    d[3] = 0;
                }
            }
        }
    });
}

template <bool IS565>
void XRGB8888To16(BlitInfo *info)
{
    if (Blit_SIMD8888To16(info, IS565)) return;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = Load32(s + x * 4);
            // Low bits are cut off, not rounded: 0xFF8040 becomes 31, 32 and 8 in 565, which is
            // 0xFC08.
            const uint32_t v = IS565 ? (((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F))
                                     : (((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F));
            Store16(d + x * 2, (uint16_t)v);
        }
    });
}

// --- generic members ---

// Components through the formats; alpha = modulation alpha (COPY_ALPHA: the source's).
template <bool COPY_ALPHA>
void GenericNtoN(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    const uint32_t ma = info->a;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, d += dbpp) {
            uint32_t r, g, b, a;
            Unpack(sf, Load(s, sbpp), r, g, b, a);
            Store(d, dbpp, Pack(df, r, g, b, COPY_ALPHA ? a : ma));
        }
    });
}

// Same layout: the pixel value with the modulation alpha ORed into the destination's alpha bits.
template <int BPP>
void MaskAlpha(BlitInfo *info)
{
    const VYN_PixelFormatDetails *df = info->dst_fmt;
    const uint32_t rgb = df->Rmask | df->Gmask | df->Bmask;
    // Modulation alpha is cut to the field's width, so a 1-bit alpha is set only from 128 up.
    // Without an alpha field this is 0, and the colour mask then clears the unused bits.
    const uint32_t alpha = df->Amask ? (((uint32_t)info->a >> (8 - df->Abits)) << df->Ashift) & df->Amask : 0;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            if constexpr (BPP == 4) {
                Store32(d + x * 4, (Load32(s + x * 4) & rgb) | alpha);
            } else {
                Store16(d + x * 2, (uint16_t)((Load16(s + x * 2) & rgb) | alpha));
            }
        }
    });
}

// Copies pixels unconverted, so it is chosen only for identity mappings. Pixels that match the key
// leave the destination as it was.
void KeyCopy2(BlitInfo *info)
{
    const uint32_t key = info->colorkey, amask = info->src_fmt->Amask;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x) {
            const uint16_t p = Load16(s + x * 2);
            if (!IsKey(p, key, amask)) Store16(d + x * 2, p);
        }
    });
}

// Keyed conversion; KEEP_ALPHA carries the source alpha, else the modulation alpha is written.
template <bool KEEP_ALPHA>
void KeyCopyGeneric(BlitInfo *info)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    const int sbpp = sf->bytes_per_pixel, dbpp = df->bytes_per_pixel;
    const uint32_t key = info->colorkey, ma = info->a;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, s += sbpp, d += dbpp) {
            const uint32_t px = Load(s, sbpp);
            // The key is compared with the raw source pixel, before unpacking. Skipping still
            // advances both pointers, as they move in the loop header.
            if (IsKey(px, key, sf->Amask)) continue;
            uint32_t r, g, b, a;
            Unpack(sf, px, r, g, b, a);
            Store(d, dbpp, Pack(df, r, g, b, KEEP_ALPHA ? a : ma));
        }
    });
}

// --- the table ---

enum : int { CLASS_NO_DST_ALPHA = 1, CLASS_SET_ALPHA = 2, CLASS_COPY_ALPHA = 4 };

// One conversion, matched by colour masks and destination size; the source size is implied by
// which table holds the row. The alpha class is used directly as an index, so slots 0 and 3 stay
// empty.
struct NtoNEntry {
    uint32_t srcR, srcG, srcB;
    int dstbpp;
    uint32_t dstR, dstG, dstB;
    uint32_t cpu;
    BlitFunc func[5]; // indexed by alpha class (1, 2, 4); empty where the class is not supported
};

constexpr BlitFunc kNone = nullptr;

// One function serves the listed classes because a 565 pixel has no alpha bits and Make565Table
// fills the fourth byte itself.
const NtoNEntry kTable2[] = {
    { 0xF800, 0x7E0, 0x1F, 4, 0xFF0000, 0xFF00, 0xFF, 0,
      { kNone, RGB565To32<16, 8, 0>, RGB565To32<16, 8, 0>, kNone, RGB565To32<16, 8, 0> } },
    { 0xF800, 0x7E0, 0x1F, 4, 0xFF, 0xFF00, 0xFF0000, 0,
      { kNone, RGB565To32<0, 8, 16>, RGB565To32<0, 8, 16>, kNone, RGB565To32<0, 8, 16> } },
    { 0xF800, 0x7E0, 0x1F, 4, 0xFF000000, 0xFF0000, 0xFF00, 0,
      { kNone, RGB565To32<24, 16, 8>, RGB565To32<24, 16, 8>, kNone, RGB565To32<24, 16, 8> } },
    { 0xF800, 0x7E0, 0x1F, 4, 0xFF00, 0xFF0000, 0xFF000000, 0,
      { kNone, RGB565To32<8, 16, 24>, RGB565To32<8, 16, 24>, kNone, RGB565To32<8, 16, 24> } },
};

// The slots follow the alpha classes. B34A adds class 4 for pairs where both sides can hold alpha,
// while B34N has class 1 only, as three-byte destinations have no alpha.
#define B34(S, D, SW) { kNone, Bytes34<S, D, SW, 1>, Bytes34<S, D, SW, 2>, kNone, kNone }
#define B34A(S, D, SW) { kNone, Bytes34<S, D, SW, 1>, Bytes34<S, D, SW, 2>, kNone, Bytes34<S, D, SW, 4> }
#define B34N(S, D, SW) { kNone, Bytes34<S, D, SW, 1>, kNone, kNone, kNone }

// The swap flag is true in the rows where the red and blue masks trade places. Equal three-byte
// layouts have no row and are settled by the checks after the lookup.
const NtoNEntry kTable3[] = {
    { 0xFF, 0xFF00, 0xFF0000, 4, 0xFF, 0xFF00, 0xFF0000, 0, B34(3, 4, false) },
    { 0xFF0000, 0xFF00, 0xFF, 4, 0xFF0000, 0xFF00, 0xFF, 0, B34(3, 4, false) },
    { 0xFF, 0xFF00, 0xFF0000, 4, 0xFF0000, 0xFF00, 0xFF, 0, B34(3, 4, true) },
    { 0xFF0000, 0xFF00, 0xFF, 4, 0xFF, 0xFF00, 0xFF0000, 0, B34(3, 4, true) },
    { 0xFF, 0xFF00, 0xFF0000, 3, 0xFF0000, 0xFF00, 0xFF, 0, B34N(3, 3, true) },
    { 0xFF0000, 0xFF00, 0xFF, 3, 0xFF, 0xFF00, 0xFF0000, 0, B34N(3, 3, true) },
};

// The 16-bit rows support class 1 only, so a 16-bit destination with alpha goes on to the generic
// members.
const NtoNEntry kTable4[] = {
    { 0xFF, 0xFF00, 0xFF0000, 3, 0xFF, 0xFF00, 0xFF0000, 0, B34(4, 3, false) },
    { 0xFF0000, 0xFF00, 0xFF, 3, 0xFF0000, 0xFF00, 0xFF, 0, B34(4, 3, false) },
    { 0xFF, 0xFF00, 0xFF0000, 3, 0xFF0000, 0xFF00, 0xFF, 0, B34(4, 3, true) },
    { 0xFF0000, 0xFF00, 0xFF, 3, 0xFF, 0xFF00, 0xFF0000, 0, B34(4, 3, true) },
    { 0xFF, 0xFF00, 0xFF0000, 4, 0xFF0000, 0xFF00, 0xFF, 0, B34A(4, 4, true) },
    { 0xFF0000, 0xFF00, 0xFF, 4, 0xFF, 0xFF00, 0xFF0000, 0, B34A(4, 4, true) },
    { 0xFF0000, 0xFF00, 0xFF, 2, 0xF800, 0x7E0, 0x1F, 0, { kNone, XRGB8888To16<true>, kNone, kNone, kNone } },
    { 0xFF0000, 0xFF00, 0xFF, 2, 0x7C00, 0x3E0, 0x1F, 0, { kNone, XRGB8888To16<false>, kNone, kNone, kNone } },
};

#undef B34
#undef B34A
#undef B34N

// A zero in a row matches any mask; the rows above give their masks in full.
inline bool MaskMatches(uint32_t entry, uint32_t mask) { return entry == 0 || entry == mask; }

// The table's N-to-N CPU features: none of its members needs one.
constexpr uint32_t kNtoNFeatures = 0;

// Returns the first row that fits the masks, the destination size and the alpha class. A row whose
// masks fit but whose class slot is empty does not end the search. Null means that the caller must
// pick a generic member.
BlitFunc LookupTable(const VYN_PixelFormatDetails *sf, const VYN_PixelFormatDetails *df, int alpha_class)
{
    const NtoNEntry *table = nullptr;
    size_t count = 0;
    switch (sf->bytes_per_pixel) {
    case 2: table = kTable2; count = VYN_arraysize(kTable2); break;
    case 3: table = kTable3; count = VYN_arraysize(kTable3); break;
    case 4: table = kTable4; count = VYN_arraysize(kTable4); break;
    default: break;
    }
    for (size_t i = 0; i < count; ++i) {
        const NtoNEntry &e = table[i];
        if (!MaskMatches(e.srcR, sf->Rmask) || !MaskMatches(e.srcG, sf->Gmask) || !MaskMatches(e.srcB, sf->Bmask)) {
            continue;
        }
        if (e.dstbpp != df->bytes_per_pixel) continue;
        if (!MaskMatches(e.dstR, df->Rmask) || !MaskMatches(e.dstG, df->Gmask) || !MaskMatches(e.dstB, df->Bmask)) {
            continue;
        }
        // With kNtoNFeatures at 0, a row naming a CPU feature would be skipped.
        if ((e.cpu & kNtoNFeatures) != e.cpu) continue;
        if (!e.func[alpha_class]) continue;
        return e.func[alpha_class];
    }
    return nullptr; // the generic entry
}

} // namespace

// Tries the narrow cases first: keyed copies, then byte permutation, then the tables, then the
// generic members. It needs dst_fmt and identity already set in the map. Null means this family
// has no blitter for the request.
BlitFunc Blit_ChooseNtoN(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const VYN_PixelFormatDetails *sf = Surface_Internal(surface)->fmt;
    const VYN_PixelFormatDetails *df = map->dst_fmt;
    // The RLE bits are removed so that a keyed blit with RLE requested still equals
    // VYN_COPY_COLORKEY exactly. A key combined with modulation or blending does not match and
    // gives null.
    const uint32_t flags = map->info.flags & ~VYN_COPY_RLE_MASK;

    if (df->bits_per_pixel < 8) return nullptr;
    if (flags == VYN_COPY_COLORKEY) {
        if (sf->bytes_per_pixel == 2 && map->identity) return KeyCopy2;
        if (sf->Amask && df->Amask) return KeyCopyGeneric<true>;
        return KeyCopyGeneric<false>;
    }
    if (flags != 0) return nullptr;
    if (Is8888(sf->format) && Is8888(df->format)) return BytePermute;
    if (df->bits_per_pixel == 8) return nullptr;

    // For example, 565 onto a format with alpha is CLASS_SET_ALPHA, since the source has none to
    // copy.
    const int alpha_class = !df->Amask ? CLASS_NO_DST_ALPHA : (!sf->Amask ? CLASS_SET_ALPHA : CLASS_COPY_ALPHA);
    if (BlitFunc f = LookupTable(sf, df, alpha_class)) return f;

    // Only size and colour masks are compared. Alpha masks may still differ, so a plain copy needs
    // the extra Amask test below.
    const bool same_layout = sf->bytes_per_pixel == df->bytes_per_pixel && sf->Rmask == df->Rmask &&
                             sf->Gmask == df->Gmask && sf->Bmask == df->Bmask;
    if (!same_layout) return alpha_class == CLASS_COPY_ALPHA ? GenericNtoN<true> : GenericNtoN<false>;
    if (alpha_class == CLASS_COPY_ALPHA) return sf->Amask == df->Amask ? Blit_Copy : GenericNtoN<true>;
    // Here at least one side lacks alpha, so those bits must be rewritten, not copied: an unused
    // source byte could otherwise show up as alpha.
    if (sf->bytes_per_pixel == 4) return MaskAlpha<4>;
    if (sf->bytes_per_pixel == 2) return MaskAlpha<2>;
    return GenericNtoN<false>;
}

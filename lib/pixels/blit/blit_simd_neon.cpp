// NEON forms of the 8888 byte permutation and of the 8888 per-pixel alpha blend. They compute
// what the scalar members compute (same integer formulas, lane by lane), 16 pixels per step.
#include "VYN_internal.h"

#include "pixels/blit/blit_simd.h"
#include "pixels/blit/pixel_util.h"

#if defined(__aarch64__)
#include <arm_neon.h>

namespace {

// Output byte i takes source byte shuffle[i] & 3, unless bit 0x80 is set, which leaves only the
// or_mask bits there. With v = 0x11223344, shuffle {2, 1, 0, 0x80} and or_mask 0xFF000000 the
// result is 0xFF443322. The row tails use it, so it must agree with the vector lookup.
uint32_t PermuteScalar(uint32_t v, const uint8_t shuffle[4], uint32_t or_mask)
{
    uint32_t out = or_mask;
    for (int i = 0; i < 4; ++i) {
        if (!(shuffle[i] & 0x80)) out |= ((v >> ((shuffle[i] & 3) * 8)) & 0xFF) << (8 * i);
    }
    return out;
}

// (x + (x >> 8)) >> 8 with x = a * s + (255 - a) * d + 1 (x <= 65026, no 16-bit overflow).
inline uint8x8_t Blend8(uint8x8_t s, uint8x8_t d, uint8x8_t a, uint8x8_t inv)
{
    uint16x8_t x = vmlal_u8(vmull_u8(a, s), inv, d);
    x = vaddq_u16(x, vdupq_n_u16(1));
    // Adding the high byte turns the final shift by 8 into a division by 255, rounded down. For a
    // = 128, s = 200, d = 100: x = 38301, plus 149 gives 38450, and the top byte is 150. The
    // largest case, 65026 + 254 = 65280, still fits 16 bits.
    x = vsraq_n_u16(x, x, 8);
    return vshrn_n_u16(x, 8);
}

// The products need 16-bit lanes, so each half of the 16 bytes is blended on its own and the
// narrowed halves are joined in order.
inline uint8x16_t Blend16(uint8x16_t s, uint8x16_t d, uint8x16_t a)
{
    const uint8x16_t inv = vmvnq_u8(a); // 255 - a
    return vcombine_u8(Blend8(vget_low_u8(s), vget_low_u8(d), vget_low_u8(a), vget_low_u8(inv)),
                       Blend8(vget_high_u8(s), vget_high_u8(d), vget_high_u8(a), vget_high_u8(inv)));
}

} // namespace

bool Blit_SIMDPermute8888(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask)
{
    // Declining comes before any store, so the caller's scalar form starts from an untouched
    // destination.
    if (!Blit_SIMDEnabled() || !VYN_HasNEON()) return false;
    // One table lookup per 4 pixels; index 0xFF (out of range) gives 0, then the OR mask.
    uint8_t table[16];
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 4; ++i) {
            // The lookup spans 16 bytes, so each pixel's indices are offset by 4 * p. With shuffle
            // {2, 1, 0, 0x80}, pixel 2 gets 10, 9, 8, 0xFF.
            table[p * 4 + i] = shuffle[i] & 0x80 ? 0xFF : (uint8_t)(p * 4 + (shuffle[i] & 3));
        }
    }
    const uint8x16_t ctl = vld1q_u8(table);
    const uint8x16_t orv = vreinterpretq_u8_u32(vdupq_n_u32(or_mask));
    for (int y = 0; y < info->dst_h; ++y) {
        // The pitch is in bytes, and the product is formed in ptrdiff_t, so it does not overflow
        // int on large surfaces and a negative pitch steps backwards.
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 16 <= info->dst_w; x += 16) {
            const uint8x16_t v0 = vld1q_u8(s + x * 4), v1 = vld1q_u8(s + x * 4 + 16);
            const uint8x16_t v2 = vld1q_u8(s + x * 4 + 32), v3 = vld1q_u8(s + x * 4 + 48);
            vst1q_u8(d + x * 4, vorrq_u8(vqtbl1q_u8(v0, ctl), orv));
            vst1q_u8(d + x * 4 + 16, vorrq_u8(vqtbl1q_u8(v1, ctl), orv));
            vst1q_u8(d + x * 4 + 32, vorrq_u8(vqtbl1q_u8(v2, ctl), orv));
            vst1q_u8(d + x * 4 + 48, vorrq_u8(vqtbl1q_u8(v3, ctl), orv));
        }
        // Takes what the 16-pixel loop left, so at most 3 pixels reach the scalar loop: a width of
        // 23 is done as 16 + 4 + 3.
        for (; x + 4 <= info->dst_w; x += 4) {
            vst1q_u8(d + x * 4, vorrq_u8(vqtbl1q_u8(vld1q_u8(s + x * 4), ctl), orv));
        }
        for (; x < info->dst_w; ++x) {
            vyn::pix::Store32(d + x * 4, PermuteScalar(vyn::pix::Load32(s + x * 4), shuffle, or_mask));
        }
    }
    return true;
}

// Needs a source with an alpha channel and byte-aligned channels in both formats, since every
// shift is divided by 8 to get a byte index. That index also selects the plane that vld4q_u8
// splits out, so a shift of 16 means plane 2.
bool Blit_SIMDPerPixelAlpha8888(BlitInfo *info)
{
    if (!Blit_SIMDEnabled() || !VYN_HasNEON()) return false;
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    // Destination byte i blends source byte src_of[i]; the destination's alpha (or unused)
    // byte blends 255, which gives a + d * (255 - a) / 255 there.
    int src_of[4] = { -1, -1, -1, -1 };
    src_of[df->Rshift / 8] = sf->Rshift / 8;
    src_of[df->Gshift / 8] = sf->Gshift / 8;
    src_of[df->Bshift / 8] = sf->Bshift / 8;
    const int abyte = sf->Ashift / 8;
    const uint32_t rest = ~(df->Rmask | df->Gmask | df->Bmask);
    // A non-zero value also turns off the shortcut for fully transparent groups below, because
    // those pixels still need 0xFF written to their unused byte.
    const uint32_t unused = df->Amask ? 0 : rest; // an alpha-less destination ends with 0xFF there
    uint8_t unused_byte[4];
    for (int i = 0; i < 4; ++i) unused_byte[i] = (uint8_t)(unused >> (8 * i));
    uint8_t shuffle[4];
    // The 0x80 entry leaves the non-colour byte to the OR mask in the tail loop, where rest sets
    // it to 255, the same input the vector loop takes from ff.
    for (int i = 0; i < 4; ++i) shuffle[i] = src_of[i] < 0 ? 0x80 : (uint8_t)src_of[i];
    const uint8x16_t ff = vdupq_n_u8(0xFF);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 16 <= info->dst_w; x += 16) {
            const uint8x16x4_t sv = vld4q_u8(s + x * 4);
            const uint8x16_t a = sv.val[abyte];
            // All transparent: the destination stays; all opaque: the source replaces it. Both
            // are what the blend gives for those alphas.
            if (vmaxvq_u8(a) == 0 && !unused) continue;
            const bool opaque = vminvq_u8(a) == 0xFF;
            uint8x16x4_t dv = vld4q_u8(d + x * 4);
            if (opaque) {
                // No OR with unused_byte is needed here: the byte without a colour source gets
                // 0xFF, which is right both for opaque alpha and for an unused byte.
                for (int i = 0; i < 4; ++i) dv.val[i] = src_of[i] < 0 ? ff : sv.val[src_of[i]];
                vst4q_u8(d + x * 4, dv);
                continue;
            }
            for (int i = 0; i < 4; ++i) {
                const uint8x16_t sc = src_of[i] < 0 ? ff : sv.val[src_of[i]];
                // For a destination with alpha the OR adds zero, and the blend of 255 gives the
                // combined alpha: a = 128 over d = 0 yields 128. Without alpha, the OR forces the
                // byte to 0xFF whatever was blended.
                dv.val[i] = vorrq_u8(Blend16(sc, dv.val[i], a), vdupq_n_u8(unused_byte[i]));
            }
            vst4q_u8(d + x * 4, dv);
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t sp = vyn::pix::Load32(s + x * 4), dp = vyn::pix::Load32(d + x * 4);
            const uint32_t ps = PermuteScalar(sp, shuffle, rest), a = (sp >> sf->Ashift) & 0xFF;
            uint32_t out = 0;
            for (int i = 0; i < 32; i += 8) out |= vyn::pix::ChannelBlend((ps >> i) & 0xFF, (dp >> i) & 0xFF, a) << i;
            vyn::pix::Store32(d + x * 4, out | unused);
        }
    }
    return true;
}


// m(x, y) = (z + (z >> 8)) >> 8 with z = x * y + 1, on 16 bytes.
inline uint8x16_t Mul255x16(uint8x16_t x, uint8x16_t y)
{
    uint16x8_t lo = vaddq_u16(vmull_u8(vget_low_u8(x), vget_low_u8(y)), vdupq_n_u16(1));
    uint16x8_t hi = vaddq_u16(vmull_u8(vget_high_u8(x), vget_high_u8(y)), vdupq_n_u16(1));
    lo = vsraq_n_u16(lo, lo, 8);
    hi = vsraq_n_u16(hi, hi, 8);
    return vcombine_u8(vshrn_n_u16(lo, 8), vshrn_n_u16(hi, 8));
}

// The three colour shifts must be multiples of 8 and present on both sides; only the alpha entries
// may be -1.
bool Blit_SIMDPremultipliedBlend8888(BlitInfo *info, const int src_shift[4], const int dst_shift[4])
{
    if (!Blit_SIMDEnabled() || !VYN_HasNEON()) return false;
    // Per destination byte: the source byte it takes (-1: none), whether it is written, and the
    // constant an alpha-less source gives the destination's alpha byte.
    int src_of[4] = { -1, -1, -1, -1 };
    bool keep[4] = { false, false, false, false };
    uint8_t fill[4] = { 0, 0, 0, 0 };
    for (int c = 0; c < 3; ++c) {
        // With src_shift {16, 8, 0, 24} and dst_shift {0, 8, 16, 24}, src_of ends as {2, 1, 0, 3}.
        src_of[dst_shift[c] / 8] = src_shift[c] / 8;
        keep[dst_shift[c] / 8] = true;
    }
    // The sign has to be tested before dividing: -1 / 8 is 0 in C++, which would pass for byte 0.
    if (dst_shift[3] >= 0) {
        keep[dst_shift[3] / 8] = true;
        if (src_shift[3] >= 0) {
            src_of[dst_shift[3] / 8] = src_shift[3] / 8;
        } else {
            fill[dst_shift[3] / 8] = 0xFF;
        }
    }
    const int abyte = src_shift[3] >= 0 ? src_shift[3] / 8 : -1;
    uint32_t keep_mask = 0;
    // The tail loop clears the unused byte with this mask, matching the zero plane stored by the
    // vector loop.
    for (int i = 0; i < 4; ++i) keep_mask |= keep[i] ? 0xFFu << (8 * i) : 0;
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 16 <= info->dst_w; x += 16) {
            const uint8x16x4_t sv = vld4q_u8(s + x * 4);
            uint8x16x4_t dv = vld4q_u8(d + x * 4);
            // An alpha-less source counts as opaque, so the inverse is 0, the destination term
            // vanishes and the source is copied.
            const uint8x16_t inv = abyte >= 0 ? vmvnq_u8(sv.val[abyte]) : vdupq_n_u8(0);
            for (int i = 0; i < 4; ++i) {
                if (!keep[i]) {
                    dv.val[i] = vdupq_n_u8(0);
                    continue;
                }
                const uint8x16_t sc = src_of[i] >= 0 ? sv.val[src_of[i]] : vdupq_n_u8(fill[i]);
                // The saturating add supplies the min with 255, which matters when a colour
                // exceeds its alpha: s = 200, a = 100, d = 255 gives 200 + 155 = 355, stored as
                // 255, where a plain byte add would wrap to 99.
                dv.val[i] = vqaddq_u8(sc, Mul255x16(inv, dv.val[i]));
            }
            vst4q_u8(d + x * 4, dv);
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t sp = vyn::pix::Load32(s + x * 4), dp = vyn::pix::Load32(d + x * 4);
            const uint32_t a = abyte >= 0 ? (sp >> (abyte * 8)) & 0xFF : 255;
            uint32_t out = 0;
            for (int i = 0; i < 4; ++i) {
                const uint32_t sc = src_of[i] >= 0 ? (sp >> (src_of[i] * 8)) & 0xFF : fill[i];
                const uint32_t v = sc + vyn::pix::Mul255(255 - a, (dp >> (8 * i)) & 0xFF);
                // The clamp must come before the shift, since a sum above 255 would spill into the
                // next channel's byte.
                out |= (v > 255 ? 255 : v) << (8 * i);
            }
            vyn::pix::Store32(d + x * 4, out & keep_mask);
        }
    }
    return true;
}


// The shifts must be three different multiples of 8. Each pixel grows from 2 to 4 bytes, so the
// rows must not overlap: a store would overwrite source pixels not yet read.
bool Blit_SIMDRGB565To32(BlitInfo *info, int rshift, int gshift, int bshift)
{
    if (!Blit_SIMDEnabled() || !VYN_HasNEON()) return false;
    const uint32_t alpha = ~((0xFFu << rshift) | (0xFFu << gshift) | (0xFFu << bshift));
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 8 <= info->dst_w; x += 8) {
            const uint16x8_t p = vld1q_u16(reinterpret_cast<const uint16_t *>(s + x * 2));
            const uint16x8_t r = vshrq_n_u16(p, 11), g = vandq_u16(vshrq_n_u16(p, 5), vdupq_n_u16(0x3F));
            const uint16x8_t b = vandq_u16(p, vdupq_n_u16(0x1F));
            uint8x8x4_t out;
            // All four planes start at 0xFF and three are then replaced, which leaves the
            // remaining byte opaque without working out its position.
            for (int i = 0; i < 4; ++i) out.val[i] = vdup_n_u8(0xFF);
            // Copying the top bits into the low ones maps the full range: 5-bit 31 becomes 248 | 7
            // = 255, and 20 becomes 160 | 5 = 165. Results stay within 255, so the narrowing loses
            // nothing.
            out.val[rshift / 8] = vmovn_u16(vorrq_u16(vshlq_n_u16(r, 3), vshrq_n_u16(r, 2)));
            out.val[gshift / 8] = vmovn_u16(vorrq_u16(vshlq_n_u16(g, 2), vshrq_n_u16(g, 4)));
            out.val[bshift / 8] = vmovn_u16(vorrq_u16(vshlq_n_u16(b, 3), vshrq_n_u16(b, 2)));
            vst4_u8(d + x * 4, out);
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t p = vyn::pix::Load16(s + x * 2);
            const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
            vyn::pix::Store32(d + x * 4, (((r << 3) | (r >> 2)) << rshift) | (((g << 2) | (g >> 4)) << gshift) |
                                             (((b << 3) | (b >> 2)) << bshift) | alpha);
        }
    }
    return true;
}

bool Blit_SIMD8888To16(BlitInfo *info, bool is565)
{
    if (!Blit_SIMDEnabled() || !VYN_HasNEON()) return false;
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 16 <= info->dst_w; x += 16) {
            const uint8x16x4_t p = vld4q_u8(s + x * 4); // B, G, R, X planes
            uint16x8_t lo, hi;
            // Shift-right-and-insert keeps the top bits of each component and drops the rest.
            if (is565) {
                // Red keeps the top 5 bits and green fills in below. R = 200, G = 100 gives 0xC800
                // with 0x0320 inserted, 0xCB20; blue 50 then adds 6 for 0xCB26.
                lo = vsriq_n_u16(vshll_n_u8(vget_low_u8(p.val[2]), 8), vshll_n_u8(vget_low_u8(p.val[1]), 8), 5);
                hi = vsriq_n_u16(vshll_n_u8(vget_high_u8(p.val[2]), 8), vshll_n_u8(vget_high_u8(p.val[1]), 8), 5);
            } else {
                // Widening red by 7 instead of 8 leaves bit 15 clear, so the insert at 6 keeps
                // that zero bit and 5 red bits.
                lo = vsriq_n_u16(vshll_n_u8(vget_low_u8(p.val[2]), 7), vshll_n_u8(vget_low_u8(p.val[1]), 8), 6);
                hi = vsriq_n_u16(vshll_n_u8(vget_high_u8(p.val[2]), 7), vshll_n_u8(vget_high_u8(p.val[1]), 8), 6);
            }
            // Blue goes in last because it overwrites the low 5 bits, where the surplus low bits
            // of green still sit.
            lo = vsriq_n_u16(lo, vshll_n_u8(vget_low_u8(p.val[0]), 8), 11);
            hi = vsriq_n_u16(hi, vshll_n_u8(vget_high_u8(p.val[0]), 8), 11);
            vst1q_u16(reinterpret_cast<uint16_t *>(d + x * 2), lo);
            vst1q_u16(reinterpret_cast<uint16_t *>(d + x * 2 + 16), hi);
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t p = vyn::pix::Load32(s + x * 4);
            // Each shift lines up a component's top bits with its field and the mask drops the
            // rest, including the X byte, so these pixels match the inserts above.
            const uint32_t v = is565 ? (((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F))
                                     : (((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F));
            vyn::pix::Store16(d + x * 2, (uint16_t)v);
        }
    }
    return true;
}

#endif

// Per-pixel blending of one colour into a destination pixel, with the exact truncating
// integer arithmetic of the software renderer, and the pixel layouts it has fast paths for.
#pragma once

#include "VYN_blendmode.h"
#include "VYN_pixels.h"
#include "pixels/blit/pixel_util.h"
#include "pixels/format/format_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace vyn::sw {

// Holds the arithmetic that blends one colour into a pixel and the layouts that take pixels apart
// and put them together. ToBlendOp and MakeSource prepare the operation and colour once; then each
// pixel goes through Unpack, BlendChannels and Pack, with channels held as 0 to 255 in between.
// BlendRun8888 replaces these three steps for plain blending on 8888 rows and must give the same
// bytes. Both ways depend on MakeSource having premultiplied the colour for that mode.
enum class BlendOp { None, Blend, BlendPremultiplied, Add, Mod, Mul };

inline BlendOp ToBlendOp(VYN_BlendMode mode)
{
    switch (mode) {
    case VYN_BLENDMODE_BLEND: return BlendOp::Blend;
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED: return BlendOp::BlendPremultiplied;
    case VYN_BLENDMODE_ADD:
    // Both adds run the same code; MakeSource scales the colour for the first only.
    case VYN_BLENDMODE_ADD_PREMULTIPLIED: return BlendOp::Add;
    case VYN_BLENDMODE_MOD: return BlendOp::Mod;
    case VYN_BLENDMODE_MUL: return BlendOp::Mul;
    // Any other mode overwrites the pixel instead of failing.
    default: return BlendOp::None;
    }
}

// The source colour, premultiplied for blend and add (not for their premultiplied forms).
struct Source {
    // Each value is 0 to 255, held in 32 bits so that products of two channels fit.
    uint32_t r, g, b, a;
};

inline Source MakeSource(VYN_BlendMode mode, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    Source s = { r, g, b, a };
    // For example, 200 at alpha 128 becomes 25600 / 255 = 100. A scaled channel cannot exceed
    // alpha, which is why Blend needs no clamp. Mod and Mul need the colour unscaled.
    if (mode == VYN_BLENDMODE_BLEND || mode == VYN_BLENDMODE_ADD) {
        s.r = s.r * a / 255;
        s.g = s.g * a / 255;
        s.b = s.b * a / 255;
    }
    return s;
}

inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

template <BlendOp OP>
inline void BlendChannels(const Source &s, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a)
{
    const uint32_t inv = 255 - s.a;
    if constexpr (OP == BlendOp::Blend) {
        // At most s.a + (255 - s.a), so no clamp. With s.r 100, inv 127 and r 50, 6350 / 255
        // truncates to 24 and the result is 124.
        r = s.r + r * inv / 255;
        g = s.g + g * inv / 255;
        b = s.b + b * inv / 255;
        a = s.a + a * inv / 255;
    } else if constexpr (OP == BlendOp::BlendPremultiplied) {
        // The caller's colour may exceed its alpha here: 200 at alpha 100 over 255 gives 200 + 155
        // = 355, clamped to 255. Alpha itself cannot pass 255.
        r = Min255(s.r + r * inv / 255);
        g = Min255(s.g + g * inv / 255);
        b = Min255(s.b + b * inv / 255);
        a = s.a + a * inv / 255;
    } else if constexpr (OP == BlendOp::Add) {
        // The destination alpha stays as it was, as it does in Mod and Mul.
        r = Min255(s.r + r);
        g = Min255(s.g + g);
        b = Min255(s.b + b);
    } else if constexpr (OP == BlendOp::Mod) {
        r = s.r * r / 255;
        g = s.g * g / 255;
        b = s.b * b / 255;
    } else if constexpr (OP == BlendOp::Mul) {
        // Two separate truncating divisions.
        r = Min255(s.r * r / 255 + r * inv / 255);
        // Dividing the sum once would round differently: with s.g 100, g 100 and inv 127 this
        // gives 39 + 49 = 88, while 22700 / 255 gives 89.
        g = Min255(s.g * g / 255 + g * inv / 255);
        b = Min255(s.b * b / 255 + b * inv / 255);
    } else {
        r = s.r;
        g = s.g;
        b = s.b;
        a = s.a;
    }
}

// XRGB1555 (red mask 0x7C00, 15 significant bits).
struct Layout555 {
    using Pixel = uint16_t;
    static void Unpack(uint32_t p, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a)
    {
        r = pix::Expand(5, (p >> 10) & 0x1F);
        g = pix::Expand(5, (p >> 5) & 0x1F);
        b = pix::Expand(5, p & 0x1F);
        // The format stores no alpha, so the pixel counts as opaque.
        a = 255;
    }
    static uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t)
    {
        // Channels must be at most 255, or they spill into the next field. The low bits are cut,
        // not rounded, and bit 15 is written as 0.
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
};

// RGB565 (red mask 0xF800).
struct Layout565 {
    using Pixel = uint16_t;
    static void Unpack(uint32_t p, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a)
    {
        r = pix::Expand(5, (p >> 11) & 0x1F);
        // Green has six bits, hence the wider mask here and the shift by 2 in Pack.
        g = pix::Expand(6, (p >> 5) & 0x3F);
        b = pix::Expand(5, p & 0x1F);
        a = 255;
    }
    static uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t)
    {
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    }
};

// XRGB8888 and ARGB8888 (red mask 0xFF0000).
template <bool ALPHA>
struct Layout8888 {
    using Pixel = uint32_t;
    static constexpr bool kFourLanes = true;
    // Clears the top byte without alpha, matching the 0 that Pack writes there.
    static constexpr uint32_t kKeep = ALPHA ? 0xFFFFFFFFu : 0x00FFFFFFu;
    static void Unpack(uint32_t p, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a)
    {
        r = (p >> 16) & 0xFF;
        g = (p >> 8) & 0xFF;
        b = p & 0xFF;
        a = ALPHA ? p >> 24 : 255;
    }
    static uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
    {
        return (r << 16) | (g << 8) | b | (ALPHA ? a << 24 : 0);
    }
};

// Any other 2- or 4-byte packed layout, through its masks and the widening tables.
template <class PIXEL>
struct GenericLayout {
    using Pixel = PIXEL;
    // Borrowed, not owned; it must stay valid as long as the layout is used.
    const VYN_PixelFormatDetails *f;

    static uint32_t Widen(uint32_t v, int bits)
    {
        if (bits <= 8) return pix::Expand(bits, v);
        return v >> (bits - 8);
    }
    static uint32_t Narrow(uint32_t v, int bits)
    {
        // A channel of zero bits shifts by 8 and yields 0, so it adds nothing to the pixel.
        if (bits <= 8) return v >> (8 - bits);
        if (bits == 10) return VYN_expand_byte10[v];
        // Repeats the high bits at the bottom so that 255 maps to full scale: for 12 bits 0xAB
        // becomes 0xABA and 0xFF becomes 0xFFF. Valid up to 16 bits.
        return (v << (bits - 8)) | (v >> (16 - bits));
    }
    void Unpack(uint32_t p, uint32_t &r, uint32_t &g, uint32_t &b, uint32_t &a) const
    {
        r = Widen((p & f->Rmask) >> f->Rshift, f->Rbits);
        g = Widen((p & f->Gmask) >> f->Gshift, f->Gbits);
        b = Widen((p & f->Bmask) >> f->Bshift, f->Bbits);
        a = f->Amask ? Widen((p & f->Amask) >> f->Ashift, f->Abits) : 255;
    }
    uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const
    {
        uint32_t p = (Narrow(r, f->Rbits) << f->Rshift) | (Narrow(g, f->Gbits) << f->Gshift) |
                     (Narrow(b, f->Bbits) << f->Bshift);
        if (f->Amask) p |= (Narrow(a, f->Abits) << f->Ashift) & f->Amask;
        return p;
    }
};

// Four 8-bit channels in the 16-bit lanes of one 64-bit word: the blend of a whole pixel in
// a handful of operations, with the same truncating results as the per-channel code.
inline uint64_t SpreadLanes(uint32_t p)
{
    // 0xAARRGGBB becomes 0x0000AARR0000GGBB, then 0x00AA00RR00GG00BB.
    uint64_t v = p;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    return (v | (v << 8)) & 0x00FF00FF00FF00FFull;
}
inline uint32_t GatherLanes(uint64_t v)
{
    // Undoes SpreadLanes; each lane must be at most 255, or its high bits mix into the
    // neighbouring byte.
    v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
    return (uint32_t)(v | (v >> 16));
}
// Per lane floor(x / 255) for x <= 255 * 255.
inline uint64_t Div255Lanes(uint64_t x)
{
    // 6350 gives (6350 + 24 + 1) >> 8 = 24. The largest lane reaches 65025 + 254 + 1 = 65280, so
    // nothing carries into the next lane.
    return ((x + ((x >> 8) & 0x00FF00FF00FF00FFull) + 0x0001000100010001ull) >> 8) & 0x00FF00FF00FF00FFull;
}

// Blend of one premultiplied colour over a run of 8888 pixels: s + d * inv / 255 per byte
// (truncating), `keep` masking the bytes to store (the padding byte of XRGB stays 0).
inline void BlendRun8888(uint32_t *p, int n, uint32_t premultiplied, uint32_t inv, uint32_t keep)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32((int)premultiplied), zero);
    const __m128i inv16 = _mm_set1_epi16((short)inv);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i mask = _mm_set1_epi32((int)keep);
    auto half = [&](__m128i d) {
        // The low 16 bits hold the whole product, at most 65025, and the logical shifts below
        // treat it as unsigned.
        const __m128i x = _mm_mullo_epi16(d, inv16);
        const __m128i t = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
        return _mm_add_epi16(t, s16);
    };
    // Unaligned loads and stores are used because a run may start at any pixel. A run of 23 takes
    // two of these steps, one step of four and three single pixels.
    for (; n >= 8; n -= 8, p += 8) {
        // Two independent blocks per step keep more loads in flight.
        const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4));
        const __m128i o0 = _mm_packus_epi16(half(_mm_unpacklo_epi8(d0, zero)), half(_mm_unpackhi_epi8(d0, zero)));
        const __m128i o1 = _mm_packus_epi16(half(_mm_unpacklo_epi8(d1, zero)), half(_mm_unpackhi_epi8(d1, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_and_si128(o0, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 4), _mm_and_si128(o1, mask));
    }
    for (; n >= 4; n -= 4, p += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(d, zero)), half(_mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_and_si128(out, mask));
    }
#elif defined(__ARM_NEON)
    const uint16x8_t s16 = vmovl_u8(vreinterpret_u8_u32(vdup_n_u32(premultiplied)));
    const uint8x8_t inv8 = vdup_n_u8((uint8_t)inv);
    const uint8x16_t mask = vreinterpretq_u8_u32(vdupq_n_u32(keep));
    auto half = [&](uint8x8_t d) {
        const uint16x8_t x = vmull_u8(d, inv8);
        const uint16x8_t t = vshrq_n_u16(vaddq_u16(vaddq_u16(x, vshrq_n_u16(x, 8)), vdupq_n_u16(1)), 8);
        // Narrowing drops the high byte, which is 0 as long as no colour byte plus inv exceeds
        // 255.
        return vmovn_u16(vaddq_u16(t, s16));
    };
    for (; n >= 4; n -= 4, p += 4) {
        const uint8x16_t d = vld1q_u8(reinterpret_cast<const uint8_t *>(p));
        const uint8x16_t out = vcombine_u8(half(vget_low_u8(d)), half(vget_high_u8(d)));
        vst1q_u8(reinterpret_cast<uint8_t *>(p), vandq_u8(out, mask));
    }
#endif
    const uint64_t s = SpreadLanes(premultiplied);
    // Finishes what the vector loops leave, or does the whole run without them. One multiplication
    // scales all four lanes, none of which can overflow.
    for (; n > 0; --n, ++p) *p = GatherLanes(s + Div255Lanes(SpreadLanes(*p) * inv)) & keep;
}

} // namespace vyn::sw

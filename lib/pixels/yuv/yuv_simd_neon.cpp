// NEON rows of the YUV conversions: the scalar formulas lane by lane (32-bit integer lanes for
// the 6-bit fixed-point decode, single-precision lanes with separate multiplies and adds for
// the encode), so the bytes are the scalar ones.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_simd.h"

#if defined(__aarch64__)
#include <arm_neon.h>

// The encode rows must round like the scalar ones: no fused multiply-adds.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace vyn::yuv {

namespace {

bool g_simd_enabled = true;

inline int32x4_t Channel(int32x4_t yv, int32x4_t t)
{
    int32x4_t i = vsubq_s32(vshrq_n_s32(vaddq_s32(vaddq_s32(yv, t), vdupq_n_s32(8192)), 6), vdupq_n_s32(128));
    i = vmaxq_s32(i, vdupq_n_s32(0));
    return vminq_s32(i, vdupq_n_s32(255));
}

// Four pixels: luma terms, chroma (already centred, one value per pixel) and packing.
inline uint32x4_t Pixels4(int32x4_t yv, int32x4_t du, int32x4_t dv, const DecodeRow &k, int rs, int gs, int bs,
                          uint32x4_t alpha)
{
    const int32x4_t r = Channel(yv, vmulq_n_s32(dv, k.v_r));
    const int32x4_t g = Channel(yv, vaddq_s32(vmulq_n_s32(du, k.u_g), vmulq_n_s32(dv, k.v_g)));
    const int32x4_t b = Channel(yv, vmulq_n_s32(du, k.u_b));
    const uint32x4_t out = vorrq_u32(vshlq_u32(vreinterpretq_u32_s32(r), vdupq_n_s32(rs)),
                                     vshlq_u32(vreinterpretq_u32_s32(g), vdupq_n_s32(gs)));
    return vorrq_u32(vorrq_u32(out, vshlq_u32(vreinterpretq_u32_s32(b), vdupq_n_s32(bs))), alpha);
}

inline float32x4_t ToFloat(uint8x8_t v, bool high)
{
    const uint16x8_t w = vmovl_u8(v);
    return vcvtq_f32_u32(high ? vmovl_high_u16(w) : vmovl_u16(vget_low_u16(w)));
}

// c0 * r + c1 * g + c2 * b + 0.5, in the scalar order, truncated toward zero.
inline int32x4_t Dot4(const float *c, float32x4_t r, float32x4_t g, float32x4_t b)
{
    float32x4_t t = vmulq_n_f32(r, c[0]);
    t = vaddq_f32(t, vmulq_n_f32(g, c[1]));
    t = vaddq_f32(t, vmulq_n_f32(b, c[2]));
    t = vaddq_f32(t, vdupq_n_f32(0.5f));
    return vcvtq_s32_f32(t);
}

inline uint8_t Sat8(int v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

} // namespace

void SetSIMDEnabled(bool enabled) { g_simd_enabled = enabled; }
bool SIMDEnabled() { return g_simd_enabled; }

int SIMDDecodeRow(const uint8_t *y, const uint8_t *u, const uint8_t *v, int uv_step, int w, const DecodeRow &k,
                  Packing packing, uint8_t *dst)
{
    if (!g_simd_enabled || !VYN_HasNEON()) return 0;
    int rs = 16, gs = 8, bs = 0, as = 24;
    switch (packing) {
    case PACK_RGBA: rs = 24; gs = 16; bs = 8; as = 0; break;
    case PACK_ABGR: rs = 0; gs = 8; bs = 16; as = 24; break;
    case PACK_BGRA: rs = 8; gs = 16; bs = 24; as = 0; break;
    default: break;
    }
    const uint32x4_t alpha = vdupq_n_u32(0xFFu << as);
    // Interleaved chroma is read from whichever plane pointer comes first (no byte past the row).
    const uint8_t *pair = u < v ? u : v;
    const bool u_first = u < v;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const uint16x8_t y16 = vmovl_u8(vld1_u8(y + x));
        const int32x4_t off = vdupq_n_s32(k.y_offset);
        const int32x4_t y0 = vmulq_n_s32(vsubq_s32(vreinterpretq_s32_u32(vmovl_u16(vget_low_u16(y16))), off), k.y_factor);
        const int32x4_t y1 = vmulq_n_s32(vsubq_s32(vreinterpretq_s32_u32(vmovl_high_u16(y16)), off), k.y_factor);
        uint8x8_t uu, vv; // lanes 0..3: the four chroma samples of the eight pixels
        if (uv_step == 1) {
            uint32_t u4, v4;
            __builtin_memcpy(&u4, u + x / 2, 4);
            __builtin_memcpy(&v4, v + x / 2, 4);
            uu = vreinterpret_u8_u32(vdup_n_u32(u4));
            vv = vreinterpret_u8_u32(vdup_n_u32(v4));
        } else {
            const uint8x8_t raw = vld1_u8(pair + x);
            const uint8x8x2_t c = vuzp_u8(raw, raw); // even and odd bytes in lanes 0..3
            uu = u_first ? c.val[0] : c.val[1];
            vv = u_first ? c.val[1] : c.val[0];
        }
        // Each chroma sample serves two pixels.
        const uint8x8_t ud = vzip1_u8(uu, uu), vd = vzip1_u8(vv, vv);
        const int16x8_t du = vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(ud)), vdupq_n_s16(128));
        const int16x8_t dv = vsubq_s16(vreinterpretq_s16_u16(vmovl_u8(vd)), vdupq_n_s16(128));
        vst1q_u32(reinterpret_cast<uint32_t *>(dst + x * 4),
                  Pixels4(y0, vmovl_s16(vget_low_s16(du)), vmovl_s16(vget_low_s16(dv)), k, rs, gs, bs, alpha));
        vst1q_u32(reinterpret_cast<uint32_t *>(dst + x * 4 + 16),
                  Pixels4(y1, vmovl_high_s16(du), vmovl_high_s16(dv), k, rs, gs, bs, alpha));
    }
    return x;
}

int SIMDEncodeLumaRow(const uint8_t *src, int w, const EncodeRow &k, uint8_t *y)
{
    if (!g_simd_enabled || !VYN_HasNEON()) return 0;
    const int32x4_t off = vdupq_n_s32((int)k.y_offset);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const uint8x8x4_t p = vld4_u8(src + x * 4); // B, G, R, X
        const int32x4_t lo = vaddq_s32(Dot4(k.y, ToFloat(p.val[2], false), ToFloat(p.val[1], false),
                                            ToFloat(p.val[0], false)), off);
        const int32x4_t hi = vaddq_s32(Dot4(k.y, ToFloat(p.val[2], true), ToFloat(p.val[1], true),
                                            ToFloat(p.val[0], true)), off);
        // Saturating narrows clamp to 0..255 as the scalar code does.
        vst1_u8(y + x, vqmovun_s16(vcombine_s16(vqmovn_s32(lo), vqmovn_s32(hi))));
    }
    return x;
}

int SIMDEncodeChromaRow(const uint8_t *row0, const uint8_t *row1, int blocks, const EncodeRow &k, uint8_t *u,
                        uint8_t *v, int uv_step)
{
    if (!g_simd_enabled || !VYN_HasNEON()) return 0;
    int i = 0;
    int32_t us[4], vs[4];
    for (; i + 4 <= blocks; i += 4) {
        const uint8x8x4_t a = vld4_u8(row0 + i * 8), b = vld4_u8(row1 + i * 8);
        float32x4_t mean[3];
        for (int c = 0; c < 3; ++c) {
            // Pairwise sums of each row, then both rows: the four pixels of each block.
            const uint16x4_t s = vadd_u16(vpaddl_u8(a.val[2 - c]), vpaddl_u8(b.val[2 - c]));
            mean[c] = vcvtq_f32_u32(vshrq_n_u32(vmovl_u16(s), 2)); // the truncated mean of four
        }
        vst1q_s32(us, Dot4(k.u, mean[0], mean[1], mean[2]));
        vst1q_s32(vs, Dot4(k.v, mean[0], mean[1], mean[2]));
        for (int j = 0; j < 4; ++j) {
            u[(i + j) * uv_step] = Sat8(us[j] + 128);
            v[(i + j) * uv_step] = Sat8(vs[j] + 128);
        }
    }
    return i;
}

} // namespace vyn::yuv

#endif

// SSE2 and AVX2 forms of the byte permutation and of the 8888 per-pixel alpha blend. They
// compute exactly what the scalar members compute (same integer formulas, lane by lane).
#include "VYN_internal.h"

#include "pixels/blit/blit_simd.h"
#include "pixels/blit/pixel_util.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VYN_BLIT_X86 1
#endif

static bool g_simd_enabled = true;

void Blit_SetSIMDEnabled(bool enabled) { g_simd_enabled = enabled; }

#ifdef VYN_BLIT_X86

namespace {

// Per destination byte i: the source byte shuffle[i] (0x80: none), then OR or_mask.
struct Shifts {
    __m128i count[4];
    __m128i keep[4];
};

Shifts MakeShifts(const uint8_t shuffle[4])
{
    Shifts s;
    for (int i = 0; i < 4; ++i) {
        s.count[i] = _mm_cvtsi32_si128((shuffle[i] & 3) * 8);
        s.keep[i] = _mm_set1_epi32(shuffle[i] & 0x80 ? 0 : 0xFF);
    }
    return s;
}

inline __m128i Permute4(__m128i v, const Shifts &s, __m128i or_mask)
{
    __m128i out = or_mask;
    out = _mm_or_si128(out, _mm_and_si128(_mm_srl_epi32(v, s.count[0]), s.keep[0]));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[1]), s.keep[1]), 8));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[2]), s.keep[2]), 16));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[3]), s.keep[3]), 24));
    return out;
}

uint32_t PermuteScalar(uint32_t v, const uint8_t shuffle[4], uint32_t or_mask)
{
    uint32_t out = or_mask;
    for (int i = 0; i < 4; ++i) {
        if (!(shuffle[i] & 0x80)) out |= ((v >> ((shuffle[i] & 3) * 8)) & 0xFF) << (8 * i);
    }
    return out;
}

__attribute__((target("avx2"))) void PermuteRowsAVX2(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask)
{
    // One byte shuffle per 32-byte vector: pshufb within 128-bit lanes.
    alignas(32) int8_t table[32];
    for (int p = 0; p < 8; ++p) {
        for (int i = 0; i < 4; ++i) {
            const int lane_pixel = p % 4;
            table[p * 4 + i] = shuffle[i] & 0x80 ? (int8_t)-128 : (int8_t)(lane_pixel * 4 + (shuffle[i] & 3));
        }
    }
    const __m256i ctl = _mm256_load_si256(reinterpret_cast<const __m256i *>(table));
    const __m256i orv = _mm256_set1_epi32((int)or_mask);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 8 <= info->dst_w; x += 8) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x * 4));
            v = _mm256_or_si256(_mm256_shuffle_epi8(v, ctl), orv);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x * 4), v);
        }
        for (; x < info->dst_w; ++x) {
            vyn::pix::Store32(d + x * 4, PermuteScalar(vyn::pix::Load32(s + x * 4), shuffle, or_mask));
        }
    }
}

void PermuteRowsSSE2(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask)
{
    const Shifts sh = MakeShifts(shuffle);
    const __m128i orv = _mm_set1_epi32((int)or_mask);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 4 <= info->dst_w; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x * 4));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x * 4), Permute4(v, sh, orv));
        }
        for (; x < info->dst_w; ++x) {
            vyn::pix::Store32(d + x * 4, PermuteScalar(vyn::pix::Load32(s + x * 4), shuffle, or_mask));
        }
    }
}

// (x + (x >> 8)) >> 8 with x = a * s + (255 - a) * d + 1, on 16-bit lanes (x <= 65026).
inline __m128i Blend16(__m128i s, __m128i d, __m128i a)
{
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, s), _mm_mullo_epi16(inv, d)), _mm_set1_epi16(1));
    x = _mm_add_epi16(x, _mm_srli_epi16(x, 8));
    return _mm_srli_epi16(x, 8);
}

} // namespace

bool Blit_SIMDPermute8888(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask)
{
    if (!g_simd_enabled) return false;
    if (VYN_HasAVX2()) {
        PermuteRowsAVX2(info, shuffle, or_mask);
        return true;
    }
    if (VYN_HasSSE2()) {
        PermuteRowsSSE2(info, shuffle, or_mask);
        return true;
    }
    return false;
}

bool Blit_SIMDPerPixelAlpha8888(BlitInfo *info)
{
    if (!g_simd_enabled || !VYN_HasSSE2()) return false;
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    // Move the source into the destination's byte order first; the destination's alpha (or
    // unused) byte receives 255 so that the same blend gives a + d * (255 - a) / 255 there.
    uint8_t shuffle[4] = { 0x80, 0x80, 0x80, 0x80 };
    shuffle[df->Rshift / 8] = (uint8_t)(sf->Rshift / 8);
    shuffle[df->Gshift / 8] = (uint8_t)(sf->Gshift / 8);
    shuffle[df->Bshift / 8] = (uint8_t)(sf->Bshift / 8);
    const uint32_t rest = ~(df->Rmask | df->Gmask | df->Bmask);
    const Shifts sh = MakeShifts(shuffle);
    const __m128i restv = _mm_set1_epi32((int)rest);
    // An alpha-less destination ends with 0xFF in its unused byte.
    const __m128i unused = df->Amask ? _mm_setzero_si128() : restv;
    const __m128i acount = _mm_cvtsi32_si128(sf->Ashift);
    const __m128i zero = _mm_setzero_si128();
    const __m128i byte = _mm_set1_epi32(0xFF);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 4 <= info->dst_w; x += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x * 4));
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + x * 4));
            const __m128i ps = Permute4(sv, sh, restv);
            __m128i a = _mm_and_si128(_mm_srl_epi32(sv, acount), byte);
            a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
            a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            const __m128i lo = Blend16(_mm_unpacklo_epi8(ps, zero), _mm_unpacklo_epi8(dv, zero),
                                       _mm_unpacklo_epi8(a, zero));
            const __m128i hi = Blend16(_mm_unpackhi_epi8(ps, zero), _mm_unpackhi_epi8(dv, zero),
                                       _mm_unpackhi_epi8(a, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x * 4), _mm_or_si128(_mm_packus_epi16(lo, hi), unused));
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t sp = vyn::pix::Load32(s + x * 4), dp = vyn::pix::Load32(d + x * 4);
            const uint32_t ps = PermuteScalar(sp, shuffle, rest), a = (sp >> sf->Ashift) & 0xFF;
            uint32_t out = 0;
            for (int i = 0; i < 32; i += 8) out |= vyn::pix::ChannelBlend((ps >> i) & 0xFF, (dp >> i) & 0xFF, a) << i;
            vyn::pix::Store32(d + x * 4, out | (df->Amask ? 0 : rest));
        }
    }
    return true;
}

#else // no vector forms on this architecture yet

bool Blit_SIMDPermute8888(BlitInfo *, const uint8_t *, uint32_t) { return false; }
bool Blit_SIMDPerPixelAlpha8888(BlitInfo *) { return false; }

#endif

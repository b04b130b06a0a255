// AVX2 rows of the YUV conversions: the scalar formulas lane by lane (32-bit integer lanes for
// the 6-bit fixed-point decode, single-precision lanes with separate multiplies and adds for
// the encode), so the bytes are the scalar ones.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_simd.h"

// The encode rows must round like the scalar ones: no fused multiply-adds.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

namespace vyn::yuv {

namespace {

bool g_simd_enabled = true;

// Bit position of each channel in the 32-bit pixel value.
struct Shifts {
    int r, g, b, a;
};

// Must agree with the Put functions of the Pack types in yuv_to_rgb.cpp, because those write the
// pixels left over at the end of the same row.
Shifts ShiftsOf(Packing p)
{
    switch (p) {
    case PACK_RGBA: return { 24, 16, 8, 0 };
    case PACK_ABGR: return { 0, 8, 16, 24 };
    case PACK_BGRA: return { 8, 16, 24, 0 };
    default: return { 16, 8, 0, 24 };
    }
}

// Vector twin of Clamp8 in yuv_to_rgb.cpp; a change to one must be made in both. The shift has to
// be arithmetic because the sum can stay negative after the bias: 0 - 128 * 90 + 8192 = -3328,
// which must end up as 0.
__attribute__((target("avx2"))) inline __m256i Channel(__m256i yv, __m256i t)
{
    __m256i i = _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(yv, t), _mm256_set1_epi32(8192)), 6),
                                 _mm256_set1_epi32(128));
    i = _mm256_max_epi32(i, _mm256_setzero_si256());
    return _mm256_min_epi32(i, _mm256_set1_epi32(255));
}

// Converts eight pixels per turn and returns the first x it left undone. The target attribute lets
// the compiler emit AVX2 here whatever the build flags, so callers must check the CPU first.
__attribute__((target("avx2"))) int DecodeRowAVX2(const uint8_t *y, const uint8_t *u, const uint8_t *v, int uv_step,
                                                  int w, const DecodeRow &k, Packing packing, uint8_t *dst)
{
    const Shifts sh = ShiftsOf(packing);
    // The shift counts are known only at run time, so they go in registers for _mm256_sll_epi32.
    const __m128i rs = _mm_cvtsi32_si128(sh.r), gs = _mm_cvtsi32_si128(sh.g), bs = _mm_cvtsi32_si128(sh.b);
    const __m256i alpha = _mm256_set1_epi32((int)(0xFFu << sh.a));
    const __m256i yoff = _mm256_set1_epi32(k.y_offset), yfac = _mm256_set1_epi32(k.y_factor);
    const __m256i vr = _mm256_set1_epi32(k.v_r), ug = _mm256_set1_epi32(k.u_g), vg = _mm256_set1_epi32(k.v_g);
    const __m256i ub = _mm256_set1_epi32(k.u_b), c128 = _mm256_set1_epi32(128);
    // Spreads four planar chroma samples over eight pixels, each serving two neighbours.
    const __m256i dup = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    // The same spreading for interleaved chroma, where one component sits in the even lanes and
    // the other in the odd ones.
    const __m256i even = _mm256_setr_epi32(0, 0, 2, 2, 4, 4, 6, 6), odd = _mm256_setr_epi32(1, 1, 3, 3, 5, 5, 7, 7);
    // Interleaved chroma is read from whichever plane pointer comes first, so no byte past the
    // row's last sample pair is touched.
    const uint8_t *pair = u < v ? u : v;
    // With U first (NV12) U takes the even lanes; with V first (NV21) the roles swap.
    const __m256i uidx = u < v ? even : odd, vidx = u < v ? odd : even;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256i yv = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(y + x)));
        yv = _mm256_mullo_epi32(_mm256_sub_epi32(yv, yoff), yfac);
        __m256i uu, vv;
        if (uv_step == 1) {
            int u4, v4;
            // Eight pixels need exactly four samples of each plane. Copying four bytes avoids
            // reading past the end of the row and needs no alignment.
            __builtin_memcpy(&u4, u + x / 2, 4);
            __builtin_memcpy(&v4, v + x / 2, 4);
            uu = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(u4)), dup);
            vv = _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(v4)), dup);
        } else {
            // Four pairs are eight bytes, so the chroma byte offset equals the pixel offset x.
            const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(pair + x)));
            uu = _mm256_permutevar8x32_epi32(c, uidx);
            vv = _mm256_permutevar8x32_epi32(c, vidx);
        }
        const __m256i du = _mm256_sub_epi32(uu, c128), dv = _mm256_sub_epi32(vv, c128);
        const __m256i r = Channel(yv, _mm256_mullo_epi32(dv, vr));
        const __m256i g = Channel(yv, _mm256_add_epi32(_mm256_mullo_epi32(du, ug), _mm256_mullo_epi32(dv, vg)));
        const __m256i b = Channel(yv, _mm256_mullo_epi32(du, ub));
        // Each channel is already within 0..255, so the shifted fields cannot overlap and OR is
        // enough.
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi32(r, rs), _mm256_sll_epi32(g, gs)),
                                            _mm256_or_si256(_mm256_sll_epi32(b, bs), alpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + x * 4), out);
    }
    return x;
}

struct Coeffs {
    __m256 c0, c1, c2;
};

// c0 * r + c1 * g + c2 * b + 0.5, in the scalar order, truncated toward zero.
__attribute__((target("avx2"))) inline __m256i Dot8(const Coeffs &c, __m256 r, __m256 g, __m256 b)
{
    __m256 t = _mm256_mul_ps(c.c0, r);
    t = _mm256_add_ps(t, _mm256_mul_ps(c.c1, g));
    t = _mm256_add_ps(t, _mm256_mul_ps(c.c2, b));
    t = _mm256_add_ps(t, _mm256_set1_ps(0.5f));
    // Truncation goes toward zero, so the integer offset must be added afterwards. For a chroma
    // sum of -1.2, -0.7 truncates to 0 and gives 128; adding 128 before truncating would give 127.
    return _mm256_cvttps_epi32(t);
}

__attribute__((target("avx2"))) inline __m256i Byte(__m256i p, int shift)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xFF));
}

// The shifts 16, 8 and 0 pick R, G and B from an XRGB8888 value, in the order of the coefficients.
__attribute__((target("avx2"))) inline __m256i Luma8(__m256i p, const Coeffs &c, __m256i off)
{
    return _mm256_add_epi32(Dot8(c, _mm256_cvtepi32_ps(Byte(p, 16)), _mm256_cvtepi32_ps(Byte(p, 8)),
                                 _mm256_cvtepi32_ps(Byte(p, 0))),
                            off);
}

// Two vectors of eight 32-bit values to sixteen bytes in order; the saturating packs clamp to
// 0..255 as the scalar code does.
__attribute__((target("avx2"))) inline __m128i Narrow16(__m256i a, __m256i b)
{
    // The packs work within each 128-bit half and yield a0..3 b0..3 | a4..7 b4..7; 0xD8 swaps the
    // two middle quarters to restore the order.
    const __m256i w16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8); // a0..7 | b0..7
    const __m256i b8 = _mm256_packus_epi16(w16, w16);
    // Both halves of b8 hold their eight bytes twice, so the low eight of each are joined.
    return _mm_unpacklo_epi64(_mm256_castsi256_si128(b8), _mm256_extracti128_si256(b8, 1));
}

__attribute__((target("avx2"))) int EncodeLumaAVX2(const uint8_t *src, int w, const EncodeRow &k, uint8_t *y)
{
    const Coeffs c = { _mm256_set1_ps(k.y[0]), _mm256_set1_ps(k.y[1]), _mm256_set1_ps(k.y[2]) };
    const __m256i off = _mm256_set1_epi32((int)k.y_offset);
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m256i a = Luma8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x * 4)), c, off);
        const __m256i b = Luma8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x * 4 + 32)), c, off);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(y + x), Narrow16(a, b));
    }
    // Fewer than 16 pixels remain, so one group of eight at most. Only the low eight bytes are
    // stored, which leaves y beyond them untouched. For w = 27 the loop does 16, this step 8, and
    // the caller gets 24 with three pixels to finish.
    if (x + 8 <= w) {
        const __m256i a = Luma8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + x * 4)), c, off);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(y + x), Narrow16(a, a));
        x += 8;
    }
    return x;
}

// Per-channel sums of the 8 blocks of 16 pixels in two rows, in block order.
__attribute__((target("avx2"))) inline __m256 BlockMean(__m256i a0, __m256i a1, __m256i b0, __m256i b1, int shift)
{
    const __m256i lo = _mm256_add_epi32(Byte(a0, shift), Byte(b0, shift));
    const __m256i hi = _mm256_add_epi32(Byte(a1, shift), Byte(b1, shift));
    // The horizontal add also works per half, giving blocks 0 1 4 5 | 2 3 6 7; the permute puts
    // them back in order.
    const __m256i sum = _mm256_permute4x64_epi64(_mm256_hadd_epi32(lo, hi), 0xD8);
    return _mm256_cvtepi32_ps(_mm256_srli_epi32(sum, 2)); // the truncated mean of four
}

// Counts in blocks, not pixels: each turn reads 16 pixels from both rows and writes eight U and
// eight V samples. Each row must hold at least 2 * blocks pixels.
__attribute__((target("avx2"))) int EncodeChromaAVX2(const uint8_t *row0, const uint8_t *row1, int blocks,
                                                     const EncodeRow &k, uint8_t *u, uint8_t *v, int uv_step)
{
    const Coeffs cu = { _mm256_set1_ps(k.u[0]), _mm256_set1_ps(k.u[1]), _mm256_set1_ps(k.u[2]) };
    const Coeffs cv = { _mm256_set1_ps(k.v[0]), _mm256_set1_ps(k.v[1]), _mm256_set1_ps(k.v[2]) };
    const __m256i c128 = _mm256_set1_epi32(128);
    // For interleaved output whole pairs are stored from the lower pointer, which relies on u and
    // v being one byte apart.
    uint8_t *first = u < v ? u : v;
    const bool u_first = u < v;
    int i = 0;
    for (; i + 8 <= blocks; i += 8) {
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row0 + i * 8));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row0 + i * 8 + 32));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row1 + i * 8));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row1 + i * 8 + 32));
        const __m256 r = BlockMean(a0, a1, b0, b1, 16), g = BlockMean(a0, a1, b0, b1, 8);
        const __m256 b = BlockMean(a0, a1, b0, b1, 0);
        const __m256i us = _mm256_add_epi32(Dot8(cu, r, g, b), c128);
        const __m256i vs = _mm256_add_epi32(Dot8(cv, r, g, b), c128);
        const __m128i uv = Narrow16(us, vs); // u0..7, v0..7
        if (uv_step == 1) {
            _mm_storel_epi64(reinterpret_cast<__m128i *>(u + i), uv);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(v + i), _mm_unpackhi_epi64(uv, uv));
        } else {
            const __m128i lo = u_first ? uv : _mm_unpackhi_epi64(uv, uv);
            const __m128i hi = u_first ? _mm_unpackhi_epi64(uv, uv) : uv;
            // Sixteen bytes are exactly eight pairs, so the store ends with the last pair
            // converted.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(first + i * 2), _mm_unpacklo_epi8(lo, hi));
        }
    }
    return i;
}

} // namespace

void SetSIMDEnabled(bool enabled) { g_simd_enabled = enabled; }
bool SIMDEnabled() { return g_simd_enabled; }

// The CPU check comes before the call because DecodeRowAVX2 would fault on a processor without
// AVX2. A return of 0 leaves the whole row to the caller.
int SIMDDecodeRow(const uint8_t *y, const uint8_t *u, const uint8_t *v, int uv_step, int w, const DecodeRow &k,
                  Packing packing, uint8_t *dst)
{
    if (!g_simd_enabled || !VYN_HasAVX2()) return 0;
    return DecodeRowAVX2(y, u, v, uv_step, w, k, packing, dst);
}

int SIMDEncodeLumaRow(const uint8_t *src, int w, const EncodeRow &k, uint8_t *y)
{
    if (!g_simd_enabled || !VYN_HasAVX2()) return 0;
    return EncodeLumaAVX2(src, w, k, y);
}

int SIMDEncodeChromaRow(const uint8_t *row0, const uint8_t *row1, int blocks, const EncodeRow &k, uint8_t *u,
                        uint8_t *v, int uv_step)
{
    if (!g_simd_enabled || !VYN_HasAVX2()) return 0;
    return EncodeChromaAVX2(row0, row1, blocks, k, u, v, uv_step);
}

} // namespace vyn::yuv

#elif !defined(__aarch64__) // arm64 has its own rows (yuv_simd_neon.cpp)

namespace vyn::yuv {

// On other processors the switch is still kept for its callers, but the rows convert nothing
// whatever its value.
static bool g_simd_enabled = true;
void SetSIMDEnabled(bool enabled) { g_simd_enabled = enabled; }
bool SIMDEnabled() { return g_simd_enabled; }
int SIMDDecodeRow(const uint8_t *, const uint8_t *, const uint8_t *, int, int, const DecodeRow &, Packing, uint8_t *)
{
    return 0;
}
int SIMDEncodeLumaRow(const uint8_t *, int, const EncodeRow &, uint8_t *) { return 0; }
int SIMDEncodeChromaRow(const uint8_t *, const uint8_t *, int, const EncodeRow &, uint8_t *, uint8_t *, int)
{
    return 0;
}

} // namespace vyn::yuv

#endif

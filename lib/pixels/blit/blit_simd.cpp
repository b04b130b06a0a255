// SSE2 and AVX2 forms of the byte permutation and of the 8888 per-pixel alpha blend. They
// compute exactly what the scalar members compute (same integer formulas, lane by lane).
#include "VYN_internal.h"

#include "pixels/blit/blit_simd.h"
#include "pixels/blit/pixel_util.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
// On x86-64 SSE2 belongs to the base instruction set, so its functions need no special attribute.
// The AVX2 ones carry a target attribute and may be called only after VYN_HasAVX2() has said yes.
#define VYN_BLIT_X86 1
#endif

// Every Blit_SIMD* entry point in the x86 branch tests this first and returns false when it is
// off, having written nothing.
static bool g_simd_enabled = true;

void Blit_SetSIMDEnabled(bool enabled) { g_simd_enabled = enabled; }
bool Blit_SIMDEnabled() { return g_simd_enabled; }

#ifdef VYN_BLIT_X86

namespace {

// Per destination byte i: the source byte shuffle[i] (0x80: none), then OR or_mask.
struct Shifts {
    // Right shift in bits that brings the wanted source byte down to bits 0 to 7, one per
    // destination byte.
    __m128i count[4];
    // 0xFF in each pixel, or 0 where the destination byte has no source byte, so that or_mask
    // alone decides it.
    __m128i keep[4];
};

// Turns a byte shuffle into shift counts and masks once per blit. { 2, 1, 0, 0x80 } gives the
// counts 16, 8, 0, 0 and clears keep[3]; the count of a 0x80 entry does not matter.
Shifts MakeShifts(const uint8_t shuffle[4])
{
    Shifts s;
    for (int i = 0; i < 4; ++i) {
        s.count[i] = _mm_cvtsi32_si128((shuffle[i] & 3) * 8);
        s.keep[i] = _mm_set1_epi32(shuffle[i] & 0x80 ? 0 : 0xFF);
    }
    return s;
}

// Does the work of a byte shuffle with shifts and masks, because pshufb is not part of SSE2. With
// shuffle { 2, 1, 0, 0x80 } and or_mask 0xFF000000, the pixel 0x11223344 becomes 0xFF443322.
inline __m128i Permute4(__m128i v, const Shifts &s, __m128i or_mask)
{
    __m128i out = or_mask;
    out = _mm_or_si128(out, _mm_and_si128(_mm_srl_epi32(v, s.count[0]), s.keep[0]));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[1]), s.keep[1]), 8));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[2]), s.keep[2]), 16));
    out = _mm_or_si128(out, _mm_slli_epi32(_mm_and_si128(_mm_srl_epi32(v, s.count[3]), s.keep[3]), 24));
    return out;
}

// One-pixel form for the ends of rows. It has to give the same result as the vector forms, or the
// last columns of a blit would differ from the rest.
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
    // pshufb indexes only within its own 16-byte lane, so pixels 4 to 7 use the same indices as 0
    // to 3. For pixel 5 the entries are 4 + shuffle[i]. An index with the top bit set (-128)
    // writes zero.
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
        // Whole groups of 8 only; the remaining pixels go one by one, so nothing outside the row
        // is read or written.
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
        // Unaligned loads and stores are used because neither the row start nor the pitch has to
        // be a multiple of 16.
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
    // mullo keeps the low 16 bits, which is enough: a * s + (255 - a) * d is at most 255 * 255 =
    // 65025. The lanes are unsigned, hence the logical shifts.
    __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, s), _mm_mullo_epi16(inv, d)), _mm_set1_epi16(1));
    // Divides by 255 without a division, and the sum still fits, at most 65026 + 254 = 65280. With
    // s = 200, d = 100 and a = 128, x is 38301, adding 149 gives 38450, and the result is 150.
    x = _mm_add_epi16(x, _mm_srli_epi16(x, 8));
    return _mm_srli_epi16(x, 8);
}


// The steps of Blend16 on 16 lanes. A change to the rounding in one has to be made in the other,
// or the result would depend on the CPU.
__attribute__((target("avx2"))) inline __m256i Blend16AVX2(__m256i s, __m256i d, __m256i a)
{
    const __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(a, s), _mm256_mullo_epi16(inv, d));
    x = _mm256_add_epi16(x, _mm256_set1_epi16(1));
    x = _mm256_add_epi16(x, _mm256_srli_epi16(x, 8));
    return _mm256_srli_epi16(x, 8);
}

// Per-pixel alpha on 8 pixels per step. Groups whose alpha is all 0 leave the destination as it
// is and groups all 255 take the permuted source: exactly what the blend gives for those alphas.
__attribute__((target("avx2"))) void PerPixelAlphaRowsAVX2(BlitInfo *info, const uint8_t shuffle[4], uint32_t rest,
                                                          uint32_t unused)
{
    const VYN_PixelFormatDetails *sf = info->src_fmt;
    // The alpha is picked by byte index, so the source alpha must be a whole byte at a shift that
    // is a multiple of 8.
    const int abyte = sf->Ashift / 8;
    alignas(32) int8_t perm[32], alo[32], ahi[32];
    for (int p = 0; p < 8; ++p) {
        for (int i = 0; i < 4; ++i) {
            const int lp = p % 4;
            perm[p * 4 + i] = shuffle[i] & 0x80 ? (int8_t)-128 : (int8_t)(lp * 4 + (shuffle[i] & 3));
        }
    }
    // Alpha of pixel k as 16-bit words, for the low (pixels 0, 1) and high (2, 3) half of each lane.
    for (int i = 0; i < 32; ++i) {
        const int lane = i / 16, word_byte = i % 16;
        const int px = word_byte / 8; // 0 or 1 within the half
        const bool low = (word_byte & 1) == 0;
        // Repeats a pixel's alpha in four 16-bit words, with zero in each upper byte. For abyte 3
        // the low table picks byte 3 four times, then byte 7; the high table picks 11 and 15. This
        // matches the pixels that unpacklo and unpackhi deliver below.
        alo[i] = low ? (int8_t)(px * 4 + abyte) : (int8_t)-128;
        ahi[i] = low ? (int8_t)((px + 2) * 4 + abyte) : (int8_t)-128;
        (void)lane;
    }
    const __m256i permv = _mm256_load_si256(reinterpret_cast<const __m256i *>(perm));
    const __m256i alov = _mm256_load_si256(reinterpret_cast<const __m256i *>(alo));
    const __m256i ahiv = _mm256_load_si256(reinterpret_cast<const __m256i *>(ahi));
    const __m256i restv = _mm256_set1_epi32((int)rest);
    const __m256i unusedv = _mm256_set1_epi32((int)unused);
    const __m256i amask = _mm256_set1_epi32((int)(0xFFu << sf->Ashift));
    const __m256i zero = _mm256_setzero_si256();
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 8 <= info->dst_w; x += 8) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x * 4));
            const __m256i av = _mm256_and_si256(sv, amask);
            __m256i *dp = reinterpret_cast<__m256i *>(d + x * 4);
            // With alpha 0 in all 8 pixels the blend would return the destination, so at most the
            // unused byte is set to 0xFF.
            if (_mm256_testz_si256(av, av)) {
                if (unused) _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_loadu_si256(dp), unusedv));
                continue;
            }
            // The byte that is not colour gets 255 as its source value, so the common blend yields
            // a + d * (255 - a) / 255 for the destination alpha.
            const __m256i ps = _mm256_or_si256(_mm256_shuffle_epi8(sv, permv), restv);
            // The mask is -1 only when all 8 pixels compare equal, that is, when each alpha is
            // 255. The rest byte of ps is already 0xFF, so ps can be stored as it is.
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(av, amask)) == -1) {
                _mm256_storeu_si256(dp, ps);
                continue;
            }
            const __m256i dv = _mm256_loadu_si256(dp);
            const __m256i lo = Blend16AVX2(_mm256_unpacklo_epi8(ps, zero), _mm256_unpacklo_epi8(dv, zero),
                                     _mm256_shuffle_epi8(sv, alov));
            const __m256i hi = Blend16AVX2(_mm256_unpackhi_epi8(ps, zero), _mm256_unpackhi_epi8(dv, zero),
                                     _mm256_shuffle_epi8(sv, ahiv));
            // packus joins the halves within each 128-bit lane, just as the unpacks split them, so
            // the pixels are back in order without a permute.
            _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_packus_epi16(lo, hi), unusedv));
        }
        for (; x < info->dst_w; ++x) {
            const uint32_t sp = vyn::pix::Load32(s + x * 4), dp = vyn::pix::Load32(d + x * 4);
            const uint32_t ps = PermuteScalar(sp, shuffle, rest), a = (sp >> sf->Ashift) & 0xFF;
            uint32_t out = 0;
            // Blends all four bytes alike, the alpha or unused one included, as the vector path
            // does.
            for (int i = 0; i < 32; i += 8) out |= vyn::pix::ChannelBlend((ps >> i) & 0xFF, (dp >> i) & 0xFF, a) << i;
            vyn::pix::Store32(d + x * 4, out | unused);
        }
    }
}

// XRGB8888 (any alpha byte) to RGB565 or XRGB1555 by truncation.
inline uint32_t To16Scalar(uint32_t p, bool is565)
{
    // Each channel is shifted straight into its field and masked, which drops the low bits without
    // rounding. 0x00FF8040 becomes 0xF800 | 0x400 | 0x8 = 0xFC08 in 565.
    return is565 ? (((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F))
                 : (((p >> 9) & 0x7C00) | ((p >> 6) & 0x3E0) | ((p >> 3) & 0x1F));
}

// The red and green shifts differ between 565 and 555 and are passed as vector counts; blue is
// shifted by 3 in both.
__attribute__((target("avx2"))) inline __m256i To16AVX2(__m256i p, __m128i cr, __m128i cg, __m256i mr, __m256i mg,
                                                       __m256i mb)
{
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srl_epi32(p, cr), mr),
                                           _mm256_and_si256(_mm256_srl_epi32(p, cg), mg)),
                           _mm256_and_si256(_mm256_srli_epi32(p, 3), mb));
}

__attribute__((target("avx2"))) void To16RowsAVX2(BlitInfo *info, bool is565)
{
    const __m256i mr = _mm256_set1_epi32(is565 ? 0xF800 : 0x7C00), mg = _mm256_set1_epi32(is565 ? 0x7E0 : 0x3E0);
    const __m256i mb = _mm256_set1_epi32(0x1F);
    const __m128i cr = _mm_cvtsi32_si128(is565 ? 8 : 9), cg = _mm_cvtsi32_si128(is565 ? 5 : 6);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 16 <= info->dst_w; x += 16) {
            // Two loads of 8 pixels fill one store of 16. The converted values are at most 0xFFFF,
            // so the unsigned pack does not clamp them.
            const __m256i a = To16AVX2(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x * 4)), cr, cg, mr, mg, mb);
            const __m256i b = To16AVX2(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x * 4 + 32)), cr, cg, mr, mg, mb);
            // packus works per 128-bit lane: reorder the 64-bit quarters afterwards.
            const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
            // The pack leaves the quarters as a0 b0 a1 b1; the control 0xD8 picks 0, 2, 1, 3 and
            // restores a0 a1 b0 b1.
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x * 2), packed);
        }
        for (; x < info->dst_w; ++x) vyn::pix::Store16(d + x * 2, (uint16_t)To16Scalar(vyn::pix::Load32(s + x * 4), is565));
    }
}

void To16RowsSSE2(BlitInfo *info, bool is565)
{
    const __m128i mr = _mm_set1_epi32(is565 ? 0xF800 : 0x7C00), mg = _mm_set1_epi32(is565 ? 0x7E0 : 0x3E0);
    const __m128i mb = _mm_set1_epi32(0x1F);
    const __m128i cr = _mm_cvtsi32_si128(is565 ? 8 : 9), cg = _mm_cvtsi32_si128(is565 ? 5 : 6);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        auto conv = [&](__m128i p) {
            const __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srl_epi32(p, cr), mr),
                                                        _mm_and_si128(_mm_srl_epi32(p, cg), mg)),
                                           _mm_and_si128(_mm_srli_epi32(p, 3), mb));
            // Sign-extend the 16-bit value so the signed pack keeps its bits.
            return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        };
        for (; x + 8 <= info->dst_w; x += 8) {
            const __m128i a = conv(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x * 4)));
            const __m128i b = conv(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x * 4 + 16)));
            // The unsigned 32-bit pack needs SSE4.1, so the signed one is used. 0xFC08 was
            // sign-extended to 0xFFFFFC08, which packs to 0xFC08; as plain 64520 it would be
            // clamped to 32767.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x * 2), _mm_packs_epi32(a, b));
        }
        for (; x < info->dst_w; ++x) vyn::pix::Store16(d + x * 2, (uint16_t)To16Scalar(vyn::pix::Load32(s + x * 4), is565));
    }
}

} // namespace

// Returns false when no form was run. The destination is then untouched and the caller has to
// convert the pixels itself.
bool Blit_SIMD8888To16(BlitInfo *info, bool is565)
{
    if (!g_simd_enabled) return false;
    if (VYN_HasAVX2()) {
        To16RowsAVX2(info, is565);
        return true;
    }
    if (VYN_HasSSE2()) {
        To16RowsSSE2(info, is565);
        return true;
    }
    return false;
}

namespace {

// Shuffle control moving source bytes into destination order (0x80: zero) and the OR mask
// that gives an alpha-less source alpha 255, from {r, g, b, a} shifts.
struct PremulLayout {
    uint8_t shuffle[4];
    // or_mask supplies alpha 255 when only the destination has alpha, and keep selects the
    // destination bytes that hold a channel.
    uint32_t or_mask, keep, amask;
    int abyte; // source alpha byte, -1 without
};

// The shifts are in r, g, b, a order and must be multiples of 8; a negative alpha shift means
// there is no alpha. From { 16, 8, 0, 24 } to { 0, 8, 16, 24 } the shuffle is { 2, 1, 0, 3 }.
PremulLayout MakePremulLayout(const int src_shift[4], const int dst_shift[4])
{
    PremulLayout l{};
    // The zeroed struct would mean source byte 0 for each entry, so all are first marked as having
    // no source.
    for (int i = 0; i < 4; ++i) l.shuffle[i] = 0x80;
    for (int c = 0; c < 3; ++c) l.shuffle[dst_shift[c] / 8] = (uint8_t)(src_shift[c] / 8);
    l.keep = (0xFFu << dst_shift[0]) | (0xFFu << dst_shift[1]) | (0xFFu << dst_shift[2]);
    // Without destination alpha, the fourth byte stays out of keep and is stored as 0.
    if (dst_shift[3] >= 0) {
        l.keep |= 0xFFu << dst_shift[3];
        if (src_shift[3] >= 0) {
            l.shuffle[dst_shift[3] / 8] = (uint8_t)(src_shift[3] / 8);
        } else {
            l.or_mask = 0xFFu << dst_shift[3];
        }
    }
    l.abyte = src_shift[3] >= 0 ? src_shift[3] / 8 : -1;
    l.amask = src_shift[3] >= 0 ? 0xFFu << src_shift[3] : 0;
    return l;
}

// Adds the source to the destination scaled by 255 - a, byte by byte; the source colours are taken
// as already multiplied by their alpha.
uint32_t PremulScalar(uint32_t sp, uint32_t dp, const PremulLayout &l)
{
    const uint32_t ps = PermuteScalar(sp, l.shuffle, l.or_mask);
    const uint32_t a = l.abyte >= 0 ? (sp >> (l.abyte * 8)) & 0xFF : 255;
    uint32_t out = 0;
    for (int i = 0; i < 32; i += 8) {
        const uint32_t v = ((ps >> i) & 0xFF) + vyn::pix::Mul255(255 - a, (dp >> i) & 0xFF);
        // A source colour larger than its alpha can push the sum above 255. Without the clamp the
        // carry would run into the next byte.
        out |= (v > 255 ? 255 : v) << i;
    }
    return out & l.keep;
}

// Computes x * y / 255 on 16-bit lanes holding values up to 255. For 127 * 200, z is 25401, adding
// 99 gives 25500, and the result is 99.
__attribute__((target("avx2"))) inline __m256i Mul255AVX2(__m256i x, __m256i y)
{
    __m256i z = _mm256_add_epi16(_mm256_mullo_epi16(x, y), _mm256_set1_epi16(1));
    z = _mm256_add_epi16(z, _mm256_srli_epi16(z, 8));
    return _mm256_srli_epi16(z, 8);
}

__attribute__((target("avx2"))) void PremulRowsAVX2(BlitInfo *info, const PremulLayout &l)
{
    alignas(32) int8_t perm[32], alo[32], ahi[32];
    for (int p = 0; p < 8; ++p) {
        for (int i = 0; i < 4; ++i) {
            perm[p * 4 + i] = l.shuffle[i] & 0x80 ? (int8_t)-128 : (int8_t)((p % 4) * 4 + (l.shuffle[i] & 3));
        }
    }
    // Keeps the table indices in range for a source without alpha; the tables are then not used,
    // as the l.abyte test in the loop shows.
    const int abyte = l.abyte >= 0 ? l.abyte : 0;
    for (int i = 0; i < 32; ++i) {
        const int word_byte = i % 16, px = word_byte / 8;
        const bool low = (word_byte & 1) == 0;
        alo[i] = low ? (int8_t)(px * 4 + abyte) : (int8_t)-128;
        ahi[i] = low ? (int8_t)((px + 2) * 4 + abyte) : (int8_t)-128;
    }
    const __m256i permv = _mm256_load_si256(reinterpret_cast<const __m256i *>(perm));
    const __m256i alov = _mm256_load_si256(reinterpret_cast<const __m256i *>(alo));
    const __m256i ahiv = _mm256_load_si256(reinterpret_cast<const __m256i *>(ahi));
    const __m256i orv = _mm256_set1_epi32((int)l.or_mask), keep = _mm256_set1_epi32((int)l.keep);
    const __m256i w255 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 8 <= info->dst_w; x += 8) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + x * 4));
            __m256i *dp = reinterpret_cast<__m256i *>(d + x * 4);
            const __m256i ps = _mm256_or_si256(_mm256_shuffle_epi8(sv, permv), orv);
            const __m256i dv = _mm256_loadu_si256(dp);
            __m256i alo16 = w255, ahi16 = w255; // alpha-less sources are opaque
            if (l.abyte >= 0) {
                alo16 = _mm256_shuffle_epi8(sv, alov);
                ahi16 = _mm256_shuffle_epi8(sv, ahiv);
            }
            const __m256i mlo = Mul255AVX2(_mm256_sub_epi16(w255, alo16), _mm256_unpacklo_epi8(dv, zero));
            const __m256i mhi = Mul255AVX2(_mm256_sub_epi16(w255, ahi16), _mm256_unpackhi_epi8(dv, zero));
            // The saturating byte add is the vector counterpart of the clamp in PremulScalar.
            const __m256i out = _mm256_adds_epu8(ps, _mm256_packus_epi16(mlo, mhi));
            _mm256_storeu_si256(dp, _mm256_and_si256(out, keep));
        }
        for (; x < info->dst_w; ++x) {
            vyn::pix::Store32(d + x * 4, PremulScalar(vyn::pix::Load32(s + x * 4), vyn::pix::Load32(d + x * 4), l));
        }
    }
}

} // namespace

// There is only an AVX2 form, so a CPU with just SSE2 gets false here and the caller must blend by
// itself.
bool Blit_SIMDPremultipliedBlend8888(BlitInfo *info, const int src_shift[4], const int dst_shift[4])
{
    if (!g_simd_enabled || !VYN_HasAVX2()) return false;
    PremulRowsAVX2(info, MakePremulLayout(src_shift, dst_shift));
    return true;
}

namespace {

// Widens each field by repeating its top bits below it, so that full scale stays full scale: 31
// becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The byte that none of the three shifts
// covers is set to 0xFF.
uint32_t Expand565(uint32_t p, int rs, int gs, int bs)
{
    const uint32_t r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    const uint32_t alpha = ~((0xFFu << rs) | (0xFFu << gs) | (0xFFu << bs));
    return (((r << 3) | (r >> 2)) << rs) | (((g << 2) | (g >> 4)) << gs) | (((b << 3) | (b >> 2)) << bs) | alpha;
}

void RGB565RowsSSE2(BlitInfo *info, int rs, int gs, int bs)
{
    const __m128i m6 = _mm_set1_epi16(0x3F), m5 = _mm_set1_epi16(0x1F), ff = _mm_set1_epi8((char)0xFF);
    for (int y = 0; y < info->dst_h; ++y) {
        const uint8_t *s = info->src + (ptrdiff_t)y * info->src_pitch;
        uint8_t *d = info->dst + (ptrdiff_t)y * info->dst_pitch;
        int x = 0;
        for (; x + 8 <= info->dst_w; x += 8) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + x * 2));
            // Red needs no mask, since the logical shift by 11 leaves nothing above its 5 bits.
            const __m128i r = _mm_srli_epi16(p, 11), g = _mm_and_si128(_mm_srli_epi16(p, 5), m6);
            const __m128i b = _mm_and_si128(p, m5);
            const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
            const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
            const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
            // Channel bytes of the 8 pixels, placed by destination byte.
            __m128i byte[4] = { ff, ff, ff, ff };
            // The three shifts must name different bytes. The entry that none of them replaces
            // keeps 0xFF and becomes the alpha or unused byte.
            byte[rs / 8] = _mm_packus_epi16(r8, r8);
            byte[gs / 8] = _mm_packus_epi16(g8, g8);
            byte[bs / 8] = _mm_packus_epi16(b8, b8);
            // Interleaving bytes 0 with 1 and 2 with 3, then the resulting 16-bit pairs, builds
            // whole pixels: the low unpack holds pixels 0 to 3, the high one 4 to 7. Only the
            // lower 8 bytes of each packed channel are used.
            const __m128i lo = _mm_unpacklo_epi8(byte[0], byte[1]), hi = _mm_unpacklo_epi8(byte[2], byte[3]);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x * 4), _mm_unpacklo_epi16(lo, hi));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + x * 4 + 16), _mm_unpackhi_epi16(lo, hi));
        }
        for (; x < info->dst_w; ++x) vyn::pix::Store32(d + x * 4, Expand565(vyn::pix::Load16(s + x * 2), rs, gs, bs));
    }
}

} // namespace

// One SSE2 form serves every x86-64 CPU. The shifts give the destination position of each channel
// and must be multiples of 8.
bool Blit_SIMDRGB565To32(BlitInfo *info, int rshift, int gshift, int bshift)
{
    if (!g_simd_enabled || !VYN_HasSSE2()) return false;
    RGB565RowsSSE2(info, rshift, gshift, bshift);
    return true;
}

// Prefers the 8-pixel form over the 4-pixel one. Entries of shuffle are a source byte index from 0
// to 3, or 0x80 for a byte that comes from or_mask alone.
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

// Blends a 32-bit source with its own alpha onto a 32-bit destination whose channels may be in
// another order. All channels have to be whole bytes, because positions are derived by dividing
// the shifts by 8.
bool Blit_SIMDPerPixelAlpha8888(BlitInfo *info)
{
    if (!g_simd_enabled || !VYN_HasSSE2()) return false;
    const VYN_PixelFormatDetails *sf = info->src_fmt, *df = info->dst_fmt;
    // Move the source into the destination's byte order first; the destination's alpha (or
    // unused) byte receives 255 so that the same blend gives a + d * (255 - a) / 255 there.
    uint8_t shuffle[4] = { 0x80, 0x80, 0x80, 0x80 };
    // Indexed by destination byte, holding the source byte: red at shift 16 in the source and 0 in
    // the destination gives shuffle[0] = 2.
    shuffle[df->Rshift / 8] = (uint8_t)(sf->Rshift / 8);
    shuffle[df->Gshift / 8] = (uint8_t)(sf->Gshift / 8);
    shuffle[df->Bshift / 8] = (uint8_t)(sf->Bshift / 8);
    const uint32_t rest = ~(df->Rmask | df->Gmask | df->Bmask);
    const Shifts sh = MakeShifts(shuffle);
    const __m128i restv = _mm_set1_epi32((int)rest);
    // An alpha-less destination ends with 0xFF in its unused byte.
    const __m128i unused = df->Amask ? _mm_setzero_si128() : restv;
    if (VYN_HasAVX2()) {
        // The last argument is ORed into the results; it is 0 when the destination has alpha, so
        // that the blended alpha survives.
        PerPixelAlphaRowsAVX2(info, shuffle, rest, df->Amask ? 0 : rest);
        return true;
    }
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
            // Copies the alpha into all four bytes of its pixel, 0x80 to 0x8080 to 0x80808080, so
            // that the unpacks below give each channel its own pixel's alpha.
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

#elif !defined(__aarch64__) // arm64 has its own forms (blit_simd_neon.cpp)

// On other processors the functions still exist but do nothing and return false, so callers need
// no platform checks of their own.
bool Blit_SIMDPermute8888(BlitInfo *, const uint8_t *, uint32_t) { return false; }
bool Blit_SIMDPerPixelAlpha8888(BlitInfo *) { return false; }
bool Blit_SIMD8888To16(BlitInfo *, bool) { return false; }
bool Blit_SIMDPremultipliedBlend8888(BlitInfo *, const int *, const int *) { return false; }
bool Blit_SIMDRGB565To32(BlitInfo *, int, int, int) { return false; }

#endif

// The translucent-run blend of the alpha RLE blitter in plain, SSE2, AVX2 and NEON forms.
// Each colour byte becomes dc + floor((sc - dc) a / 256) == (dc (256 - a) + sc a) >> 8: no
// term is negative and, as 0 < a < 255, every sum stays below 2^16, so 16-bit lanes hold it.
#include "VYN_internal.h"

#include "pixels/blit/blit_rle_blend.h"
#include "pixels/blit/pixel_util.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

using namespace vyn::pix;

namespace {

// Red and blue share one multiplication: each sum is at most 255 * 256 = 65280, so blue never
// carries into red. With source 200, destination 100 and alpha 128 the result is (100 * 128 + 200
// * 128) >> 8 = 150. The output alpha is forced to 255.
inline void BlendPixels(uint8_t *out, const uint8_t *px, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t sv = Load32(px + i * 4), a = sv >> 24, na = 256 - a, dv = Load32(out + i * 4);
        const uint32_t rb = (((dv & 0xFF00FFu) * na + (sv & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
        const uint32_t g = (((dv & 0xFF00u) * na + (sv & 0xFF00u) * a) >> 8) & 0xFF00u;
        Store32(out + i * 4, 0xFF000000u | rb | g);
    }
}

void BlendRunPlain(uint8_t *out, const uint8_t *px, int count) { BlendPixels(out, px, count); }

#if defined(__x86_64__)

// Four pixels; s8 and d8 hold two of them widened to 16 bits per byte.
inline __m128i BlendHalf(__m128i s8, __m128i d8)
{
    // Copies each pixel's alpha, the last of its four lanes, into all four of them.
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s8, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i na = _mm_sub_epi16(_mm_set1_epi16(256), a);
    // The low 16 bits of the products are enough because the sums fit. The shift must be the
    // logical one: sums above 32767 would count as negative in an arithmetic shift.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d8, na), _mm_mullo_epi16(s8, a)), 8);
}

inline void Blend4(uint8_t *out, const uint8_t *px)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(px));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
    const __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    // Packing never saturates, since each lane is at most 255 after the shift. The alpha lane was
    // blended like a colour, and the OR replaces that value with 255.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u))));
}

// Needs no CPU check, as SSE2 is part of x86-64. The scalar loop finishes the last 0 to 3 pixels
// by the same formula.
void BlendRunSSE2(uint8_t *out, const uint8_t *px, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) Blend4(out + 4 * i, px + 4 * i);
    BlendPixels(out + 4 * i, px + 4 * i, count - i);
}

// The target attribute enables AVX2 for this function alone, so it may run only after VYN_HasAVX2
// has returned true.
__attribute__((target("avx2"))) inline __m256i BlendHalfAVX2(__m256i s8, __m256i d8)
{
    const __m256i a =
        _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s8, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d8, na), _mm256_mullo_epi16(s8, a)), 8);
}

__attribute__((target("avx2"))) void BlendRunAVX2(uint8_t *out, const uint8_t *px, int count)
{
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(px + 4 * i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(out + 4 * i));
        // Unpacking and packing both work within 128-bit halves, so together they restore the
        // pixel order without a permute.
        const __m256i lo = BlendHalfAVX2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = BlendHalfAVX2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 4 * i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque));
    }
    // A run of 15 pixels is handled as 8 + 4 + 3.
    if (i + 4 <= count) {
        Blend4(out + 4 * i, px + 4 * i);
        i += 4;
    }
    BlendPixels(out + 4 * i, px + 4 * i, count - i);
}

#elif defined(__aarch64__)

// The narrowing shift by 8 keeps the high byte of each 16-bit sum, which is the blended channel.
inline uint8x8_t BlendChannel(uint8x8_t s, uint8x8_t d, uint16x8_t a, uint16x8_t na)
{
    return vshrn_n_u16(vmlaq_u16(vmulq_u16(vmovl_u8(d), na), vmovl_u8(s), a), 8);
}

void BlendRunNEON(uint8_t *out, const uint8_t *px, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // The load splits eight pixels into one vector per channel, with alpha in val[3], so no
        // alpha shuffle is needed.
        const uint8x8x4_t s = vld4_u8(px + 4 * i);
        uint8x8x4_t d = vld4_u8(out + 4 * i);
        const uint16x8_t a = vmovl_u8(s.val[3]);
        const uint16x8_t na = vsubq_u16(vdupq_n_u16(256), a);
        d.val[0] = BlendChannel(s.val[0], d.val[0], a, na);
        d.val[1] = BlendChannel(s.val[1], d.val[1], a, na);
        d.val[2] = BlendChannel(s.val[2], d.val[2], a, na);
        d.val[3] = vdup_n_u8(0xFF);
        vst4_u8(out + 4 * i, d);
    }
    BlendPixels(out + 4 * i, px + 4 * i, count - i);
}

#endif

} // namespace

namespace vyn::rle {

// Lists the forms this CPU can run, the widest last, and returns how many there are. The array
// needs room for three, which x86-64 with AVX2 fills.
int BlendRun32Forms(BlendRun32Func forms[3])
{
    int n = 0;
    forms[n++] = BlendRunPlain;
#if defined(__x86_64__)
    forms[n++] = BlendRunSSE2;
    if (VYN_HasAVX2()) forms[n++] = BlendRunAVX2;
#elif defined(__aarch64__)
    forms[n++] = BlendRunNEON;
#endif
    return n;
}

// Takes the last entry of the list, so a new form added to BlendRun32Forms must keep the preferred
// one at the end. The static initialiser runs once, even with several threads calling.
BlendRun32Func ChooseBlendRun32()
{
    // The CPU does not change under a running process.
    static const BlendRun32Func chosen = [] {
        BlendRun32Func forms[3];
        return forms[BlendRun32Forms(forms) - 1];
    }();
    return chosen;
}

} // namespace vyn::rle

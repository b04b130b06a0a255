// Adler-32 (RFC 1950) of the PNG writer's image data. The writer runs deflate without its own
// checksum and adds this one: on x86-64 with AVX2 it sums 32 bytes per step, elsewhere it is
// zlib's.
#include "VYN_internal.h"

#include <zlib.h>

#include "pixels/image/image_internal.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>

namespace {

constexpr uint32_t kBase = 65521;
// 173 steps of 32 bytes: every 32-bit lane sum stays far below overflow before the reduction.
constexpr size_t kBlock = 173 * 32;

// For bytes c_1..c_n after state (a, b): a += sum c_i, b += n * a + sum (n - i + 1) c_i.
// Per 32-byte step, `prefix` adds the byte sum of the steps before it (each of those bytes
// weighs 32 more per later step) and `weighted` adds sum (32 - j) c_j within the step.
__attribute__((target("avx2"))) uint32_t Adler32AVX2(uint32_t adler, const uint8_t *p, size_t n)
{
    uint64_t a = adler & 0xFFFF, b = adler >> 16;
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 32) {
        const size_t steps = (n < kBlock ? n : kBlock) / 32;
        __m256i sum = zero, prefix = zero, weighted = zero;
        for (size_t k = 0; k < steps; ++k) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + k * 32));
            prefix = _mm256_add_epi32(prefix, sum);
            sum = _mm256_add_epi32(sum, _mm256_sad_epu8(c, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(c, weights), ones));
        }
        alignas(32) uint32_t s[8], pr[8], w[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(s), sum);
        _mm256_store_si256(reinterpret_cast<__m256i *>(pr), prefix);
        _mm256_store_si256(reinterpret_cast<__m256i *>(w), weighted);
        uint64_t ssum = 0, psum = 0, wsum = 0;
        for (int i = 0; i < 8; ++i) {
            ssum += s[i];
            psum += pr[i];
            wsum += w[i];
        }
        const size_t len = steps * 32;
        b = (b + len * a + 32 * psum + wsum) % kBase;
        a = (a + ssum) % kBase;
        p += len;
        n -= len;
    }
    for (size_t i = 0; i < n; ++i) {
        a += p[i];
        b += a;
    }
    return (uint32_t)((b % kBase) << 16 | (a % kBase));
}

} // namespace
#endif

uint32_t Image_Adler32(uint32_t adler, const uint8_t *data, size_t len)
{
#if defined(__x86_64__) || defined(_M_X64)
    if (VYN_HasAVX2()) return Adler32AVX2(adler, data, len);
#endif
    while (len > 0) {
        const uInt n = len > 0x40000000u ? 0x40000000u : (uInt)len;
        adler = (uint32_t)adler32(adler, data, n);
        data += n;
        len -= n;
    }
    return adler;
}

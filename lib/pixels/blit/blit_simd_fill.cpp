// Fills through a 96-byte pattern (a whole number of 1, 2, 3 and 4-byte pixels): fixed-size
// copies that compile to wide stores on every target. On x86-64 with AVX2, 2 and 4-byte pixels
// are stored 32 aligned bytes at a time.
#include "VYN_internal.h"

#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/blit_simd.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VYN_FILL_X86 1
#endif

namespace {

constexpr size_t kChunk = 96;

#ifdef VYN_FILL_X86
// One row: the bytes up to the first 32-byte boundary, aligned vector stores, then the tail.
// 32 is a multiple of the pixel size, so one vector (the pattern from the boundary's phase)
// serves every aligned store.
__attribute__((target("avx2"))) void FillRowAVX2(uint8_t *d, size_t bytes, const uint8_t *pattern, size_t bpp)
{
    size_t head = (size_t)(-(uintptr_t)d & 31);
    if (head > bytes) head = bytes;
    __builtin_memcpy(d, pattern, head);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pattern + head % bpp));
    size_t i = head;
    for (; i + 128 <= bytes; i += 128) {
        _mm256_store_si256(reinterpret_cast<__m256i *>(d + i), v);
        _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 32), v);
        _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 64), v);
        _mm256_store_si256(reinterpret_cast<__m256i *>(d + i + 96), v);
    }
    for (; i + 32 <= bytes; i += 32) _mm256_store_si256(reinterpret_cast<__m256i *>(d + i), v);
    __builtin_memcpy(d + i, pattern + i % bpp, bytes - i);
}
#endif

} // namespace

void Blit_FillRows(uint8_t *row, int pitch, int w, int h, int bpp, uint32_t color)
{
    if (w <= 0 || h <= 0) return;
    const size_t bytes = (size_t)w * (size_t)bpp;
    if (bpp == 1) {
        for (int y = 0; y < h; ++y) __builtin_memset(row + (ptrdiff_t)y * pitch, (int)(color & 0xFF), bytes);
        return;
    }
    alignas(32) uint8_t pattern[kChunk];
    for (size_t i = 0; i < kChunk; i += (size_t)bpp) {
        for (int b = 0; b < bpp; ++b) pattern[i + (size_t)b] = (uint8_t)(color >> (8 * b));
    }
#ifdef VYN_FILL_X86
    if (bpp != 3 && Blit_SIMDEnabled() && VYN_HasAVX2()) {
        for (int y = 0; y < h; ++y) FillRowAVX2(row + (ptrdiff_t)y * pitch, bytes, pattern, (size_t)bpp);
        return;
    }
#endif
    for (int y = 0; y < h; ++y) {
        uint8_t *d = row + (ptrdiff_t)y * pitch;
        size_t i = 0;
        for (; i + kChunk <= bytes; i += kChunk) __builtin_memcpy(d + i, pattern, kChunk);
        __builtin_memcpy(d + i, pattern, bytes - i);
    }
}

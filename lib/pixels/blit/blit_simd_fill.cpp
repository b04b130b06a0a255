// Fills through a 96-byte pattern (a whole number of 1, 2, 3 and 4-byte pixels): fixed-size
// copies that compile to wide stores on every target.
#include "VYN_internal.h"

#include "pixels/blit/blit_kernels.h"

void Blit_FillRows(uint8_t *row, int pitch, int w, int h, int bpp, uint32_t color)
{
    if (w <= 0 || h <= 0) return;
    const size_t bytes = (size_t)w * (size_t)bpp;
    if (bpp == 1) {
        for (int y = 0; y < h; ++y) __builtin_memset(row + (ptrdiff_t)y * pitch, (int)(color & 0xFF), bytes);
        return;
    }
    constexpr size_t kChunk = 96;
    alignas(32) uint8_t pattern[kChunk];
    for (size_t i = 0; i < kChunk; i += (size_t)bpp) {
        for (int b = 0; b < bpp; ++b) pattern[i + (size_t)b] = (uint8_t)(color >> (8 * b));
    }
    for (int y = 0; y < h; ++y) {
        uint8_t *d = row + (ptrdiff_t)y * pitch;
        size_t i = 0;
        for (; i + kChunk <= bytes; i += kChunk) __builtin_memcpy(d + i, pattern, kChunk);
        __builtin_memcpy(d + i, pattern, bytes - i);
    }
}

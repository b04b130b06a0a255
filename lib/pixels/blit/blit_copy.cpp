// The copy blitter: rows of identical pixels, overlap-safe for blits within one surface.
#include "VYN_internal.h"

#include <cstring>

#include "pixels/blit/blit_internal.h"

// Copies dst_h rows of dst_w pixels byte for byte, taking the pixel size from the destination
// format, so both sides must share one layout. Disjoint buffers go through memcpy, in a single
// call when neither side has padding after its rows. Overlapping ones go row by row through
// memmove, in an order that, with equal pitches, reads a source row before it is overwritten.
void Blit_Copy(BlitInfo *info)
{
    const int bpp = info->dst_fmt->bytes_per_pixel;
    const size_t row = (size_t)info->dst_w * (size_t)bpp;
    const int h = info->dst_h;
    uint8_t *src = info->src;
    uint8_t *dst = info->dst;
    if (h <= 0 || row == 0) return;

    const uintptr_t s0 = (uintptr_t)src, d0 = (uintptr_t)dst;
    const uintptr_t s1 = s0 + (uintptr_t)((size_t)h * (size_t)info->src_pitch);
    const uintptr_t d1 = d0 + (uintptr_t)((size_t)h * (size_t)info->dst_pitch);
    const bool overlap = s0 < d1 && d0 < s1;
    if (!overlap) {
        if (row == (size_t)info->src_pitch && row == (size_t)info->dst_pitch) {
            std::memcpy(dst, src, row * (size_t)h);
            return;
        }
        for (int y = 0; y < h; ++y) {
            std::memcpy(dst, src, row);
            src += info->src_pitch;
            dst += info->dst_pitch;
        }
        return;
    }
    if (d0 < s0) {
        // Destination before the source: the first rows can be written first.
        for (int y = 0; y < h; ++y) {
            std::memmove(dst, src, row);
            src += info->src_pitch;
            dst += info->dst_pitch;
        }
    } else {
        // Starting at the last row keeps the earlier source rows intact until their turn comes.
        src += (ptrdiff_t)(h - 1) * info->src_pitch;
        dst += (ptrdiff_t)(h - 1) * info->dst_pitch;
        for (int y = 0; y < h; ++y) {
            std::memmove(dst, src, row);
            src -= info->src_pitch;
            dst -= info->dst_pitch;
        }
    }
}

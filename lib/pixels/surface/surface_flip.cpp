// Mirroring a surface in place.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Mirrors a surface within its own pixel buffer by swapping from both ends towards the middle. The
// horizontal pass swaps pixels within a row, the vertical pass swaps entire rows, and a combined
// mode runs them in that order.
static void FlipHorizontal(VYN_Surface *s, int bpp)
{
    // Large enough for the widest pixel VYN_FlipSurface lets through, 16 bytes.
    uint8_t tmp[16];
    for (int y = 0; y < s->h; ++y) {
        uint8_t *row = static_cast<uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch;
        uint8_t *a = row, *b = row + (ptrdiff_t)(s->w - 1) * bpp;
        // The middle pixel of an odd width stays put: with 5 pixels, 0 swaps with 4 and 1 with 3.
        while (a < b) {
            VYN_memcpy(tmp, a, (size_t)bpp);
            VYN_memcpy(a, b, (size_t)bpp);
            VYN_memcpy(b, tmp, (size_t)bpp);
            a += bpp;
            b -= bpp;
        }
    }
}

static bool FlipVertical(VYN_Surface *s)
{
    const size_t row = (size_t)s->pitch;
    uint8_t small[127];
    // Rows of up to 127 bytes use the stack buffer; from 128 on the heap is used, and that
    // allocation can fail before a row is moved.
    uint8_t *tmp = row <= sizeof(small) ? small : static_cast<uint8_t *>(VYN_malloc(row));
    if (!tmp) return false;
    uint8_t *a = static_cast<uint8_t *>(s->pixels);
    uint8_t *b = a + (ptrdiff_t)(s->h - 1) * s->pitch;
    while (a < b) {
        VYN_memcpy(tmp, a, row);
        VYN_memcpy(a, b, row);
        VYN_memcpy(b, tmp, row);
        a += s->pitch;
        b -= s->pitch;
    }
    if (tmp != small) VYN_free(tmp);
    return true;
}

bool VYN_FlipSurface(VYN_Surface *surface, VYN_FlipMode flip)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (!surface->pixels) return true;
    const int mode = (int)flip;
    if (mode < 1 || mode > 3) return VYN_SetInvalidParamError("flip");
    if (mode & VYN_FLIP_HORIZONTAL) {
        // Pixels narrower than a byte cannot be exchanged with byte copies.
        if (IsFourCC(surface->format) || Bits(surface->format) < 8) return VYN_SetUnsupportedError();
        const int bpp = Surface_Internal(surface)->fmt->bytes_per_pixel;
        if (bpp < 1 || bpp > 16) return VYN_SetUnsupportedError();
        FlipHorizontal(surface, bpp);
    }
    if (mode & VYN_FLIP_VERTICAL) return FlipVertical(surface);
    return true;
}

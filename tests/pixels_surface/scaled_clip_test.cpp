// Scaled blits whose destination is partly clipped: only the visible part is scaled, and it must
// hold exactly the pixels of the whole scaling at the same places (the whole scaled image
// cropped), including zooms far larger than the destination surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "VYN.h"

namespace {

// One blit and how to judge it. The expected pixels are computed from these values, not stored.
struct Case {
    VYN_PixelFormat format;
    VYN_ScaleMode mode;
    int sw, sh;          // source surface
    // `from` may reach outside the source, as in the row that starts at x -4, and `to` may reach
    // far outside the destination.
    VYN_Rect from, to;   // blit rectangles
    int dw, dh;          // destination surface
    VYN_Rect clip;       // w == 0: no clip rectangle
    // Off for the huge zooms: 60000 by 61000 pixels of 4 bytes would take about 14.6 GB. Those
    // rows rely on the computed rule alone.
    bool compare_whole;  // also against the whole scaling, cropped (small zooms only)
};

const Case kCases[] = {
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_NEAREST, 9, 7, { 0, 0, 9, 7 }, { -5, -3, 31, 23 }, 20, 15, { 0, 0, 0, 0 }, true },
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_LINEAR, 9, 7, { 0, 0, 9, 7 }, { -5, -3, 31, 23 }, 20, 15, { 0, 0, 0, 0 }, true },
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_LINEAR, 40, 30, { 2, 1, 36, 28 }, { 3, 2, 18, 14 }, 16, 12, { 4, 3, 9, 7 }, true },
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_LINEAR, 64, 20, { -4, 0, 64, 20 }, { -10, 1, 32, 10 }, 30, 12, { 0, 0, 0, 0 }, true },
    { VYN_PIXELFORMAT_XRGB8888, VYN_SCALEMODE_LINEAR, 50, 40, { 0, 0, 50, 40 }, { -7, -9, 53, 61 }, 40, 40, { 1, 2, 37, 35 }, true },
    { VYN_PIXELFORMAT_RGB565, VYN_SCALEMODE_NEAREST, 13, 11, { 1, 1, 12, 10 }, { -20, 5, 70, 33 }, 40, 20, { 0, 0, 0, 0 }, true },
    { VYN_PIXELFORMAT_RGB24, VYN_SCALEMODE_PIXELART, 13, 11, { 0, 0, 13, 11 }, { 5, -20, 29, 70 }, 25, 30, { 0, 0, 0, 0 }, true },
    { VYN_PIXELFORMAT_INDEX8, VYN_SCALEMODE_LINEAR, 10, 10, { 0, 0, 10, 10 }, { -3, -3, 27, 19 }, 16, 16, { 0, 0, 0, 0 }, true },
    // Huge zooms, mostly off the surface: the whole scaling would need gigabytes.
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_NEAREST, 16, 16, { 0, 0, 16, 16 }, { -30000, -29000, 60000, 61000 }, 64, 48, { 0, 0, 0, 0 }, false },
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_LINEAR, 16, 16, { 0, 0, 16, 16 }, { -30000, -29000, 60000, 61000 }, 64, 48, { 0, 0, 0, 0 }, false },
    { VYN_PIXELFORMAT_ARGB8888, VYN_SCALEMODE_LINEAR, 7, 5, { 0, 0, 7, 5 }, { -65000, -100, 65535, 40000 }, 50, 30, { 3, 4, 40, 20 }, false },
};

int Bpp(VYN_PixelFormat f) { return VYN_BYTESPERPIXEL(f); }

// The row is widened to ptrdiff_t before it is multiplied by the pitch, so the offset is not
// computed in int. Needs a format with whole bytes per pixel.
uint8_t *Pixel(VYN_Surface *s, int x, int y) { return (uint8_t *)s->pixels + (ptrdiff_t)y * s->pitch + x * Bpp(s->format); }

// Writes repeatable noise, so a pixel taken from the wrong place is likely to differ. The padding
// at the end of each row is filled too.
void Fill(VYN_Surface *s, uint32_t seed)
{
    for (int y = 0; y < s->h; ++y)
        for (int i = 0; i < s->pitch; ++i) {
            // Unsigned arithmetic wraps modulo 2^32 by definition. The top byte is used because
            // the low bits of such a generator repeat after a few steps.
            seed = seed * 1664525u + 1013904223u;
            ((uint8_t *)s->pixels)[y * s->pitch + i] = (uint8_t)(seed >> 24);
        }
}

// The clipped source and the destination rectangle it maps to (edges moved proportionally).
void ClipToSource(const Case &c, VYN_Rect *cs, VYN_Rect *cd)
{
    // 64-bit, because the products below multiply a source length by a destination length.
    const int64_t sw = c.from.w, sh = c.from.h, dw = c.to.w, dh = c.to.h;
    // How far `from` sticks out past the source on the left and top; zero when it does not.
    const int64_t left = std::max(0, -c.from.x), top = std::max(0, -c.from.y);
    const int64_t right = std::max<int64_t>(0, (int64_t)c.from.x + c.from.w - c.sw);
    const int64_t bottom = std::max<int64_t>(0, (int64_t)c.from.y + c.from.h - c.sh);
    *cs = { (int)(c.from.x + left), (int)(c.from.y + top), (int)(sw - left - right), (int)(sh - top - bottom) };
    // Cutting source pixels moves the destination edge by the same share. For `from` x -4, width
    // 64 and `to` x -10, width 32, `left` is 4, so x0 = -10 + 4 * 32 / 64 = -8 while x1 stays 22.
    // That leaves 60 source pixels on 30 destination pixels. A side is kept at 1 or more, so the
    // tap functions do not divide by zero.
    const int64_t x0 = c.to.x + left * dw / sw, x1 = c.to.x + dw - right * dw / sw;
    const int64_t y0 = c.to.y + top * dh / sh, y1 = c.to.y + dh - bottom * dh / sh;
    *cd = { (int)x0, (int)y0, (int)std::max<int64_t>(1, x1 - x0), (int)std::max<int64_t>(1, y1 - y0) };
}

// The rules of the two scalings for destination index i of a src -> dst axis.
int NearestTap(int src, int dst, int64_t i)
{
    // The step is in 16.16 fixed point and rounded down. For 9 pixels on 31 it is 19026.
    const uint32_t inc = (uint32_t)(((uint64_t)src << 16) / (uint32_t)dst);
    // Half a step is added to sample at the middle of the destination pixel. With the step 19026,
    // index 5 gives 9513 + 95130 = 104643, which is source pixel 1.
    return (int)((inc / 2 + (uint32_t)i * inc) >> 16);
}
// Finds the two source pixels around the sample and the weight, in 128ths, of the second one.
void LinearTap(int src, int dst, int64_t i, int *i0, int *i1, int *w)
{
    const int32_t step = (int32_t)(((int64_t)src << 16) / dst);
    // Sample middles are lined up with pixel middles, which shifts the start by half a step minus
    // half a pixel. For 9 on 31 it starts at -23255, and index 2 gives 14797: pixels 0 and 1 with
    // weight 14797 >> 9 = 28. The sum is done unsigned so that wrapping is defined.
    const int32_t pos = (int32_t)((uint32_t)((step - 65536) / 2) + (uint32_t)i * (uint32_t)step);
    // Before the middle of the first pixel, or from the middle of the last one on, there is no
    // second neighbour. Both taps then name the edge pixel, so nothing outside the source is read.
    if (pos < 0) {
        *i0 = *i1 = 0;
        *w = 0;
    } else if ((pos >> 16) >= src - 1) {
        *i0 = *i1 = src - 1;
        *w = 0;
    } else {
        *i0 = pos >> 16;
        *i1 = *i0 + 1;
        *w = (pos >> 9) & 0x7F;
    }
}
// Mixes two pixels byte by byte, so it works for any order of four 8-bit channels. The weights add
// up to 128 and the result is rounded down: 0 and 200 with weight 28 give 5600 >> 7 = 43. Weight 0
// returns `a` unchanged.
uint32_t Lerp(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        out |= (((ca * (uint32_t)(128 - w) + cb * (uint32_t)w) >> 7) & 0xFF) << sh;
    }
    return out;
}
// Copies instead of casting the pointer, which avoids alignment and aliasing trouble.
uint32_t Load32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

TEST(SurfaceScaledClip, VisiblePartEqualsTheWholeScaling)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(::testing::Message() << VYN_GetPixelFormatName(c.format) << " to " << c.to.x << "," << c.to.y
                                          << " " << c.to.w << "x" << c.to.h << " mode " << (int)c.mode);
        VYN_Surface *src = VYN_CreateSurface(c.sw, c.sh, c.format);
        VYN_Surface *dst = VYN_CreateSurface(c.dw, c.dh, c.format);
        ASSERT_TRUE(src && dst);
        // Both surfaces share one palette, so an index means the same colour on each and the raw
        // indexes can be compared.
        if (VYN_ISPIXELFORMAT_INDEXED(c.format)) {
            VYN_Palette *p = VYN_CreateSurfacePalette(src);
            ASSERT_TRUE(p && VYN_SetSurfacePalette(dst, p));
        }
        // The two fills use different seeds, so untouched destination pixels do not look like
        // copied source pixels.
        Fill(src, 5u + (uint32_t)c.to.w);
        Fill(dst, 77u);
        // Formats with alpha start out blending, which would mix the noise with the destination.
        // NONE makes the source bytes arrive as they are.
        ASSERT_TRUE(VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_NONE));
        if (c.clip.w) ASSERT_TRUE(VYN_SetSurfaceClipRect(dst, &c.clip));
        // A copy of all rows, padding included, taken just before the blit to prove later that
        // nothing outside the visible part changed.
        std::vector<uint8_t> before((uint8_t *)dst->pixels, (uint8_t *)dst->pixels + (size_t)dst->pitch * dst->h);
        ASSERT_TRUE(VYN_BlitSurfaceScaled(src, &c.from, dst, &c.to, c.mode)) << VYN_GetError();

        VYN_Rect cs, cd, visible, clip;
        ClipToSource(c, &cs, &cd);
        VYN_GetSurfaceClipRect(dst, &clip);
        // What may change is the mapped rectangle cut by the clip, which is the full surface when
        // none was set. An empty overlap would leave nothing to test, so it fails.
        ASSERT_TRUE(VYN_GetRectIntersection(&cd, &clip, &visible));
        const int bpp = Bpp(c.format);
        // Linear on an indexed surface samples as nearest.
        const bool linear = c.mode == VYN_SCALEMODE_LINEAR && !VYN_ISPIXELFORMAT_INDEXED(c.format);

        VYN_Surface *whole = nullptr;
        if (c.compare_whole) {
            // The whole clipped source scaled to the whole destination rectangle.
            VYN_Surface *region = VYN_CreateSurface(cs.w, cs.h, c.format);
            ASSERT_NE(region, nullptr);
            if (VYN_ISPIXELFORMAT_INDEXED(c.format)) VYN_SetSurfacePalette(region, VYN_GetSurfacePalette(src));
            // Copied row by row because the two surfaces can have different pitches.
            for (int y = 0; y < cs.h; ++y) std::memcpy(Pixel(region, 0, y), Pixel(src, cs.x, cs.y + y), (size_t)cs.w * bpp);
            whole = VYN_ScaleSurface(region, cd.w, cd.h, c.mode);
            ASSERT_NE(whole, nullptr) << VYN_GetError();
            VYN_DestroySurface(region);
        }
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x) {
                const uint8_t *got = Pixel(dst, x, y);
                const bool in = x >= visible.x && x < visible.x + visible.w && y >= visible.y && y < visible.y + visible.h;
                if (!in) {
                    ASSERT_EQ(std::memcmp(got, &before[(size_t)y * dst->pitch + (size_t)x * bpp], (size_t)bpp), 0)
                        << "outside " << x << "," << y;
                    continue;
                }
                // Counted from the edge of the whole scaling, not from the visible part. With the
                // rectangle at -30000, surface column 0 is index 30000; the step is 17, so it
                // shows source pixel 510008 >> 16 = 7.
                const int64_t i = x - cd.x, j = y - cd.y;
                uint8_t want[4] = {};
                if (linear) {
                    int x0, x1, wx, y0, y1, wy;
                    LinearTap(cs.w, cd.w, i, &x0, &x1, &wx);
                    LinearTap(cs.h, cd.h, j, &y0, &y1, &wy);
                    // Vertical first, then horizontal. Each Lerp rounds down, so the other order
                    // could differ in the last bit. Loading 4 bytes is fine because the linear
                    // rows that are not indexed have 32-bit formats.
                    const uint32_t a = Lerp(Load32(Pixel(src, cs.x + x0, cs.y + y0)), Load32(Pixel(src, cs.x + x0, cs.y + y1)), wy);
                    const uint32_t b = Lerp(Load32(Pixel(src, cs.x + x1, cs.y + y0)), Load32(Pixel(src, cs.x + x1, cs.y + y1)), wy);
                    const uint32_t v = Lerp(a, b, wx);
                    std::memcpy(want, &v, 4);
                } else {
                    // The pixel-art row comes here too and is held to the nearest rule.
                    std::memcpy(want, Pixel(src, cs.x + NearestTap(cs.w, cd.w, i), cs.y + NearestTap(cs.h, cd.h, j)),
                                (size_t)bpp);
                }
                // Checks against the formula, while the next comparison checks against the
                // library's own uncropped scaling. Together they catch a mistake that both
                // scalings share.
                ASSERT_EQ(std::memcmp(got, want, (size_t)bpp), 0) << "rule at " << x << "," << y;
                if (whole) {
                    ASSERT_EQ(std::memcmp(got, Pixel(whole, (int)i, (int)j), (size_t)bpp), 0) << "whole at " << x << "," << y;
                }
            }
        VYN_DestroySurface(whole);
        VYN_DestroySurface(src);
        VYN_DestroySurface(dst);
    }
}

} // namespace

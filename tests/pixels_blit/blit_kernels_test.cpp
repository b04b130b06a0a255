// The fill and scaling row kernels against plain per-pixel statements of their rules, byte for
// byte, over sizes around the vector widths, up and down scales and every pixel size; the
// bytes around each target rectangle must stay untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VYN.h"
#include "VYN_internal.h"
#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/blit_simd.h"

namespace {

// Kept across tests and started from a fixed value, so a full run repeats exactly, while running
// only some tests can give them other bytes.
uint32_t g_seed = 99;
// Steps a linear congruential generator modulo 2^32 and returns its top byte; the low bits repeat
// quickly, the lowest one merely alternating.
uint8_t Rand8()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return (uint8_t)(g_seed >> 24);
}

// Fills pitch * h bytes, so the padding after each row is random too and a stray write there shows
// up when Bytes() compares whole surfaces.
void Randomize(VYN_Surface *s)
{
    uint8_t *p = static_cast<uint8_t *>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) p[i] = Rand8();
}

std::vector<uint8_t> Bytes(VYN_Surface *s)
{
    const uint8_t *p = static_cast<const uint8_t *>(s->pixels);
    return std::vector<uint8_t>(p, p + (size_t)s->pitch * s->h);
}

struct Scale {
    int sw, sh, dw, dh;
};
// Includes single-pixel sources, an unscaled copy (31x7), exact 2:1 reductions such as 34x6 to
// 17x3, and 130x2 to 65x7, which halves the width while adding rows.
const Scale kScales[] = { { 1, 1, 1, 1 },   { 1, 1, 9, 3 },    { 7, 5, 14, 10 }, { 16, 9, 8, 4 },
                          { 10, 10, 33, 17 }, { 33, 17, 10, 10 }, { 64, 2, 67, 5 }, { 5, 64, 129, 3 },
                          { 31, 7, 31, 7 },   { 3, 3, 100, 1 },  { 100, 3, 37, 2 }, { 40, 4, 200, 3 },
                          { 257, 2, 64, 2 },  { 64, 3, 250, 4 }, { 120, 5, 61, 3 }, { 99, 2, 50, 2 },
                          { 200, 3, 199, 2 }, { 2, 2, 1, 1 },    { 34, 6, 17, 3 },  { 66, 4, 33, 4 },
                          { 98, 9, 49, 5 },   { 130, 2, 65, 7 } };
const VYN_PixelFormat kFormats[] = { VYN_PIXELFORMAT_INDEX8, VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_RGB24,
                                     VYN_PIXELFORMAT_ARGB8888 };

uint32_t Load(const uint8_t *p, int bpp)
{
    uint32_t v = 0;
    memcpy(&v, p, (size_t)bpp);
    return v;
}
void Store(uint8_t *p, int bpp, uint32_t v) { memcpy(p, &v, (size_t)bpp); }

// Nearest: 16.16 positions from half a step, source index = position >> 16.
void RefNearest(const uint8_t *s, int sp, const Scale &c, uint8_t *d, int dp, int bpp)
{
    // The shift is done in 64 bits because a width of 65536 or more would overflow 32. For 7 to 14
    // pixels incx is 32768 and the start 16384, so x = 1 gives 49152, source 0, and x = 2 gives
    // 81920, source 1.
    const uint32_t incx = (uint32_t)(((uint64_t)c.sw << 16) / (uint32_t)c.dw);
    const uint32_t incy = (uint32_t)(((uint64_t)c.sh << 16) / (uint32_t)c.dh);
    for (int y = 0; y < c.dh; ++y) {
        const int sy = (int)((incy / 2 + (uint32_t)y * incy) >> 16);
        for (int x = 0; x < c.dw; ++x) {
            // No clamp is needed: incx is rounded down, so the last position, incx / 2 + (dw - 1)
            // * incx, stays below sw << 16. At 2:1 the half step is a whole source pixel, so 16 to
            // 8 picks columns 1, 3, 5 and so on.
            const int sx = (int)((incx / 2 + (uint32_t)x * incx) >> 16);
            Store(d + y * dp + x * bpp, bpp, Load(s + sy * sp + sx * bpp, bpp));
        }
    }
}

// Bilinear: centre-aligned 16.16 positions, edges clamped, the top 7 bits of the fraction as
// weight; rows blended first, then columns, each step truncating.
void Tap(int src, int dst, int i, int *i0, int *i1, int *w)
{
    // For 16 to 8, step is 131072 and the first pos 32768: pixels 0 and 1 at weight 64, an even
    // mix. For 7 to 14, step is 32768, so i = 0 lands at -16384 and clamps, while i = 1 lands at
    // 16384, pixel 0 with weight 32 towards pixel 1.
    const int32_t step = (int32_t)(((int64_t)src << 16) / dst);
    const int32_t pos = (step - 65536) / 2 + i * step;
    // The two clamping branches keep both indices inside the source. A one-pixel source always
    // ends in one of them, so i0 + 1 is never used there.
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

// Blends the four bytes separately, so channel order does not matter. The weights add up to 128,
// so a sum is at most 255 * 128 and fits a byte after the shift. Bytes 10 and 20 at w = 64 give
// 1920 >> 7 = 15.
uint32_t Lerp(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        out |= (((ca * (uint32_t)(128 - w) + cb * (uint32_t)w) >> 7) & 0xFF) << sh;
    }
    return out;
}

void RefLinear(const uint8_t *s, int sp, const Scale &c, uint8_t *d, int dp)
{
    for (int y = 0; y < c.dh; ++y) {
        int y0, y1, wy;
        Tap(c.sh, c.dh, y, &y0, &y1, &wy);
        for (int x = 0; x < c.dw; ++x) {
            int x0, x1, wx;
            Tap(c.sw, c.dw, x, &x0, &x1, &wx);
            // The order counts because each blend truncates. With both weights at 64, a top pair
            // of 1, 1 and a bottom pair of 0, 2 give 0 and 1 down the columns, then 0; blending
            // across first would give 1 and 1, then 1.
            const uint32_t a = Lerp(Load(s + y0 * sp + x0 * 4, 4), Load(s + y1 * sp + x0 * 4, 4), wy);
            const uint32_t b = Lerp(Load(s + y0 * sp + x1 * 4, 4), Load(s + y1 * sp + x1 * 4, 4), wy);
            Store(d + y * dp + x * 4, 4, Lerp(a, b, wx));
        }
    }
}

// Source block at (1, 2) of a larger surface, destination block at (3, 1).
template <typename Kernel, typename Reference>
void CompareScaling(VYN_PixelFormat format, const Scale &c, Kernel kernel, Reference reference)
{
    // The extra room leaves one column on each side of the source block, two rows above and one
    // below; the target gets three columns left, two right and one row above and below.
    VYN_Surface *src = VYN_CreateSurface(c.sw + 2, c.sh + 3, format);
    VYN_Surface *a = VYN_CreateSurface(c.dw + 5, c.dh + 2, format);
    VYN_Surface *b = VYN_CreateSurface(c.dw + 5, c.dh + 2, format);
    Randomize(src);
    Randomize(a);
    // Both targets start with the same random bytes, so the margins differ afterwards only if the
    // reference or the kernel wrote outside its block.
    memcpy(b->pixels, a->pixels, (size_t)a->pitch * a->h);
    const int bpp = VYN_BYTESPERPIXEL(format);
    const uint8_t *s = static_cast<const uint8_t *>(src->pixels) + 2 * src->pitch + 1 * bpp;
    reference(s, src->pitch, static_cast<uint8_t *>(a->pixels) + 1 * a->pitch + 3 * bpp, a->pitch, bpp);
    kernel(s, src->pitch, static_cast<uint8_t *>(b->pixels) + 1 * b->pitch + 3 * bpp, b->pitch, bpp);
    EXPECT_TRUE(Bytes(a) == Bytes(b)) << VYN_GetPixelFormatName(format) << " " << c.sw << "x" << c.sh << " -> "
                                      << c.dw << "x" << c.dh;
    VYN_DestroySurface(src);
    VYN_DestroySurface(a);
    VYN_DestroySurface(b);
}

TEST(BlitKernels, NearestMatchesRule)
{
    for (VYN_PixelFormat f : kFormats) {
        for (const Scale &c : kScales) {
            CompareScaling(f, c,
                           [&](const uint8_t *s, int sp, uint8_t *d, int dp, int bpp) {
                               Blit_StretchNearestRows(s, sp, c.sw, c.sh, d, dp, c.dw, c.dh, bpp);
                           },
                           [&](const uint8_t *s, int sp, uint8_t *d, int dp, int bpp) { RefNearest(s, sp, c, d, dp, bpp); });
        }
    }
}

void CheckLinear()
{
    for (const Scale &c : kScales) {
        CompareScaling(VYN_PIXELFORMAT_ARGB8888, c,
                       [&](const uint8_t *s, int sp, uint8_t *d, int dp, int) {
                           // ASSERT_TRUE returns from the lambda only, so if the kernel returns
                           // false CompareScaling still compares, reports the scale and frees its
                           // surfaces.
                           ASSERT_TRUE(Blit_StretchLinearRows(s, sp, c.sw, c.sh, d, dp, c.dw, c.dh));
                       },
                       [&](const uint8_t *s, int sp, uint8_t *d, int dp, int) { RefLinear(s, sp, c, d, dp); });
    }
}

TEST(BlitKernels, LinearMatchesRule) { CheckLinear(); }

TEST(BlitKernels, NearestScalarFormMatchesRule)
{
    // The switch outlives the test, so it is turned back on at the end; otherwise later tests
    // would run with it off.
    Blit_SetSIMDEnabled(false);
    for (const Scale &c : kScales) {
        CompareScaling(VYN_PIXELFORMAT_ARGB8888, c,
                       [&](const uint8_t *s, int sp, uint8_t *d, int dp, int bpp) {
                           Blit_StretchNearestRows(s, sp, c.sw, c.sh, d, dp, c.dw, c.dh, bpp);
                       },
                       [&](const uint8_t *s, int sp, uint8_t *d, int dp, int bpp) { RefNearest(s, sp, c, d, dp, bpp); });
    }
    Blit_SetSIMDEnabled(true);
}

TEST(BlitKernels, LinearScalarFormMatchesRule)
{
    Blit_SetSIMDEnabled(false);
    CheckLinear();
    Blit_SetSIMDEnabled(true);
}

TEST(BlitKernels, FillMatchesRule)
{
    const int widths[] = { 1, 2, 3, 5, 23, 24, 25, 31, 32, 33, 47, 48, 49, 97, 200, 1001 };
    for (bool simd : { true, false }) {
        Blit_SetSIMDEnabled(simd);
        for (VYN_PixelFormat f : kFormats) {
            for (int w : widths) {
                VYN_Surface *a = VYN_CreateSurface(w + 4, 5, f);
                VYN_Surface *b = VYN_CreateSurface(w + 4, 5, f);
                Randomize(a);
                memcpy(b->pixels, a->pixels, (size_t)a->pitch * a->h);
                const uint32_t color = 0xC3A59612u;
                const int bpp = VYN_BYTESPERPIXEL(f);
                const VYN_Rect r = { 3, 1, w, 3 };
                // Cuts the colour to the pixel size: 0x12, 0x9612 or 0xA59612 for 1, 2 or 3 bytes.
                // Four bytes need their own case because shifting a 32-bit 1 by 32 is undefined.
                const uint32_t value = color & (bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1);
                for (int y = r.y; y < r.y + r.h; ++y) {
                    for (int x = r.x; x < r.x + r.w; ++x) {
                        Store(static_cast<uint8_t *>(a->pixels) + y * a->pitch + x * bpp, bpp, value);
                    }
                }
                Blit_FillRows(static_cast<uint8_t *>(b->pixels) + b->pitch + 3 * bpp, b->pitch, w, 3, bpp,
                              color & (bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1));
                EXPECT_TRUE(Bytes(a) == Bytes(b)) << VYN_GetPixelFormatName(f) << " width " << w << " simd " << simd;
                VYN_DestroySurface(a);
                VYN_DestroySurface(b);
            }
        }
    }
    Blit_SetSIMDEnabled(true);
}

} // namespace

namespace {

// A part of a scaling holds exactly the bytes of the whole scaling there.
TEST(BlitKernels, PartsMatchTheWholeScaling)
{
    const VYN_Rect parts[] = { { 0, 0, 1, 1 }, { 1, 0, 9, 2 }, { 3, 1, 17, 3 }, { 0, 2, 40, 1 }, { 5, 0, 33, 4 } };
    for (const Scale &c : kScales) {
        for (VYN_Rect p : parts) {
            // Clips the copy p to the output: part 5,0 33x4 of a 14x10 result becomes 9x4. Parts
            // that start outside are skipped, since clipping would leave them no positive size.
            if (p.x >= c.dw || p.y >= c.dh) continue;
            p.w = std::min(p.w, c.dw - p.x);
            p.h = std::min(p.h, c.dh - p.y);
            SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " part " << p.x
                                              << "," << p.y << " " << p.w << "x" << p.h);
            for (VYN_PixelFormat f : kFormats) {
                const int bpp = VYN_BYTESPERPIXEL(f);
                std::vector<uint8_t> src((size_t)c.sw * c.sh * bpp);
                for (uint8_t &b : src) b = Rand8();
                // Rows are packed without padding. The eight bytes behind the part start as 0xA5,
                // and the check after each kernel looks at the last of them.
                std::vector<uint8_t> whole((size_t)c.dw * c.dh * bpp), part((size_t)p.w * p.h * bpp + 8, 0xA5);
                Blit_StretchNearestRows(src.data(), c.sw * bpp, c.sw, c.sh, whole.data(), c.dw * bpp, c.dw, c.dh, bpp);
                Blit_StretchNearestPart(src.data(), c.sw * bpp, c.sw, c.sh, c.dw, c.dh, p, part.data(), p.w * bpp, bpp);
                for (int y = 0; y < p.h; ++y)
                    ASSERT_EQ(memcmp(&part[(size_t)y * p.w * bpp], &whole[((size_t)(p.y + y) * c.dw + p.x) * bpp],
                                     (size_t)p.w * bpp),
                              0)
                        << "nearest " << bpp << " row " << y;
                EXPECT_EQ(part[part.size() - 1], 0xA5);
                if (bpp != 4) continue;
                ASSERT_TRUE(Blit_StretchLinearRows(src.data(), c.sw * 4, c.sw, c.sh, whole.data(), c.dw * 4, c.dw, c.dh));
                ASSERT_TRUE(Blit_StretchLinearPart(src.data(), c.sw * 4, c.sw, c.sh, c.dw, c.dh, p, part.data(), p.w * 4));
                for (int y = 0; y < p.h; ++y)
                    ASSERT_EQ(memcmp(&part[(size_t)y * p.w * 4], &whole[((size_t)(p.y + y) * c.dw + p.x) * 4],
                                     (size_t)p.w * 4),
                              0)
                        << "linear row " << y;
                EXPECT_EQ(part[part.size() - 1], 0xA5);
            }
        }
    }
}

// Outputs of several megabytes on 32-byte aligned rows (the cache-bypassing stores), 2:1 and
// other downscales, against the rules.
TEST(BlitKernels, LargeAlignedOutputsMatchRule)
{
    const Scale cases[] = { { 2050, 2048, 1025, 1024 }, { 1500, 1100, 1031, 1024 } };
    for (const Scale &c : cases) {
        // 1056 pixels make 4224 bytes, 66 * 64, so with the 64-byte aligned buffer every row
        // starts on a 64-byte boundary. The wider output of 1031 pixels still fits and leaves
        // unused columns behind each row.
        const int sp = c.sw * 4, dp = 1056 * 4;
        std::vector<uint8_t> src((size_t)sp * c.sh);
        for (size_t i = 0; i < src.size(); i += 4) {
            const uint32_t v = (uint32_t)(i * 2654435761u);
            memcpy(&src[i], &v, 4);
        }
        uint8_t *got = static_cast<uint8_t *>(aligned_alloc(64, (size_t)dp * c.dh));
        std::vector<uint8_t> want((size_t)dp * c.dh, 0);
        ASSERT_NE(got, nullptr);
        // Zeroed like want, because the comparison covers whole rows, including the columns past
        // c.dw.
        memset(got, 0, (size_t)dp * c.dh);
        ASSERT_TRUE(Blit_StretchLinearRows(src.data(), sp, c.sw, c.sh, got, dp, c.dw, c.dh));
        RefLinear(src.data(), sp, c, want.data(), dp);
        EXPECT_EQ(memcmp(got, want.data(), want.size()), 0) << "linear " << c.sw << " -> " << c.dw;
        memset(got, 0, (size_t)dp * c.dh);
        std::fill(want.begin(), want.end(), 0);
        Blit_StretchNearestRows(src.data(), sp, c.sw, c.sh, got, dp, c.dw, c.dh, 4);
        RefNearest(src.data(), sp, c, want.data(), dp, 4);
        EXPECT_EQ(memcmp(got, want.data(), want.size()), 0) << "nearest " << c.sw << " -> " << c.dw;
        free(got);
    }
}

} // namespace

// Rotation geometry and the rotation pixel loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "VYN_internal.h"
#include "VYN_surface.h"
#include "pixels/rect/rect_internal.h"

namespace {

// The row offset is counted in bytes through the pitch and x in whole 32-bit pixels, so this fits
// 4-byte formats. Coordinates are not checked. The reference points into the surface and ends with
// it.
uint32_t &Pixel32(VYN_Surface *s, int x, int y)
{
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch)[x];
}

// The one-byte counterpart of Pixel32, for INDEX8 surfaces.
uint8_t &Pixel8(VYN_Surface *s, int x, int y)
{
    return (static_cast<uint8_t *>(s->pixels) + y * s->pitch)[x];
}

// Makes an image whose pixels tell their own position, so a rotated pixel can be traced back to
// its source. The caller destroys the surface.
VYN_Surface *Pattern32(int w, int h, VYN_PixelFormat format = VYN_PIXELFORMAT_ARGB8888)
{
    VYN_Surface *s = VYN_CreateSurface(w, h, format);
    EXPECT_NE(s, nullptr) << VYN_GetError();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x sits in bits 12 to 23 and y in bits 0 to 11, so (3, 5) becomes 0xFF003005. The set
            // top byte keeps each pixel different from the zero background, even (0, 0). Both
            // coordinates must stay below 4096.
            Pixel32(s, x, y) = 0xFF000000u | uint32_t(x) << 12 | uint32_t(y);
        }
    }
    return s;
}

// Carries what VYN_GetRotatedRect computes over to VYN_RotateSurfacePixels. `c` is the cosine and
// `s` the negated sine.
struct Rotation {
    VYN_Rect rect;
    double c, s;
    VYN_FPoint center;
};

Rotation Geometry(const VYN_Surface *src, double angle)
{
    Rotation r;
    // Half the size, not the middle pixel: a 7 by 5 source turns about (3.5, 2.5).
    r.center = { src->w / 2.0f, src->h / 2.0f };
    VYN_GetRotatedRect(src->w, src->h, &r.center, angle, &r.rect, &r.c, &r.s);
    return r;
}

// The geometry has to come first, because the pixel call takes its rectangle, cosine and sine
// together with the angle. Returns null when the source is refused; otherwise the caller owns the
// new surface.
VYN_Surface *Rotate(VYN_Surface *src, double angle, bool smooth = false, bool flipx = false, bool flipy = false)
{
    Rotation r = Geometry(src, angle);
    return VYN_RotateSurfacePixels(src, smooth, flipx, flipy, &r.rect, &r.center, angle, r.c, r.s);
}

TEST(RotationGeometry, QuarterTurnsAreExact)
{
    // Angles beyond one turn and negative ones must match their equivalents: 450 equals 90, and
    // -90 equals 270. The sine column is negated, so 90 degrees gives -1.
    struct Case {
        double angle;
        int w, h;
        double c, s; // cosine and negated sine
    } cases[] = {
        { 0, 100, 50, 1, 0 },    { 90, 50, 100, 0, -1 }, { 180, 100, 50, -1, 0 }, { 270, 50, 100, 0, 1 },
        { -90, 50, 100, 0, 1 },  { 360, 100, 50, 1, 0 }, { 450, 50, 100, 0, -1 }, { -180, 100, 50, -1, 0 },
    };
    for (const Case &c : cases) {
        VYN_Rect rect;
        // 9 is no possible sine or cosine, so an output left unwritten fails the comparison.
        double cs = 9, sn = 9;
        const VYN_FPoint center = { 50, 25 };
        VYN_GetRotatedRect(100, 50, &center, c.angle, &rect, &cs, &sn);
        EXPECT_EQ(rect.w, c.w) << c.angle;
        EXPECT_EQ(rect.h, c.h) << c.angle;
        // Compared without tolerance on purpose. std::cos of a floating-point quarter turn gives
        // about 6e-17 instead of 0, so quarter turns need exact values of their own.
        EXPECT_EQ(cs, c.c) << c.angle;
        EXPECT_EQ(sn, c.s) << c.angle;
    }
}

TEST(RotationGeometry, ArbitraryAngleBoundsThePixelCentres)
{
    VYN_Rect rect;
    double c, s;
    const VYN_FPoint center = { 5, 5 };
    VYN_GetRotatedRect(10, 10, &center, 45.0, &rect, &c, &s);
    // Corner centres at +-4.5 turn into +-6.364 about the centre.
    EXPECT_EQ(rect.x, -2);
    EXPECT_EQ(rect.y, -2);
    // About the centre 5 the corner centres span -1.364 to 11.364. Rounded outward this is -2 to
    // 12, hence 14.
    EXPECT_EQ(rect.w, 14);
    EXPECT_EQ(rect.h, 14);
    EXPECT_NEAR(c, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(s, -std::sqrt(0.5), 1e-12);
}

// Shuts the library down after each test, so the tests destroy their surfaces before they end.
class RotateSurface : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

TEST_F(RotateSurface, QuarterTurnsCopyEverySourcePixelClockwise)
{
    // The sides differ, so a result with width and height mixed up cannot pass.
    VYN_Surface *src = Pattern32(100, 50);
    ASSERT_NE(src, nullptr);
    struct Case {
        double angle;
        int w, h;
    } cases[] = { { 90, 50, 100 }, { 180, 100, 50 }, { 270, 50, 100 }, { 0, 100, 50 } };
    for (const Case &c : cases) {
        VYN_Surface *dst = Rotate(src, c.angle);
        ASSERT_NE(dst, nullptr) << VYN_GetError();
        ASSERT_EQ(dst->w, c.w);
        ASSERT_EQ(dst->h, c.h);
        for (int y = 0; y < dst->h; ++y) {
            for (int x = 0; x < dst->w; ++x) {
                // Maps a destination pixel back to the source pixel it must show. At 90 degrees
                // the destination is 50 wide, and its top-right pixel (49, 0) reads source (0, 50
                // - 1 - 49) = (0, 0).
                int sx = x, sy = y;
                if (c.angle == 90) {         // top-left goes to top-right
                    sx = y;
                    sy = src->h - 1 - x;
                } else if (c.angle == 180) {
                    sx = src->w - 1 - x;
                    sy = src->h - 1 - y;
                } else if (c.angle == 270) {
                    // At 270 degrees destination (0, 0) reads source (99, 0), so the top-right
                    // corner goes to the top-left.
                    sx = src->w - 1 - y;
                    sy = x;
                }
                // ASSERT stops at the first wrong pixel instead of reporting up to 5000 of them.
                ASSERT_EQ(Pixel32(dst, x, y), Pixel32(src, sx, sy)) << c.angle << " at " << x << "," << y;
            }
        }
        VYN_DestroySurface(dst);
    }
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, FlipsMirrorTheSource)
{
    VYN_Surface *src = Pattern32(7, 5);
    VYN_Surface *fx = Rotate(src, 0, false, true, false);
    // The flip applies to the source before the turn. Mirroring after the turn would give a
    // different picture.
    VYN_Surface *fy = Rotate(src, 90, false, false, true);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fy, nullptr);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(Pixel32(fx, x, y), Pixel32(src, 6 - x, y));
        }
    }
    // 90 degrees of a vertically mirrored source: dst(x, y) = mirrored(y, h - 1 - x) = src(y, x).
    for (int y = 0; y < 7; ++y) {
        // The result is 5 wide and 7 high, so the loop bounds are swapped. Turn and flip cancel in
        // y, 4 - (4 - x) = x, which leaves a plain transposition.
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(Pixel32(fy, x, y), Pixel32(src, y, x));
        }
    }
    VYN_DestroySurface(fx);
    VYN_DestroySurface(fy);
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, ResultShape)
{
    VYN_Surface *src = Pattern32(10, 10, VYN_PIXELFORMAT_XRGB8888);
    VYN_Surface *dst = Rotate(src, 45);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(dst->format, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(dst->w, 14);
    EXPECT_EQ(dst->h, 14);
    VYN_Rect clip;
    ASSERT_TRUE(VYN_GetSurfaceClipRect(dst, &clip));
    EXPECT_EQ(clip.h, 14);
    // Starts as a value the test does not expect, so the mode seen below must come from the
    // getter.
    VYN_BlendMode mode = VYN_BLENDMODE_INVALID;
    ASSERT_TRUE(VYN_GetSurfaceBlendMode(dst, &mode));
    EXPECT_EQ(mode, VYN_BLENDMODE_BLEND); // NONE becomes BLEND
    VYN_DestroySurface(dst);
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, FortyFiveDegreesLeavesCornersAtTheBackground)
{
    VYN_Surface *src = Pattern32(20, 20);
    // Nearest and smooth sampling go through the same checks, since both have to leave uncovered
    // pixels alone.
    for (bool smooth : { false, true }) {
        VYN_Surface *dst = Rotate(src, 45, smooth);
        ASSERT_NE(dst, nullptr);
        EXPECT_EQ(Pixel32(dst, 0, 0), 0u);
        EXPECT_EQ(Pixel32(dst, dst->w - 1, 0), 0u);
        EXPECT_EQ(Pixel32(dst, 0, dst->h - 1), 0u);
        EXPECT_EQ(Pixel32(dst, dst->w - 1, dst->h - 1), 0u);
        // The middle lies inside the turned square. This keeps an entirely blank result from
        // passing the corner checks.
        EXPECT_NE(Pixel32(dst, dst->w / 2, dst->h / 2), 0u);
        VYN_DestroySurface(dst);
    }
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, NearestSamplesAreSourcePixelsSmoothKeepsFlatAreasExact)
{
    VYN_Surface *src = Pattern32(16, 12);
    VYN_Surface *dst = Rotate(src, 30, false);
    ASSERT_NE(dst, nullptr);
    int covered = 0;
    for (int y = 0; y < dst->h; ++y) {
        for (int x = 0; x < dst->w; ++x) {
            const uint32_t p = Pixel32(dst, x, y);
            // Zero can only be background here, because Pattern32 sets the top byte of its pixels.
            if (p == 0) {
                continue;
            }
            ++covered;
            // Reverses the packing of Pattern32: 0xFF00300B gives x 3 and y 11.
            const int sx = (p >> 12) & 0xFFF, sy = p & 0xFFF;
            ASSERT_LT(sx, 16);
            ASSERT_LT(sy, 12);
            // The decoding skips the top byte, so comparing the whole pixel is what shows that
            // alpha survived.
            ASSERT_EQ(p, Pixel32(src, sx, sy));
        }
    }
    // The source has 192 pixels, and more than 96 must show up. Without this count an empty result
    // would pass the loop, which skips zeros.
    EXPECT_GT(covered, 16 * 12 / 2);
    VYN_DestroySurface(dst);

    VYN_Surface *flat = VYN_CreateSurface(16, 16, VYN_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // With a single colour, each interpolation runs between equal values and has to return
            // them unchanged, with no rounding loss.
            Pixel32(flat, x, y) = 0x80C04020u;
        }
    }
    VYN_Surface *smooth = Rotate(flat, 33, true);
    ASSERT_NE(smooth, nullptr);
    for (int y = 0; y < smooth->h; ++y) {
        for (int x = 0; x < smooth->w; ++x) {
            const uint32_t p = Pixel32(smooth, x, y);
            // The edge is hard even when smooth: a pixel is either untouched background or the
            // full colour, not a mixture of the two.
            ASSERT_TRUE(p == 0 || p == 0x80C04020u) << std::hex << p;
        }
    }
    EXPECT_EQ(Pixel32(smooth, smooth->w / 2, smooth->h / 2), 0x80C04020u);
    VYN_DestroySurface(smooth);
    VYN_DestroySurface(flat);
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, SmoothInterpolatesBetweenNeighbours)
{
    // Columns alternate 0 and 200 in every byte; a small turn samples between them.
    VYN_Surface *src = VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_RGBA8888);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // 0xC8 is 200. All four bytes are equal, so the channel order of the format does not
            // matter to the check below.
            Pixel32(src, x, y) = (x & 1) ? 0xC8C8C8C8u : 0;
        }
    }
    VYN_Surface *dst = Rotate(src, 10, true);
    ASSERT_NE(dst, nullptr);
    bool between = false;
    for (int y = 0; y < dst->h; ++y) {
        for (int x = 0; x < dst->w; ++x) {
            const uint8_t b = Pixel32(dst, x, y) & 0xFF;
            // Background and even columns are 0 and odd columns are 200, so a byte strictly
            // between them can only come from mixing neighbours.
            between = between || (b > 0 && b < 200);
        }
    }
    EXPECT_TRUE(between);
    VYN_DestroySurface(dst);
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, KeyedIndex8StartsAsTheKeyAndSharesThePalette)
{
    VYN_Surface *src = VYN_CreateSurface(9, 9, VYN_PIXELFORMAT_INDEX8);
    ASSERT_NE(src, nullptr);
    VYN_Palette *pal = VYN_CreateSurfacePalette(src);
    ASSERT_NE(pal, nullptr);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // The indexes run from 1 at (0, 0) to 17 at (8, 8). None equals the key 200 or 0, so
            // background and image cannot be confused.
            Pixel8(src, x, y) = uint8_t(1 + x + y);
        }
    }
    ASSERT_TRUE(VYN_SetSurfaceColorKey(src, true, 200));
    VYN_Surface *dst = Rotate(src, 45);
    ASSERT_NE(dst, nullptr) << VYN_GetError();
    EXPECT_EQ(dst->format, VYN_PIXELFORMAT_INDEX8);
    // Compares pointers: the result uses the same palette object, not an equal copy.
    EXPECT_EQ(VYN_GetSurfacePalette(dst), pal);
    uint32_t key = 0;
    ASSERT_TRUE(VYN_GetSurfaceColorKey(dst, &key));
    EXPECT_EQ(key, 200u);
    EXPECT_EQ(Pixel8(dst, 0, 0), 200);
    EXPECT_EQ(Pixel8(dst, dst->w - 1, dst->h - 1), 200);
    const uint8_t centre = Pixel8(dst, dst->w / 2, dst->h / 2); // near source pixel (4, 4)
    // Source (4, 4) holds 9 and (3, 3) holds 7, so the range allows the sample to land up to one
    // pixel up and left.
    EXPECT_GE(centre, 7);
    EXPECT_LE(centre, 9);

    VYN_Surface *quarter = Rotate(src, 90);
    ASSERT_NE(quarter, nullptr);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // The same mapping as for 32-bit pixels at 90 degrees, with h - 1 = 8.
            EXPECT_EQ(Pixel8(quarter, x, y), Pixel8(src, y, 8 - x));
        }
    }
    VYN_DestroySurface(quarter);
    VYN_DestroySurface(dst);
    VYN_DestroySurface(src);
}

TEST_F(RotateSurface, ModAndMulBackgroundIsKeyedTransparentWhite)
{
    for (VYN_BlendMode mode : { VYN_BLENDMODE_MOD, VYN_BLENDMODE_MUL }) {
        VYN_Surface *src = Pattern32(10, 10);
        ASSERT_TRUE(VYN_SetSurfaceBlendMode(src, mode));
        VYN_Surface *dst = Rotate(src, 45);
        ASSERT_NE(dst, nullptr);
        // Mapped through the result's own format, so it can be compared with raw pixels and with
        // the key. White is the neutral factor of a multiplying blend, where a zero background
        // would give black.
        const uint32_t white = VYN_MapSurfaceRGBA(dst, 255, 255, 255, 0);
        uint32_t key = 0;
        ASSERT_TRUE(VYN_GetSurfaceColorKey(dst, &key));
        EXPECT_EQ(key, white);
        EXPECT_EQ(Pixel32(dst, 0, 0), white);
        VYN_BlendMode got = VYN_BLENDMODE_INVALID;
        ASSERT_TRUE(VYN_GetSurfaceBlendMode(dst, &got));
        // These modes are kept as they are, unlike NONE, which becomes BLEND in ResultShape.
        EXPECT_EQ(got, mode);
        VYN_DestroySurface(dst);
        VYN_DestroySurface(src);
    }
}

TEST_F(RotateSurface, OtherFormatsAreRefused)
{
    VYN_Surface *rgb = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_RGB565);
    VYN_Surface *index = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_INDEX8); // no colour key
    VYN_Surface *tenbit = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_ARGB2101010);
    // The INDEX8 surface fails for lack of a key; with one it is accepted, as the test above
    // shows. ARGB2101010 has 4-byte pixels too, but its channels are not bytes.
    for (VYN_Surface *s : { rgb, index, tenbit }) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Rotate(s, 30), nullptr) << VYN_GetPixelFormatName(s->format);
        VYN_DestroySurface(s);
    }
}

} // namespace

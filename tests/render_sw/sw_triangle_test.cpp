// Flat and textured triangles: coverage rules, interpolation, blending, address modes and
// the overflow checks.
#include <gtest/gtest.h>

#include "sw_test_util.h"
#include "VYN_internal.h"
#include "render/software/sw_primitives.h"

using namespace swtest;

namespace {

// Draws triangles into small surfaces and reads single pixels back to check them. Flat fills go
// through SW_FillTriangle and textured ones through SW_BlitTriangle; both take vertices in doubled
// coordinates, so pixel x spans 2x to 2x + 2 and has its centre at the odd value 2x + 1. Each test
// makes its own surfaces, so no pixels carry over between tests.
const VYN_Color kWhite = { 255, 255, 255, 255 };

// Doubled coordinates of pixel corners.
VYN_Point P(int x, int y) { return VYN_Point{ 2 * x, 2 * y }; }

// Two triangles of a quad, with both windings and a diagonal, cover every pixel exactly once.
TEST(SwTriangle, SharedEdgesCoverEachPixelOnce)
{
    // In each quad, a and b share one diagonal, for example (1, 1) to (9, 7) in the first. Pixels
    // along that edge are where a gap or a double draw would show.
    struct Quad {
        VYN_Point a[3], b[3];
    } quads[] = {
        { { P(1, 1), P(9, 1), P(9, 7) }, { P(1, 1), P(9, 7), P(1, 7) } },           // both clockwise
        { { P(1, 1), P(9, 7), P(9, 1) }, { P(1, 1), P(9, 7), P(1, 7) } },           // opposite windings
        { { { 3, 1 }, { 17, 4 }, { 6, 13 } }, { { 3, 1 }, { 6, 13 }, { 0, 9 } } }, // odd half-pixel corners
    };
    for (const Quad &q : quads) {
        Surf surf(12, 12, VYN_PIXELFORMAT_XRGB8888);
        VYN_FillSurfaceRect(surf, nullptr, 0);
        // Adding a blue of 1 turns each pixel into a draw counter: 0 is untouched, 1 is drawn
        // once, and 2 means both triangles claimed it.
        const VYN_Color c[3] = { { 0, 0, 1, 255 }, { 0, 0, 1, 255 }, { 0, 0, 1, 255 } };
        ASSERT_TRUE(SW_FillTriangle(surf, q.a, VYN_BLENDMODE_ADD, c));
        ASSERT_TRUE(SW_FillTriangle(surf, q.b, VYN_BLENDMODE_ADD, c));
        int covered = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const uint32_t v = Px(surf, x, y);
                EXPECT_LE(v, 1u) << x << "," << y;
                covered += v == 1;
            }
        // Without this, a fill that drew nothing would pass the check above.
        EXPECT_GT(covered, 0);
    }
    // The axis-aligned quad covers exactly its 8 x 6 pixels.
    Surf surf(12, 12, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    const VYN_Color w[3] = { kWhite, kWhite, kWhite };
    ASSERT_TRUE(SW_FillTriangle(surf, quads[0].a, VYN_BLENDMODE_NONE, w));
    ASSERT_TRUE(SW_FillTriangle(surf, quads[0].b, VYN_BLENDMODE_NONE, w));
    // Columns 1 to 8 times rows 1 to 6 give 48. Pixel (9, 6) stays out because its centre lies at
    // doubled x 19, past the right edge at 18.
    EXPECT_EQ(CountNot(surf, 0), 48);
    EXPECT_EQ(Px(surf, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(Px(surf, 8, 6), 0xFFFFFFu);
    EXPECT_EQ(Px(surf, 9, 6), 0u);
}

TEST(SwTriangle, ColoursInterpolateAndDegenerateDrawsNothing)
{
    Surf surf(20, 4, VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    // The two vertices at x = 0 have the same red, so red changes along x only. The triangle also
    // reaches far below the four rows of the surface, which brings in clipping.
    const VYN_Point pts[3] = { P(0, 0), P(20, 0), P(0, 40) };
    const VYN_Color c[3] = { { 0, 0, 0, 255 }, { 200, 0, 0, 255 }, { 0, 0, 0, 255 } };
    ASSERT_TRUE(SW_FillTriangle(surf, pts, VYN_BLENDMODE_NONE, c));
    // Red grows along x: pixel x is sampled at 2x + 1 of 40 half-pixels.
    for (int x = 0; x < 18; ++x) {
        const uint32_t r = (Px(surf, x, 0) >> 16) & 0xFF;
        // 200 / 40 is a whole 5, so the expected values need no rounding: pixel 0 gives 5, pixel 1
        // gives 15 and pixel 17 gives 175.
        EXPECT_EQ(r, (uint32_t)(200 * (2 * x + 1) / 40)) << x;
    }
    // The three points lie on one line, so the area is zero. That counts as success with nothing
    // drawn, not as an error.
    const VYN_Point line[3] = { P(0, 0), P(5, 5), P(10, 10) };
    Surf other(4, 4, VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(other, nullptr, 0);
    EXPECT_TRUE(SW_FillTriangle(other, line, VYN_BLENDMODE_NONE, c));
    EXPECT_EQ(CountNot(other, 0), 0);
}

TEST(SwTriangle, BlendedAndModulatedFills)
{
    Surf surf(4, 4, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0x00204080);
    const VYN_Point tri[3] = { P(0, 0), P(4, 0), P(0, 4) };
    const VYN_Color white_half[3] = { { 255, 255, 255, 0 }, { 255, 255, 255, 0 }, { 255, 255, 255, 0 } };
    // Fully transparent blend changes nothing; mod with white changes nothing either.
    ASSERT_TRUE(SW_FillTriangle(surf, tri, VYN_BLENDMODE_BLEND, white_half));
    // The mask drops the top byte, which carries no colour in XRGB8888.
    EXPECT_EQ(Px(surf, 0, 0) & 0xFFFFFF, 0x204080u);
    const VYN_Color half[3] = { { 128, 128, 128, 255 }, { 128, 128, 128, 255 }, { 128, 128, 128, 255 } };
    // Multiplying by 128 / 255 roughly halves each channel: 0x20, 0x40 and 0x80 become about 0x10,
    // 0x20 and 0x40. The tolerance of 1 leaves the rounding open.
    ASSERT_TRUE(SW_FillTriangle(surf, tri, VYN_BLENDMODE_MOD, half));
    uint8_t r, g, b;
    VYN_ReadSurfacePixel(surf, 0, 0, &r, &g, &b, nullptr);
    EXPECT_NEAR(r, 0x10, 1);
    EXPECT_NEAR(g, 0x20, 1);
    EXPECT_NEAR(b, 0x40, 1);
    // Pixels outside the triangle, inside its bounding box, keep their colour under mod.
    EXPECT_EQ(Px(surf, 3, 3) & 0xFFFFFF, 0x204080u);
}

// A 2 x 2 texture drawn over a 4 x 4 square with coordinates up to twice its size.
void TexturedSquare(VYN_Surface *dst, VYN_Surface *tex, bool wrap)
{
    // Texture coordinates are in whole texels, not doubled like the positions. They run from 0 to
    // 4 across four pixels, so each pixel steps one texel, and texels 2 and 3 fall outside the 2 x
    // 2 texture.
    const VYN_Point tc1[3] = { { 0, 0 }, { 4, 0 }, { 4, 4 } }, tc2[3] = { { 0, 0 }, { 4, 4 }, { 0, 4 } };
    const VYN_Point p1[3] = { P(0, 0), P(4, 0), P(4, 4) }, p2[3] = { P(0, 0), P(4, 4), P(0, 4) };
    const VYN_Color w[3] = { kWhite, kWhite, kWhite };
    // A failed ASSERT leaves only this helper; the caller goes on to its pixel checks.
    ASSERT_TRUE(SW_BlitTriangle(tex, tc1, dst, p1, w, wrap, wrap));
    ASSERT_TRUE(SW_BlitTriangle(tex, tc2, dst, p2, w, wrap, wrap));
}

TEST(SwTriangle, TextureCoordinatesWrapOrClamp)
{
    Surf tex(2, 2, VYN_PIXELFORMAT_XRGB8888);
    // Four different values let each destination pixel tell which texel it came from.
    SetPx(tex, 0, 0, 0x11);
    SetPx(tex, 1, 0, 0x22);
    SetPx(tex, 0, 1, 0x33);
    SetPx(tex, 1, 1, 0x44);
    {
        Surf dst(4, 4, VYN_PIXELFORMAT_XRGB8888);
        TexturedSquare(dst, tex, true);
        // Wrapping takes the coordinate modulo 2, so column 2 reads texel 0 again and column 3
        // reads texel 1.
        const uint32_t expected[4][4] = { { 0x11, 0x22, 0x11, 0x22 }, { 0x33, 0x44, 0x33, 0x44 },
                                          { 0x11, 0x22, 0x11, 0x22 }, { 0x33, 0x44, 0x33, 0x44 } };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(dst, x, y), expected[y][x]) << "wrap " << x << "," << y;
    }
    {
        Surf dst(4, 4, VYN_PIXELFORMAT_XRGB8888);
        TexturedSquare(dst, tex, false);
        // Clamping holds coordinates 2 and 3 at the last texel, 1, so the right columns and lower
        // rows repeat the texture's edge.
        const uint32_t expected[4][4] = { { 0x11, 0x22, 0x22, 0x22 }, { 0x33, 0x44, 0x44, 0x44 },
                                          { 0x33, 0x44, 0x44, 0x44 }, { 0x33, 0x44, 0x44, 0x44 } };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(Px(dst, x, y), expected[y][x]) << "clamp " << x << "," << y;
    }
}

TEST(SwTriangle, TexelsAreModulatedAndBlended)
{
    Surf tex(1, 1, VYN_PIXELFORMAT_ARGB8888);
    SetPx(tex, 0, 0, 0x80FF8040); // half-transparent orange
    // SW_BlitTriangle has no blend argument; the mode is set on the texture surface.
    VYN_SetSurfaceBlendMode(tex, VYN_BLENDMODE_BLEND);
    Surf dst(2, 2, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(dst, nullptr, 0);
    const VYN_Point tc[3] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
    const VYN_Point pts[3] = { P(0, 0), P(4, 0), P(0, 4) };
    const VYN_Color c[3] = { { 255, 0, 255, 255 }, { 255, 0, 255, 255 }, { 255, 0, 255, 255 } };
    ASSERT_TRUE(SW_BlitTriangle(tex, tc, dst, pts, c, false, false));
    uint8_t r, g, b;
    VYN_ReadSurfacePixel(dst, 0, 0, &r, &g, &b, nullptr);
    // The texel has alpha 128, red 255, green 128 and blue 64. Over black, red becomes 255 * 128 /
    // 255 = 128 and blue 64 * 128 / 255, about 32; green is multiplied by the vertex colour's 0.
    EXPECT_NEAR(r, 128, 1); // 255 at half alpha
    EXPECT_EQ(g, 0);        // modulated away
    EXPECT_NEAR(b, 32, 1);
}

TEST(SwTriangle, HugeTexturedTriangleReportsOverflow)
{
    Surf tex(64, 64, VYN_PIXELFORMAT_XRGB8888);
    Surf dst(4, 4, VYN_PIXELFORMAT_XRGB8888);
    const VYN_Point tc[3] = { { 0, 0 }, { 64, 0 }, { 0, 64 } };
    // The legs are 400000 half-pixels long, and their product of 160000000000 does not fit in 32
    // bits. The call must refuse the triangle even though only 4 x 4 pixels of it could be
    // visible.
    const VYN_Point pts[3] = { { 0, 0 }, { 400000, 0 }, { 0, 400000 } };
    const VYN_Color w[3] = { kWhite, kWhite, kWhite };
    EXPECT_FALSE(SW_BlitTriangle(tex, tc, dst, pts, w, false, false));
    EXPECT_NE(std::string(VYN_GetError()).find("overflow"), std::string::npos);
}

} // namespace

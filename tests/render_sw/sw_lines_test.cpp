// Plain points and lines: end-point rules, the closed outline, clipping, formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sw_test_util.h"
#include "VYN_internal.h"
#include "render/software/sw_primitives.h"

using namespace swtest;

namespace {

// The pixels set by a draw, as "x,y" strings in row order.
std::vector<std::string> SetPixels(VYN_Surface *s)
{
    // The result follows scan order, not drawing order, so a line gives the same list in both
    // directions. Zero counts as unset: callers clear the surface to 0 and draw with a non-zero
    // colour.
    std::vector<std::string> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (Px(s, x, y) != 0) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

// Each case draws on a freshly cleared surface and compares the complete list, so stray pixels
// fail as well as missing ones. In the (0,0) to (3,1) case the exact heights are 0, 0.33, 0.67 and
// 1, which round to rows 0, 0, 1 and 1.
TEST(SwLines, SegmentEndsAndTheLastPoint)
{
    struct Case {
        const char *name;
        std::vector<VYN_Point> points;
        std::vector<std::string> expected;
    } cases[] = {
        { "horizontal, last point drawn", { { 1, 1 }, { 4, 1 } }, { "1,1", "2,1", "3,1", "4,1" } },
        { "leftwards", { { 4, 1 }, { 1, 1 } }, { "1,1", "2,1", "3,1", "4,1" } },
        { "vertical", { { 2, 0 }, { 2, 2 } }, { "2,0", "2,1", "2,2" } },
        { "diagonal", { { 0, 0 }, { 2, 2 } }, { "0,0", "1,1", "2,2" } },
        { "bresenham", { { 0, 0 }, { 3, 1 } }, { "0,0", "1,0", "2,1", "3,1" } },
        { "single point", { { 3, 3 }, { 3, 3 } }, { "3,3" } },
        { "corner shared once", { { 0, 0 }, { 2, 0 }, { 2, 2 } }, { "0,0", "1,0", "2,0", "2,1", "2,2" } },
    };
    for (const Case &c : cases) {
        Surf surf(6, 6, VYN_PIXELFORMAT_XRGB8888);
        VYN_FillSurfaceRect(surf, nullptr, 0);
        ASSERT_TRUE(SW_DrawLines(surf, c.points.data(), (int)c.points.size(), 0xFFFFFF)) << c.name;
        EXPECT_EQ(SetPixels(surf), c.expected) << c.name;
    }
}

// A closed outline draws its first point once: with XOR-like blending (add) a doubly drawn
// pixel would show twice the colour.
TEST(SwLines, ClosedOutlineDrawsEveryPixelOnce)
{
    Surf surf(6, 6, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    // The fifth point repeats the first, which closes the loop. Four sides of three steps make 12
    // pixels, and (1, 1) is both the start of the first side and the end of the last.
    const VYN_Point square[5] = { { 1, 1 }, { 4, 1 }, { 4, 4 }, { 1, 4 }, { 1, 1 } };
    ASSERT_TRUE(SW_BlendLines(surf, square, 5, VYN_BLENDMODE_ADD, 0, 0, 10, 255));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // True on the ring of the 4 x 4 square only; its interior and everything outside must
            // remain 0.
            const bool edge = (x == 1 || x == 4 || y == 1 || y == 4) && x >= 1 && x <= 4 && y >= 1 && y <= 4;
            EXPECT_EQ(Px(surf, x, y), edge ? 10u : 0u) << x << "," << y;
        }
    }
}

TEST(SwLines, ClippedEndIsDrawnAndOutsidePartsAreNot)
{
    Surf surf(10, 10, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    // Narrower than the surface, so the second line below lies on the surface yet wholly outside
    // the clip.
    const VYN_Rect clip = { 0, 0, 5, 10 };
    VYN_SetSurfaceClipRect(surf, &clip);
    // From inside to far outside: pixels 0..4 (the clipped end at 4 included).
    ASSERT_TRUE(SW_DrawLine(surf, 0, 2, 50, 2, 0xFF));
    EXPECT_EQ(SetPixels(surf), (std::vector<std::string>{ "0,2", "1,2", "2,2", "3,2", "4,2" }));
    // Entirely outside: nothing, and success.
    ASSERT_TRUE(SW_DrawLine(surf, 6, 0, 9, 9, 0xFF));
    // The five pixels are those of the first line, so the second added none.
    EXPECT_EQ(CountNot(surf, 0), 5);
}

// The formats have one, two, three and four bytes per pixel, so each pixel size is written once.
TEST(SwLines, PointsAndFormats)
{
    const VYN_PixelFormat formats[] = { VYN_PIXELFORMAT_INDEX8, VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_RGB24,
                                        VYN_PIXELFORMAT_ABGR8888 };
    for (VYN_PixelFormat f : formats) {
        Surf surf(4, 4, f);
        VYN_FillSurfaceRect(surf, nullptr, 0);
        // The last point is off the 4 x 4 surface. It must be skipped without failing the call,
        // which leaves two pixels set.
        const VYN_Point pts[3] = { { 0, 0 }, { 3, 3 }, { 9, 9 } };
        ASSERT_TRUE(SW_DrawPoints(surf, pts, 3, 0x5A5A5A)) << VYN_GetPixelFormatName(f);
        // Keeps the bits a pixel can hold: 0x5A for INDEX8, 0x5A5A for RGB565. Four bytes need
        // their own branch because shifting a 32-bit value by 32 is undefined. The colour repeats
        // one byte, so byte order has no influence on the three-byte case.
        const uint32_t mask = VYN_BYTESPERPIXEL(f) == 4 ? 0xFFFFFFFFu : (1u << (8 * VYN_BYTESPERPIXEL(f))) - 1;
        EXPECT_EQ(Px(surf, 0, 0), 0x5A5A5Au & mask);
        EXPECT_EQ(Px(surf, 3, 3), 0x5A5A5Au & mask);
        EXPECT_EQ(CountNot(surf, 0), 2);
    }
    // Pixels smaller than a byte are refused by the plural, single and line calls, each naming
    // itself in the message.
    Surf index4(4, 4, VYN_PIXELFORMAT_INDEX4MSB);
    const VYN_Point pts[2] = { { 0, 0 }, { 1, 1 } };
    EXPECT_FALSE(SW_DrawPoints(index4, pts, 2, 1));
    EXPECT_STREQ(VYN_GetError(), "VYN_DrawPoints(): Unsupported surface format");
    EXPECT_FALSE(SW_DrawPoint(index4, 0, 0, 1));
    EXPECT_STREQ(VYN_GetError(), "VYN_DrawPoint(): Unsupported surface format");
    EXPECT_FALSE(SW_DrawLines(index4, pts, 2, 1));
    EXPECT_STREQ(VYN_GetError(), "VYN_DrawLines(): Unsupported surface format");
    EXPECT_FALSE(SW_DrawLines(nullptr, pts, 2, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_DrawLines(): dst' is invalid");
}

} // namespace

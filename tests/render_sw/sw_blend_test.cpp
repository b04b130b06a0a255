// Blended points, lines and rectangles: the integer formulas per blend mode, on the fast
// layouts and the mask-driven path, clipping and the failure messages.
#include <gtest/gtest.h>

#include <string>

#include "sw_test_util.h"
#include "VYN_internal.h"
#include "render/software/sw_primitives.h"

using namespace swtest;

namespace {

// Checks the blending routines against a plain restatement of their arithmetic. Expected works on
// unpacked channels, held in 32 bits so that products and sums fit before a division or clamp. The
// parameterised test sends each mode through a point, a line and a rectangle and compares all
// three with Expected, and a wide fill repeats the comparison for BLEND over several alphas. The
// remaining tests use literal pixel values for narrow layouts and clipping, and literal texts for
// errors.
struct Rgba {
    uint32_t r, g, b, a;
};

// The rule, stated once: source premultiplied for blend and add; truncating divisions.
Rgba Expected(VYN_BlendMode mode, Rgba s, Rgba d, bool dst_alpha)
{
    // The other modes take the source colour as given. Truncation can remove a faint colour
    // altogether: 90 at alpha 1 becomes 90 * 1 / 255 = 0.
    if (mode == VYN_BLENDMODE_BLEND || mode == VYN_BLENDMODE_ADD) {
        s.r = s.r * s.a / 255;
        s.g = s.g * s.a / 255;
        s.b = s.b * s.a / 255;
    }
    auto mn = [](uint32_t v) { return v > 255 ? 255u : v; };
    // Needs s.a in 0..255, since a larger value would wrap the unsigned subtraction.
    const uint32_t inv = 255 - s.a;
    Rgba o = d;
    switch (mode) {
    case VYN_BLENDMODE_BLEND:
        // No clamp is needed: the premultiplied source is at most s.a and the destination term at
        // most 255 - s.a, so the sum stays within 255.
        o = { s.r + d.r * inv / 255, s.g + d.g * inv / 255, s.b + d.b * inv / 255, s.a + d.a * inv / 255 };
        break;
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED:
        // Here the colour may exceed its alpha, so the clamp matters: 200 at alpha 0 over 100
        // gives 300, held at 255. Alpha itself cannot pass 255.
        o = { mn(s.r + d.r * inv / 255), mn(s.g + d.g * inv / 255), mn(s.b + d.b * inv / 255), s.a + d.a * inv / 255 };
        break;
    case VYN_BLENDMODE_ADD:
    // Both add modes keep the destination alpha, and differ only in the premultiplication done
    // above.
    case VYN_BLENDMODE_ADD_PREMULTIPLIED: o = { mn(s.r + d.r), mn(s.g + d.g), mn(s.b + d.b), d.a }; break;
    case VYN_BLENDMODE_MOD: o = { s.r * d.r / 255, s.g * d.g / 255, s.b * d.b / 255, d.a }; break;
    case VYN_BLENDMODE_MUL:
        // The two products are divided separately, and joining them would change results. Source
        // 30 at alpha 1 over 150 gives 4500 / 255 = 17 plus 38100 / 255 = 149, so 166, while a
        // single division of the sum would give 167.
        o = { mn(s.r * d.r / 255 + d.r * inv / 255), mn(s.g * d.g / 255 + d.g * inv / 255),
              mn(s.b * d.b / 255 + d.b * inv / 255), d.a };
        break;
    // Reached by VYN_BLENDMODE_NONE, which stores the source unchanged, alpha included.
    default: o = s; break;
    }
    // A layout without alpha bits reads back as opaque, whatever the formula produced.
    if (!dst_alpha) o.a = 255;
    return o;
}

// A mode added here needs its own case in Expected, or it is checked as a plain copy through the
// default branch.
const VYN_BlendMode kModes[] = { VYN_BLENDMODE_NONE, VYN_BLENDMODE_BLEND, VYN_BLENDMODE_BLEND_PREMULTIPLIED,
                                 VYN_BLENDMODE_ADD,  VYN_BLENDMODE_ADD_PREMULTIPLIED, VYN_BLENDMODE_MOD,
                                 VYN_BLENDMODE_MUL };

// 8-bit-per-channel layouts: fast (XRGB/ARGB8888) and mask-driven (ABGR8888, RGBA8888).
class BlendFormulas : public ::testing::TestWithParam<VYN_PixelFormat> {};

// Each combination gets a fresh three-pixel surface: column 0 is blended as a point, column 1 as a
// line and column 2 as a rectangle. All three must give the same result, so a difference between
// the routines shows up as a failing x.
TEST_P(BlendFormulas, EveryModeMatchesTheIntegerRule)
{
    const VYN_PixelFormat fmt = GetParam();
    const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(fmt);
    const bool alpha = d->Amask != 0;
    // The alphas cover half, opaque, the smallest non-zero value and zero. The last colour is
    // larger than its alpha, which makes the premultiplied modes reach their clamp.
    const Rgba sources[] = { { 255, 0, 0, 128 }, { 10, 200, 77, 255 }, { 90, 30, 250, 1 }, { 200, 200, 200, 0 } };
    const Rgba dests[] = { { 0, 0, 0, 255 }, { 100, 150, 250, 40 }, { 255, 255, 255, 255 } };
    for (VYN_BlendMode mode : kModes) {
        for (const Rgba &s : sources) {
            for (const Rgba &dc : dests) {
                Surf surf(3, 1, fmt);
                const uint32_t dpx = VYN_MapRGBA(d, nullptr, dc.r, dc.g, dc.b, dc.a);
                for (int x = 0; x < 3; ++x) SetPx(surf, x, 0, dpx);
                ASSERT_TRUE(SW_BlendPoint(surf, 0, 0, mode, s.r, s.g, s.b, s.a));
                // A line whose two points coincide must blend its pixel exactly once; a second
                // pass would show in the add modes.
                const VYN_Point line[2] = { { 1, 0 }, { 1, 0 } };
                ASSERT_TRUE(SW_BlendLines(surf, line, 2, mode, s.r, s.g, s.b, s.a));
                const VYN_Rect rect = { 2, 0, 1, 1 };
                ASSERT_TRUE(SW_BlendFillRect(surf, &rect, mode, s.r, s.g, s.b, s.a));
                // Mapping to a layout without alpha loses dc.a, so the destination counts as
                // opaque.
                const Rgba dd = { dc.r, dc.g, dc.b, alpha ? dc.a : 255 };
                const Rgba e = Expected(mode, s, dd, alpha);
                for (int x = 0; x < 3; ++x) {
                    uint8_t r, g, b, a;
                    VYN_GetRGBA(Px(surf, x, 0), d, nullptr, &r, &g, &b, &a);
                    EXPECT_EQ(r, e.r) << "mode " << mode << " x " << x;
                    EXPECT_EQ(g, e.g) << "mode " << mode;
                    EXPECT_EQ(b, e.b) << "mode " << mode;
                    EXPECT_EQ(a, e.a) << "mode " << mode;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlendFormulas,
                         ::testing::Values(VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888,
                                           VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_RGBA8888));

// Long runs take the vectorised path; every pixel must still follow the rule exactly.
TEST(SwBlend, LongRunsMatchTheRule)
{
    for (VYN_PixelFormat fmt : { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888 }) {
        const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(fmt);
        const bool alpha = d->Amask != 0;
        // Both extremes, their direct neighbours and two middle values, where rounding errors or
        // shortcuts for 0 and 255 would show.
        for (uint32_t sa : { 0u, 1u, 77u, 128u, 254u, 255u }) {
            Surf surf(41, 3, fmt);
            // Gives neighbouring pixels different channels, so a pixel blended from the wrong
            // position is noticed. The casts wrap: at x = 37 red is 259, stored as 3, and the
            // masks in the checking loop repeat that.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 41; ++x)
                    SetPx(surf, x, y, VYN_MapRGBA(d, nullptr, (uint8_t)(x * 7), (uint8_t)(y * 90 + x), (uint8_t)(255 - x * 3),
                                                  (uint8_t)(x * 11)));
            // Columns 0 and 40 stay outside as guards. The 39 pixels between them divide into four
            // steps of 8, one of 4 and three of 1.
            const VYN_Rect rect = { 1, 0, 39, 3 }; // 8-, 4- and 1-pixel steps
            ASSERT_TRUE(SW_BlendFillRect(surf, &rect, VYN_BLENDMODE_BLEND, 250, 100, 3, (uint8_t)sa));
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 41; ++x) {
                    const Rgba dc = { (uint32_t)(x * 7) & 0xFF, (uint32_t)(y * 90 + x) & 0xFF, (uint32_t)(255 - x * 3) & 0xFF,
                                      alpha ? (uint32_t)(x * 11) & 0xFF : 255u };
                    // Guard columns must still hold their starting colour, which catches a run
                    // that writes too far on either side.
                    const Rgba e = (x == 0 || x == 40) ? dc : Expected(VYN_BLENDMODE_BLEND, { 250, 100, 3, sa }, dc, alpha);
                    // Whole pixels are compared here, so the unused byte of XRGB8888 must also
                    // match what VYN_MapRGBA produces.
                    const uint32_t want = VYN_MapRGBA(d, nullptr, (uint8_t)e.r, (uint8_t)e.g, (uint8_t)e.b, (uint8_t)e.a);
                    ASSERT_EQ(Px(surf, x, y), want) << VYN_GetPixelFormatName(fmt) << " a " << sa << " at " << x << "," << y;
                }
            }
        }
    }
}

// Red is 255 * 128 / 255 = 128, or 0x80, and black adds nothing. The null rectangle means the
// whole surface, so the far corner is the pixel examined.
TEST(SwBlend, HalfRedOverBlackGivesRed128)
{
    Surf surf(4, 4, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    ASSERT_TRUE(SW_BlendFillRect(surf, nullptr, VYN_BLENDMODE_BLEND, 255, 0, 0, 128));
    EXPECT_EQ(Px(surf, 3, 3) & 0xFFFFFF, 0x800000u);
}

// The 15- and 16-bit layouts widen by bit replication and narrow by truncation.
TEST(SwBlend, SixteenBitLayoutsWidenAndNarrow)
{
    struct Case {
        VYN_PixelFormat fmt;
        uint32_t dst, expected;
    } cases[] = {
        // 565 white, add half-grey (premultiplied 64): stays white (saturates).
        { VYN_PIXELFORMAT_RGB565, 0xFFFF, 0xFFFF },
        // 565 black + blend red a=255 -> pure red.
        { VYN_PIXELFORMAT_RGB565, 0x0000, 0xF800 },
        { VYN_PIXELFORMAT_XRGB1555, 0x0000, 0x7C00 },
        // ARGB1555 goes through the masks: red with alpha bit set.
        { VYN_PIXELFORMAT_ARGB1555, 0x0000, 0xFC00 },
    };
    for (const Case &c : cases) {
        Surf surf(1, 1, c.fmt);
        SetPx(surf, 0, 0, c.dst);
        // The starting pixel also selects the operation: white gets the grey add, black gets the
        // opaque red blend.
        if (c.dst == 0xFFFF) {
            ASSERT_TRUE(SW_BlendPoint(surf, 0, 0, VYN_BLENDMODE_ADD, 128, 128, 128, 128));
        } else {
            // Red 255 narrows to 31, which is 0xF800 at bit 11 and 0x7C00 at bit 10; the alpha bit
            // 0x8000 turns the latter into 0xFC00.
            ASSERT_TRUE(SW_BlendPoint(surf, 0, 0, VYN_BLENDMODE_BLEND, 255, 0, 0, 255));
        }
        EXPECT_EQ(Px(surf, 0, 0), c.expected) << VYN_GetPixelFormatName(c.fmt);
    }
    // 565 mid-grey blended with half white: every channel widened (0x10 -> 0x84) first.
    Surf surf(1, 1, VYN_PIXELFORMAT_RGB565);
    SetPx(surf, 0, 0, (0x10u << 11) | (0x20u << 5) | 0x10u);
    ASSERT_TRUE(SW_BlendPoint(surf, 0, 0, VYN_BLENDMODE_BLEND, 255, 255, 255, 128));
    // r: widened 0x84 = 132; 128 + 132 * 127 / 255 = 193 -> >> 3 = 24. g: 0x20 -> 130; 128 + 64 = 192 -> 48.
    EXPECT_EQ(Px(surf, 0, 0), (24u << 11) | (48u << 5) | 24u);
}

TEST(SwBlend, RectanglesClipToTheClipRectangle)
{
    Surf surf(8, 8, VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    const VYN_Rect clip = { 2, 2, 3, 3 };
    VYN_SetSurfaceClipRect(surf, &clip);
    // The first rectangle covers the whole clip area, columns and rows 2 to 4. The second starts
    // at (4, 4), so after clipping only that pixel is left of it.
    const VYN_Rect rects[2] = { { -5, -5, 100, 100 }, { 4, 4, 10, 10 } };
    ASSERT_TRUE(SW_BlendFillRects(surf, rects, 2, VYN_BLENDMODE_ADD, 0, 0, 10, 255));
    EXPECT_EQ(CountNot(surf, 0), 9);
    // Add keeps the destination alpha, which was cleared to 0, so the raw ARGB value is just the
    // blue 10.
    EXPECT_EQ(Px(surf, 2, 2), 10u);
    EXPECT_EQ(Px(surf, 4, 4), 20u); // both rectangles
    EXPECT_EQ(Px(surf, 5, 5), 0u);
}

// The error text is shared state that a later failure replaces, so each message is read directly
// after the call that set it.
TEST(SwBlend, FailureMessages)
{
    Surf index4(4, 4, VYN_PIXELFORMAT_INDEX4LSB);
    Surf rgb24(4, 4, VYN_PIXELFORMAT_RGB24);
    // The single-rectangle call reports its failure under the plural name.
    EXPECT_FALSE(SW_BlendFillRect(index4, nullptr, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_BlendFillRects(): Unsupported surface format");
    const VYN_Point p[2] = { { 0, 0 }, { 3, 3 } };
    EXPECT_FALSE(SW_BlendLines(index4, p, 2, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_BlendLines(): Unsupported surface format");
    EXPECT_FALSE(SW_BlendPoint(index4, 0, 0, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_BlendPoint(): Unsupported surface format");
    EXPECT_FALSE(SW_BlendPoints(index4, p, 2, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_BlendPoints(): Unsupported surface format");
    // Three-byte pixels are refused with a different message from the 4-bit indexed layout.
    EXPECT_FALSE(SW_BlendPoint(rgb24, 0, 0, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_FALSE(SW_BlendLines(nullptr, p, 2, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_BlendLines(): Passed NULL destination surface");
    // The null destination is reported even though the list is empty, so that check has to come
    // before any early return for a zero count.
    EXPECT_FALSE(SW_BlendFillRects(nullptr, nullptr, 0, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_BlendFillRects(): dst' is invalid");
    EXPECT_FALSE(SW_BlendPoints(nullptr, p, 1, VYN_BLENDMODE_BLEND, 1, 2, 3, 4));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_BlendPoints(): dst' is invalid");
}

} // namespace

// Pure pieces of the video core: the refresh fraction, the mode order, the mode-change rule
// and the band of rows a framebuffer update uploads.
#include <gtest/gtest.h>

#include "VYN.h"
#include "video/video_internal.h"

namespace {

// The expected fraction is in lowest terms: 59.94 is 2997/50, and a rate of 0 gives 0/1 so the
// denominator is never zero in these cases.
struct FractionCase {
    float rate;
    int numerator, denominator;
};

class Fraction : public ::testing::TestWithParam<FractionCase> {};

TEST_P(Fraction, SternBrocotWithin1000)
{
    // Starts at -1, which no case expects, so an output left unwritten fails the test.
    int n = -1, d = -1;
    VYN_CalculateFraction(GetParam().rate, &n, &d);
    EXPECT_EQ(n, GetParam().numerator);
    EXPECT_EQ(d, GetParam().denominator);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fraction,
                         ::testing::Values(FractionCase{ 0.0f, 0, 1 }, FractionCase{ 60.0f, 60, 1 },
                                           FractionCase{ 59.94f, 2997, 50 }, FractionCase{ 0.5f, 1, 2 },
                                           FractionCase{ 29.97f, 2997, 100 }, FractionCase{ 1.0f, 1, 1 }));

VYN_DisplayMode M(int w, int h, VYN_PixelFormat format, float refresh, float density)
{
    VYN_DisplayMode mode = {};
    mode.w = w;
    mode.h = h;
    mode.format = format;
    mode.refresh_rate = refresh;
    mode.pixel_density = density;
    return mode;
}

// The first pair shows that width outranks height: 1920x600 sorts before 1280x1000. Each later
// pair keeps the earlier keys equal, so the comparison has to reach the next one. Checking both
// directions and each mode against itself guards the consistency that sorting relies on.
TEST(ModeOrder, EachKeyInTurn)
{
    const VYN_PixelFormat x = VYN_PIXELFORMAT_XRGB8888, rgb565 = VYN_PIXELFORMAT_RGB565;
    // a sorts before b in every pair.
    const std::pair<VYN_DisplayMode, VYN_DisplayMode> pairs[] = {
        { M(1920, 600, x, 60, 1), M(1280, 1000, x, 60, 1) },     // wider
        { M(1280, 1024, x, 60, 1), M(1280, 720, x, 60, 1) },     // taller
        { M(1280, 720, x, 60, 1), M(1280, 720, rgb565, 60, 1) }, // deeper
        { M(1280, 720, x, 60, 1), M(1280, 720, VYN_PIXELFORMAT_YUY2, 60, 1) }, // FourCC counts 0 bits
        { M(1280, 720, x, 60, 1), M(1280, 720, x, 59.94f, 1) },  // faster
        { M(1280, 720, x, 60, 1), M(1280, 720, x, 60, 2) },      // lower density first
    };
    for (const auto &[a, b] : pairs) {
        EXPECT_LT(VYN_CompareDisplayModes(&a, &b), 0);
        EXPECT_GT(VYN_CompareDisplayModes(&b, &a), 0);
        EXPECT_EQ(VYN_CompareDisplayModes(&a, &a), 0);
    }
}

TEST(ModeChanged, OnlyFieldsTheOldModeStatedCount)
{
    const VYN_DisplayMode known = M(1280, 720, VYN_PIXELFORMAT_XRGB8888, 60, 1);
    // All fields are zero, so this mode states nothing and no difference from it can count as a
    // change.
    VYN_DisplayMode unknown = {};
    EXPECT_FALSE(VYN_DisplayModeChanged(&unknown, &known));
    EXPECT_FALSE(VYN_DisplayModeChanged(&known, &known));
    VYN_DisplayMode other = known;
    other.h = 721;
    EXPECT_TRUE(VYN_DisplayModeChanged(&known, &other));
    // Starts again from the known mode so that the refresh rate is the only difference.
    other = known;
    other.refresh_rate = 30;
    EXPECT_TRUE(VYN_DisplayModeChanged(&known, &other));
    unknown.w = 1280; // width without height does not count
    // The widths now differ, 1280 against 1000, yet no change is reported because the old height
    // is still 0.
    other.w = 1000;
    EXPECT_FALSE(VYN_DisplayModeChanged(&unknown, &other));
}

// The range is half open: first is the first row to upload and last is one past the final row, so
// last may equal h. When any is false, first and last are not compared.
struct RowsCase {
    std::vector<VYN_Rect> rects;
    int h;
    bool any;
    int first, last;
};

class FramebufferRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(FramebufferRows, StayInsideTheBuffer)
{
    const RowsCase &c = GetParam();
    int first = -1, last = -1;
    EXPECT_EQ(VYN_FramebufferRowsToUpdate(c.rects.data(), int(c.rects.size()), c.h, &first, &last), c.any);
    if (c.any) {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_GE(first, 0);
        EXPECT_LE(last, c.h);
    }
}

// Several rects give one band: rows 10 to 15 and 50 to 60 yield 10 to 60, including the untouched
// rows between. A rect at -50 with height 60 ends at row 10 and is cut to 0 to 10, while one at 90
// with height 50 is cut at 100. Zero widths and negative heights are ignored. In the last case y
// plus height exceeds the 32-bit range, and the rect must still be rejected as below the buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramebufferRows,
    ::testing::Values(RowsCase{ { { 0, 0, 10, 100 } }, 100, true, 0, 100 },
                      RowsCase{ { { 0, 10, 10, 5 }, { 0, 50, 10, 10 } }, 100, true, 10, 60 },
                      // Application rects above the buffer must not read before it.
                      RowsCase{ { { 0, -50, 10, 60 } }, 100, true, 0, 10 },
                      RowsCase{ { { 0, -50, 10, 20 } }, 100, false, 0, 0 },
                      RowsCase{ { { 0, 90, 10, 50 } }, 100, true, 90, 100 },
                      RowsCase{ { { 0, 200, 10, 50 } }, 100, false, 0, 0 },
                      RowsCase{ { { 0, 10, 0, 50 }, { 0, 20, 10, -5 } }, 100, false, 0, 0 },
                      RowsCase{ { { 0, 2147483600, 10, 2147483600 } }, 100, false, 0, 0 }));

} // namespace

// Palettes: creation, colour updates with their version counter, reference counting.
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"

namespace {

// Exercises palettes through their public fields: a test creates one, writes colours with
// VYN_SetPaletteColors, then reads colors, version and refcount directly. Ramp supplies source
// colours that differ from entry to entry, so a copy to the wrong place shows up in Equal. A new
// palette is white at version 1 with one reference, and the later expectations count from there.
std::vector<VYN_Color> Ramp(int n, uint8_t base)
{
    std::vector<VYN_Color> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The casts wrap the values to one byte. Ramp(10, 100) has (103, 3, 252, 6) at index 3.
        c[i] = { uint8_t(base + i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 2) };
    }
    return c;
}

bool Equal(const VYN_Color &a, const VYN_Color &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(Palette, CreateStartsWhiteAtVersionOne)
{
    VYN_Palette *p = VYN_CreatePalette(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ncolors, 3);
    EXPECT_EQ(p->version, 1u);
    EXPECT_EQ(p->refcount, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Equal(p->colors[i], VYN_Color{ 255, 255, 255, 255 }));
    }
    VYN_DestroyPalette(p);
}

TEST(Palette, CreateRejectsNonPositiveCounts)
{
    for (int n : { 0, -1, -1000 }) {
        VYN_ClearError();
        EXPECT_EQ(VYN_CreatePalette(n), nullptr);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'ncolors' is invalid");
    }
}

TEST(Palette, PartialFitCopiesWhatFitsBumpsVersionAndReportsFalse)
{
    VYN_Palette *p = VYN_CreatePalette(256);
    ASSERT_NE(p, nullptr);
    const auto colors = Ramp(10, 100);
    // Only 256 - 250 = 6 of the 10 colours fit, so entries 250 to 255 change and the result is
    // false although data was written.
    EXPECT_FALSE(VYN_SetPaletteColors(p, colors.data(), 250, 10));
    EXPECT_EQ(p->version, 2u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Equal(p->colors[250 + i], colors[i])) << i;
    }
    EXPECT_TRUE(Equal(p->colors[249], VYN_Color{ 255, 255, 255, 255 }));
    VYN_DestroyPalette(p);
}

TEST(Palette, FullFitReturnsTrue)
{
    VYN_Palette *p = VYN_CreatePalette(8);
    const auto colors = Ramp(8, 0);
    EXPECT_TRUE(VYN_SetPaletteColors(p, colors.data(), 0, 8));
    EXPECT_TRUE(VYN_SetPaletteColors(p, colors.data(), 4, 4));
    EXPECT_TRUE(Equal(p->colors[7], colors[3]));
    EXPECT_EQ(p->version, 3u);
    // Colours already in place are not copied onto themselves, but still count as a change.
    EXPECT_TRUE(VYN_SetPaletteColors(p, p->colors + 2, 2, 3));
    EXPECT_EQ(p->version, 4u);
    VYN_DestroyPalette(p);
}

TEST(Palette, BadPositionsCopyNothingAndKeepTheVersion)
{
    VYN_Palette *p = VYN_CreatePalette(16);
    ASSERT_NE(p, nullptr);
    const auto colors = Ramp(4, 10);
    struct Case {
        // With 16 entries a start of 17 lies past the end. 0x7FFFFFFF + 4 does not fit in an int,
        // so a bounds check cannot rely on that sum.
        int first, count;
    } cases[] = { { -1, 4 }, { -100, 4 }, { 17, 1 }, { 0x7FFFFFFF, 4 }, { 0, -1 }, { 3, -5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "," << c.count);
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetPaletteColors(p, colors.data(), c.first, c.count));
        EXPECT_STRNE(VYN_GetError(), "");
        EXPECT_EQ(p->version, 1u);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(Equal(p->colors[i], VYN_Color{ 255, 255, 255, 255 }));
    }
    VYN_DestroyPalette(p);
}

TEST(Palette, FirstAtTheEndFitsNothing)
{
    VYN_Palette *p = VYN_CreatePalette(4);
    const auto colors = Ramp(1, 0);
    EXPECT_FALSE(VYN_SetPaletteColors(p, colors.data(), 4, 1));
    // A start equal to the colour count is a legal position with no room left: zero colours
    // succeed there, one does not.
    EXPECT_TRUE(VYN_SetPaletteColors(p, colors.data(), 4, 0));
    VYN_DestroyPalette(p);
}

TEST(Palette, NullPaletteFailsQuietly)
{
    const VYN_Color c = { 1, 2, 3, 4 };
    VYN_ClearError();
    EXPECT_FALSE(VYN_SetPaletteColors(nullptr, &c, 0, 1));
    // A null palette gives false without an error text, unlike the bad positions above, which must
    // leave one.
    EXPECT_STREQ(VYN_GetError(), "");
    VYN_DestroyPalette(nullptr);
}

TEST(Palette, VersionWrapsPastZero)
{
    VYN_Palette *p = VYN_CreatePalette(1);
    const VYN_Color c = { 1, 2, 3, 4 };
    p->version = 0xFFFFFFFFu;
    VYN_SetPaletteColors(p, &c, 0, 1);
    // Adding 1 to 0xFFFFFFFF wraps to 0, which is skipped, so the counter lands on 1.
    EXPECT_EQ(p->version, 1u);
    p->version = 0;
    VYN_SetPaletteColors(p, &c, 0, 1);
    EXPECT_EQ(p->version, 1u);
    VYN_DestroyPalette(p);
}

TEST(Palette, ReferencesKeepItAlive)
{
    VYN_Palette *p = VYN_CreatePalette(2);
    ++p->refcount; // as a surface does when it takes a reference
    VYN_DestroyPalette(p);
    // The first destroy only drops the count from 2 to 1, so p may still be read here.
    EXPECT_EQ(p->refcount, 1);
    EXPECT_EQ(p->ncolors, 2);
    VYN_DestroyPalette(p); // freed; ASan checks the rest
}

} // namespace

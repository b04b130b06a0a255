/*
 * Checks the arithmetic that splits a textured draw into source and destination pairs, and the
 * checks made on geometry input. The nine-grid code fills a fixed array of nine pieces, while the
 * tiling code hands its pieces one by one to a callback that can stop it. The input checks report
 * whether texture coordinates need wrapping and whether indices stay below the vertex count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VYN_internal.h"
#include "render/render_draw_internal.h"

using namespace vyn::draw;

// GoogleTest reports the line inside this helper, so the label is what tells which rectangle
// failed.
static void ExpectRect(const VYN_FRect &r, float x, float y, float w, float h, const char *what)
{
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.w, w) << what;
    EXPECT_FLOAT_EQ(r.h, h) << what;
}

TEST(NineGrid, PiecesInOrderWithRoundedUpBorders)
{
    CopyPiece p[9];
    const VYN_FRect src = {10, 20, 30, 40};
    const VYN_FRect dst = {100, 200, 300, 400};
    // The border arguments run left, right, top, bottom. The pieces come out as centre, the four
    // corners clockwise from top-left, then left, right, top and bottom.
    NineGridPieces(src, 5, 6, 7, 8, 1.5f, dst, p);
    // borders: ceil(7.5)=8, ceil(9)=9, ceil(10.5)=11, ceil(12)=12
    ExpectRect(p[0].src, 15, 27, 19, 25, "centre src");
    // Borders are scaled and rounded up only in the destination, and the centre takes what
    // remains: 300 - 8 - 9 = 283 and 400 - 11 - 12 = 377.
    ExpectRect(p[0].dst, 108, 211, 283, 377, "centre dst");
    ExpectRect(p[1].dst, 100, 200, 8, 11, "top-left");
    ExpectRect(p[2].src, 34, 20, 6, 7, "top-right src");
    ExpectRect(p[2].dst, 391, 200, 9, 11, "top-right");
    ExpectRect(p[3].src, 34, 52, 6, 8, "bottom-right src");
    ExpectRect(p[3].dst, 391, 588, 9, 12, "bottom-right");
    ExpectRect(p[4].dst, 100, 588, 8, 12, "bottom-left");
    ExpectRect(p[5].dst, 100, 211, 8, 377, "left");
    ExpectRect(p[6].dst, 391, 211, 9, 377, "right");
    ExpectRect(p[7].src, 15, 20, 19, 7, "top src");
    ExpectRect(p[7].dst, 108, 200, 283, 11, "top");
    ExpectRect(p[8].dst, 108, 588, 283, 12, "bottom");
}

TEST(NineGrid, ScaleOneOrBelowZeroKeepsBorders)
{
    for (float scale : {1.0f, 0.0f, -2.0f}) {
        CopyPiece p[9];
        // A border of 2.5 would become 3 if it were rounded up. Scale 1 must leave it alone, and
        // zero or negative scales act like 1.
        NineGridPieces({0, 0, 10, 10}, 2.5f, 2, 2, 2, scale, {0, 0, 50, 50}, p);
        ExpectRect(p[1].dst, 0, 0, 2.5f, 2, "top-left");
    }
}

TEST(Tiles, CoverRowByRowWithFractionalLastColumnAndRow)
{
    std::vector<CopyPiece> got;
    ASSERT_TRUE(ForEachTile(VYN_FRect{4, 8, 10, 20}, 2.0f, VYN_FRect{1, 2, 50, 60}, [&](const CopyPiece &p) {
        got.push_back(p);
        return true;
    }));
    // tile 20x40: 2.5 columns, 1.5 rows
    ASSERT_EQ(got.size(), 6u);
    ExpectRect(got[0].dst, 1, 2, 20, 40, "first");
    ExpectRect(got[0].src, 4, 8, 10, 20, "first src");
    // Only 50 - 2 * 20 = 10 of the 20 pixels are left, so the source is cut to half its width as
    // well. This keeps the texture scale the same in the cut tile.
    ExpectRect(got[2].dst, 41, 2, 10, 40, "partial column");
    ExpectRect(got[2].src, 4, 8, 5, 20, "partial column src");
    ExpectRect(got[3].dst, 1, 42, 20, 20, "partial row");
    ExpectRect(got[3].src, 4, 8, 10, 10, "partial row src");
    ExpectRect(got[5].dst, 41, 42, 10, 20, "corner");
}

TEST(Tiles, ExactFitHasNoEmptyRemainderAndVisitFailureStops)
{
    int n = 0;
    // 16 / 8 is exactly two columns. A remainder of zero must not produce a third tile of zero
    // width.
    EXPECT_TRUE(ForEachTile(VYN_FRect{0, 0, 8, 8}, 1.0f, VYN_FRect{0, 0, 16, 8}, [&](const CopyPiece &p) {
        EXPECT_GT(p.dst.w, 0.0f);
        ++n;
        return true;
    }));
    EXPECT_EQ(n, 2);
    n = 0;
    // The area has room for 64 tiles, but the third call returns false. That ends the walk and
    // becomes the result.
    EXPECT_FALSE(ForEachTile(VYN_FRect{0, 0, 8, 8}, 1.0f, VYN_FRect{0, 0, 64, 64}, [&](const CopyPiece &) {
        return ++n < 3;
    }));
    EXPECT_EQ(n, 3);
}

TEST(GeometryInput, WrapIsNeededOnlyOutsideUnitRangeOrForNaN)
{
    // The extra field makes the stride 12 bytes, so code that assumed tightly packed pairs would
    // read the wrong values.
    struct V { float u, v, pad; };
    V a[3] = {{0, 0, 0}, {1, 0.5f, 0}, {0.25f, 1, 0}};
    // The last argument picks the component, 0 for u and 1 for v. Exactly 0 and 1 still count as
    // inside the range.
    EXPECT_FALSE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 0));
    EXPECT_FALSE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 1));
    a[2].v = 2.0f;
    EXPECT_FALSE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 0));
    EXPECT_TRUE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 1));
    a[1].u = -0.01f;
    EXPECT_TRUE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 0));
    // Comparisons with NaN are false, so a test written as u < 0 || u > 1 would let it through.
    a[1].u = NAN;
    EXPECT_TRUE(TexcoordsNeedWrap(&a[0].u, sizeof(V), 3, 0));
}

TEST(GeometryInput, IndexBoundsForEveryIndexSize)
{
    const uint8_t i8[] = {0, 1, 3};
    const uint16_t i16[] = {0, 1, 3};
    const uint32_t i32[] = {0, 1, 3};
    // Read as a signed int this index is -1, which would pass a plain less-than test against the
    // vertex count.
    const uint32_t huge[] = {0, 1, 0xFFFFFFFFu};
    // The largest index is 3, so four vertices are enough and three are not.
    EXPECT_TRUE(IndicesInBounds(i8, 3, 1, 4));
    EXPECT_FALSE(IndicesInBounds(i8, 3, 1, 3));
    EXPECT_TRUE(IndicesInBounds(i16, 3, 2, 4));
    EXPECT_FALSE(IndicesInBounds(i16, 3, 2, 3));
    EXPECT_TRUE(IndicesInBounds(i32, 3, 4, 4));
    EXPECT_FALSE(IndicesInBounds(i32, 3, 4, 3));
    EXPECT_FALSE(IndicesInBounds(huge, 3, 4, 1000));
}

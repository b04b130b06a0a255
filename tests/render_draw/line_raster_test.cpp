/*
 * Checks the two ways a polyline is turned into drawable shapes. RasterizeLinesAsPoints emits
 * rectangles for straight runs and single points for diagonals, while BuildLineGeometry emits
 * indexed triangles. The tests expand both results into sets of pixels and look for gaps, repeats
 * and strays. Repeats matter because a pixel drawn twice at a joint would show up darker or
 * brighter when blending.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "VYN_internal.h"
#include "render/render_draw_internal.h"

using namespace vyn::draw;

using Pixel = std::pair<int, int>;

// Every pixel the raster covers at scale 1, counting repeats.
static std::multiset<Pixel> Covered(const LineRaster &r)
{
    // A multiset keeps duplicates, so comparing its size with that of a set reveals overlapping
    // shapes.
    std::multiset<Pixel> px;
    for (int i = 0; i < r.rects.size(); ++i) {
        const VYN_FRect &q = r.rects[i];
        // The far edges are exclusive: x = 1 with w = 5 covers columns 1 to 5.
        for (int y = (int)q.y; y < (int)(q.y + q.h); ++y) {
            for (int x = (int)q.x; x < (int)(q.x + q.w); ++x) {
                px.insert({x, y});
            }
        }
    }
    for (int i = 0; i < r.points.size(); ++i) {
        px.insert({(int)r.points[i].x, (int)r.points[i].y});
    }
    return px;
}

TEST(LinePoints, ClosedOutlineIsFourRectanglesWithoutRepeats)
{
    const VYN_FPoint outline[] = {{2, 3}, {6, 3}, {6, 7}, {2, 7}, {2, 3}};
    LineRaster r;
    // The last segment of a closed outline leaves out its end, since the first segment already
    // drew that pixel. That makes 4 segments of 4 pixels, 16 in total.
    ASSERT_TRUE(RasterizeLinesAsPoints(outline, 5, 1, 1, 100, 100, 400, &r));
    EXPECT_EQ(r.rects.size(), 4);
    EXPECT_EQ(r.points.size(), 0);
    const auto px = Covered(r);
    std::set<Pixel> unique(px.begin(), px.end());
    EXPECT_EQ(px.size(), unique.size());
    EXPECT_EQ(px.size(), 16u);  // the border of a 5x5 square
    EXPECT_TRUE(unique.count({2, 3}));
    EXPECT_TRUE(unique.count({6, 7}));
}

TEST(LinePoints, OpenSegmentsIncludeStartExcludeEndExceptTheLast)
{
    // Upwards then leftwards; the final segment also includes its end.
    const VYN_FPoint path[] = {{5, 9}, {5, 4}, {1, 4}};
    LineRaster r;
    ASSERT_TRUE(RasterizeLinesAsPoints(path, 3, 1, 1, 100, 100, 400, &r));
    ASSERT_EQ(r.rects.size(), 2);
    EXPECT_EQ(r.rects[0].y, 5.0f);  // (5,9) down to (5,5): end (5,4) excluded
    EXPECT_EQ(r.rects[0].h, 5.0f);
    EXPECT_EQ(r.rects[1].x, 1.0f);  // (1,4)..(5,4) both ends
    EXPECT_EQ(r.rects[1].w, 5.0f);
    const auto px = Covered(r);
    EXPECT_EQ(px.size(), 10u);
    // The corner belongs to the second segment alone, because the first one stops short of its
    // end.
    EXPECT_EQ(px.count({5, 4}), 1u);
}

TEST(LinePoints, DiagonalCountsItsEndOnlyOnTheLastSegment)
{
    const VYN_FPoint more[] = {{0, 0}, {3, 1}, {3, 5}};
    LineRaster r1;
    ASSERT_TRUE(RasterizeLinesAsPoints(more, 3, 1, 1, 100, 100, 400, &r1));
    // The diagonal spans four columns, but its last pixel is left to the next segment. That one is
    // vertical and becomes a rectangle, so it adds no points.
    EXPECT_EQ(r1.points.size(), 3);

    const VYN_FPoint only[] = {{0, 0}, {3, 1}};
    LineRaster r2;
    ASSERT_TRUE(RasterizeLinesAsPoints(only, 2, 1, 1, 100, 100, 400, &r2));
    ASSERT_EQ(r2.points.size(), 4);
    EXPECT_EQ(r2.points[0].x, 0.0f);
    EXPECT_EQ(r2.points[3].x, 3.0f);
    EXPECT_EQ(r2.points[3].y, 1.0f);
}

TEST(LinePoints, ScaledRectanglesAndCoincidentSegments)
{
    const VYN_FPoint path[] = {{1, 1}, {1, 1}, {4, 1}};
    LineRaster r;
    // Columns 1 to 4 at a horizontal scale of 2 give x = 2 and w = 8. The vertical scale of 3
    // gives y = 3 and h = 3.
    ASSERT_TRUE(RasterizeLinesAsPoints(path, 3, 2, 3, 100, 100, 400, &r));
    ASSERT_EQ(r.rects.size(), 1);  // the repeated point is skipped
    EXPECT_EQ(r.rects[0].x, 2.0f);
    EXPECT_EQ(r.rects[0].y, 3.0f);
    EXPECT_EQ(r.rects[0].w, 8.0f);
    EXPECT_EQ(r.rects[0].h, 3.0f);

    // Here there is no other segment to draw the pixel, so skipping the repeat entirely would lose
    // the dot.
    const VYN_FPoint dot[] = {{7, 8}, {7, 8}};
    LineRaster d;
    ASSERT_TRUE(RasterizeLinesAsPoints(dot, 2, 1, 1, 100, 100, 400, &d));
    ASSERT_EQ(d.rects.size(), 1);
    EXPECT_EQ(Covered(d).size(), 1u);
}

TEST(LinePoints, DiagonalIsClippedAndLimited)
{
    const VYN_FPoint off[] = {{-50, -60}, {-10, -20}};
    LineRaster r;
    // A line wholly outside the view is a success with no output, not an error.
    ASSERT_TRUE(RasterizeLinesAsPoints(off, 2, 1, 1, 100, 100, 400, &r));
    EXPECT_EQ(r.points.size(), 0);

    const VYN_FPoint cross[] = {{-10, -10}, {20, 20}};
    LineRaster c;
    ASSERT_TRUE(RasterizeLinesAsPoints(cross, 2, 1, 1, 10, 10, 400, &c));
    for (int i = 0; i < c.points.size(); ++i) {
        EXPECT_GE(c.points[i].x, 0.0f);
        EXPECT_LT(c.points[i].x, 10.0f);
    }
    // Of the steps from -10 to 20, only 0 to 9 lie inside the 10x10 view.
    EXPECT_EQ(c.points.size(), 10);

    const VYN_FPoint longer[] = {{0, 0}, {99, 50}};
    LineRaster l;
    // The line lies inside the view, so clipping cannot shorten it. Its length is the longer axis
    // plus one, 99 + 1 = 100, which exceeds the limit of 40 passed as the last number.
    EXPECT_FALSE(RasterizeLinesAsPoints(longer, 2, 1, 1, 100, 100, 40, &l));
    EXPECT_STREQ(VYN_GetError(), "Line too long (tried to draw 100 pixels, max 40)");
}

// Area covered by triangles, sampled at pixel centres.
static std::set<Pixel> TriangleCover(const LineGeometry &g, int size)
{
    std::set<Pixel> px;
    auto inside = [&](float px_, float py_, int t) {
        const float *v = g.xy.data();
        const int a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
        // The sign of this cross product tells on which side of the edge p to q the sample lies.
        // Vertices are flat x, y pairs, hence the 2 * p.
        auto edge = [&](int p, int q) {
            return (v[2 * q] - v[2 * p]) * (py_ - v[2 * p + 1]) - (v[2 * q + 1] - v[2 * p + 1]) * (px_ - v[2 * p]);
        };
        const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
        // Accepting both signs makes the test independent of winding order. A sample exactly on an
        // edge counts as covered.
        return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int t = 0; t + 2 < g.indices.size(); t += 3) {
                if (inside(x + 0.5f, y + 0.5f, t)) {
                    px.insert({x, y});
                    break;
                }
            }
        }
    }
    return px;
}

TEST(LineGeometryMethod, SquaresAndHullsCoverTheSegments)
{
    const VYN_FPoint path[] = {{1, 1}, {5, 1}, {8, 4}};
    LineGeometry g;
    ASSERT_TRUE(BuildLineGeometry(path, 3, 1, 1, &g));
    EXPECT_EQ(g.xy.size(), 3 * 8);
    // Each of the three squares takes 6 indices, the horizontal segment 6 and the diagonal 12. The
    // segments reuse the corners of the squares, so xy holds only 3 * 8 floats.
    EXPECT_EQ(g.indices.size(), 3 * 6 + 6 + 12);
    const auto px = TriangleCover(g, 12);
    for (int x = 1; x <= 5; ++x) {
        EXPECT_TRUE(px.count({x, 1})) << x;
    }
    for (int k = 0; k <= 3; ++k) {
        EXPECT_TRUE(px.count({5 + k, 1 + k})) << k;
    }
    EXPECT_FALSE(px.count({1, 2}));
    // This pixel and (5, 4) are the free corners of the diagonal's bounding box. They would be
    // covered if the segment were filled as a plain box.
    EXPECT_FALSE(px.count({8, 1}));
    EXPECT_FALSE(px.count({5, 4}));
}

TEST(LineGeometryMethod, ClosedPolylineSkipsItsFirstSquare)
{
    const VYN_FPoint loop[] = {{0, 0}, {4, 0}, {4, 4}, {0, 0}};
    LineGeometry g;
    ASSERT_TRUE(BuildLineGeometry(loop, 4, 2, 2, &g));
    // Four points give only three squares, because the last point already covers the first. The
    // horizontal and vertical sides add 6 indices each and the diagonal 12.
    EXPECT_EQ(g.indices.size(), 3 * 6 + 6 + 6 + 12);
    // The skipped square still has its corners stored, since the first segment is built from them.
    // Otherwise this value would belong to the point (4, 0) and be 10.
    EXPECT_EQ(g.xy[2], 2.0f);  // first square's top-right corner at scale 2
}

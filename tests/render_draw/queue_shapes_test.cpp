// What points, lines and rectangles queue, checked with a recording backend.
#include "recording_driver.h"

using rec::Cmd;

namespace {

void ExpectRect(const VYN_FRect &r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

class Shapes : public rec::Fixture {};

TEST_F(Shapes, OnePointLineSucceedsWithoutDrawing)
{
    const VYN_FPoint p = {3, 4};
    // A single point has no segment to draw, so the call succeeds and queues nothing. A null array
    // with a count of 2 is a different case: it fails and names the parameter.
    EXPECT_TRUE(VYN_RenderLines(renderer, &p, 1));
    EXPECT_TRUE(rec::log.empty());
    EXPECT_FALSE(VYN_RenderLines(renderer, nullptr, 2));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_RenderLines(): points' is invalid");
}

TEST_F(Shapes, OutlineWithPointsMethodIsFourExactRectangles)
{
    const VYN_FRect r = {2, 3, 5, 5};
    ASSERT_TRUE(VYN_RenderRect(renderer, &r));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_FILL_RECTS);
    ASSERT_EQ(c.rects.size(), 4u);
    // The rectangle covers columns 2 to 6 and rows 3 to 7. Each strip stops one pixel short of the
    // corner where the next one starts: top x 2..5, right y 3..6, bottom x 3..6, left y 4..7. That
    // makes 4 * 4 = 16 border pixels with no overlap, so a blended outline does not darken its
    // corners.
    ExpectRect(c.rects[0], 2, 3, 4, 1);
    ExpectRect(c.rects[1], 6, 3, 1, 4);
    ExpectRect(c.rects[2], 3, 7, 4, 1);
    ExpectRect(c.rects[3], 2, 4, 1, 4);
}

TEST_F(Shapes, DiagonalPixelsDependOnBeingTheLastSegment)
{
    const VYN_FPoint last[] = {{0, 0}, {3, 1}};
    ASSERT_TRUE(VYN_RenderLines(renderer, last, 2));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_DRAW_POINTS);
    // From (0,0) to (3,1) the longer axis moves 3 pixels, and the last segment also draws its end
    // point, which gives 3 + 1 = 4.
    EXPECT_EQ(rec::log[0].points.size(), 4u);

    rec::log.clear();
    const VYN_FPoint more[] = {{0, 0}, {3, 1}, {9, 7}};
    ASSERT_TRUE(VYN_RenderLines(renderer, more, 3));
    ASSERT_EQ(rec::log.size(), 1u);
    // The first segment leaves its end point (3,1) to the next one and adds 3 points. The last
    // runs 6 pixels on both axes and keeps its end, adding 7. Both diagonals share one command.
    EXPECT_EQ(rec::log[0].points.size(), 3u + 7u);
}

TEST_F(Shapes, DiagonalLongerThanFourOutputsFailsWithoutDrawing)
{
    const VYN_Rect huge = {0, 0, 5000, 5000};
    // The viewport is far larger than the 200x100 output, which shows that the limit follows the
    // output: 4 * 200 = 800.
    ASSERT_TRUE(VYN_SetRenderViewport(renderer, &huge));
    rec::log.clear();
    // The first segment is valid on its own; the second moves 4000 pixels in x, or 4001 with its
    // end. The log must still be empty afterwards, so a bad segment has to stop the whole path
    // before anything is queued.
    const VYN_FPoint path[] = {{0, 0}, {10, 0}, {4010, 3000}};
    EXPECT_FALSE(VYN_RenderLines(renderer, path, 3));
    EXPECT_STREQ(VYN_GetError(), "Line too long (tried to draw 4001 pixels, max 800)");
    EXPECT_TRUE(rec::log.empty());
}

TEST_F(Shapes, LineMethodChoosesTheCommand)
{
    const VYN_FPoint seg[] = {{1, 1}, {5, 1}};
    struct Case {
        int method;
        float scale;
        RenderCommandType expect;
    };
    // Each row gives the method, the scale and the expected command. Method 1 sends native lines
    // at scale 1 but turns to filled rectangles at scale 2, while method 2 gives geometry at both
    // scales tried.
    const Case cases[] = {
        {0, 1, RENDERCMD_FILL_RECTS}, {1, 1, RENDERCMD_DRAW_LINES}, {1, 2, RENDERCMD_FILL_RECTS},
        {2, 1, RENDERCMD_GEOMETRY},   {2, 3, RENDERCMD_GEOMETRY},
    };
    for (const Case &c : cases) {
        // The log keeps growing across draws, so it is emptied before each case to make the size
        // check count one draw.
        rec::log.clear();
        renderer->line_method = c.method;
        ASSERT_TRUE(VYN_SetRenderScale(renderer, c.scale, c.scale));
        ASSERT_TRUE(VYN_RenderLines(renderer, seg, 2));
        ASSERT_EQ(rec::log.size(), 1u) << c.method;
        EXPECT_EQ(rec::log[0].type, c.expect) << c.method << " at " << c.scale;
    }
    // Scaled points-method rectangles are in pixels.
    renderer->line_method = 0;
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 3));
    rec::log.clear();
    ASSERT_TRUE(VYN_RenderLines(renderer, seg, 2));
    // The segment covers units 1 to 5 with both ends, so it is 5 units long. At scale 2 by 3 this
    // becomes x = 2, y = 3, width 10 and height 3.
    ExpectRect(rec::log[0].rects[0], 2, 3, 10, 3);
}

TEST_F(Shapes, LogicalPresentationAlwaysUsesGeometry)
{
    // A 100x50 logical size fits the 200x100 output exactly twice, so the letterbox adds no bars
    // and no offset to the expected positions.
    ASSERT_TRUE(VYN_SetRenderLogicalPresentation(renderer, 100, 50, VYN_LOGICAL_PRESENTATION_LETTERBOX));
    // Methods 0 and 1 are the ones that gave rectangles and native lines without a logical size;
    // here both must give geometry.
    for (int method : {0, 1}) {
        rec::log.clear();
        renderer->line_method = method;
        const VYN_FPoint seg[] = {{1, 1}, {5, 1}};
        ASSERT_TRUE(VYN_RenderLines(renderer, seg, 2));
        ASSERT_EQ(rec::log.size(), 1u);
        EXPECT_EQ(rec::log[0].type, RENDERCMD_GEOMETRY);
        // 2x presentation: the first square is {2, 2, 2, 2} in pixels, sent at scale 1.
        EXPECT_FLOAT_EQ(rec::log[0].scale_x, 1.0f);
        EXPECT_FLOAT_EQ(rec::log[0].verts[0].x, 2.0f);
        EXPECT_FLOAT_EQ(rec::log[0].verts[1].x, 4.0f);
    }
}

TEST_F(Shapes, PointsAreScaledToPixelSquares)
{
    const VYN_FPoint pts[] = {{1, 2}, {3, 4}};
    ASSERT_TRUE(VYN_RenderPoints(renderer, pts, 2));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_DRAW_POINTS);

    rec::log.clear();
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 3));
    ASSERT_TRUE(VYN_RenderPoints(renderer, pts, 2));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_FILL_RECTS);
    // Point (3,4) at scale 2 by 3 becomes a rectangle at (6,12) that is one unit large, so 2 by 3
    // pixels.
    ExpectRect(rec::log[0].rects[1], 6, 12, 2, 3);

    // A count of zero is a successful call, whereas null points with a count of 2 are an error.
    EXPECT_TRUE(VYN_RenderPoints(renderer, pts, 0));
    EXPECT_FALSE(VYN_RenderPoints(renderer, nullptr, 2));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_RenderPoints(): points' is invalid");
}

TEST_F(Shapes, FillRectDefaultsToTheViewportInRenderUnits)
{
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 2));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_EQ(rec::log.size(), 1u);
    // At scale 2 the 200x100 viewport measures 100x50 units. Scaling those units back gives the
    // full output; using pixels as units would give 400x200.
    ExpectRect(rec::log[0].rects[0], 0, 0, 200, 100);

    rec::log.clear();
    const VYN_FRect r = {1, 2, 3, 4};
    ASSERT_TRUE(VYN_RenderFillRects(renderer, &r, 1));
    // Position and size are both multiplied by the scale: {1,2,3,4} becomes {2,4,6,8}.
    ExpectRect(rec::log[0].rects[0], 2, 4, 6, 8);
    EXPECT_FALSE(VYN_RenderFillRects(renderer, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_RenderFillRects(): rects' is invalid");
    EXPECT_FALSE(VYN_RenderRects(renderer, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_RenderRects(): rects' is invalid");
}

// With fill_rects off, the backend's QueueFillRects hook stays null, so fills have to go out as
// triangles.
class ShapesWithoutFill : public rec::Fixture {
    void Configure(rec::Config &c) override { c.fill_rects = false; }
};

TEST_F(ShapesWithoutFill, FillFallsBackToTwoTrianglesPerRectangleInTheDrawColour)
{
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 0, 0, 255));
    const VYN_FRect rects[] = {{1, 2, 3, 4}, {10, 10, 1, 1}};
    ASSERT_TRUE(VYN_RenderFillRects(renderer, rects, 2));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_GEOMETRY);
    EXPECT_EQ(c.texture, nullptr);
    EXPECT_FLOAT_EQ(c.scale_x, 1.0f);
    // Two rectangles of two triangles each, recorded with indices already resolved, give 2 * 2 * 3
    // = 12 vertices.
    ASSERT_EQ(c.verts.size(), 12u);
    // Quad order top-left, top-right, bottom-right, bottom-left; triangles {0,1,2}, {0,2,3}.
    const float expect[6][2] = {{1, 2}, {4, 2}, {4, 6}, {1, 2}, {4, 6}, {1, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(c.verts[i].x, expect[i][0]) << i;
        EXPECT_FLOAT_EQ(c.verts[i].y, expect[i][1]) << i;
        EXPECT_FLOAT_EQ(c.verts[i].c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.verts[i].c.g, 0.0f);
    }
    // Vertex 6 opens the second rectangle, which shows that its triangles follow the first one's
    // in the same command.
    EXPECT_FLOAT_EQ(c.verts[6].x, 10.0f);
}

} // namespace

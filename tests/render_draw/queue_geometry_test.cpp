// Checks and choices of the raw geometry call, with a recording backend.
#include "recording_driver.h"

using rec::Cmd;

namespace {


class Geometry : public rec::Fixture {
protected:
    // Six points as x, y pairs, which is why the calls below pass a stride of 8 bytes.
    const float xy[12] = {0, 0, 10, 0, 10, 10, 0, 10, 5, 5, 6, 6};
    const VYN_FColor white = {1, 1, 1, 1};
};

TEST_F(Geometry, ArgumentChecksInOrder)
{
    const int idx3[] = {0, 1, 2};
    // With six vertices the highest valid index is 5, so 6 is the first one out of range.
    const int idx_bad[] = {0, 1, 6};
    struct Case {
        const float *xy;
        const VYN_FColor *color;
        int num_vertices;
        const void *indices;
        int num_indices;
        int size_indices;
        const char *error;
    };
    // Each row spoils one argument and keeps the rest usable, so the message names the check that
    // fired. Counts must be multiples of three, which rules out 4 vertices without indices and 2
    // indices. An index size of 3 bytes is none of the accepted 1, 2 and 4.
    const Case cases[] = {
        {nullptr, &white, 3, nullptr, 0, 0, "Parameter 'xy' is invalid"},
        {xy, nullptr, 3, nullptr, 0, 0, "Parameter 'color' is invalid"},
        {xy, &white, 4, nullptr, 0, 0, "Parameter 'num_vertices' is invalid"},
        {xy, &white, 6, idx3, 2, 4, "Parameter 'num_indices' is invalid"},
        {xy, &white, 6, idx3, 3, 3, "Parameter 'size_indices' is invalid"},
        {xy, &white, 6, idx_bad, 3, 4, "Values of 'indices' out of bounds"},
    };
    for (const Case &c : cases) {
        // A colour stride of 0 makes the vertices share the single colour that c.color points to.
        EXPECT_FALSE(VYN_RenderGeometryRaw(renderer, nullptr, c.xy, 8, c.color, 0, nullptr, 0, c.num_vertices,
                                           c.indices, c.num_indices, c.size_indices));
        EXPECT_STREQ(VYN_GetError(), c.error);
    }
    EXPECT_TRUE(rec::log.empty());
    // Zero vertices is a valid request that draws nothing: it succeeds, and no command reaches the
    // backend.
    EXPECT_TRUE(VYN_RenderGeometryRaw(renderer, nullptr, xy, 8, &white, 0, nullptr, 0, 0, nullptr, 0, 0));
    EXPECT_TRUE(rec::log.empty());
    EXPECT_FALSE(VYN_RenderGeometry(renderer, nullptr, nullptr, 3, nullptr, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'vertices' is invalid");
}

TEST_F(Geometry, IndexSizesAllReachTheBackendWithClampAndCurrentScale)
{
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 3));
    const uint8_t i8[] = {0, 1, 2};
    const uint16_t i16[] = {2, 3, 0};
    const uint32_t i32[] = {4, 5, 0};
    const void *lists[] = {i8, i16, i32};
    const int sizes[] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
        // Clearing the log leaves one command per pass, and the check after the loop then sees the
        // 4-byte list.
        rec::log.clear();
        ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, nullptr, xy, 8, &white, 0, nullptr, 0, 6, lists[k], 3, sizes[k]));
        ASSERT_EQ(rec::log.size(), 1u);
        const Cmd &c = rec::log[0];
        EXPECT_EQ(c.type, RENDERCMD_GEOMETRY);
        // No texture is bound and no texture coordinates are passed, and the address modes must
        // still arrive as clamp.
        EXPECT_EQ(c.mode_u, VYN_TEXTURE_ADDRESS_CLAMP);
        EXPECT_EQ(c.mode_v, VYN_TEXTURE_ADDRESS_CLAMP);
        EXPECT_FLOAT_EQ(c.scale_x, 2.0f);
        EXPECT_FLOAT_EQ(c.scale_y, 3.0f);
        ASSERT_EQ(c.verts.size(), 3u);
    }
    // Positions reach the backend unscaled: x is still 5 although the scale is 2. The factor
    // travels beside them in scale_x and must not be applied twice.
    EXPECT_FLOAT_EQ(rec::log[0].verts[0].x, 5.0f);  // vertex 4 via the 4-byte list
}

// Reports a backend that cannot draw geometry. The arguments used below are valid, so the missing
// support is the only reason to fail.
class GeometryWithoutBackend : public rec::Fixture {
    void Configure(rec::Config &c) override { c.geometry = false; }
};

TEST_F(GeometryWithoutBackend, IsUnsupported)
{
    const float xy[6] = {0, 0, 1, 0, 0, 1};
    const VYN_FColor white = {1, 1, 1, 1};
    EXPECT_FALSE(VYN_RenderGeometryRaw(renderer, nullptr, xy, 8, &white, 0, nullptr, 0, 3, nullptr, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

// Turns on the software path, where pairs of triangles that form a plain rectangle are replaced by
// a fill.
class SoftwareGeometry : public rec::Fixture {
    void Configure(rec::Config &c) override { c.software = true; }
};

// Two triangles of one quad (as VYN_Vertex, no indices) with a repeated corner.
std::vector<VYN_Vertex> Quad(float x, float y, float w, float h, VYN_FColor c)
{
    const VYN_Vertex tl = {{x, y}, c, {0, 0}}, tr = {{x + w, y}, c, {1, 0}};
    const VYN_Vertex br = {{x + w, y + h}, c, {1, 1}}, bl = {{x, y + h}, c, {0, 1}};
    // The triangles share the corners tl and br, which is the diagonal that the rectangle
    // detection looks for.
    return {tl, tr, br, tl, br, bl};
}

TEST_F(SoftwareGeometry, AxisAlignedQuadBecomesAFillInTheDrawBlendMode)
{
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_NONE));
    // The draw colour differs from the vertex colour on purpose. The fill must take its colour
    // from the vertices, and the getters below must still return 1 and 4.
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 1, 2, 3, 4));
    const VYN_FColor half_red = {1, 0, 0, 0.5f};
    const auto quad = Quad(2, 3, 4, 5, half_red);
    ASSERT_TRUE(VYN_RenderGeometry(renderer, nullptr, quad.data(), 6, nullptr, 0));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_FILL_RECTS);
    ASSERT_EQ(c.rects.size(), 1u);
    EXPECT_FLOAT_EQ(c.rects[0].x, 2.0f);
    EXPECT_FLOAT_EQ(c.rects[0].w, 4.0f);
    EXPECT_FLOAT_EQ(c.rects[0].h, 5.0f);
    EXPECT_FLOAT_EQ(c.color.a, 0.5f);
    // The triangles would have used the draw blend mode; so does the fill.
    EXPECT_EQ(c.blend, VYN_BLENDMODE_NONE);
    // Replacing triangles with a fill must not show in the caller's state, so the colour and blend
    // mode are read back after the draw.
    uint8_t r, g, b, a;
    ASSERT_TRUE(VYN_GetRenderDrawColor(renderer, &r, &g, &b, &a));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a, 4);
    VYN_BlendMode mode;
    ASSERT_TRUE(VYN_GetRenderDrawBlendMode(renderer, &mode));
    EXPECT_EQ(mode, VYN_BLENDMODE_NONE);
}

TEST_F(SoftwareGeometry, UnpairedTrianglesStayTrianglesInOrder)
{
    const VYN_FColor white = {1, 1, 1, 1};
    const VYN_FColor red = {1, 0, 0, 1};
    std::vector<VYN_Vertex> v;
    v.push_back({{0, 0}, white, {0, 0}});
    v.push_back({{4, 0}, white, {0, 0}});
    v.push_back({{0, 4}, white, {0, 0}});
    for (const VYN_Vertex &q : Quad(10, 10, 2, 2, white)) {
        v.push_back(q);
    }
    // Same shape but different corner colours: not a rectangle.
    auto mixed = Quad(20, 20, 2, 2, white);
    // Entries 2 and 4 are the two copies of the bottom-right corner. Recolouring both keeps the
    // shape and the shared diagonal intact, so colour is the only reason to reject the pair.
    mixed[2].color = red;
    mixed[4].color = red;
    for (const VYN_Vertex &q : mixed) {
        v.push_back(q);
    }
    ASSERT_TRUE(VYN_RenderGeometry(renderer, nullptr, v.data(), (int)v.size(), nullptr, 0));
    // The 15 vertices split into a lone triangle, a fill, and the mixed quad. The triangle has to
    // be sent before the fill and the quad after it, or later shapes could end up beneath earlier
    // ones.
    ASSERT_EQ(rec::log.size(), 3u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_GEOMETRY);
    EXPECT_EQ(rec::log[0].verts.size(), 3u);
    EXPECT_EQ(rec::log[1].type, RENDERCMD_FILL_RECTS);
    EXPECT_EQ(rec::log[2].type, RENDERCMD_GEOMETRY);
    EXPECT_EQ(rec::log[2].verts.size(), 6u);
}

TEST_F(SoftwareGeometry, IndexedQuadSharingTheDiagonalIsDetected)
{
    const float xy[8] = {1, 1, 9, 1, 9, 5, 1, 5};
    const VYN_FColor c = {0, 1, 0, 1};
    // The shared vertices 0 and 2 are opposite corners, (1, 1) and (9, 5), so the fill measures 8
    // by 4. They sit at other positions in the list than in Quad, so detection cannot rely on one
    // fixed order.
    const int idx[6] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, nullptr, xy, 8, &c, 0, nullptr, 0, 4, idx, 6, 4));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_FILL_RECTS);
    EXPECT_FLOAT_EQ(rec::log[0].rects[0].w, 8.0f);
    EXPECT_FLOAT_EQ(rec::log[0].rects[0].h, 4.0f);

    // Sharing a side instead of the diagonal covers something else: left as triangles.
    rec::log.clear();
    // Both triangles contain the top side 0-1. They overlap each other and leave part of the
    // rectangle uncovered, so a fill would draw too much.
    const int side[6] = {0, 1, 3, 0, 1, 2};
    ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, nullptr, xy, 8, &c, 0, nullptr, 0, 4, side, 6, 4));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_GEOMETRY);
}

} // namespace

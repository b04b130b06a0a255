// What the texture copies, tiling, nine-grid and debug text queue, with a recording backend.
#include "recording_driver.h"

using rec::Cmd;

namespace {

// The label is added to a failure message, so a test that compares several rectangles shows which
// one was wrong.
void ExpectRect(const VYN_FRect &r, float x, float y, float w, float h, const char *what = "")
{
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.w, w) << what;
    EXPECT_FLOAT_EQ(r.h, h) << what;
}

// Bounds of a recorded quad's positions and texture coordinates.
struct Bounds {
    // The limits start inverted so that the first vertex replaces both the minimum and the
    // maximum. A command without vertices leaves them inverted.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};
// Takes the extremes over the expanded vertices, so a check on them does not depend on the order
// of corners or triangles.
Bounds BoundsOf(const Cmd &c)
{
    Bounds b;
    for (const rec::Vertex &v : c.verts) {
        b.x0 = std::min(b.x0, v.x);
        b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x);
        b.y1 = std::max(b.y1, v.y);
        b.u0 = std::min(b.u0, v.u);
        b.v0 = std::min(b.v0, v.v);
        b.u1 = std::max(b.u1, v.u);
        b.v1 = std::max(b.v1, v.v);
    }
    return b;
}

// Adds a 40x20 static texture to the recording renderer. The expected texture coordinates and tile
// counts below are worked out from that size.
class Textures : public rec::Fixture {
protected:
    void SetUp() override
    {
        rec::Fixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the code would go on to create a texture on a renderer that may be null.
        if (HasFatalFailure()) {
            return;
        }
        texture = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 40, 20);
        ASSERT_NE(texture, nullptr) << VYN_GetError();
        // Anything recorded while the texture was being made is dropped, so the tests can count
        // commands from zero.
        rec::log.clear();
    }
    VYN_Texture *texture = nullptr;
};

TEST_F(Textures, CopyClipsTheSourceAndScalesTheDestination)
{
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 3));
    const VYN_FRect src = {30, 10, 20, 20};
    const VYN_FRect dst = {1, 2, 10, 10};
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, &src, &dst));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_COPY);
    // The source reaches past the 40x20 texture, and only 10x10 of it lies inside. The destination
    // is not cut to match: {1,2,10,10} is just scaled by 2 and 3 to {2,6,20,30}.
    ExpectRect(rec::log[0].src, 30, 10, 10, 10, "src");
    ExpectRect(rec::log[0].dst, 2, 6, 20, 30, "dst");

    rec::log.clear();
    const VYN_FRect outside = {100, 100, 5, 5};
    // A source wholly outside the texture leaves nothing to copy, which counts as success and not
    // as an error.
    EXPECT_TRUE(VYN_RenderTexture(renderer, texture, &outside, &dst));
    EXPECT_TRUE(rec::log.empty());
}

TEST_F(Textures, TextureOfAnotherRendererIsRefused)
{
    VYN_Window *other_window = VYN_CreateWindow("other", 10, 10, 0);
    ASSERT_NE(other_window, nullptr);
    // The recorder driver registered in SetUp is still in place, so a second renderer can be made
    // by the same name. Both renderers write to the same log.
    VYN_Renderer *other = VYN_CreateRenderer(other_window, "recorder");
    ASSERT_NE(other, nullptr) << VYN_GetError();
    EXPECT_FALSE(VYN_RenderTexture(other, texture, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Texture was not created with this renderer");
    EXPECT_FALSE(VYN_RenderTexture(renderer, nullptr, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'texture' is invalid");
    // The second renderer goes before its window, the same order that TearDown uses for the
    // fixture's own pair.
    VYN_DestroyRenderer(other);
    VYN_DestroyWindow(other_window);
}

TEST_F(Textures, RotationByWholeTurnsWithoutFlipIsAPlainCopy)
{
    // 720 degrees is two whole turns, so with no flip the picture is unchanged and the plain copy
    // hook is enough. The 90 degree call below needs the extended one.
    ASSERT_TRUE(VYN_RenderTextureRotated(renderer, texture, nullptr, nullptr, 720.0, nullptr, VYN_FLIP_NONE));
    ASSERT_TRUE(VYN_RenderTextureRotated(renderer, texture, nullptr, nullptr, 90.0, nullptr, VYN_FLIP_NONE));
    ASSERT_EQ(rec::log.size(), 2u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_COPY);
    EXPECT_EQ(rec::log[1].type, RENDERCMD_COPY_EX);
    ExpectRect(rec::log[1].dst, 0, 0, 200, 100, "whole viewport");
    // With no centre given, the pivot is the middle of the destination. That is (100,50) for the
    // 200x100 viewport, relative to the destination's own corner.
    EXPECT_FLOAT_EQ(rec::log[1].center.x, 100.0f);
    EXPECT_FLOAT_EQ(rec::log[1].center.y, 50.0f);
    EXPECT_DOUBLE_EQ(rec::log[1].angle, 90.0);
}

// With both copy hooks null, the texture calls must build quads and send them through the geometry
// hook.
class TexturesGeometryOnly : public Textures {
    void Configure(rec::Config &c) override
    {
        c.copy = false;
        c.copy_ex = false;
    }
};

TEST_F(TexturesGeometryOnly, CopyIsAQuadWithNormalisedTexcoordsAndTheModulation)
{
    ASSERT_TRUE(VYN_SetTextureColorMod(texture, 255, 0, 255));
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 2));
    const VYN_FRect src = {10, 5, 20, 10};
    const VYN_FRect dst = {1, 2, 3, 4};
    ASSERT_TRUE(VYN_RenderTexture(renderer, texture, &src, &dst));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_GEOMETRY);
    // Positions stay in render units and the scale travels beside them, so the right edge below is
    // 1 + 3 = 4 and not 8.
    EXPECT_FLOAT_EQ(c.scale_x, 2.0f);
    ASSERT_EQ(c.verts.size(), 6u);
    // Triangles {0,1,2} and {0,2,3} of top-left, top-right, bottom-right, bottom-left.
    EXPECT_FLOAT_EQ(c.verts[1].x, 4.0f);
    EXPECT_FLOAT_EQ(c.verts[1].y, 2.0f);
    // Source edges are divided by the texture size: u is (10 + 20) / 40 = 0.75 on the right and v
    // is 5 / 20 = 0.25 at the top. Vertex 5, the bottom-left corner, has v = (5 + 10) / 20 = 0.75.
    EXPECT_FLOAT_EQ(c.verts[1].u, 0.75f);
    EXPECT_FLOAT_EQ(c.verts[1].v, 0.25f);
    EXPECT_FLOAT_EQ(c.verts[5].x, 1.0f);
    EXPECT_FLOAT_EQ(c.verts[5].y, 6.0f);
    EXPECT_FLOAT_EQ(c.verts[5].v, 0.75f);
    // The texture's colour modulation reaches the backend as the vertex colour, so green is 0 and
    // red stays 1.
    EXPECT_FLOAT_EQ(c.verts[0].c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.verts[0].c.r, 1.0f);
}

TEST_F(TexturesGeometryOnly, FlipsSwapCornersAndRotationTurnsThemAboutTheCentre)
{
    const VYN_FRect dst = {10, 10, 20, 10};
    ASSERT_TRUE(VYN_RenderTextureRotated(renderer, texture, nullptr, &dst, 0.0, nullptr, VYN_FLIP_HORIZONTAL));
    ASSERT_EQ(rec::log.size(), 1u);
    // The top-left texel now lands at the right edge.
    EXPECT_FLOAT_EQ(rec::log[0].verts[0].u, 0.0f);
    EXPECT_FLOAT_EQ(rec::log[0].verts[0].x, 30.0f);
    EXPECT_FLOAT_EQ(rec::log[0].verts[0].y, 10.0f);

    rec::log.clear();
    // The centre is relative to the destination's top-left corner, so {0,0} puts the pivot at
    // (10,10) on the target.
    const VYN_FPoint centre = {0, 0};
    ASSERT_TRUE(VYN_RenderTextureRotated(renderer, texture, nullptr, &dst, 90.0, &centre, VYN_FLIP_VERTICAL));
    ASSERT_EQ(rec::log.size(), 1u);
    // Top-left corner, flipped to (10, 20), turned 90 degrees about (10, 10): (0, 10).
    EXPECT_NEAR(rec::log[0].verts[0].x, 0.0f, 1e-4);
    // The rotation goes through sine and cosine, so the result is compared with a small tolerance
    // instead of exactly.
    EXPECT_NEAR(rec::log[0].verts[0].y, 10.0f, 1e-4);
}

TEST_F(TexturesGeometryOnly, AffineUsesOriginRightFourthDown)
{
    // Three corners are given, and the fourth follows as right + down - origin: x = 30 + 8 - 10 =
    // 28 and y = 12 + 40 - 10 = 42.
    const VYN_FPoint origin = {10, 10}, right = {30, 12}, down = {8, 40};
    ASSERT_TRUE(VYN_RenderTextureAffine(renderer, texture, nullptr, &origin, &right, &down));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    // verts: tl, tr, br | tl, br, bl
    EXPECT_FLOAT_EQ(c.verts[2].x, 28.0f);
    EXPECT_FLOAT_EQ(c.verts[2].y, 42.0f);
    EXPECT_FLOAT_EQ(c.verts[2].u, 1.0f);
    EXPECT_FLOAT_EQ(c.verts[5].x, 8.0f);

    rec::log.clear();
    ASSERT_TRUE(VYN_RenderTextureAffine(renderer, texture, nullptr, nullptr, nullptr, nullptr));
    // Null corner points stand for the whole viewport, so the quad reaches 200 by 100.
    const Bounds b = BoundsOf(rec::log[0]);
    EXPECT_FLOAT_EQ(b.x1, 200.0f);
    EXPECT_FLOAT_EQ(b.y1, 100.0f);
}

// Plain copies stay available here, but neither the extended copy nor geometry is, so nothing is
// left that can draw a turned texture.
class TexturesNoCopyEx : public Textures {
    void Configure(rec::Config &c) override
    {
        c.copy_ex = false;
        c.geometry = false;
    }
};

TEST_F(TexturesNoCopyEx, RotationAndAffineNeedABackendPath)
{
    // 45 degrees cannot be reduced to a plain copy, so the call has to fail. The affine call
    // reports the same message, although its null corners describe an upright rectangle.
    EXPECT_FALSE(VYN_RenderTextureRotated(renderer, texture, nullptr, nullptr, 45.0, nullptr, VYN_FLIP_NONE));
    EXPECT_STREQ(VYN_GetError(), "Renderer does not support RenderCopyEx");
    EXPECT_FALSE(VYN_RenderTextureAffine(renderer, texture, nullptr, nullptr, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Renderer does not support RenderCopyEx");
}

TEST_F(Textures, TiledWholeTextureIsOneWrappingQuad)
{
    const VYN_FRect dst = {0, 0, 100, 30};
    // At scale 0.5 a tile measures 20x10, so the 100x30 area holds 5 by 3 of them. The whole
    // texture can repeat through its coordinates, so one quad covers the area instead of 15
    // copies.
    ASSERT_TRUE(VYN_RenderTextureTiled(renderer, texture, nullptr, 0.5f, &dst));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_GEOMETRY);
    EXPECT_EQ(c.mode_u, VYN_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(c.mode_v, VYN_TEXTURE_ADDRESS_WRAP);
    const Bounds b = BoundsOf(c);
    EXPECT_FLOAT_EQ(b.u1, 5.0f);  // 100 / (40 * 0.5)
    EXPECT_FLOAT_EQ(b.v1, 3.0f);  // 30 / (20 * 0.5)

    // A scale of zero would give tiles without size, so it is refused as a bad parameter.
    EXPECT_FALSE(VYN_RenderTextureTiled(renderer, texture, nullptr, 0.0f, &dst));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scale' is invalid");
}

TEST_F(Textures, TiledPartOfTheTextureIsCoveredTileByTile)
{
    // Wrapping repeats a whole texture and cannot repeat a 10x10 part of it, so this source needs
    // one copy per tile.
    const VYN_FRect src = {0, 0, 10, 10};
    const VYN_FRect dst = {0, 0, 25, 10};
    ASSERT_TRUE(VYN_RenderTextureTiled(renderer, texture, &src, 1.0f, &dst));
    ASSERT_EQ(rec::log.size(), 3u);
    // 25 pixels hold two full tiles and half of a third. The source of the last tile is cut to 5
    // along with its destination, so the texels keep their size and are not squeezed.
    ExpectRect(rec::log[2].src, 0, 0, 5, 10, "last src");
    ExpectRect(rec::log[2].dst, 20, 0, 5, 10, "last dst");
}

// The shared texture is 40x20 and neither side is a power of two, so with this flag it cannot wrap
// on either axis.
class NpotTextures : public Textures {
    void Configure(rec::Config &c) override { c.npot_wrap_unsupported = true; }
};

TEST_F(NpotTextures, TiledFallsBackToTilesWhenTheTextureCannotWrap)
{
    const VYN_FRect dst = {0, 0, 80, 20};
    ASSERT_TRUE(VYN_RenderTextureTiled(renderer, texture, nullptr, 1.0f, &dst));
    // An 80x20 area holds two 40x20 tiles, each sent as its own copy.
    ASSERT_EQ(rec::log.size(), 2u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_COPY);
}

TEST_F(NpotTextures, GeometryClampsAxesThatAreNotPowersOfTwo)
{
    // The width of 32 is a power of two and the height of 20 is not, so one texture shows both
    // outcomes.
    VYN_Texture *pot = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 32, 20);
    ASSERT_NE(pot, nullptr);
    const float xy[6] = {0, 0, 1, 0, 0, 1};
    // Both u and v reach 2, so both axes would ask for wrapping. The difference in the recorded
    // modes then comes from the texture size alone.
    const float uv[6] = {0, 0, 2, 2, 0, 2};
    const VYN_FColor white = {1, 1, 1, 1};
    // The stride of 8 bytes steps over two floats. The colour stride of 0 makes each vertex read
    // the same white, and without indices the three vertices are taken in order.
    ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, pot, xy, 8, &white, 0, uv, 8, 3, nullptr, 0, 0));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].mode_u, VYN_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(rec::log[0].mode_v, VYN_TEXTURE_ADDRESS_CLAMP);
}

TEST_F(Textures, AutoAddressModeWrapsOnlyTheAxisThatLeavesTheUnitRange)
{
    const float xy[6] = {0, 0, 1, 0, 0, 1};
    // u reaches 2 and leaves the unit range, while v ends exactly at 1, which still counts as
    // inside and is clamped.
    const float uv[6] = {0, 0, 2, 0.5f, 0, 1};
    const VYN_FColor white = {1, 1, 1, 1};
    ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, texture, xy, 8, &white, 0, uv, 8, 3, nullptr, 0, 0));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].mode_u, VYN_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(rec::log[0].mode_v, VYN_TEXTURE_ADDRESS_CLAMP);

    rec::log.clear();
    // The chosen modes are the reverse of what the automatic choice gave for the same triangle, so
    // the check proves that they take priority.
    ASSERT_TRUE(VYN_SetRenderTextureAddressMode(renderer, VYN_TEXTURE_ADDRESS_CLAMP, VYN_TEXTURE_ADDRESS_WRAP));
    ASSERT_TRUE(VYN_RenderGeometryRaw(renderer, texture, xy, 8, &white, 0, uv, 8, 3, nullptr, 0, 0));
    EXPECT_EQ(rec::log[0].mode_u, VYN_TEXTURE_ADDRESS_CLAMP);
    EXPECT_EQ(rec::log[0].mode_v, VYN_TEXTURE_ADDRESS_WRAP);

    // A textured draw needs coordinates, so a null array is an error when a texture is given.
    EXPECT_FALSE(VYN_RenderGeometryRaw(renderer, texture, xy, 8, &white, 0, nullptr, 8, 3, nullptr, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'uv' is invalid");
}

TEST_F(Textures, NineGridDrawsNinePiecesInOrder)
{
    const VYN_FRect dst = {0, 0, 100, 50};
    // The borders are given as left 4, right 6, top 3 and bottom 5 in texels, which leaves a 30x12
    // centre in the source. At scale 2 they take 8, 12, 6 and 10 pixels of the target, so the
    // centre is 100 - 20 = 80 by 50 - 16 = 34.
    ASSERT_TRUE(VYN_RenderTexture9Grid(renderer, texture, nullptr, 4, 6, 3, 5, 2.0f, &dst));
    ASSERT_EQ(rec::log.size(), 9u);
    ExpectRect(rec::log[0].dst, 8, 6, 80, 34, "centre");
    ExpectRect(rec::log[0].src, 4, 3, 30, 12, "centre src");
    // After the centre come the corners, clockwise from the top-left, and then the edges, with the
    // left one at index 5 and the bottom one at index 8.
    ExpectRect(rec::log[1].dst, 0, 0, 8, 6, "top-left");
    ExpectRect(rec::log[2].dst, 88, 0, 12, 6, "top-right");
    ExpectRect(rec::log[3].dst, 88, 40, 12, 10, "bottom-right");
    ExpectRect(rec::log[4].dst, 0, 40, 8, 10, "bottom-left");
    ExpectRect(rec::log[5].dst, 0, 6, 8, 34, "left");
    ExpectRect(rec::log[8].dst, 8, 40, 80, 10, "bottom");
}

TEST_F(Textures, NineGridTiledTilesTheCentreAndEdgesOnly)
{
    const VYN_FRect dst = {0, 0, 100, 50};
    ASSERT_TRUE(VYN_RenderTexture9GridTiled(renderer, texture, nullptr, 4, 6, 3, 5, 1.0f, &dst, 1.0f));
    // centre 90x42 from 30x12: 3 columns by 3.5 rows = 12 tiles.
    size_t copies = 0;
    for (const Cmd &c : rec::log) {
        EXPECT_EQ(c.type, RENDERCMD_COPY);
        ++copies;
    }
    // Stretched pieces would give nine copies. The centre alone needs 12 here, since its half row
    // still takes a copy per column, so a larger count shows that tiling took place.
    EXPECT_GT(copies, 9u);
    ExpectRect(rec::log[0].dst, 4, 3, 30, 12, "first centre tile");
}

TEST_F(Textures, DebugTextMapsGlyphsAndAdvancesForEveryCodepoint)
{
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 0, 0, 128));
    // The string holds four codepoints: A, a space, a two-byte e acute and a three-byte euro sign.
    // The space queues no copy but still advances 8 pixels, so three commands are expected and the
    // e acute starts at 5 + 2 * 8 = 21.
    ASSERT_TRUE(VYN_RenderDebugText(renderer, 5, 7, "A \xC3\xA9\xE2\x82\xAC"));
    ASSERT_EQ(rec::log.size(), 3u);
    // The atlas has 14 cells per row, each 10 pixels wide with the 8x8 glyph set in by one. Glyph
    // 32 is in column 4 of row 2, so its source starts at (41,21).
    ExpectRect(rec::log[0].src, 41, 21, 8, 8, "A");
    ExpectRect(rec::log[0].dst, 5, 7, 8, 8, "A at x");
    ExpectRect(rec::log[1].src, 121, 111, 8, 8, "e acute");
    ExpectRect(rec::log[1].dst, 21, 7, 8, 8, "after the space");
    // The euro sign has no glyph and gets number 189 in its place, in column 7 of row 13, so at
    // (71,131).
    ExpectRect(rec::log[2].src, 10 * (189 % 14) + 1, 10 * (189 / 14) + 1, 8, 8, "replacement");
    EXPECT_FLOAT_EQ(rec::log[0].color.g, 0.0f);
    EXPECT_NEAR(rec::log[0].color.a, 128 / 255.0f, 1e-6);
    VYN_Texture *atlas = rec::log[0].texture;
    ASSERT_NE(atlas, nullptr);
    float w = 0, h = 0;
    ASSERT_TRUE(VYN_GetTextureSize(atlas, &w, &h));
    EXPECT_EQ(w, 140.0f);
    EXPECT_EQ(h, 140.0f);
    VYN_ScaleMode mode;
    ASSERT_TRUE(VYN_GetTextureScaleMode(atlas, &mode));
    EXPECT_EQ(mode, VYN_SCALEMODE_PIXELART);

    rec::log.clear();
    ASSERT_TRUE(VYN_RenderDebugTextFormat(renderer, 0, 0, "%d%s", 4, "!"));
    ASSERT_EQ(rec::log.size(), 2u);
    ExpectRect(rec::log[1].dst, 8, 0, 8, 8, "second character");
    rec::log.clear();
    // The text that fills in "%s" must not be read as a format again, so its percent sign and
    // letter come out as two characters.
    ASSERT_TRUE(VYN_RenderDebugTextFormat(renderer, 0, 0, "%s", "%d"));
    EXPECT_EQ(rec::log.size(), 2u);  // "%d" drawn as it is
}

// Sets the renderer's software flag, which changes how textured quads and tiled copies are queued
// although the hooks stay the same.
class SoftwareTextures : public Textures {
    void Configure(rec::Config &c) override { c.software = true; }
};

TEST_F(SoftwareTextures, TexturedQuadBecomesACopyWithTheVertexColourAndFlip)
{
    const VYN_FColor tint = {0.5f, 1, 1, 0.25f};
    // Texture coordinates run right to left: a horizontally flipped copy of the left half.
    const VYN_Vertex tl = {{10, 20}, tint, {0.5f, 0}}, tr = {{30, 20}, tint, {0, 0}};
    const VYN_Vertex br = {{30, 40}, tint, {0, 1}}, bl = {{10, 40}, tint, {0.5f, 1}};
    const VYN_Vertex quad[6] = {tl, tr, br, tl, br, bl};
    ASSERT_TRUE(VYN_RenderGeometry(renderer, texture, quad, 6, nullptr, 0));
    ASSERT_EQ(rec::log.size(), 1u);
    const Cmd &c = rec::log[0];
    EXPECT_EQ(c.type, RENDERCMD_COPY_EX);
    EXPECT_EQ(c.flip, VYN_FLIP_HORIZONTAL);
    // u runs from 0.5 on the left to 0 on the right, which covers texels 0 to 20 of 40. The source
    // is stored in ascending order and the flip carries the direction.
    ExpectRect(c.src, 0, 0, 20, 20, "src");
    ExpectRect(c.dst, 10, 20, 20, 20, "dst");
    EXPECT_FLOAT_EQ(c.color.r, 0.5f);
    EXPECT_FLOAT_EQ(c.color.a, 0.25f);
    // The texture's own modulation is back afterwards.
    float r, g, b, a;
    ASSERT_TRUE(VYN_GetTextureColorModFloat(texture, &r, &g, &b));
    ASSERT_TRUE(VYN_GetTextureAlphaModFloat(texture, &a));
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(a, 1.0f);

    // Coordinates beyond the texture with clamping stay triangles.
    rec::log.clear();
    VYN_Vertex wide[6] = {tl, tr, br, tl, br, bl};
    // Entries 1, 2 and 4 are the right-hand corners. The bottom-right one appears in both
    // triangles, and both copies must change to keep the quad's mapping consistent.
    wide[1].tex_coord.x = 1.5f;
    wide[2].tex_coord.x = 1.5f;
    wide[4].tex_coord.x = 1.5f;
    ASSERT_TRUE(VYN_SetRenderTextureAddressMode(renderer, VYN_TEXTURE_ADDRESS_CLAMP, VYN_TEXTURE_ADDRESS_CLAMP));
    ASSERT_TRUE(VYN_RenderGeometry(renderer, texture, wide, 6, nullptr, 0));
    ASSERT_EQ(rec::log.size(), 1u);
    EXPECT_EQ(rec::log[0].type, RENDERCMD_GEOMETRY);
}

TEST_F(SoftwareTextures, TiledCopyAlwaysGoesTileByTile)
{
    const VYN_FRect dst = {0, 0, 80, 40};
    ASSERT_TRUE(VYN_RenderTextureTiled(renderer, texture, nullptr, 1.0f, &dst));
    // 80x40 holds 2 by 2 tiles of 40x20. With the software flag set, they are separate copies and
    // not the single wrapping quad seen without it.
    EXPECT_EQ(rec::log.size(), 4u);
    for (const Cmd &c : rec::log) {
        EXPECT_EQ(c.type, RENDERCMD_COPY);
    }
}

} // namespace

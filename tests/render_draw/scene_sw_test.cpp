// Scenes drawn by the software renderer into a surface, compared pixel by pixel with plain
// references of the drawing rules.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "VYN_internal.h"
#include "render/render_draw_internal.h"

namespace {

constexpr int W = 48, H = 32;

// Draws through the real software renderer into a small surface, so it needs no window. Each test
// states the wanted picture as a function from a pixel to its colour.
class Scene : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        // The format has 32 bits per pixel and no alpha, which is why the reads and writes below
        // use uint32_t.
        surface = VYN_CreateSurface(W, H, VYN_PIXELFORMAT_XRGB8888);
        ASSERT_NE(surface, nullptr) << VYN_GetError();
        renderer = VYN_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr) << VYN_GetError();
        ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 0, 0, 0, 255));
        // Starts from black, so the reference functions can return 0 for pixels that no shape
        // touches.
        ASSERT_TRUE(VYN_RenderClear(renderer));
    }
    void TearDown() override
    {
        if (renderer) {
            // The renderer draws into the surface, so it is destroyed first.
            VYN_DestroyRenderer(renderer);
        }
        VYN_DestroySurface(surface);
        VYN_Quit();
    }

    // Pitch counts bytes, so the row is found with byte arithmetic before the cast to pixels. The
    // mask drops the unused top byte, whose value does not matter.
    uint32_t At(int x, int y) const
    {
        return ((const uint32_t *)((const uint8_t *)surface->pixels + y * surface->pitch))[x] & 0xFFFFFFu;
    }

    // Every pixel of the surface must equal the reference.
    void ExpectScene(const std::function<uint32_t(int, int)> &reference)
    {
        // Draw calls may still be waiting in the queue, so they are flushed before the surface is
        // read.
        ASSERT_TRUE(VYN_FlushRenderer(renderer)) << VYN_GetError();
        int wrong = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const uint32_t want = reference(x, y) & 0xFFFFFFu;
                // The counter goes up only on a mismatch, because the left side is tested first.
                // Five pixels at most are printed, while the total still counts each wrong one.
                if (At(x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << At(x, y) << ", want "
                                  << want;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // A texture of distinct opaque colours, blended without alpha.
    VYN_Texture *Pattern(int w, int h)
    {
        VYN_Surface *s = VYN_CreateSurface(w, h, VYN_PIXELFORMAT_XRGB8888);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ((uint32_t *)((uint8_t *)s->pixels + y * s->pitch))[x] = PatternColor(x, y);
            }
        }
        VYN_Texture *t = VYN_CreateTextureFromSurface(renderer, s);
        VYN_DestroySurface(s);
        if (t) {
            // Nearest scaling keeps texels unmixed and the blend mode writes them as they are, so
            // a drawn pixel can be compared exactly with PatternColor.
            VYN_SetTextureScaleMode(t, VYN_SCALEMODE_NEAREST);
            VYN_SetTextureBlendMode(t, VYN_BLENDMODE_NONE);
        }
        return t;
    }
    // x raises the red byte and y the blue one in steps of 0x10, so (3,2) gives 0x402050. Colours
    // stay distinct without a carry up to x = 14 and y = 12, well above the sizes used here.
    static uint32_t PatternColor(int x, int y) { return 0x102030u + (uint32_t)x * 0x100000u + (uint32_t)y * 0x10u; }

    VYN_Surface *surface = nullptr;
    VYN_Renderer *renderer = nullptr;
};

TEST_F(Scene, BlendedOutlineTouchesEveryBorderPixelOnce)
{
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_BLEND));
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 0, 0, 128));
    const VYN_FRect r = {3, 4, 10, 6};
    ASSERT_TRUE(VYN_RenderRect(renderer, &r));
    ExpectScene([](int x, int y) -> uint32_t {
        const bool inside = x >= 3 && x <= 12 && y >= 4 && y <= 9;
        const bool border = inside && (x == 3 || x == 12 || y == 4 || y == 9);
        // Red at half alpha over black gives 0x80. A pixel blended twice would reach about 0xC0,
        // so an overlap at a corner would show up here.
        return border ? 0x800000u : 0;  // 255 * 128 / 255 over black, once
    });
}

TEST_F(Scene, ScaledLinesAndPointsAreWholeScaledPixels)
{
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2, 2));
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 0, 255, 0, 255));
    ASSERT_TRUE(VYN_RenderLine(renderer, 1, 1, 6, 1));      // horizontal, both ends
    ASSERT_TRUE(VYN_RenderLine(renderer, 10, 2, 13, 5));    // diagonal, four pixels
    ASSERT_TRUE(VYN_RenderPoint(renderer, 20, 12));
    ExpectScene([](int x, int y) -> uint32_t {
        // At scale 2 one unit covers a 2x2 block, so halving a pixel position gives its unit:
        // pixels 20 and 21 both belong to unit 10.
        const int ux = x / 2, uy = y / 2;
        const bool horizontal = uy == 1 && ux >= 1 && ux <= 6;
        const bool diagonal = ux >= 10 && ux <= 13 && uy == ux - 8;
        const bool point = ux == 20 && uy == 12;
        return (horizontal || diagonal || point) ? 0x00FF00u : 0;
    });
}

TEST_F(Scene, LinesUnderLogicalPresentationAreScaledSquares)
{
    // The logical size is half the surface on both axes, so stretching gives a factor of exactly
    // 2.
    ASSERT_TRUE(VYN_SetRenderLogicalPresentation(renderer, W / 2, H / 2, VYN_LOGICAL_PRESENTATION_STRETCH));
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 255, 0, 255));
    const VYN_FPoint path[] = {{1, 1}, {5, 1}, {5, 4}};
    ASSERT_TRUE(VYN_RenderLines(renderer, path, 3));
    ExpectScene([](int x, int y) -> uint32_t {
        // The first segment covers units 1 to 5 with both ends, so pixels 2 to 11. The second
        // covers units 1 to 4 downwards, so rows 2 to 9, and shares the corner block at (10,2).
        const bool top = y >= 2 && y < 4 && x >= 2 && x < 12;
        const bool side = x >= 10 && x < 12 && y >= 2 && y < 10;
        return (top || side) ? 0xFFFF00u : 0;
    });
}

TEST_F(Scene, GeometryQuadKeepsTheDrawBlendMode)
{
    // With blending off, a half-transparent quad replaces the pixels, as any triangle does.
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_NONE));
    const VYN_FColor c = {1, 0, 0, 0.5f};
    const VYN_Vertex tl = {{2, 2}, c, {0, 0}}, tr = {{12, 2}, c, {0, 0}};
    const VYN_Vertex br = {{12, 8}, c, {0, 0}}, bl = {{2, 8}, c, {0, 0}};
    const VYN_Vertex quad[6] = {tl, tr, br, tl, br, bl};
    ASSERT_TRUE(VYN_RenderGeometry(renderer, nullptr, quad, 6, nullptr, 0));

    // The first quad may still be queued when the mode changes. It must keep the mode it was drawn
    // with, and one flush in ExpectScene then shows both results.
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_BLEND));
    VYN_Vertex moved[6];
    for (int i = 0; i < 6; ++i) {
        moved[i] = quad[i];
        // Moving the copy by 20 puts it at x 22 to 31, clear of the first quad, so each blend mode
        // is judged over plain black.
        moved[i].position.x += 20;
    }
    ASSERT_TRUE(VYN_RenderGeometry(renderer, nullptr, moved, 6, nullptr, 0));
    ExpectScene([](int x, int y) -> uint32_t {
        if (y >= 2 && y < 8 && x >= 2 && x < 12) {
            return 0xFF0000u;
        }
        if (y >= 2 && y < 8 && x >= 22 && x < 32) {
            // An alpha of 0.5 over black halves the red, while the unblended quad above keeps its
            // full 0xFF.
            return 0x800000u;
        }
        return 0;
    });
}

TEST_F(Scene, DebugTextDrawsTheGlyphBitsInTheDrawColour)
{
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 0, 0, 255, 255));
    ASSERT_TRUE(VYN_RenderDebugText(renderer, 4, 6, "A \xC3\xA9"));
    ExpectScene([](int x, int y) -> uint32_t {
        auto glyph_pixel = [&](int glyph, int ox) {
            const int gx = x - ox, gy = y - 6;
            // The range tests come first and keep the font table from being read outside its 8
            // rows. Bit 0 of a row is the leftmost pixel, so the row is shifted right by the
            // column.
            return gx >= 0 && gx < 8 && gy >= 0 && gy < 8 && (vyn::draw::kDebugFont[glyph][gy] >> gx & 1);
        };
        // Glyph 32 is the A at x = 4 and glyph 166 the e acute. The space between them takes 8
        // pixels too, so the second starts at 4 + 16 = 20.
        return (glyph_pixel(32, 4) || glyph_pixel(166, 20)) ? 0x0000FFu : 0;
    });
}

TEST_F(Scene, CopyFlipAndTilingReproduceTheTexels)
{
    VYN_Texture *t = Pattern(4, 3);
    ASSERT_NE(t, nullptr) << VYN_GetError();
    const VYN_FRect copy = {1, 1, 4, 3};
    ASSERT_TRUE(VYN_RenderTexture(renderer, t, nullptr, &copy));
    const VYN_FRect flipped = {8, 1, 4, 3};
    ASSERT_TRUE(VYN_RenderTextureRotated(renderer, t, nullptr, &flipped, 0.0, nullptr, VYN_FLIP_HORIZONTAL));
    const VYN_FRect tiles = {1, 10, 10, 6};
    ASSERT_TRUE(VYN_RenderTextureTiled(renderer, t, nullptr, 1.0f, &tiles));
    ExpectScene([](int x, int y) -> uint32_t {
        if (x >= 1 && x < 5 && y >= 1 && y < 4) {
            return PatternColor(x - 1, y - 1);
        }
        if (x >= 8 && x < 12 && y >= 1 && y < 4) {
            // The flip reverses the columns: pixel 8 shows texel 3 and pixel 11 shows texel 0.
            return PatternColor(3 - (x - 8), y - 1);
        }
        if (x >= 1 && x < 11 && y >= 10 && y < 16) {
            // Tiling starts at the corner of the area and not at the surface origin. Ten pixels
            // hold two tiles of 4 and half of a third, so pixel 10 shows texel 9 % 4 = 1.
            return PatternColor((x - 1) % 4, (y - 10) % 3);
        }
        return 0;
    });
}

TEST_F(Scene, NineGridKeepsCornersAndStretchesTheMiddle)
{
    // With borders of one texel, each of the nine pieces is a single texel, so a stretched piece
    // has one flat colour.
    VYN_Texture *t = Pattern(3, 3);
    ASSERT_NE(t, nullptr) << VYN_GetError();
    const VYN_FRect dst = {2, 2, 7, 5};
    ASSERT_TRUE(VYN_RenderTexture9Grid(renderer, t, nullptr, 1, 1, 1, 1, 1.0f, &dst));
    ExpectScene([](int x, int y) -> uint32_t {
        if (x < 2 || x >= 9 || y < 2 || y >= 7) {
            return 0;
        }
        // Columns 2 and 8 are the fixed borders of the 7 pixel wide area, and the five between
        // them repeat the middle texel. Rows work the same way with 2, 6 and the three between.
        const int gx = x == 2 ? 0 : x == 8 ? 2 : 1;
        const int gy = y == 2 ? 0 : y == 6 ? 2 : 1;
        return PatternColor(gx, gy);
    });
}

} // namespace

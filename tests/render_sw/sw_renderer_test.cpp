// The software renderer through the public interface: formats offered, scenes rendered into
// application surfaces and compared with plain statements of the rules.
#include <gtest/gtest.h>

#include <vector>

#define VYN_MAIN_HANDLED
#include "VYN_main.h"
#include "sw_test_util.h"

using namespace swtest;

namespace {

// Renders small scenes through the public renderer calls and compares the resulting pixels with
// literal values, a second rendering or a model computed in the test. Renderer and Texture release
// their handles on scope exit, also when a failed assertion leaves a test early, and the fixture
// shuts the library down after that. Tests that look directly into a surface flush or present
// first, so that the requested drawing has reached it. PatternTexture supplies the shared image
// whose colours reveal which texel was sampled.
struct Renderer {
    VYN_Renderer *r;
    explicit Renderer(VYN_Surface *s) : r(VYN_CreateSoftwareRenderer(s)) {}
    ~Renderer() { VYN_DestroyRenderer(r); }
    operator VYN_Renderer *() const { return r; }
};

// Takes ownership of the handle. Declare it after the renderer it was made with, since locals are
// destroyed in reverse order and the texture then goes first.
struct Texture {
    VYN_Texture *t;
    explicit Texture(VYN_Texture *tex) : t(tex) {}
    ~Texture() { VYN_DestroyTexture(t); }
    operator VYN_Texture *() const { return t; }
};

// TearDown runs after the test body has returned, so the wrapped renderers and textures are
// already destroyed when VYN_Quit is called.
class SwRenderer : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// Reads the list from the renderer's properties up to its zero terminator. A missing property
// yields an empty vector.
std::vector<VYN_PixelFormat> Formats(VYN_Renderer *r)
{
    const VYN_PixelFormat *f = static_cast<const VYN_PixelFormat *>(
        VYN_GetPointerProperty(VYN_GetRendererProperties(r), VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    std::vector<VYN_PixelFormat> out;
    while (f && *f) out.push_back(*f++);
    return out;
}

// Whole vectors are compared, so the order counts as well: the output format first, INDEX8 last.
// Between them come the 8888 formats with the same channel order, and for ABGR1555 also its twin
// without alpha. XRGB8888 is not listed twice when it is itself the output.
TEST_F(SwRenderer, OffersTheOutputFormatItsPartnersAndIndex8)
{
    struct Case {
        VYN_PixelFormat output;
        std::vector<VYN_PixelFormat> expected;
    } cases[] = {
        { VYN_PIXELFORMAT_RGB565,
          { VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_INDEX8 } },
        { VYN_PIXELFORMAT_XRGB8888, { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_INDEX8 } },
        { VYN_PIXELFORMAT_ABGR1555,
          { VYN_PIXELFORMAT_ABGR1555, VYN_PIXELFORMAT_XBGR1555, VYN_PIXELFORMAT_XBGR8888, VYN_PIXELFORMAT_ABGR8888,
            VYN_PIXELFORMAT_INDEX8 } },
        { VYN_PIXELFORMAT_BGR565,
          { VYN_PIXELFORMAT_BGR565, VYN_PIXELFORMAT_XBGR8888, VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_INDEX8 } },
    };
    for (const Case &c : cases) {
        Surf surf(8, 8, c.output);
        Renderer r(surf);
        ASSERT_NE(r.r, nullptr) << VYN_GetError();
        EXPECT_EQ(Formats(r), c.expected) << VYN_GetPixelFormatName(c.output);
    }
}

TEST_F(SwRenderer, RefusesFourCCAndSmallFormats)
{
    Surf index4(8, 8, VYN_PIXELFORMAT_INDEX4LSB);
    // A raw pointer is enough here because no renderer comes into being that would need
    // destroying.
    EXPECT_EQ(VYN_CreateSoftwareRenderer(index4), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unsupported surface format");
}

TEST_F(SwRenderer, BlendedFillOverBlack)
{
    Surf surf(16, 16, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(r, VYN_BLENDMODE_BLEND));
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 255, 0, 0, 128));
    // Covers columns and rows 2 to 5, so (2, 2) and (5, 5) are its corners and (6, 6) is the first
    // pixel beyond it.
    const VYN_FRect rect = { 2, 2, 4, 4 };
    ASSERT_TRUE(VYN_RenderFillRect(r, &rect));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    EXPECT_EQ(Px(surf, 2, 2) & 0xFFFFFF, 0x800000u);
    EXPECT_EQ(Px(surf, 5, 5) & 0xFFFFFF, 0x800000u);
    EXPECT_EQ(Px(surf, 6, 6) & 0xFFFFFF, 0u);
}

// Every draw uses its own colour scale, even when the colour itself did not change.
TEST_F(SwRenderer, color_scale_reaches_pixels)
{
    Surf surf(4, 1, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 200, 100, 50, 255));
    const VYN_FRect a = { 0, 0, 1, 1 }, b = { 1, 0, 1, 1 };
    ASSERT_TRUE(VYN_RenderFillRect(r, &a));
    // Set between two fills with a single flush at the end, so each fill must carry the scale that
    // was current when it was requested. The first stays 200, 100, 50 and the second becomes 100,
    // 50, 25, which is 0x643219.
    ASSERT_TRUE(VYN_SetRenderColorScale(r, 0.5f));
    ASSERT_TRUE(VYN_RenderFillRect(r, &b));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    EXPECT_EQ(Px(surf, 0, 0) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(Px(surf, 1, 0) & 0xFFFFFF, 0x643219u);
}

TEST_F(SwRenderer, ViewportAndClipMoveAndLimitDrawing)
{
    Surf surf(16, 16, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    // The clip is relative to the viewport: 4 + 1 = 5, so it leaves columns and rows 5 and 6 of
    // the surface, four pixels in all.
    const VYN_Rect viewport = { 4, 4, 8, 8 }, clip = { 1, 1, 2, 2 };
    ASSERT_TRUE(VYN_SetRenderViewport(r, &viewport));
    ASSERT_TRUE(VYN_SetRenderClipRect(r, &clip));
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 0, 0, 255, 255));
    // A null rectangle fills the viewport, so the clip alone cuts it down to those four pixels.
    ASSERT_TRUE(VYN_RenderFillRect(r, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    EXPECT_EQ(CountNot(surf, 0), 4);
    EXPECT_EQ(Px(surf, 5, 5), 0xFFu);
    EXPECT_EQ(Px(surf, 6, 6), 0xFFu);
    EXPECT_EQ(Px(surf, 7, 7), 0u);
}

TEST_F(SwRenderer, PolylineClosingOnItsFirstPointDrawsItOnce)
{
    Surf surf(8, 8, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    ASSERT_TRUE(VYN_SetRenderDrawBlendMode(r, VYN_BLENDMODE_ADD));
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 0, 0, 20, 255));
    // The last point repeats the first. With add, any pixel drawn twice, whether the closing point
    // or a shared corner, would reach 40 instead of 20.
    const VYN_FPoint tri[4] = { { 1, 1 }, { 6, 1 }, { 6, 6 }, { 1, 1 } };
    ASSERT_TRUE(VYN_RenderLines(r, tri, 4));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_LE(Px(surf, x, y), 20u) << x << "," << y;
    EXPECT_EQ(Px(surf, 1, 1), 20u);
}

// A 6 x 6 texture of distinct colours with some transparency.
VYN_Texture *PatternTexture(VYN_Renderer *r, VYN_PixelFormat format)
{
    // Painted in ARGB8888 first and then converted, so each requested format shows the same
    // colours. The temporary surfaces are released here, while the returned texture belongs to the
    // caller.
    VYN_Surface *s = VYN_CreateSurface(6, 6, VYN_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t a = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
            // Red gives the column and green the row in steps of 40. The largest values are 200,
            // 200 and 5 * 5 * 7 = 175, so no channel spills into the next.
            SetPx(s, x, y, (a << 24) | ((uint32_t)(x * 40) << 16) | ((uint32_t)(y * 40) << 8) | (uint32_t)(x * y * 7));
        }
    VYN_Texture *t = VYN_CreateTexture(r, format, VYN_TEXTUREACCESS_STATIC, 6, 6);
    VYN_Surface *conv = VYN_ConvertSurface(s, format);
    VYN_UpdateTexture(t, nullptr, conv->pixels, conv->pitch);
    VYN_DestroySurface(conv);
    VYN_DestroySurface(s);
    return t;
}

// A scaled copy partly off the output gives, where visible, the pixels of the same copy
// drawn entirely inside; and only the visible part costs memory.
TEST_F(SwRenderer, offscreen_copy_matches_inside_copy)
{
    struct Case {
        VYN_ScaleMode mode;
        VYN_BlendMode blend;
        VYN_PixelFormat format;
        uint8_t mod;
    } cases[] = {
        { VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_NONE, VYN_PIXELFORMAT_ARGB8888, 255 },
        { VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_BLEND, VYN_PIXELFORMAT_ARGB8888, 200 },
        { VYN_SCALEMODE_LINEAR, VYN_BLENDMODE_NONE, VYN_PIXELFORMAT_ARGB8888, 255 },
        { VYN_SCALEMODE_LINEAR, VYN_BLENDMODE_BLEND, VYN_PIXELFORMAT_ARGB8888, 180 },
        { VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_ADD, VYN_PIXELFORMAT_XRGB8888, 255 },
        { VYN_SCALEMODE_LINEAR, VYN_BLENDMODE_NONE, VYN_PIXELFORMAT_XRGB8888, 255 },
        { VYN_SCALEMODE_PIXELART, VYN_BLENDMODE_MOD, VYN_PIXELFORMAT_ARGB8888, 255 },
    };
    // At 41 x 37 a texel is about 6.8 by 6.2 pixels. With such uneven steps, sampling has to
    // follow the full rectangle; starting again from the visible part would pick other texels.
    const VYN_FRect inside = { 0, 0, 41, 37 };
    // The same size moved by (30, 28), which leaves 18 columns and 20 rows visible.
    const VYN_FRect off = { 30, 28, 41, 37 }; // mostly off the 48 x 48 output
    for (const Case &c : cases) {
        Surf a(48, 48, VYN_PIXELFORMAT_XRGB8888), b(48, 48, VYN_PIXELFORMAT_XRGB8888);
        VYN_FillSurfaceRect(a, nullptr, 0x00304050);
        VYN_FillSurfaceRect(b, nullptr, 0x00304050);
        // Each surface has its own renderer, and each renderer its own copy of the texture.
        Renderer ra(a), rb(b);
        Texture ta(PatternTexture(ra, c.format)), tb(PatternTexture(rb, c.format));
        for (VYN_Texture *t : { ta.t, tb.t }) {
            VYN_SetTextureScaleMode(t, c.mode);
            VYN_SetTextureBlendMode(t, c.blend);
            // Green stays at 255 while red, blue and alpha are scaled, so a modulation applied to
            // the wrong channel changes the picture. A mod of 255 leaves the texture as it is.
            VYN_SetTextureColorMod(t, c.mod, 255, c.mod);
            VYN_SetTextureAlphaMod(t, c.mod);
        }
        ASSERT_TRUE(VYN_RenderTexture(ra, ta, nullptr, &inside));
        ASSERT_TRUE(VYN_RenderTexture(rb, tb, nullptr, &off));
        ASSERT_TRUE(VYN_FlushRenderer(ra));
        ASSERT_TRUE(VYN_FlushRenderer(rb));
        // Walks the visible part of the shifted copy; subtracting (30, 28) finds the matching
        // pixel of the full one.
        for (int y = 28; y < 48; ++y)
            for (int x = 30; x < 48; ++x)
                // The padding byte of XRGB8888 is not part of the colour.
                ASSERT_EQ(Px(b, x, y) & 0xFFFFFF, Px(a, x - 30, y - 28) & 0xFFFFFF) << "case mode " << c.mode << " blend " << c.blend << " at "
                                                               << x << "," << y;
        // Left of and above the copy nothing changed.
        EXPECT_EQ(Px(b, 29, 40), 0x00304050u);
        // Column 29 and row 27 are the last ones before the copy begins, so writing one pixel too
        // early would be seen.
        EXPECT_EQ(Px(b, 40, 27), 0x00304050u);
    }
}

// A zoomed sprite that is almost entirely off the output draws its visible corner without
// needing memory for the whole zoomed image.
TEST_F(SwRenderer, HugeZoomMostlyOffscreenDrawsItsCorner)
{
    Surf surf(32, 32, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    Texture t(PatternTexture(r, VYN_PIXELFORMAT_XRGB8888));
    VYN_SetTextureScaleMode(t, VYN_SCALEMODE_NEAREST);
    // The right and bottom edges lie at -60000 + 60010 = 10. One texel is about 10,000 pixels
    // wide, so the last one fills the visible corner. The complete image at four bytes per pixel
    // would take over 14 GB.
    const VYN_FRect huge = { -60000, -60000, 60010, 60010 };
    ASSERT_TRUE(VYN_RenderTexture(r, t, nullptr, &huge));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    // The bottom-right texel covers the visible 10 x 10 corner.
    EXPECT_EQ(Px(surf, 0, 0), Px(surf, 9, 9));
    // Texel (5, 5) of the pattern: 5 * 40 for red and green, 5 * 5 * 7 for blue.
    EXPECT_EQ(Px(surf, 0, 0) & 0xFFFFFF, (200u << 16) | (200u << 8) | 175u);
    // First pixel past the image on the diagonal, still the cleared background.
    EXPECT_EQ(Px(surf, 10, 10), 0u);
}

// The rotated counterpart: only the part of the zoomed image that reaches the output is built.
TEST_F(SwRenderer, HugeRotatedZoomMostlyOffscreenDrawsItsCorner)
{
    Surf surf(32, 32, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    Texture t(PatternTexture(r, VYN_PIXELFORMAT_XRGB8888));
    VYN_SetTextureScaleMode(t, VYN_SCALEMODE_NEAREST);
    // The image is square and turns about its middle, as no centre is given, so a quarter turn
    // covers the same area and again ends at 10. Each texel is 5000 pixels wide, so one of them
    // fills the whole visible corner.
    const VYN_FRect huge = { -29990, -29990, 30000, 30000 };
    ASSERT_TRUE(VYN_RenderTextureRotated(r, t, nullptr, &huge, 90.0, nullptr, VYN_FLIP_NONE));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    // A clockwise quarter turn brings the top-right texel (column 5, row 0) to the bottom right.
    EXPECT_EQ(Px(surf, 0, 0) & 0xFFFFFF, 200u << 16);
    // The opposite end of the visible corner must show the same texel; its green and blue are 0
    // because it comes from row 0.
    EXPECT_EQ(Px(surf, 9, 9) & 0xFFFFFF, 200u << 16);
    EXPECT_EQ(Px(surf, 10, 10), 0u);
}

// A rotated, flipped, zoomed copy partly off the output matches the same copy drawn inside.
TEST_F(SwRenderer, OffscreenRotatedCopyMatchesInsideCopy)
{
    // The cases combine angles, flips, scale modes and blend modes, among them a quarter turn with
    // both flips at once.
    struct Case {
        double angle;
        VYN_FlipMode flip;
        VYN_ScaleMode mode;
        VYN_BlendMode blend;
    } cases[] = {
        { 30.0, VYN_FLIP_NONE, VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_BLEND },
        { 30.0, VYN_FLIP_HORIZONTAL, VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_NONE },
        { 200.0, VYN_FLIP_VERTICAL, VYN_SCALEMODE_LINEAR, VYN_BLENDMODE_BLEND },
        { 90.0, (VYN_FlipMode)(VYN_FLIP_HORIZONTAL | VYN_FLIP_VERTICAL), VYN_SCALEMODE_NEAREST, VYN_BLENDMODE_ADD },
    };
    const VYN_FRect inside = { 0, 0, 30, 26 }, off = { 36, 40, 30, 26 };
    for (const Case &c : cases) {
        Surf a(64, 64, VYN_PIXELFORMAT_ARGB8888), b(64, 64, VYN_PIXELFORMAT_ARGB8888);
        VYN_FillSurfaceRect(a, nullptr, 0xFF304050u);
        VYN_FillSurfaceRect(b, nullptr, 0xFF304050u);
        Renderer ra(a), rb(b);
        Texture ta(PatternTexture(ra, VYN_PIXELFORMAT_ARGB8888)), tb(PatternTexture(rb, VYN_PIXELFORMAT_ARGB8888));
        // Measured from the corner of the destination rectangle and not its middle, so a pivot
        // lost while clipping would shift the picture.
        const VYN_FPoint center = { 12, 10 };
        for (VYN_Texture *t : { ta.t, tb.t }) {
            VYN_SetTextureScaleMode(t, c.mode);
            VYN_SetTextureBlendMode(t, c.blend);
        }
        // Inside: shifted right and down so that the rotated image stays on the output.
        const VYN_FRect in_place = { inside.x + 16, inside.y + 16, inside.w, inside.h };
        ASSERT_TRUE(VYN_RenderTextureRotated(ra, ta, nullptr, &in_place, c.angle, &center, c.flip));
        ASSERT_TRUE(VYN_RenderTextureRotated(rb, tb, nullptr, &off, c.angle, &center, c.flip));
        ASSERT_TRUE(VYN_FlushRenderer(ra));
        ASSERT_TRUE(VYN_FlushRenderer(rb));
        // Differences are counted and reported once per case, which keeps a failure from printing
        // a line for every pixel.
        int mismatches = 0;
        // Starts ten pixels above and to the left of the unrotated rectangle, because turning
        // moves parts of the image there. The smallest reference position is (6, 6), so the
        // lookups stay on the surface.
        for (int y = 40 - 10; y < 64; ++y)
            for (int x = 36 - 10; x < 64; ++x) mismatches += Px(b, x, y) != Px(a, x - 20, y - 24);
        EXPECT_EQ(mismatches, 0) << "angle " << c.angle << " flip " << c.flip;
    }
}

// Blended copies of a static ARGB texture (kept run-length encoded) at unscaled size, drawn
// across every edge of the output: each covered pixel follows the encoded-blend rule and the
// rest of the output is untouched.
TEST_F(SwRenderer, StaticBlendedSpritesClipAtEveryEdge)
{
    constexpr int kW = 41, kH = 29, kTw = 23, kTh = 13;
    for (VYN_PixelFormat output : { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_XBGR8888 }) {
        Surf surf(kW, kH, output);
        // The wrapping multiplication gives a varied background, and the mask leaves the top byte
        // 0. Pixels touched by a sprite are later expected to have 0xFF there, so the two can be
        // told apart.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) SetPx(surf, x, y, 0x00FFFFFFu & (0x9E3779B9u * (uint32_t)(y * kW + x + 1)));
        // Holds the expected output. It starts as a copy of the surface and receives each sprite
        // in drawing order.
        std::vector<uint32_t> model(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) model[y * kW + x] = Px(surf, x, y);
        Renderer r(surf);
        Texture t(VYN_CreateTexture(r, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, kTw, kTh));
        std::vector<uint32_t> px(kTw * kTh);
        for (int y = 0; y < kTh; ++y) {
            // Alpha 0 falls on diagonals, and every third row is opaque from column 5 on.
            // Elsewhere alpha is 1 + n % 254, so it stays between 1 and 254 and counts as
            // translucent.
            for (int x = 0; x < kTw; ++x) {
                // Transparent, opaque and translucent runs of many lengths.
                const uint32_t a = (x + y) % 11 == 0 ? 0 : y % 3 == 0 && x > 4 ? 255 : 1 + (uint32_t)(x * 37 + y * 11) % 254;
                px[y * kTw + x] = (a << 24) | (0xFFFFFFu & (0x85EBCA6Bu * (uint32_t)(y * kTw + x + 7)));
            }
        }
        ASSERT_TRUE(VYN_UpdateTexture(t, nullptr, px.data(), kTw * 4));
        ASSERT_TRUE(VYN_SetTextureBlendMode(t, VYN_BLENDMODE_BLEND));
        const VYN_PixelFormatDetails *df = VYN_GetPixelFormatDetails(output);
        // The first four positions cross the four corners of the 41 x 29 output, the last two lie
        // fully inside. Those two overlap, so the later one blends over an earlier result.
        const int at[][2] = { { -7, -5 }, { 30, -3 }, { -11, 20 }, { 27, 22 }, { 9, 8 }, { 12, 10 } };
        for (const auto &p : at) {
            const VYN_FRect dst = { (float)p[0], (float)p[1], (float)kTw, (float)kTh };
            ASSERT_TRUE(VYN_RenderTexture(r, t, nullptr, &dst));
            for (int y = 0; y < kTh; ++y) {
                for (int x = 0; x < kTw; ++x) {
                    const int ox = p[0] + x, oy = p[1] + y;
                    const uint32_t s = px[y * kTw + x], a = s >> 24;
                    // Fully transparent texels leave the pixel untouched, its top byte included;
                    // parts beyond the output have no model entry.
                    if (ox < 0 || oy < 0 || ox >= kW || oy >= kH || a == 0) continue;
                    // Moves the ARGB channels to the bit positions of the output, so the loop
                    // below can blend byte by byte for both channel orders.
                    const uint32_t sp = (((s >> 16) & 0xFF) << df->Rshift) | (((s >> 8) & 0xFF) << df->Gshift) |
                                        ((s & 0xFF) << df->Bshift);
                    uint32_t &d = model[oy * kW + ox];
                    // Every pixel that is drawn gets a top byte of 0xFF, even in these layouts
                    // without alpha, and the final comparison includes that byte.
                    uint32_t out = 0xFF000000u;
                    for (int sh = 0; sh < 24; sh += 8) {
                        const int sc = (sp >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
                        // Opaque texels are copied, because the shift would fall short: 255 over 0
                        // at alpha 255 gives 65025 >> 8 = 254. For a darker source the shift
                        // rounds down: 0 over 255 at alpha 128 gives -32640 >> 8 = -128, so 127.
                        out |= (uint32_t)(a == 255 ? sc : dc + (((sc - dc) * (int)a) >> 8)) << sh;
                    }
                    d = out;
                }
            }
        }
        // All six copies are requested before this flush, so the comparison is made against the
        // model after the last sprite.
        ASSERT_TRUE(VYN_FlushRenderer(r));
        int mismatches = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) mismatches += Px(surf, x, y) != model[y * kW + x];
        EXPECT_EQ(mismatches, 0) << "output " << VYN_GetPixelFormatName(output);
    }
}

TEST_F(SwRenderer, QuarterTurnCopiesTexelsExactly)
{
    Surf surf(8, 8, VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    Texture t(VYN_CreateTexture(r, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 2, 1));
    const uint32_t px[2] = { 0xFF112233u, 0xFF445566u };
    // The pitch of 8 bytes is one row of two four-byte texels.
    ASSERT_TRUE(VYN_UpdateTexture(t, nullptr, px, 8));
    VYN_SetTextureBlendMode(t, VYN_BLENDMODE_NONE);
    const VYN_FRect dst = { 2, 2, 2, 1 };
    // Relative to the destination corner, so the pivot on the surface is (3, 3). The first texel's
    // middle (2.5, 2.5) turns to (3.5, 2.5), which is pixel (3, 2); the second ends up at (3, 3).
    const VYN_FPoint center = { 1, 1 };
    ASSERT_TRUE(VYN_RenderTextureRotated(r, t, nullptr, &dst, 90.0, &center, VYN_FLIP_NONE));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    // Turned clockwise about (1, 1): the two texels stand in a column at x = 2 + 1.
    EXPECT_EQ(CountNot(surf, 0), 2);
    EXPECT_EQ(Px(surf, 3, 2), 0xFF112233u);
    EXPECT_EQ(Px(surf, 3, 3), 0xFF445566u);
}

// Blend mode none replaces the covered area, alpha included, and leaves the rest alone.
TEST_F(SwRenderer, RotatedCopyWithoutBlendingReplacesCoveredPixels)
{
    Surf surf(32, 32, VYN_PIXELFORMAT_ARGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0xFF0000FFu);
    Renderer r(surf);
    Texture t(VYN_CreateTexture(r, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STREAMING, 16, 16));
    // Uniform half-transparent red, so every well-covered pixel should give the same result
    // wherever it was sampled.
    std::vector<uint32_t> px(16 * 16, 0x80FF0000u);
    ASSERT_TRUE(VYN_UpdateTexture(t, nullptr, px.data(), 64));
    VYN_SetTextureBlendMode(t, VYN_BLENDMODE_NONE);
    VYN_SetTextureScaleMode(t, VYN_SCALEMODE_NEAREST);
    // Turned by 45 degrees about its middle (16, 16), the square becomes a diamond reaching about
    // 11.3 pixels along each axis. Pixel (9, 9) is inside the upright square but outside the
    // diamond: its middle is 6.5 + 6.5 = 13 away, counted along the axes.
    const VYN_FRect dst = { 8, 8, 16, 16 };
    ASSERT_TRUE(VYN_RenderTextureRotated(r, t, nullptr, &dst, 45.0, nullptr, VYN_FLIP_NONE));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    uint8_t cr, cg, cb, ca;
    VYN_ReadSurfacePixel(surf, 16, 16, &cr, &cg, &cb, &ca);
    EXPECT_EQ(ca, 0x80);  // the texture's alpha replaced the opaque background
    EXPECT_EQ(cb, 0);     // nothing of the blue background remains
    EXPECT_GT(cr, 0x70);  // the colour arrives (added with its alpha)
    EXPECT_EQ(Px(surf, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Px(surf, 31, 31), 0xFF0000FFu);
    EXPECT_EQ(Px(surf, 9, 9), 0xFF0000FFu); // the rotated square's corner area stays
}

TEST_F(SwRenderer, TargetTextureRendersAndReadsBack)
{
    Surf surf(8, 8, VYN_PIXELFORMAT_XRGB8888);
    VYN_FillSurfaceRect(surf, nullptr, 0);
    Renderer r(surf);
    Texture target(VYN_CreateTexture(r, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_TARGET, 4, 4));
    ASSERT_TRUE(VYN_SetRenderTarget(r, target));
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 10, 20, 30, 255));
    ASSERT_TRUE(VYN_RenderClear(r));
    // Taken while the target is still selected, so it shows the 4 x 4 texture and not the 8 x 8
    // output; the width check tells them apart. The returned surface has to be destroyed by the
    // caller.
    VYN_Surface *read = VYN_RenderReadPixels(r, nullptr);
    ASSERT_NE(read, nullptr) << VYN_GetError();
    EXPECT_EQ(read->w, 4);
    EXPECT_EQ(Px(read, 3, 3), 0xFF0A141Eu);
    VYN_DestroySurface(read);
    // A null target switches back to the output surface, which must happen before the texture is
    // drawn there.
    ASSERT_TRUE(VYN_SetRenderTarget(r, nullptr));
    // Covers columns and rows 2 to 5: (5, 5) is its last pixel and (1, 1) lies just outside.
    const VYN_FRect dst = { 2, 2, 4, 4 };
    ASSERT_TRUE(VYN_RenderTexture(r, target, nullptr, &dst));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    EXPECT_EQ(Px(surf, 5, 5) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(Px(surf, 1, 1), 0u);
}

// Textured geometry with wrap: a 2 x 2 texture repeats across a square with coordinates 0..2.
TEST_F(SwRenderer, WrappedGeometryRepeatsTheTexture)
{
    // Not cleared first, because the square covers all 16 pixels.
    Surf surf(4, 4, VYN_PIXELFORMAT_XRGB8888);
    Renderer r(surf);
    Texture t(VYN_CreateTexture(r, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_STATIC, 2, 2));
    const uint32_t px[4] = { 0x11, 0x22, 0x33, 0x44 };
    ASSERT_TRUE(VYN_UpdateTexture(t, nullptr, px, 8));
    ASSERT_TRUE(VYN_SetRenderTextureAddressMode(r, VYN_TEXTURE_ADDRESS_WRAP, VYN_TEXTURE_ADDRESS_WRAP));
    // White vertex colours leave the texels unchanged.
    const VYN_FColor w = { 1, 1, 1, 1 };
    // Coordinates run from 0 to 2 over four pixels, so a pixel advances by 0.5, exactly one texel.
    // The middle of pixel (2, 2) has coordinate 1.25, which wraps to 0.25 and reads 0x11 again;
    // pixel (3, 3) has 1.75, wraps to 0.75 and reads 0x44.
    const VYN_Vertex v[4] = { { { 0, 0 }, w, { 0, 0 } }, { { 4, 0 }, w, { 2, 0 } }, { { 4, 4 }, w, { 2, 2 } },
                              { { 0, 4 }, w, { 0, 2 } } };
    // Two triangles share the diagonal from vertex 0 to vertex 2.
    const int idx[6] = { 0, 1, 2, 0, 2, 3 };
    ASSERT_TRUE(VYN_RenderGeometry(r, t, v, 4, idx, 6));
    ASSERT_TRUE(VYN_FlushRenderer(r));
    EXPECT_EQ(Px(surf, 0, 0), 0x11u);
    EXPECT_EQ(Px(surf, 3, 0), 0x22u);
    EXPECT_EQ(Px(surf, 2, 2), 0x11u);
    EXPECT_EQ(Px(surf, 3, 3), 0x44u);
}

// A window renderer draws into the window's framebuffer surface and follows its size.
TEST_F(SwRenderer, WindowRendererFollowsTheFramebuffer)
{
    // The driver hint has to be in place before VYN_Init, which is when the video driver is
    // chosen.
    VYN_SetHint("VYN_VIDEO_DRIVER", "dummy");
    VYN_SetMainReady();
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    VYN_Window *window = VYN_CreateWindow("sw", 16, 8, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_Renderer *r = VYN_CreateRenderer(window, "software");
    ASSERT_NE(r, nullptr) << VYN_GetError();
    // The vsync request stands in for an unset hint only while the framebuffer is made.
    const char *hint = VYN_GetHint(VYN_HINT_RENDER_VSYNC);
    EXPECT_TRUE(hint == nullptr || *hint == '\0') << hint;
    int w = 0, h = 0;
    ASSERT_TRUE(VYN_GetRenderOutputSize(r, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 1, 2, 3, 255));
    ASSERT_TRUE(VYN_RenderClear(r));
    ASSERT_TRUE(VYN_RenderPresent(r));
    VYN_Surface *fb = VYN_GetWindowSurface(window);
    ASSERT_NE(fb, nullptr);
    // The bottom right pixel of the 16 x 8 window, so the clear must have reached the full extent.
    EXPECT_EQ(Px(fb, 15, 7) & 0xFFFFFF, 0x010203u);

    ASSERT_TRUE(VYN_SetWindowSize(window, 20, 10));
    // Events are pumped after the resize and before the size is queried, so the renderer has had
    // the chance to learn of the change.
    VYN_PumpEvents();
    ASSERT_TRUE(VYN_GetRenderOutputSize(r, &w, &h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    ASSERT_TRUE(VYN_SetRenderDrawColor(r, 4, 5, 6, 255));
    ASSERT_TRUE(VYN_RenderClear(r));
    // Read back without presenting, so this shows what the renderer has drawn, not what the window
    // displays.
    VYN_Surface *read = VYN_RenderReadPixels(r, nullptr);
    ASSERT_NE(read, nullptr) << VYN_GetError();
    EXPECT_EQ(read->w, 20);
    // Pixel (19, 9) lies outside the former 16 x 8 area, so a framebuffer of the old size could
    // not supply it.
    EXPECT_EQ(Px(read, 19, 9) & 0xFFFFFF, 0x040506u);
    VYN_DestroySurface(read);
    // Both handles are raw pointers in this test and are released by hand, the renderer before the
    // window it draws into.
    VYN_DestroyRenderer(r);
    VYN_DestroyWindow(window);
}

} // namespace

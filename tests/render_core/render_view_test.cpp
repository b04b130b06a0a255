// Viewport, clip, scale, logical presentation and coordinate conversion.
#include "render_fixture.h"

namespace {

// One row of the table: an output size, a logical size, a mode, and the rectangle expected in
// output pixels.
struct PresentationCase {
    int out_w, out_h, lw, lh;
    VYN_RendererLogicalPresentation mode;
    VYN_FRect dst;
};

} // namespace

// TEST_P needs a class with a parameter interface. The plain TEST_F cases below stay on
// RenderSurfaceTest, so they run once and not once per table row.
class LogicalPresentationTest : public RenderSurfaceTest, public ::testing::WithParamInterface<PresentationCase> {};

TEST_P(LogicalPresentationTest, DestinationRect)
{
    const PresentationCase &c = GetParam();
    MakeRenderer(c.out_w, c.out_h);
    ASSERT_TRUE(VYN_SetRenderLogicalPresentation(renderer, c.lw, c.lh, c.mode)) << VYN_GetError();
    // No row expects -1, so a getter that returned true without writing the rectangle would still
    // fail the comparisons.
    VYN_FRect dst = { -1, -1, -1, -1 };
    ASSERT_TRUE(VYN_GetRenderLogicalPresentationRect(renderer, &dst));
    EXPECT_FLOAT_EQ(dst.x, c.dst.x);
    EXPECT_FLOAT_EQ(dst.y, c.dst.y);
    EXPECT_FLOAT_EQ(dst.w, c.dst.w);
    EXPECT_FLOAT_EQ(dst.h, c.dst.h);
}

// Letterbox takes the smaller of 1920/640 = 3 and 1080/480 = 2.25, giving 1440x1080 centred at x =
// (1920 - 1440) / 2 = 240. Overscan takes the larger, 3, so the height becomes 1440 and y = (1080
// - 1440) / 2 = -180. Integer scale rounds the smaller ratio down: 720/200 = 3.6 becomes 3, giving
// 900x600 with margins of 190 and 60.
INSTANTIATE_TEST_SUITE_P(
    RenderPresentation, LogicalPresentationTest,
    ::testing::Values(
        PresentationCase{ 1920, 1080, 640, 480, VYN_LOGICAL_PRESENTATION_LETTERBOX, { 240, 0, 1440, 1080 } },
        PresentationCase{ 1920, 1080, 640, 480, VYN_LOGICAL_PRESENTATION_OVERSCAN, { 0, -180, 1920, 1440 } },
        PresentationCase{ 1920, 1080, 640, 480, VYN_LOGICAL_PRESENTATION_STRETCH, { 0, 0, 1920, 1080 } },
        PresentationCase{ 1280, 720, 300, 200, VYN_LOGICAL_PRESENTATION_INTEGER_SCALE, { 190, 60, 900, 600 } },
        // Smaller output than the logical size: factor 1, negative offsets.
        PresentationCase{ 200, 100, 400, 300, VYN_LOGICAL_PRESENTATION_INTEGER_SCALE, { -100, -100, 400, 300 } },
        PresentationCase{ 320, 200, 64, 64, VYN_LOGICAL_PRESENTATION_DISABLED, { 0, 0, 320, 200 } }));

TEST_F(RenderSurfaceTest, LetterboxCoordinatesRoundTrip)
{
    MakeRenderer(1920, 1080);
    ASSERT_TRUE(VYN_SetRenderLogicalPresentation(renderer, 640, 480, VYN_LOGICAL_PRESENTATION_LETTERBOX));
    float x = 0, y = 0;
    // The left bar is 240 wide, and 720 / 2.25 = 320 is the logical centre. Leaving out the bar
    // offset would give 960 / 2.25, about 427.
    ASSERT_TRUE(VYN_RenderCoordinatesFromWindow(renderer, 240 + 720, 540, &x, &y));
    EXPECT_FLOAT_EQ(x, 320);
    EXPECT_FLOAT_EQ(y, 240);
    float wx = 0, wy = 0;
    ASSERT_TRUE(VYN_RenderCoordinatesToWindow(renderer, 320, 240, &wx, &wy));
    EXPECT_FLOAT_EQ(wx, 960);
    EXPECT_FLOAT_EQ(wy, 540);
    int w = 0, h = 0;
    // Under a logical presentation the reported size is that of the letterboxed area, without the
    // bars, and not the full 1920x1080.
    ASSERT_TRUE(VYN_GetCurrentRenderOutputSize(renderer, &w, &h));
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 1080);
}

TEST_F(RenderSurfaceTest, ViewportAndClipState)
{
    MakeRenderer(100, 80);
    VYN_Rect r;
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2.0f, 4.0f));
    // The viewport is reported in scaled units: 100 / 2 = 50 and 80 / 4 = 20. Unequal factors
    // would expose swapped axes.
    ASSERT_TRUE(VYN_GetRenderViewport(renderer, &r));
    EXPECT_EQ(r.w, 50);
    EXPECT_EQ(r.h, 20);
    // Changing the scale alters the reported viewport size but does not count as setting a
    // viewport.
    EXPECT_FALSE(VYN_RenderViewportSet(renderer));

    const VYN_Rect negative = { 0, 0, -2, 5 };
    EXPECT_FALSE(VYN_SetRenderViewport(renderer, &negative));
    EXPECT_STREQ(VYN_GetError(), "rect has a negative size");
    const VYN_Rect vp = { 1, 2, 10, 5 };
    ASSERT_TRUE(VYN_SetRenderViewport(renderer, &vp));
    EXPECT_TRUE(VYN_RenderViewportSet(renderer));

    const VYN_Rect clip = { 3, 4, 5, 6 };
    ASSERT_TRUE(VYN_SetRenderClipRect(renderer, &clip));
    EXPECT_TRUE(VYN_RenderClipEnabled(renderer));
    // The rectangle that the viewport setter rejects is accepted here and switches clipping off,
    // after which the stored clip reads back as zeros.
    ASSERT_TRUE(VYN_SetRenderClipRect(renderer, &negative));
    EXPECT_FALSE(VYN_RenderClipEnabled(renderer));
    ASSERT_TRUE(VYN_GetRenderClipRect(renderer, &r));
    // The bitwise OR is zero only when the four fields are all zero.
    EXPECT_EQ(r.x | r.y | r.w | r.h, 0);
}

TEST_F(RenderSurfaceTest, ConvertsMouseEventOfOwnWindowOnly)
{
    MakeRenderer(64, 64);
    // With a scale of 2 a converted x would be 5, so the unchanged 10 below proves that the event
    // was skipped. At scale 1 the two outcomes would look the same.
    ASSERT_TRUE(VYN_SetRenderScale(renderer, 2.0f, 2.0f));
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_MOUSE_MOTION;
    event.motion.windowID = 7; // a surface renderer has no window
    event.motion.x = 10;
    // An event for another window is not an error: the call succeeds and leaves the coordinates
    // alone.
    ASSERT_TRUE(VYN_ConvertEventToRenderCoordinates(renderer, &event));
    EXPECT_FLOAT_EQ(event.motion.x, 10);
}

TEST_F(RenderSurfaceTest, DrawStateGettersRound)
{
    MakeRenderer(4, 4);
    // 0.5 * 255 = 127.5 rounds up to 128, while 2.0 and -1.0 are clamped to 255 and 0 when read
    // back as bytes.
    ASSERT_TRUE(VYN_SetRenderDrawColorFloat(renderer, 0.5f, 2.0f, -1.0f, 1.0f));
    uint8_t r, g, b, a;
    ASSERT_TRUE(VYN_GetRenderDrawColor(renderer, &r, &g, &b, &a));
    EXPECT_EQ(r, 128);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 255);
    // An invalid mode is reported as a bad parameter. The value tried next is refused as
    // unsupported instead, so callers can tell the two apart.
    EXPECT_FALSE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_INVALID));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'blendMode' is invalid");
    // The software renderer knows only the predefined modes.
    EXPECT_FALSE(VYN_SetRenderDrawBlendMode(renderer, 0x05110511u));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_TRUE(VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_MUL));
}

TEST_F(RenderSurfaceTest, VsyncWithoutWindowOnlyOff)
{
    MakeRenderer(4, 4);
    EXPECT_TRUE(VYN_SetRenderVSync(renderer, 0));
    EXPECT_FALSE(VYN_SetRenderVSync(renderer, 1));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

TEST_F(RenderSurfaceTest, PresentOnTargetFails)
{
    MakeRenderer(8, 8);
    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(target, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target)) << VYN_GetError();
    EXPECT_EQ(VYN_GetRenderTarget(renderer), target);
    EXPECT_FALSE(VYN_RenderPresent(renderer));
    EXPECT_STREQ(VYN_GetError(), "You can't present on a render target");
    // Back on the default target the same renderer presents again, so the failure above came from
    // the bound texture alone.
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, nullptr));
    EXPECT_TRUE(VYN_RenderPresent(renderer));
}

// The command queue as a backend sees it, through a recording driver.
#include "recording_driver.h"
#include "render_fixture.h"
#include "render/render_window_hooks.h"

using render_test::Recording;
using render_test::RecordingDriver;
using render_test::TheRecording;

// Gives each test a window on the dummy video driver whose renderer is the recording backend, with
// an empty recording at the start. Tests draw through the public calls, flush, and then look at
// what reached the backend.
class RenderQueueTest : public RenderWindowTest {
protected:
    VYN_Window *window = nullptr;
    VYN_Renderer *renderer = nullptr;
    // Refers to the process-wide recording, so assigning to rec overwrites that object and the
    // driver callbacks see the change.
    Recording &rec = TheRecording();

    void SetUp() override
    {
        RenderWindowTest::SetUp();
        // A full reset and not Clear, because Clear leaves the failure flags and the creation
        // count as they were. A flag left set by an earlier test would break the creation below.
        rec = Recording();
        // Has to come before the renderer is created, since "recording" is not among the built-in
        // drivers.
        VYN_TestRegisterRenderDriver(&RecordingDriver);
        window = VYN_CreateWindow("q", 64, 48, WindowFlags());
        ASSERT_NE(window, nullptr) << VYN_GetError();
        renderer = VYN_CreateRenderer(window, "recording");
        ASSERT_NE(renderer, nullptr) << VYN_GetError();
        // Runs whatever creation queued and then forgets it, so the counts in a test cover only
        // that test's own calls.
        ASSERT_TRUE(VYN_FlushRenderer(renderer));
        rec.Clear();
    }
    // The renderer goes first, while its driver is still registered and video is still up. It is
    // null when setup stopped early or when a test ended with a refused creation, hence the check.
    void TearDown() override
    {
        if (renderer) {
            VYN_DestroyRenderer(renderer);
        }
        VYN_TestRegisterRenderDriver(nullptr);
        RenderWindowTest::TearDown();
    }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual VYN_WindowFlags WindowFlags() const { return 0; }
};

// The draw colour is queued only when it differs from the last one queued, so two fills share one
// colour command. That memory lasts until the flush: the next batch must repeat colour and
// viewport even though neither changed, and it carries the next generation number.
TEST_F(RenderQueueTest, SameColourQueuesOneSetDrawColourPerFlush)
{
    ASSERT_TRUE(VYN_SetRenderDrawColor(renderer, 255, 0, 0, 255));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(renderer));
    EXPECT_EQ(rec.Count(RENDERCMD_SETDRAWCOLOR), 1);
    EXPECT_EQ(rec.Count(RENDERCMD_FILL_RECTS), 2);
    const uint32_t first_generation = rec.commands.front().generation;

    rec.Clear();
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(renderer));
    EXPECT_EQ(rec.Count(RENDERCMD_SETDRAWCOLOR), 1) << "a flush forgets the queued colour";
    EXPECT_EQ(rec.Count(RENDERCMD_SETVIEWPORT), 1);
    EXPECT_EQ(rec.commands.front().generation, first_generation + 1);
}

// The draw colour itself stays the same here. A check that compared only the colour would skip the
// second command and draw the second fill with the old scale.
TEST_F(RenderQueueTest, ColourScaleChangeQueuesColourAgain)
{
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_SetRenderColorScale(renderer, 0.5f));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(renderer));
    ASSERT_EQ(rec.Count(RENDERCMD_SETDRAWCOLOR), 2);
    float last_scale = 0;
    // Commands are in queue order, so the value left after the loop belongs to the second colour
    // command.
    for (const auto &c : rec.commands) {
        if (c.kind == RENDERCMD_SETDRAWCOLOR) {
            last_scale = c.color_scale;
        }
    }
    EXPECT_FLOAT_EQ(last_scale, 0.5f);
}

// The command is already in the queue when the backend refuses it. It stays there as a no-op, so
// the backend never sees a fill without vertices, and the following fill is unaffected.
TEST_F(RenderQueueTest, FailedQueueCallBecomesNoOp)
{
    rec.fail_next_fill = true;
    EXPECT_FALSE(VYN_RenderFillRect(renderer, nullptr));
    EXPECT_STREQ(VYN_GetError(), "recording: fill refused");
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(renderer));
    EXPECT_EQ(rec.Count(RENDERCMD_NO_OP), 1);
    EXPECT_EQ(rec.Count(RENDERCMD_FILL_RECTS), 1);
}

// A queued draw must see the pixels the texture had when it was queued, so updating that texture
// has to run the queue first. The idle texture is in no queued command and causes no run. After
// the flush nothing refers to the used texture either, so its second update leaves the count at 1.
// All three updates reach the backend.
TEST_F(RenderQueueTest, ModifyingPendingTextureFlushesFirstOnce)
{
    VYN_Texture *used = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 4, 4);
    VYN_Texture *idle = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_STATIC, 4, 4);
    ASSERT_NE(used, nullptr);
    ASSERT_NE(idle, nullptr);
    // Sixteen pixels of 4 bytes for a 4x4 texture, which makes the pitch passed below 4 * 4 = 16
    // bytes.
    uint32_t pixels[16] = {};
    ASSERT_TRUE(VYN_RenderTexture(renderer, used, nullptr, nullptr));
    ASSERT_TRUE(VYN_UpdateTexture(idle, nullptr, pixels, 16));
    EXPECT_EQ(rec.runs, 0) << "an idle texture needs no flush";
    ASSERT_TRUE(VYN_UpdateTexture(used, nullptr, pixels, 16));
    EXPECT_EQ(rec.runs, 1);
    ASSERT_TRUE(VYN_UpdateTexture(used, nullptr, pixels, 16));
    EXPECT_EQ(rec.runs, 1);
    EXPECT_EQ(rec.texture_updates, 3);
}

// Offsets are in bytes. The first 3 bytes start at 0; the next request is padded from 3 up to 16
// and ends at 32. Adding 5000 needs 5032 bytes, so the capacity doubles from 2048 to 4096 and then
// to 8192, and the new block starts at 32 because no alignment was asked for.
TEST_F(RenderQueueTest, VertexArenaAlignsAndDoubles)
{
    size_t first = 99;
    ASSERT_NE(VYN_AllocateRenderVertices(renderer, 3, 0, &first), nullptr);
    EXPECT_EQ(first, 0u);
    auto *aligned = static_cast<uint8_t *>(VYN_AllocateRenderVertices(renderer, 16, 16, &first));
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(first, 16u);
    // Compared before the next request, because growing the buffer may move it and leave this
    // pointer stale.
    EXPECT_EQ(aligned, static_cast<uint8_t *>(renderer->vertex_data) + 16);
    EXPECT_EQ(renderer->vertex_data_allocation, 2048u);
    ASSERT_NE(VYN_AllocateRenderVertices(renderer, 5000, 0, &first), nullptr);
    EXPECT_EQ(first, 32u);
    EXPECT_EQ(renderer->vertex_data_allocation, 8192u);
    EXPECT_EQ(renderer->vertex_data_used, 5032u);
}

// A failed present must not stick: once the flag is off the next one succeeds. The backend was
// called both times, hence the count of 2.
TEST_F(RenderQueueTest, FailedPresentIsReported)
{
    rec.fail_present = true;
    EXPECT_FALSE(VYN_RenderPresent(renderer));
    EXPECT_STREQ(VYN_GetError(), "recording: present failed");
    rec.fail_present = false;
    EXPECT_TRUE(VYN_RenderPresent(renderer));
    EXPECT_EQ(rec.presents, 2);
}

// The recording driver installs no vsync callback. An interval of 1 is then simulated by the core
// and 0 switches the simulation off, while 2 is refused as unsupported.
TEST_F(RenderQueueTest, VsyncFallsBackToSimulation)
{
    EXPECT_TRUE(VYN_SetRenderVSync(renderer, 1));
    EXPECT_TRUE(renderer->simulate_vsync);
    int vsync = 0;
    ASSERT_TRUE(VYN_GetRenderVSync(renderer, &vsync));
    EXPECT_EQ(vsync, 1);
    EXPECT_FALSE(VYN_SetRenderVSync(renderer, 2));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    EXPECT_TRUE(VYN_SetRenderVSync(renderer, 0));
    EXPECT_FALSE(renderer->simulate_vsync);
}

// A refused driver in the list is tried once and the next name is used. When it is the only name,
// the backend's own error must come through, and "Recording" also shows that case is ignored.
TEST_F(RenderQueueTest, FailedDriverLeavesNextChoice)
{
    VYN_DestroyRenderer(renderer);
    renderer = nullptr;
    rec.fail_create = true;
    // SetUp has already created one renderer, and Clear does not touch this count.
    rec.creates = 0;
    VYN_SetHint("VYN_RENDER_DRIVER", "recording,software");
    renderer = VYN_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    EXPECT_EQ(rec.creates, 1);
    EXPECT_STREQ(VYN_GetRendererName(renderer), "software");
    VYN_DestroyRenderer(renderer);
    VYN_SetHint("VYN_RENDER_DRIVER", "Recording");
    renderer = VYN_CreateRenderer(window, nullptr);
    EXPECT_EQ(renderer, nullptr);
    EXPECT_STREQ(VYN_GetError(), "recording: refused");
}

// Repeats the setup with a window that is never shown. Only tests written for this fixture run
// with it; those of the base fixture are not repeated.
class RenderHiddenQueueTest : public RenderQueueTest {
protected:
    VYN_WindowFlags WindowFlags() const override { return VYN_WINDOW_HIDDEN; }
};

// Work aimed at a hidden window is thrown away, yet the calls still report success. Work aimed at
// a target texture must run as usual. The final count of one fill shows that the earlier window
// fill was dropped and not merely postponed.
TEST_F(RenderHiddenQueueTest, DropsWindowWorkButRunsTargetWork)
{
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_RenderPresent(renderer));
    EXPECT_EQ(rec.runs, 0);
    EXPECT_EQ(rec.presents, 0);

    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, VYN_TEXTUREACCESS_TARGET, 4, 4);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_FlushRenderer(renderer));
    EXPECT_EQ(rec.runs, 1);
    EXPECT_EQ(rec.Count(RENDERCMD_FILL_RECTS), 1);
}

// The window already has the renderer made in SetUp, so a second one is refused. The registered
// driver is put ahead of the four built-in ones, which gives five entries with "recording" at
// index 0.
TEST_F(RenderQueueTest, RendererDriversIncludeRegisteredOne)
{
    EXPECT_EQ(VYN_CreateRenderer(window, "recording"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Renderer already associated with window");
    EXPECT_EQ(VYN_GetNumRenderDrivers(), 5);
    EXPECT_STREQ(VYN_GetRenderDriver(0), "recording");
}

// Two native indexed textures with one palette share one backend palette.
TEST(RenderPaletteSharing, OneBackendPalettePerPalette)
{
    VYN_Surface *surface = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888);
    VYN_Renderer *renderer = VYN_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << VYN_GetError();
    VYN_Palette *palette = VYN_CreatePalette(256);
    VYN_Texture *a = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_INDEX8, VYN_TEXTUREACCESS_STATIC, 2, 2);
    VYN_Texture *b = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_INDEX8, VYN_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(a, nullptr) << VYN_GetError();
    ASSERT_NE(b, nullptr);
    // An indexed texture has no colours until a palette is set, so drawing it has to fail.
    EXPECT_FALSE(VYN_RenderTexture(renderer, a, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Texture doesn't have a palette");
    ASSERT_TRUE(VYN_SetTexturePalette(a, palette));
    ASSERT_TRUE(VYN_SetTexturePalette(b, palette));
    const void *found = nullptr;
    ASSERT_TRUE(HashTable_Find(renderer->palettes, palette, &found));
    const RenderPalette *shared = static_cast<const RenderPalette *>(found);
    // One count for each texture using the palette. It drops to 1 with the first texture, and the
    // entry leaves the table with the second, after which this pointer must not be read.
    EXPECT_EQ(shared->refcount, 2);
    VYN_DestroyTexture(a);
    EXPECT_EQ(shared->refcount, 1);
    VYN_DestroyTexture(b);
    EXPECT_FALSE(HashTable_Find(renderer->palettes, palette, &found));
    VYN_DestroyPalette(palette);
    VYN_DestroyRenderer(renderer);
    VYN_DestroySurface(surface);
    VYN_Quit();
}

// Hiding and showing after creation must switch drawing off and on again. The tests make no
// explicit flush: presenting runs the queue itself, so a shown window gives one run and one
// present.
TEST_F(RenderQueueTest, VisibilityFollowsWindowEvents)
{
    ASSERT_TRUE(VYN_HideWindow(window));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_RenderPresent(renderer));
    EXPECT_EQ(rec.runs, 0);
    EXPECT_EQ(rec.presents, 0);
    ASSERT_TRUE(VYN_ShowWindow(window));
    ASSERT_TRUE(VYN_RenderFillRect(renderer, nullptr));
    ASSERT_TRUE(VYN_RenderPresent(renderer));
    EXPECT_EQ(rec.runs, 1);
    EXPECT_EQ(rec.presents, 1);
}

// The texture framebuffer never renders through "software": with that list it takes the
// first other driver, here the recording one.
class RenderTextureFramebufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hints and driver registration precede VYN_Init and the window, so they are in place when
        // the framebuffer picks its renderer.
        VYN_SetMainReady();
        VYN_SetHint("VYN_VIDEO_DRIVER", "offscreen");
        VYN_SetHint("VYN_RENDER_DRIVER", "software");
        TheRecording() = Recording();
        VYN_TestRegisterRenderDriver(&RecordingDriver);
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    }
    void TearDown() override
    {
        // Shutdown comes before the driver is removed, because a test that stops early leaves a
        // window whose renderer still uses that driver.
        VYN_Quit();
        VYN_TestRegisterRenderDriver(nullptr);
    }
};

TEST_F(RenderTextureFramebufferTest, WindowSurfaceThroughStreamingTexture)
{
    VYN_Window *window = VYN_CreateWindow("fb", 6, 5, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    VYN_Surface *surface = VYN_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr) << VYN_GetError();
    EXPECT_EQ(surface->format, VYN_PIXELFORMAT_ARGB8888);
    // Six pixels of 4 bytes each, with no padding at the end of a row.
    EXPECT_EQ(surface->pitch, 24);
    VYN_Renderer *renderer = VYN_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    EXPECT_STREQ(VYN_GetRendererName(renderer), "recording");

    // Covers rows 1 and 2 of the 5, which costs one texture upload and one present. The later
    // rectangle starts at row 9, below the window, so it succeeds without doing either.
    const VYN_Rect band = { 0, 1, 6, 2 };
    ASSERT_TRUE(VYN_UpdateWindowSurfaceRects(window, &band, 1)) << VYN_GetError();
    EXPECT_EQ(TheRecording().texture_updates, 1);
    EXPECT_EQ(TheRecording().presents, 1);
    const VYN_Rect outside = { 0, 9, 6, 2 };
    ASSERT_TRUE(VYN_UpdateWindowSurfaceRects(window, &outside, 1));
    EXPECT_EQ(TheRecording().presents, 1) << "no covered row, nothing to upload";
    VYN_DestroyWindow(window);
}

// The backend returns ARGB8888 for any read-back, but the target has no alpha channel, so the core
// has to label the result with the target's own format. Otherwise a caller would take the unused
// byte for alpha.
TEST_F(RenderQueueTest, ReadBackOfOpaqueTargetIsRelabelled)
{
    VYN_Texture *target = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_XRGB8888, VYN_TEXTUREACCESS_TARGET, 3, 2);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(VYN_SetRenderTarget(renderer, target));
    VYN_Surface *read = VYN_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(read, nullptr) << VYN_GetError();
    EXPECT_EQ(read->format, VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(read->w, 3);
    EXPECT_FLOAT_EQ(VYN_GetFloatProperty(VYN_GetSurfaceProperties(read), VYN_PROP_SURFACE_SDR_WHITE_POINT_FLOAT, 0), 1.0f);
    VYN_DestroySurface(read);

    ASSERT_TRUE(VYN_SetRenderTarget(renderer, nullptr));
    read = VYN_RenderReadPixels(renderer, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->format, VYN_PIXELFORMAT_ARGB8888) << "the window's read-back is left as it came";
    VYN_DestroySurface(read);
}

// The arguments are checked in order: the create info, then its shader, then the renderer's GPU
// device, which a recording renderer does not have.
TEST_F(RenderQueueTest, GPURenderStateNeedsShaderAndDevice)
{
    EXPECT_EQ(VYN_CreateGPURenderState(renderer, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'createinfo' is invalid");
    VYN_GPURenderStateCreateInfo info;
    VYN_zero(info);
    EXPECT_EQ(VYN_CreateGPURenderState(renderer, &info), nullptr);
    EXPECT_STREQ(VYN_GetError(), "A fragment_shader is required");
    // Only needs to be non-null to get past the shader check; the call ends at the missing device.
    info.fragment_shader = reinterpret_cast<VYN_GPUShader *>(&info);
    EXPECT_EQ(VYN_CreateGPURenderState(renderer, &info), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Renderer isn't associated with a GPU device");
}

// Colour and alpha factors are compared separately because they can differ within one mode:
// VYN_BLENDMODE_BLEND scales source colour by source alpha but takes source alpha with factor one.
TEST(RenderBlendModeFields, PredefinedModesExpand)
{
    struct Case {
        VYN_BlendMode mode;
        VYN_BlendFactor src_color, dst_color, src_alpha, dst_alpha;
        VYN_BlendOperation op;
    } cases[] = {
        { VYN_BLENDMODE_BLEND, VYN_BLENDFACTOR_SRC_ALPHA, VYN_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, VYN_BLENDFACTOR_ONE,
          VYN_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, VYN_BLENDOPERATION_ADD },
        { VYN_BLENDMODE_MOD, VYN_BLENDFACTOR_ZERO, VYN_BLENDFACTOR_SRC_COLOR, VYN_BLENDFACTOR_ZERO,
          VYN_BLENDFACTOR_ONE, VYN_BLENDOPERATION_ADD },
        { 0x05110522u, VYN_BLENDFACTOR_ONE, VYN_BLENDFACTOR_SRC_ALPHA, VYN_BLENDFACTOR_ZERO,
          VYN_BLENDFACTOR_SRC_ALPHA, VYN_BLENDOPERATION_SUBTRACT },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_GetBlendModeSrcColorFactor(c.mode), c.src_color) << c.mode;
        EXPECT_EQ(VYN_GetBlendModeDstColorFactor(c.mode), c.dst_color) << c.mode;
        EXPECT_EQ(VYN_GetBlendModeSrcAlphaFactor(c.mode), c.src_alpha) << c.mode;
        EXPECT_EQ(VYN_GetBlendModeDstAlphaFactor(c.mode), c.dst_alpha) << c.mode;
        EXPECT_EQ(VYN_GetBlendModeColorOperation(c.mode), c.op) << c.mode;
    }
}

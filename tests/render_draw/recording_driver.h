// A render backend that records what the drawing calls queue, so tests can check the
// commands the primitives choose without rasterising anything.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "VYN_internal.h"
#include "render/render_internal.h"

namespace rec {

// One corner of a recorded triangle. u and v stay zero when the draw has no texture.
struct Vertex {
    float x, y, u, v;
    VYN_FColor c;
};

// One record serves all the draw hooks, and each hook fills just the fields it receives. The
// defaults show that a field was not set, so a test should check the type before it reads the
// others.
struct Cmd {
    RenderCommandType type;
    std::vector<VYN_FPoint> points;
    std::vector<VYN_FRect> rects;
    VYN_FRect src{}, dst{};
    double angle = 0;
    VYN_FPoint center{};
    int flip = 0;
    float scale_x = 1, scale_y = 1;
    VYN_Texture *texture = nullptr;
    std::vector<Vertex> verts;  // expanded through the indices, three per triangle
    VYN_TextureAddressMode mode_u = VYN_TEXTURE_ADDRESS_INVALID, mode_v = VYN_TEXTURE_ADDRESS_INVALID;
    VYN_BlendMode blend = VYN_BLENDMODE_INVALID;
    VYN_FColor color{};
};

// The defaults describe a backend with each ability present. Create reads the switches once, when
// a renderer is made, so changing them later does not alter its hooks.
struct Config {
    bool fill_rects = true;
    bool copy = true;
    bool copy_ex = true;
    bool geometry = true;
    bool software = false;
    bool npot_wrap_unsupported = false;
    int output_w = 200, output_h = 100;
};

// Both variables are inline, so the test sources that include this header share one config and one
// log when linked into the same program.
inline Config config;
inline std::vector<Cmd> log;

// Adds a record with the state found in each draw command and returns it for the hook to complete.
// The reference points into the vector and must not be kept past the next push.
inline Cmd &Start(RenderCommand *cmd)
{
    Cmd c;
    c.type = cmd->command;
    c.texture = cmd->data.draw.texture;
    c.blend = cmd->data.draw.blend;
    c.color = cmd->data.draw.color;
    log.push_back(c);
    return log.back();
}

// Answers from the config and not from the window. The fixture creates its window with the same
// numbers, so the two agree.
inline bool OutputSize(VYN_Renderer *, int *w, int *h)
{
    *w = config.output_w;
    *h = config.output_h;
    return true;
}
inline bool CreateTexture(VYN_Renderer *, VYN_Texture *, VYN_PropertiesID) { return true; }
inline bool QueueNothing(VYN_Renderer *, RenderCommand *) { return true; }
inline bool DrawPoints(VYN_Renderer *, RenderCommand *cmd, const VYN_FPoint *p, int n)
{
    Start(cmd).points.assign(p, p + n);
    return true;
}
// Lines are stored in the same way as points, and the command type alone tells them apart in the
// log.
inline bool DrawLines(VYN_Renderer *r, RenderCommand *cmd, const VYN_FPoint *p, int n) { return DrawPoints(r, cmd, p, n); }
inline bool FillRects(VYN_Renderer *, RenderCommand *cmd, const VYN_FRect *rects, int n)
{
    Start(cmd).rects.assign(rects, rects + n);
    return true;
}
inline bool Copy(VYN_Renderer *, RenderCommand *cmd, VYN_Texture *, const VYN_FRect *src, const VYN_FRect *dst)
{
    Cmd &c = Start(cmd);
    c.src = *src;
    c.dst = *dst;
    return true;
}
inline bool CopyEx(VYN_Renderer *, RenderCommand *cmd, VYN_Texture *, const VYN_FRect *src, const VYN_FRect *dst,
                   double angle, const VYN_FPoint *center, VYN_FlipMode flip, float sx, float sy)
{
    Cmd &c = Start(cmd);
    c.src = *src;
    c.dst = *dst;
    c.angle = angle;
    c.center = *center;
    c.flip = flip;
    c.scale_x = sx;
    c.scale_y = sy;
    return true;
}
// Resolves indices and byte strides while queueing, so tests see a plain list of corners whatever
// layout the caller used. For example, indices {0,1,2,0,2,3} over four vertices are stored as six.
inline bool Geometry(VYN_Renderer *, RenderCommand *cmd, VYN_Texture *texture, const float *xy, int xy_stride,
                     const VYN_FColor *color, int color_stride, const float *uv, int uv_stride, int num_vertices,
                     const void *indices, int num_indices, int size_indices, float sx, float sy)
{
    Cmd &c = Start(cmd);
    c.scale_x = sx;
    c.scale_y = sy;
    c.mode_u = cmd->data.draw.texture_address_mode_u;
    c.mode_v = cmd->data.draw.texture_address_mode_v;
    // Without indices the vertices are used in their own order, so their number is the count.
    const int count = indices ? num_indices : num_vertices;
    for (int i = 0; i < count; ++i) {
        int j = i;
        if (indices) {
            // The index size is given in bytes; sizes other than 4 and 2 are read as single bytes.
            j = size_indices == 4 ? (int)((const uint32_t *)indices)[i]
              : size_indices == 2 ? ((const uint16_t *)indices)[i]
                                  : ((const uint8_t *)indices)[i];
        }
        EXPECT_LT(j, num_vertices);
        Vertex v{};
        const float *p = (const float *)((const char *)xy + j * xy_stride);
        v.x = p[0];
        v.y = p[1];
        // The coordinates are read only for textured draws, because an untextured one need not
        // supply any.
        if (texture) {
            const float *t = (const float *)((const char *)uv + j * uv_stride);
            v.u = t[0];
            v.v = t[1];
        }
        // A colour stride of 0 is valid and gives each vertex the first colour.
        v.c = *(const VYN_FColor *)((const char *)color + j * color_stride);
        c.verts.push_back(v);
    }
    return true;
}
// Records are made when a command is queued, so running the queue has nothing left to do and tests
// need no flush before they read the log.
inline bool Run(VYN_Renderer *, RenderCommand *, void *, size_t) { return true; }
inline void DestroyTexture(VYN_Renderer *, VYN_Texture *) {}
inline void DestroyRenderer(VYN_Renderer *) {}
inline bool UpdateTexture(VYN_Renderer *, VYN_Texture *, const VYN_Rect *, const void *, int) { return true; }
inline bool SetRenderTarget(VYN_Renderer *, VYN_Texture *) { return true; }

// Fills the renderer's hook table from the config. A null hook is how the renderer learns that an
// ability is missing, and this is what forces the fallback paths in the tests.
inline bool Create(VYN_Renderer *r, VYN_Window *, VYN_PropertiesID props)
{
    r->name = "recorder";
    r->GetOutputSize = OutputSize;
    r->CreateTexture = CreateTexture;
    r->QueueSetViewport = QueueNothing;
    r->QueueSetDrawColor = QueueNothing;
    r->QueueDrawPoints = DrawPoints;
    r->QueueDrawLines = DrawLines;
    r->QueueFillRects = config.fill_rects ? FillRects : nullptr;
    r->QueueCopy = config.copy ? Copy : nullptr;
    r->QueueCopyEx = config.copy_ex ? CopyEx : nullptr;
    r->QueueGeometry = config.geometry ? Geometry : nullptr;
    r->RunCommandQueue = Run;
    r->UpdateTexture = UpdateTexture;
    r->SetRenderTarget = SetRenderTarget;
    r->DestroyTexture = DestroyTexture;
    r->DestroyRenderer = DestroyRenderer;
    r->software = config.software;
    r->npot_texture_wrap_unsupported = config.npot_wrap_unsupported;
    return VYN_SetupRendererColorspace(r, props) && VYN_AddSupportedTextureFormat(r, VYN_PIXELFORMAT_ARGB8888) &&
           VYN_AddSupportedTextureFormat(r, VYN_PIXELFORMAT_RGBA8888);
}

// The name must match the one passed to VYN_CreateRenderer, which is how the fixture asks for this
// backend.
inline const RenderDriver driver = {Create, "recorder"};

// Video on the dummy driver, one window and a recording renderer per case.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.clear();
        // Runs before the window and the renderer are made, because the output size and the hooks
        // are taken from the config at that point.
        Configure(config);
        VYN_SetMainReady();
        // The hint has to be set before VYN_Init, which picks the video driver.
        VYN_SetHint("VYN_VIDEO_DRIVER", "dummy");
        ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
        window = VYN_CreateWindow("draw", config.output_w, config.output_h, 0);
        ASSERT_NE(window, nullptr) << VYN_GetError();
        // The driver must be registered before the next call can find it by name.
        VYN_TestRegisterRenderDriver(&driver);
        renderer = VYN_CreateRenderer(window, "recorder");
        ASSERT_NE(renderer, nullptr) << VYN_GetError();
        // Fixes the line method to 0, so the expected commands do not depend on the method the
        // renderer starts with. Tests of other methods set it themselves.
        renderer->line_method = 0;
        log.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has failed, so either pointer can still be null here.
        if (renderer) {
            VYN_DestroyRenderer(renderer);
        }
        if (window) {
            VYN_DestroyWindow(window);
        }
        VYN_TestRegisterRenderDriver(nullptr);
        VYN_Quit();
        // The config is shared between tests, so without this reset an ability switched off by one
        // fixture would stay off for the next.
        config = Config{};
        log.clear();
    }
    // Tests change the backend's abilities here before the renderer is made.
    virtual void Configure(Config &) {}

    // The recorded draws (state commands are not recorded).
    std::vector<Cmd> Draws() const { return log; }

    VYN_Window *window = nullptr;
    VYN_Renderer *renderer = nullptr;
};

} // namespace rec

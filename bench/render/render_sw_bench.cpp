// The software renderer on a 1920x1080 XRGB8888 target against pixman and cairo:
// 10,000 blended 64x64 ARGB sprites (pixman OVER), 10,000 blended 64x64 filled rectangles
// (pixman fills), 100,000 small flat triangles (pixman triangles) and 100,000 short
// 1-pixel lines (cairo strokes). Before timing, the sprite
// and fill outputs of both sides are compared pixel by pixel; after timing the ratios
// (reference time / renderer time) are printed.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "VYN.h"

namespace {

// The rectangles are drawn at SpriteAt(), so kRects has to equal kSprites for the item counts to
// be right; the triangles share LineAt() and kLines in the same way.
constexpr int kW = 1920, kH = 1080, kSprite = 64, kSprites = 10000, kRects = 10000, kLines = 100000;

struct Placement {
    int x, y;
};

// Deterministic positions (a small LCG), sprites fully inside the target.
std::vector<Placement> Placements(int n, int w, int h, uint32_t seed)
{
    std::vector<Placement> out(n);
    uint32_t s = seed;
    // The low bits of a generator modulo 2^32 repeat after short periods, so the lowest eight are
    // dropped.
    auto next = [&]() { s = s * 1664525u + 1013904223u; return s >> 8; };
    for (auto &p : out) {
        // The largest result is kW - w - 1; for w = 64 that is 1855, so the sprite reaches column
        // 1918 at most. w and h must be smaller than the target, or the modulus would be zero or
        // wrap.
        p.x = (int)(next() % (uint32_t)(kW - w));
        p.y = (int)(next() % (uint32_t)(kH - h));
    }
    return out;
}

// A 64x64 straight-alpha ARGB sprite: a soft disc with a colour ramp.
std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> px(kSprite * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double dx = x - 31.5, dy = y - 31.5, d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls linearly from the centre at (31.5, 31.5): the four nearest pixels have d
            // = 0.707 and get 249, and those 32 or further away get 0. No pixel is fully opaque.
            const int a = d >= 32 ? 0 : (int)(255 * (1.0 - d / 32));
            px[y * kSprite + x] = ((uint32_t)a << 24) | ((uint32_t)(x * 4) << 16) | ((uint32_t)(y * 4) << 8) | 0x60;
        }
    return px;
}

// The same sprite premultiplied, as pixman wants it.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t> &px)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        auto ch = [&](int sh) { return (((px[i] >> sh) & 0xFF) * a + 127) / 255; };
        out[i] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
    return out;
}

const uint32_t kBackground = 0x00203040;

// Owns a surface, a software renderer that draws into it, and one texture. The drawing methods end
// with a flush, so Clear can write to the surface directly and Pixels can be read between calls
// without queued drawing landing later.
struct SoftwareScene {
    VYN_Surface *surface = nullptr;
    VYN_Renderer *renderer = nullptr;
    VYN_Texture *sprite = nullptr;
    explicit SoftwareScene(VYN_TextureAccess access = VYN_TEXTUREACCESS_STATIC)
    {
        surface = VYN_CreateSurface(kW, kH, VYN_PIXELFORMAT_XRGB8888);
        renderer = VYN_CreateSoftwareRenderer(surface);
        sprite = VYN_CreateTexture(renderer, VYN_PIXELFORMAT_ARGB8888, access, kSprite, kSprite);
        const std::vector<uint32_t> px = SpritePixels();
        VYN_UpdateTexture(sprite, nullptr, px.data(), kSprite * 4);
        // Straight-alpha blending, the counterpart of pixman's OVER on the premultiplied sprite.
        VYN_SetTextureBlendMode(sprite, VYN_BLENDMODE_BLEND);
        VYN_SetTextureScaleMode(sprite, VYN_SCALEMODE_NEAREST);
    }
    ~SoftwareScene()
    {
        // Reverse order of creation: the texture was made by the renderer, and the renderer draws
        // into the surface.
        VYN_DestroyTexture(sprite);
        VYN_DestroyRenderer(renderer);
        VYN_DestroySurface(surface);
    }
    void Clear() { VYN_FillSurfaceRect(surface, nullptr, kBackground); }
    void Sprites(const std::vector<Placement> &at)
    {
        for (const Placement &p : at) {
            const VYN_FRect dst = { (float)p.x, (float)p.y, (float)kSprite, (float)kSprite };
            VYN_RenderTexture(renderer, sprite, nullptr, &dst);
        }
        // Inside the timed method, so that drawing the renderer has queued is part of the
        // measurement.
        VYN_FlushRenderer(renderer);
    }
    void Fills(const std::vector<Placement> &at)
    {
        VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_BLEND);
        VYN_SetRenderDrawColor(renderer, 200, 100, 50, 128);
        for (const Placement &p : at) {
            const VYN_FRect r = { (float)p.x, (float)p.y, (float)kSprite, (float)kSprite };
            VYN_RenderFillRect(renderer, &r);
        }
        VYN_FlushRenderer(renderer);
    }
    void Lines(const std::vector<Placement> &at)
    {
        VYN_SetRenderDrawBlendMode(renderer, VYN_BLENDMODE_NONE);
        VYN_SetRenderDrawColor(renderer, 250, 250, 250, 255);
        for (size_t i = 0; i < at.size(); ++i) {
            const float x = (float)at[i].x, y = (float)at[i].y;
            // The offsets reach 22 and 16, within the 24 by 18 margin LineAt() keeps. They repeat
            // every 23 * 17 = 391 lines, the first of which has length zero.
            VYN_RenderLine(renderer, x, y, x + (float)(i % 23), y + (float)(i % 17));
        }
        VYN_FlushRenderer(renderer);
    }
    // Small flat triangles (about 16 pixels each): one geometry call per triangle.
    void Triangles(const std::vector<Placement> &at)
    {
        const VYN_FColor color = { 0.2f, 0.9f, 0.4f, 1.0f };
        for (size_t i = 0; i < at.size(); ++i) {
            const float x = (float)at[i].x, y = (float)at[i].y;
            const VYN_Vertex v[3] = { { { x, y }, color, { 0, 0 } },
                                      { { x + 8.0f, y + 1.0f }, color, { 0, 0 } },
                                      { { x + 2.0f, y + 5.0f }, color, { 0, 0 } } };
            VYN_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
        }
        VYN_FlushRenderer(renderer);
    }
    const uint32_t *Pixels() const { return static_cast<const uint32_t *>(surface->pixels); }
    int Stride() const { return surface->pitch / 4; }
};

// The pixman images use the memory of the two vectors without copying it, so the vectors must not
// be resized while the images exist. The destructor drops the images before the vectors are freed.
struct PixmanScene {
    std::vector<uint32_t> buffer;
    std::vector<uint32_t> sprite_px;
    pixman_image_t *target = nullptr, *sprite = nullptr;
    PixmanScene() : buffer((size_t)kW * kH), sprite_px(Premultiplied(SpritePixels()))
    {
        target = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, buffer.data(), kW * 4);
        sprite = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, sprite_px.data(), kSprite * 4);
    }
    ~PixmanScene()
    {
        pixman_image_unref(sprite);
        pixman_image_unref(target);
    }
    void Clear() { std::fill(buffer.begin(), buffer.end(), kBackground); }
    void Sprites(const std::vector<Placement> &at)
    {
        for (const Placement &p : at) {
            pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, target, 0, 0, 0, 0, p.x, p.y, kSprite, kSprite);
        }
    }
    void Triangles(const std::vector<Placement> &at)
    {
        pixman_color_t c = { (uint16_t)(0.2 * 65535), (uint16_t)(0.9 * 65535), (uint16_t)(0.4 * 65535), 65535 };
        pixman_image_t *solid = pixman_image_create_solid_fill(&c);
        for (size_t i = 0; i < at.size(); ++i) {
            const double x = at[i].x, y = at[i].y;
            const pixman_triangle_t t = { { pixman_double_to_fixed(x), pixman_double_to_fixed(y) },
                                          { pixman_double_to_fixed(x + 8), pixman_double_to_fixed(y + 1) },
                                          { pixman_double_to_fixed(x + 2), pixman_double_to_fixed(y + 5) } };
            // The a1 mask format turns antialiasing off. One triangle per call matches the
            // renderer, which gets one geometry call per triangle.
            pixman_composite_triangles(PIXMAN_OP_OVER, solid, target, PIXMAN_a1, 0, 0, 0, 0, 1, &t);
        }
        pixman_image_unref(solid);
    }
    // Multiplying by 257 widens 8 bits to 16 (255 * 257 = 65535). The premultiplied red is 200 *
    // 128 / 255, about 100.
    void Fills(const std::vector<Placement> &at)
    {
        // 200, 100, 50 at alpha 128, premultiplied, in 16-bit components.
        const pixman_color_t color = { (uint16_t)(100 * 257), (uint16_t)(50 * 257), (uint16_t)(25 * 257),
                                       (uint16_t)(128 * 257) };
        std::vector<pixman_rectangle16_t> rects(at.size());
        for (size_t i = 0; i < at.size(); ++i) {
            rects[i] = { (int16_t)at[i].x, (int16_t)at[i].y, (uint16_t)kSprite, (uint16_t)kSprite };
        }
        // One call per rectangle, as the renderer gets one draw call per rectangle.
        for (const pixman_rectangle16_t &r : rects) pixman_image_fill_rectangles(PIXMAN_OP_OVER, target, &color, 1, &r);
    }
};

// Draws into its own buffer, which cairo uses without copying. RGB24 takes 32 bits per pixel with
// the top byte unused, the same layout as XRGB8888.
struct CairoScene {
    std::vector<uint32_t> buffer;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    CairoScene() : buffer((size_t)kW * kH)
    {
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(buffer.data()),
                                                      CAIRO_FORMAT_RGB24, kW, kH, kW * 4);
        cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 250 / 255.0, 250 / 255.0, 250 / 255.0);
    }
    ~CairoScene()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void Lines(const std::vector<Placement> &at)
    {
        for (size_t i = 0; i < at.size(); ++i) {
            // cairo's whole coordinates lie on pixel corners, so half a pixel is added to run the
            // lines through pixel centres.
            const double x = at[i].x + 0.5, y = at[i].y + 0.5;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + (double)(i % 23), y + (double)(i % 17));
        }
        // The loop gathers the lines in one path, each as its own subpath, and a single stroke
        // draws them. cairo_stroke also clears the path, so the next call starts empty.
        cairo_stroke(cr);
        cairo_surface_flush(surface);
    }
};

// Largest per-channel difference between the two outputs.
int MaxDifference(const SoftwareScene &a, const PixmanScene &b, long *differing)
{
    int worst = 0;
    *differing = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = a.Pixels()[y * a.Stride() + x], q = b.buffer[(size_t)y * kW + x];
            int d = 0;
            // Shifts 0, 8 and 16 compare blue, green and red; the top byte is unused in both
            // formats and left out. The casts to int keep a negative difference from wrapping.
            for (int sh = 0; sh < 24; sh += 8) d = std::max(d, std::abs((int)((p >> sh) & 0xFF) - (int)((q >> sh) & 0xFF)));
            worst = std::max(worst, d);
            *differing += d != 0;
        }
    }
    return worst;
}

const std::vector<Placement> &SpriteAt()
{
    // Created once, so both sides get the same positions. CheckOutputs makes the first call,
    // before the timing starts.
    static const std::vector<Placement> at = Placements(kSprites, kSprite, kSprite, 1);
    return at;
}
const std::vector<Placement> &LineAt()
{
    // 24 by 18 leaves room for the longest line offsets and for the 8 by 5 triangles drawn at the
    // same positions.
    static const std::vector<Placement> at = Placements(kLines, 24, 18, 7);
    return at;
}

void BM_Sprites_Software(benchmark::State &state)
{
    SoftwareScene scene;
    for (auto _ : state) {
        // Sprites overlap: 10,000 * 64 * 64 pixels are about 20 layers over the target. Clearing
        // gives each iteration the same background, and pausing keeps the clear out of the result.
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
        scene.Sprites(SpriteAt());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites_Software)->Unit(benchmark::kMillisecond);

// The same with a streaming texture (static textures are run-length encoded).
void BM_Sprites_Software_Streaming(benchmark::State &state)
{
    SoftwareScene scene(VYN_TEXTUREACCESS_STREAMING);
    for (auto _ : state) {
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
        scene.Sprites(SpriteAt());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites_Software_Streaming)->Unit(benchmark::kMillisecond);

void BM_Sprites_Pixman(benchmark::State &state)
{
    PixmanScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
        scene.Sprites(SpriteAt());
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Sprites_Pixman)->Unit(benchmark::kMillisecond);

void BM_FillRects_Software(benchmark::State &state)
{
    SoftwareScene scene;
    // No clear between iterations, here and in the pixman version, so later fills blend over
    // earlier results.
    for (auto _ : state) scene.Fills(SpriteAt());
    state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_FillRects_Software)->Unit(benchmark::kMillisecond);

void BM_FillRects_Pixman(benchmark::State &state)
{
    PixmanScene scene;
    for (auto _ : state) scene.Fills(SpriteAt());
    state.SetItemsProcessed(state.iterations() * kRects);
}
BENCHMARK(BM_FillRects_Pixman)->Unit(benchmark::kMillisecond);

void BM_Triangles_Software(benchmark::State &state)
{
    SoftwareScene scene;
    for (auto _ : state) scene.Triangles(LineAt());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Triangles_Software)->Unit(benchmark::kMillisecond);

void BM_Triangles_Pixman(benchmark::State &state)
{
    PixmanScene scene;
    for (auto _ : state) scene.Triangles(LineAt());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Triangles_Pixman)->Unit(benchmark::kMillisecond);

void BM_Lines_Software(benchmark::State &state)
{
    SoftwareScene scene;
    // The lines are opaque, so drawing over the previous iteration leaves the same pixels.
    for (auto _ : state) scene.Lines(LineAt());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Lines_Software)->Unit(benchmark::kMillisecond);

void BM_Lines_Cairo(benchmark::State &state)
{
    CairoScene scene;
    for (auto _ : state) scene.Lines(LineAt());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Lines_Cairo)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of every benchmark for the ratios: the median when
// repetitions are asked for (--benchmark_repetitions), else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by function name, which main() uses to look the times up. medians records the names
    // whose time is already a median.
    std::map<std::string, double> times;
    std::map<std::string, bool> medians;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[name] = r.GetAdjustedRealTime();
                medians[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                // Repetitions overwrite one another until the median arrives; after that, single
                // runs are ignored. Adjusted times are in the benchmark's unit, milliseconds for
                // those compared here, so the ratios need no conversion.
                times[name] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// One layer of sprites side by side: differences here are per-blend rounding only.
std::vector<Placement> Grid()
{
    std::vector<Placement> at;
    // 1920 / 64 gives 30 columns and 1080 / 64 gives 16 whole rows, so 480 sprites; the bottom 56
    // pixel rows stay background.
    for (int y = 0; y + kSprite <= kH; y += kSprite)
        for (int x = 0; x + kSprite <= kW; x += kSprite) at.push_back({ x, y });
    return at;
}

// Prints the differences and leaves judging them to the reader: no threshold stops the benchmarks.
void CheckOutputs()
{
    {
        SoftwareScene sw;
        PixmanScene px;
        long differing = 0;
        sw.Clear();
        px.Clear();
        sw.Sprites(Grid());
        px.Sprites(Grid());
        const int worst = MaxDifference(sw, px, &differing);
        std::printf("sprites, one layer:          largest channel difference %d, %ld pixels differ\n", worst,
                    differing);
    }
    SoftwareScene sw;
    PixmanScene px;
    long differing = 0;
    sw.Clear();
    px.Clear();
    // These positions overlap, so rounding differences can build up from layer to layer, unlike in
    // the grid.
    sw.Sprites(SpriteAt());
    px.Sprites(SpriteAt());
    int worst = MaxDifference(sw, px, &differing);
    std::printf("sprites (static texture):    largest channel difference %d, %ld pixels differ\n", worst, differing);
    {
        SoftwareScene streaming(VYN_TEXTUREACCESS_STREAMING);
        streaming.Clear();
        streaming.Sprites(SpriteAt());
        // px still holds the sprites drawn for the static comparison, so this block has to run
        // before the clears below.
        worst = MaxDifference(streaming, px, &differing);
        std::printf("sprites (streaming texture): largest channel difference %d, %ld pixels differ\n", worst, differing);
    }
    sw.Clear();
    px.Clear();
    sw.Fills(SpriteAt());
    px.Fills(SpriteAt());
    worst = MaxDifference(sw, px, &differing);
    std::printf("fills:                       largest channel difference %d, %ld pixels differ\n", worst, differing);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the flags are parsed, so the comparison also runs when a filter selects no
    // benchmark.
    CheckOutputs();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char *ref, const char *ours) {
        const auto a = reporter.times.find(ref), b = reporter.times.find(ours);
        // Benchmarks left out by a filter have no time, and their ratio is skipped rather than
        // printed.
        if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
            // Above 1 the renderer is faster: 12 ms for the reference and 8 ms for the renderer
            // print 1.50x.
            std::printf("%-22s / %-22s = %.2fx\n", ref, ours, a->second / b->second);
        }
    };
    ratio("BM_Sprites_Pixman", "BM_Sprites_Software");
    ratio("BM_Sprites_Pixman", "BM_Sprites_Software_Streaming");
    ratio("BM_FillRects_Pixman", "BM_FillRects_Software");
    ratio("BM_Triangles_Pixman", "BM_Triangles_Software");
    ratio("BM_Lines_Cairo", "BM_Lines_Software");
    benchmark::Shutdown();
    // The scenes are local to functions that have returned, so their handles are already destroyed
    // here.
    VYN_Quit();
    return 0;
}

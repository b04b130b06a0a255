// The fill and scaling row kernels on their own (linked from the library's objects), against
// the surface entry points that still run the per-pixel loops. Outputs are
// compared with the entry points' before timing.
#include "VYN.h"
#include "VYN_internal.h"
#include "pixels/blit/blit_kernels.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

struct Image {
    int w, h, pitch;
    uint8_t *data;
    // The pitch isn't rounded here, so widths should be multiples of 16, which keeps the size a
    // multiple of 64 as aligned_alloc requires: 960 * 4 = 3840 = 60 * 64.
    Image(int width, int height) : w(width), h(height), pitch(width * 4)
    {
        data = static_cast<uint8_t *>(std::aligned_alloc(64, (size_t)pitch * h));
        uint32_t seed = 5;
        for (size_t i = 0; i < (size_t)pitch * h; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The base value repeats every 251 pixels, so in a 1920-wide image it shifts by 163
            // from one row to the next, and the seed's top three bits add 0 to 7. The sum can
            // reach 257, which wraps to 1. Alpha bytes vary just as the colour bytes do.
            data[i] = (uint8_t)((i / 4) % 251 + (seed >> 29));
        }
    }
    ~Image() { std::free(data); }
    bool operator==(const Image &o) const { return std::memcmp(data, o.data, (size_t)pitch * h) == 0; }
};

const Image &Source(int which)
{
    static Image up(kW / 2, kH / 2), down(kW * 2, kH * 2);
    return which ? down : up;
}

// range(0): 0 = 2x up, 1 = 0.5x down; range(1): 0 = nearest, 1 = bilinear
void BM_ScaleKernel(benchmark::State &state)
{
    const Image &src = Source((int)state.range(0));
    const bool linear = state.range(1) != 0;
    Image out(kW, kH), ref(kW, kH);
    VYN_Surface *s = VYN_CreateSurfaceFrom(src.w, src.h, VYN_PIXELFORMAT_ARGB8888, src.data, src.pitch);
    VYN_Surface *d = VYN_CreateSurfaceFrom(kW, kH, VYN_PIXELFORMAT_ARGB8888, ref.data, ref.pitch);
    // Alpha varies in this source, so with blending on, ref's old content would mix into the
    // result and the kernels' plain scaling could not match it.
    VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_NONE);
    VYN_BlitSurfaceScaled(s, nullptr, d, nullptr, linear ? VYN_SCALEMODE_LINEAR : VYN_SCALEMODE_NEAREST);
    // The check and the timed loop share this lambda, so the call that is timed is the one that
    // was compared.
    auto run = [&] {
        if (linear) {
            Blit_StretchLinearRows(src.data, src.pitch, src.w, src.h, out.data, out.pitch, kW, kH);
        } else {
            Blit_StretchNearestRows(src.data, src.pitch, src.w, src.h, out.data, out.pitch, kW, kH, 4);
        }
    };
    run();
    if (!(out == ref)) state.SkipWithError("kernel differs from VYN_BlitSurfaceScaled");
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kW * kH);
    state.SetLabel(std::string(linear ? "bilinear " : "nearest ") + (state.range(0) ? "0.5x" : "2x"));
    VYN_DestroySurface(s);
    VYN_DestroySurface(d);
}

void BM_FillKernel(benchmark::State &state)
{
    const int bpp = (int)state.range(0);
    Image out(kW, kH), ref(kW, kH);
    // Rows are packed at kW * bpp inside a buffer sized for 4-byte pixels. The 16-bit case
    // therefore uses the first 4,147,200 of 8,294,400 bytes, and the memcmp below covers just that
    // part.
    VYN_Surface *d = VYN_CreateSurfaceFrom(kW, kH, bpp == 2 ? VYN_PIXELFORMAT_RGB565 : VYN_PIXELFORMAT_ARGB8888,
                                           ref.data, kW * bpp);
    const uint32_t color = bpp == 2 ? 0x4020u : 0x80C04020u;
    VYN_FillSurfaceRect(d, nullptr, color);
    Blit_FillRows(out.data, kW * bpp, kW, kH, bpp, color);
    if (std::memcmp(out.data, ref.data, (size_t)kW * bpp * kH) != 0) state.SkipWithError("fill differs");
    for (auto _ : state) {
        Blit_FillRows(out.data, kW * bpp, kW, kH, bpp, color);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kW * kH);
    VYN_DestroySurface(d);
}

BENCHMARK(BM_ScaleKernel)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillKernel)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

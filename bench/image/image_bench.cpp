// PNG save and load of a 1920x1080 RGBA image, memory to memory, single thread.
// Save: VYN_SavePNG_IO against libpng configured the same way (no filtering, zlib level 6);
// libpng's default adaptive filters are reported too, for output size. Load: VYN_LoadPNG_IO
// against libspng and libpng's simplified reader. Every output is checked before timing: each
// saved file must decode (with libpng) to the source pixels, each load must give them back.
#include "VYN.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// At four bytes per pixel the raw image is 1920 * 1080 * 4 = 8,294,400 bytes.
constexpr int kW = 1920, kH = 1080;

// Gradients with noise, RGBA bytes.
const std::vector<uint8_t> &Pixels()
{
    static const std::vector<uint8_t> px = [] {
        std::vector<uint8_t> v((size_t)kW * kH * 4);
        uint32_t seed = 99991u;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // A linear congruential step per pixel, wrapping modulo 2^32. The fixed seed gives
                // the same pixels, and so comparable file sizes, on repeated runs.
                seed = seed * 1103515245u + 12345u;
                uint8_t *p = &v[((size_t)y * kW + x) * 4];
                // The cast wraps: at x = 1919 the ramp is 1919 * 255 / 1920 = 254, and noise of 7
                // makes 261, stored as 5.
                p[0] = (uint8_t)(x * 255 / kW + ((seed >> 16) & 7));
                p[1] = (uint8_t)(y * 255 / kH + ((seed >> 20) & 7));
                p[2] = (uint8_t)(((x ^ y) & 0x3F) + 96);
                // The left half is opaque and the right half has alpha 128 to 255, so a reader
                // that dropped or premultiplied alpha would fail Check.
                p[3] = (uint8_t)(x < kW / 2 ? 255 : 128 + ((seed >> 24) & 0x7F));
            }
        }
        return v;
    }();
    return px;
}

struct Sink {
    std::vector<uint8_t> bytes;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t n)
{
    Sink *s = static_cast<Sink *>(png_get_io_ptr(png));
    s->bytes.insert(s->bytes.end(), data, data + n);
}
// Nothing is held back outside the vector, so there is nothing to flush. libpng would replace a
// null callback with its own, which treats the io pointer as a FILE *.
void FlushSink(png_structp) {}

bool SaveLibpng(const std::vector<uint8_t> &px, bool adaptive, int mem_level, Sink &out)
{
    out.bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports an error by jumping back here. png and info
    // are not assigned after this point, so they still hold their values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, WriteToSink, FlushSink);
    png_set_IHDR(png, info, kW, kH, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Filter, level and memory level must be set before the first row is written, because they
    // configure the row filtering and the deflate stream.
    if (!adaptive) png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, mem_level);
    png_write_info(png, info);
    for (int y = 0; y < kH; ++y) png_write_row(png, const_cast<png_bytep>(&px[(size_t)y * kW * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// libpng's simplified reader to RGBA bytes.
bool LoadLibpng(const std::vector<uint8_t> &file, std::vector<uint8_t> &out)
{
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return false;
    // Set between the two calls: the first reads the image size from the header, and the format
    // chosen here decides both the conversion and the value of PNG_IMAGE_SIZE.
    img.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(img));
    const bool ok = png_image_finish_read(&img, nullptr, out.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

bool LoadSpng(const std::vector<uint8_t> &file, std::vector<uint8_t> &out)
{
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    size_t size = 0;
    bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        out.resize(size);
        ok = spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    spng_ctx_free(ctx);
    return ok;
}

VYN_Surface *SourceSurface()
{
    // ABGR8888 is R, G, B, A in memory: the PNG byte order, so no conversion is timed.
    static std::vector<uint8_t> copy = Pixels();
    return VYN_CreateSurfaceFrom(kW, kH, VYN_PIXELFORMAT_ABGR8888, copy.data(), kW * 4);
}

bool SaveVYN(VYN_Surface *s, std::vector<uint8_t> &buffer, size_t *written)
{
    VYN_IOStream *io = VYN_IOFromMem(buffer.data(), buffer.size());
    // false leaves the stream open, since its position is still needed below as the file length;
    // this function closes it itself on success and on failure.
    if (!io || !VYN_SavePNG_IO(s, io, false)) {
        if (io) VYN_CloseIO(io);
        return false;
    }
    *written = (size_t)VYN_TellIO(io);
    return VYN_CloseIO(io);
}

// RGBA bytes of a loaded surface.
bool SurfaceBytes(VYN_Surface *s, std::vector<uint8_t> &out)
{
    // Rows are written without padding, so the result can be compared with Pixels() directly,
    // whatever pitch and format the loader chose.
    out.resize((size_t)s->w * s->h * 4);
    return VYN_ConvertPixels(s->w, s->h, s->format, s->pixels, s->pitch, VYN_PIXELFORMAT_ABGR8888, out.data(),
                             s->w * 4);
}

void Check(benchmark::State &state, bool ok, const std::vector<uint8_t> &pixels)
{
    // Comparing vectors also compares their sizes, so a decode of the wrong length is caught.
    // After SkipWithError the benchmark's loop runs zero times, so callers need no early return.
    if (!ok || pixels != Pixels()) state.SkipWithError("decoded pixels differ from the source");
}

void BM_Save_libpng(benchmark::State &state)
{
    // 0: filter none with libpng's default deflate memory level (8); 1: its default adaptive
    // filters; 2: filter none with the library writer's own deflate settings (memory level 9).
    const bool adaptive = state.range(0) == 1;
    const int mem_level = state.range(0) == 2 ? 9 : 8;
    Sink out;
    // Five bytes per pixel is more than the raw four, which keeps growth of the vector out of the
    // timing.
    out.bytes.reserve((size_t)kW * kH * 5);
    SaveLibpng(Pixels(), adaptive, mem_level, out);
    std::vector<uint8_t> back;
    Check(state, LoadLibpng(out.bytes, back), back);
    for (auto _ : state) {
        SaveLibpng(Pixels(), adaptive, mem_level, out);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.counters["bytes"] = (double)out.bytes.size();
    state.SetLabel(adaptive ? "adaptive filters (default)"
                   : mem_level == 9 ? "filter none, level 6, memory level 9"
                                    : "filter none, level 6");
}

void BM_Save_VYN(benchmark::State &state)
{
    VYN_Surface *s = SourceSurface();
    std::vector<uint8_t> buffer((size_t)kW * kH * 5);
    size_t written = 0;
    if (!SaveVYN(s, buffer, &written)) {
        state.SkipWithError(VYN_GetError());
        VYN_DestroySurface(s);
        return;
    }
    // written is the file length inside the oversized buffer; the bytes behind it are not part of
    // the PNG.
    std::vector<uint8_t> file(buffer.begin(), buffer.begin() + (ptrdiff_t)written), back;
    Check(state, LoadLibpng(file, back), back);
    for (auto _ : state) {
        SaveVYN(s, buffer, &written);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = (double)written;
    state.SetLabel("filter none, level 6");
    VYN_DestroySurface(s);
}

const std::vector<uint8_t> &EncodedFile()
{
    static const std::vector<uint8_t> file = [] {
        Sink out;
        // Adaptive filters are on, so the loaders also have to undo row filters. This one libpng
        // file serves the three readers.
        SaveLibpng(Pixels(), true, 8, out);
        return out.bytes;
    }();
    return file;
}

void BM_Load_spng(benchmark::State &state)
{
    // Reused between iterations, so after the check the output memory is already sized;
    // BM_Load_VYN instead creates and destroys a surface per iteration inside the timing.
    std::vector<uint8_t> out;
    Check(state, LoadSpng(EncodedFile(), out), out);
    for (auto _ : state) {
        LoadSpng(EncodedFile(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Load_libpng(benchmark::State &state)
{
    std::vector<uint8_t> out;
    Check(state, LoadLibpng(EncodedFile(), out), out);
    for (auto _ : state) {
        LoadLibpng(EncodedFile(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Load_VYN(benchmark::State &state)
{
    const std::vector<uint8_t> &file = EncodedFile();
    // true hands the stream over to the loader: no pointer to it is kept here to close it.
    VYN_Surface *s = VYN_LoadPNG_IO(VYN_IOFromConstMem(file.data(), file.size()), true);
    if (!s) {
        state.SkipWithError(VYN_GetError());
        return;
    }
    std::vector<uint8_t> out;
    Check(state, SurfaceBytes(s, out), out);
    VYN_DestroySurface(s);
    for (auto _ : state) {
        s = VYN_LoadPNG_IO(VYN_IOFromConstMem(file.data(), file.size()), true);
        benchmark::DoNotOptimize(s);
        VYN_DestroySurface(s);
    }
}

// The arguments pick the three modes decoded in BM_Save_libpng. UseRealTime measures wall-clock
// time rather than CPU time.
BENCHMARK(BM_Save_libpng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Save_VYN)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_spng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_libpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_VYN)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

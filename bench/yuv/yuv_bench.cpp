// YUV conversions against libyuv: NV12 and I420 to ARGB8888 (BT.601 limited range) and ARGB8888
// back to NV12 and I420, on 1280x720 and 1920x1080 frames. libyuv runs twice, with its SIMD rows
// and with them masked off (MaskCpuFlags), so scalar is also compared with scalar.
//
// The two libraries use different fixed-point precision, so outputs are compared within a
// tolerance; counters report the largest and the mean absolute difference per byte.
#include "VYN.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A Frame holds one synthetic ARGB picture and its NV12 and I420 versions, which are the sources
// for the four operations. RunLibyuv and RunVYN turn an Op and a Frame into each library's call,
// writing the same output layout, so OutSize and Compare serve both. BM_VYN makes a scalar libyuv
// reference, converts once, compares, and only then times; BM_libyuv just times. The CPU mask is
// state shared across libyuv, so each benchmark sets it back to -1 after use.
struct Frame {
    int w, h;
    std::vector<uint8_t> argb;   // w * 4 pitch
    std::vector<uint8_t> nv12;   // Y plane then interleaved UV, pitch w
    std::vector<uint8_t> i420;   // Y, U, V planes, pitches w, w / 2, w / 2
    Frame(int width, int height) : w(width), h(height)
    {
        argb.resize((size_t)w * h * 4);
        // One byte of luma per pixel plus two quarter-size chroma planes: 1280x720 needs 921600 +
        // 2 * 230400 = 1382400 bytes. This layout assumes even width and height.
        nv12.resize((size_t)w * h * 3 / 2);
        i420.resize((size_t)w * h * 3 / 2);
        uint32_t seed = 0xC0FFEEu;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, so the noise is the same on every run.
                seed = seed * 1664525u + 1013904223u;
                uint8_t *p = &argb[((size_t)y * w + x) * 4];
                // A horizontal ramp plus noise of 0 to 15 from the top four bits. The cast wraps:
                // at x = 1279 of 1280 the ramp is 254, and with noise 15 the sum 269 is stored as
                // 13, which gives sharp jumps near the right edge.
                p[0] = (uint8_t)(x * 255 / w + (seed >> 28));
                // Takes bits 24 to 27, so this channel's noise uses different bits from the one
                // above.
                p[1] = (uint8_t)(y * 255 / h + ((seed >> 24) & 15));
                p[2] = (uint8_t)((x + y) * 255 / (w + h));
                p[3] = 255;
            }
        }
        // The YUV inputs come from libyuv so both decoders see the same planes.
        libyuv::ARGBToNV12(argb.data(), w * 4, Y(nv12), w, nv12.data() + (size_t)w * h, w, w, h);
        // The plane pointers come from the vector's storage, so they may be taken only after the
        // resize calls.
        libyuv::ARGBToI420(argb.data(), w * 4, Y(i420), w, U(), w / 2, V(), w / 2, w, h);
    }
    static uint8_t *Y(std::vector<uint8_t> &v) { return v.data(); }
    uint8_t *UV() { return nv12.data() + (size_t)w * h; }
    uint8_t *U() { return i420.data() + (size_t)w * h; }
    // V follows a U plane of (w / 2) * (h / 2) bytes: for 1280x720 it starts at 921600 + 230400 =
    // 1152000.
    uint8_t *V() { return i420.data() + (size_t)w * h + (size_t)(w / 2) * (h / 2); }
};

Frame &GetFrame(int which)
{
    // Both frames are built on the first call and live until exit. Callers fetch their frame
    // before the timed loop, so building it is not measured.
    static Frame hd(1280, 720), fhd(1920, 1080);
    return which ? fhd : hd;
}

// Expects a to be non-empty, because the mean divides by its size, and b to be at least as long.
void Compare(benchmark::State &state, const std::vector<uint8_t> &a, const std::vector<uint8_t> &b, int limit)
{
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Widening to int first keeps the sign: 3 against 250 gives -247, hence 247, where a
        // difference cut to a byte would be 9.
        const int d = std::abs((int)a[i] - (int)b[i]);
        worst = d > worst ? d : worst;
        sum += d;
    }
    state.counters["max_diff"] = worst;
    state.counters["mean_diff"] = sum / (double)a.size();
    // Marks the benchmark as failed, and the caller's timing loop then runs no iterations. The
    // counters are already set.
    if (worst > limit) state.SkipWithError("outputs differ by more than fixed-point rounding");
}

// The order matters: kOpNames is indexed by these values, OutSize relies on the ARGB-producing
// operations coming first, and the registrations pass them as plain numbers.
enum Op { kNV12ToARGB, kI420ToARGB, kARGBToNV12, kARGBToI420 };
const char *const kOpNames[] = { "NV12->ARGB", "I420->ARGB", "ARGB->NV12", "ARGB->I420" };

// out must already have the size given by OutSize, since the plane pointers are computed from its
// start.
void RunLibyuv(Op op, Frame &f, std::vector<uint8_t> &out)
{
    const int w = f.w, h = f.h;
    switch (op) {
    case kNV12ToARGB:
        libyuv::NV12ToARGB(f.nv12.data(), w, f.UV(), w, out.data(), w * 4, w, h);
        break;
    case kI420ToARGB:
        libyuv::I420ToARGB(f.i420.data(), w, f.U(), w / 2, f.V(), w / 2, out.data(), w * 4, w, h);
        break;
    case kARGBToNV12:
        libyuv::ARGBToNV12(f.argb.data(), w * 4, out.data(), w, out.data() + (size_t)w * h, w, w, h);
        break;
    case kARGBToI420:
        // The U and V offsets in out match those of Frame::U and Frame::V.
        libyuv::ARGBToI420(f.argb.data(), w * 4, out.data(), w, out.data() + (size_t)w * h, w / 2,
                           out.data() + (size_t)w * h + (size_t)(w / 2) * (h / 2), w / 2, w, h);
        break;
    }
}

// Only one pointer and one pitch are passed per image, so the chroma planes must directly follow
// the Y plane, as they do in Frame.
bool RunVYN(Op op, Frame &f, std::vector<uint8_t> &out)
{
    const int w = f.w, h = f.h;
    switch (op) {
    case kNV12ToARGB:
        return VYN_ConvertPixelsAndColorspace(w, h, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT601_LIMITED, 0,
                                              f.nv12.data(), w, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0,
                                              out.data(), w * 4);
    case kI420ToARGB:
        return VYN_ConvertPixelsAndColorspace(w, h, VYN_PIXELFORMAT_IYUV, VYN_COLORSPACE_BT601_LIMITED, 0,
                                              f.i420.data(), w, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0,
                                              out.data(), w * 4);
    case kARGBToNV12:
        return VYN_ConvertPixelsAndColorspace(w, h, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, f.argb.data(),
                                              w * 4, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT601_LIMITED, 0,
                                              out.data(), w);
    case kARGBToI420:
        return VYN_ConvertPixelsAndColorspace(w, h, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, f.argb.data(),
                                              w * 4, VYN_PIXELFORMAT_IYUV, VYN_COLORSPACE_BT601_LIMITED, 0,
                                              out.data(), w);
    }
    return false;
}

size_t OutSize(Op op, const Frame &f)
{
    // For 1280x720 this is 3686400 bytes of ARGB or 1382400 of YUV. The cast comes first so the
    // product is computed in size_t.
    return op <= kI420ToARGB ? (size_t)f.w * f.h * 4 : (size_t)f.w * f.h * 3 / 2;
}

void Label(benchmark::State &state, Op op, const Frame &f, const char *who)
{
    state.SetLabel(std::string(kOpNames[op]) + " " + std::to_string(f.w) + "x" + std::to_string(f.h) + " " + who);
    // Counts pixels as items. It uses the final iteration count, so Label has to be called after
    // the timing loop.
    state.SetItemsProcessed(state.iterations() * (int64_t)f.w * f.h);
}

// range(0): operation, range(1): frame, range(2): 1 = SIMD rows, 0 = C rows only
void BM_libyuv(benchmark::State &state)
{
    const Op op = (Op)state.range(0);
    Frame &f = GetFrame((int)state.range(1));
    const bool simd = state.range(2) != 0;
    libyuv::MaskCpuFlags(simd ? -1 : 1); // 1 keeps only "initialised": every SIMD row off
    std::vector<uint8_t> out(OutSize(op, f));
    for (auto _ : state) {
        RunLibyuv(op, f, out);
        benchmark::ClobberMemory();
    }
    // Lets libyuv use every CPU feature again; otherwise the mask would carry over into later
    // benchmarks.
    libyuv::MaskCpuFlags(-1);
    Label(state, op, f, simd ? "SIMD" : "C");
}

void BM_VYN(benchmark::State &state)
{
    const Op op = (Op)state.range(0);
    Frame &f = GetFrame((int)state.range(1));
    std::vector<uint8_t> out(OutSize(op, f)), ref(OutSize(op, f));
    // The reference is made with the C rows, so the comparison does not depend on which SIMD rows
    // this CPU would select.
    libyuv::MaskCpuFlags(1);
    RunLibyuv(op, f, ref);
    libyuv::MaskCpuFlags(-1);
    // This first conversion also proves that the format pair works; the timed calls repeat it with
    // the same arguments and ignore the result.
    if (!RunVYN(op, f, out)) {
        state.SkipWithError(VYN_GetError());
        return;
    }
    // A byte may differ by up to 3; a difference of 4 fails the case.
    Compare(state, out, ref, 3);
    for (auto _ : state) {
        RunVYN(op, f, out);
        benchmark::ClobberMemory();
    }
    Label(state, op, f, "");
}

// The product of the lists gives 4 * 2 * 2 = 16 libyuv cases; the VYN line below has no SIMD
// switch and gives 8.
BENCHMARK(BM_libyuv)->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VYN)->ArgsProduct({ { 0, 1, 2, 3 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

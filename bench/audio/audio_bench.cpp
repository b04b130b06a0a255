// Audio throughput beside the usual references, in one run:
// - resampling 48000 <-> 44100 Hz stereo float through an audio stream against speexdsp,
//   libsamplerate and soxr, each through its streaming interface with the same 1024-frame
//   chunks; every case also reports its quality (THD+N of a 997 Hz sine at -1 dBFS, and the
//   level of a 23 kHz tone folded to 21.1 kHz when going down to 44.1 kHz);
// - sample-format and channel-layout conversion through a stream (data put by copy and without
//   copying) against plain loops, all checked to give the library's output (convert_cases.h);
// - mixing four streams' buffers into one device buffer.
#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio_quality.h"
#include "convert_cases.h"

namespace {

// Samples are interleaved, so buffer sizes are frames times this value, while the chunk and skip
// constants count frames.
constexpr int kChannels = 2;
constexpr int kChunk = 1024;
// Output frames left out at each end of a quality measurement, so that the filter's start and tail
// do not count as distortion. At 44100 Hz this is about 93 ms per end.
constexpr size_t kSkip = 4096;

// ---- Resamplers behind one streaming interface.

class Resampler {
public:
    // Instances are owned through std::unique_ptr<Resampler>, so the destructor must be virtual
    // for the library state to be released.
    virtual ~Resampler() = default;
    // Appends the output of `frames` interleaved input frames; `last` drains the tail.
    virtual void Process(const float *in, int frames, bool last, std::vector<float> &out) = 0;
};

class VynResampler : public Resampler {
public:
    VynResampler(int from, int to)
    {
        // Source and destination differ in rate only, so the stream has no format or channel
        // conversion to do.
        const VYN_AudioSpec src = { VYN_AUDIO_F32, kChannels, from };
        const VYN_AudioSpec dst = { VYN_AUDIO_F32, kChannels, to };
        stream_ = VYN_CreateAudioStream(&src, &dst);
    }
    ~VynResampler() override { VYN_DestroyAudioStream(stream_); }
    void Process(const float *in, int frames, bool last, std::vector<float> &out) override
    {
        VYN_PutAudioStreamData(stream_, in, frames * kChannels * int(sizeof(float)));
        if (last) {
            VYN_FlushAudioStream(stream_);
        }
        // Asked after the optional flush, so that the tail is part of the count. The vector grows
        // by that amount and is then cut to what was really delivered; a negative result counts as
        // zero and leaves the earlier output as it was.
        const int bytes = VYN_GetAudioStreamAvailable(stream_);
        const size_t at = out.size();
        out.resize(at + size_t(bytes) / sizeof(float));
        const int got = VYN_GetAudioStreamData(stream_, out.data() + at, bytes);
        out.resize(at + size_t(std::max(got, 0)) / sizeof(float));
    }

private:
    VYN_AudioStream *stream_ = nullptr;
};

class SpeexResampler : public Resampler {
public:
    SpeexResampler(int from, int to, int quality) : ratio_(double(to) / from)
    {
        int err = 0;
        state_ = speex_resampler_init(kChannels, from, to, quality, &err);
    }
    ~SpeexResampler() override { speex_resampler_destroy(state_); }
    void Process(const float *in, int frames, bool last, std::vector<float> &out) override
    {
        // Stays empty except on the last chunk, where it holds as many silent input frames as the
        // resampler's latency. Pushing them after the real input moves the delayed end of the
        // signal out.
        std::vector<float> zeros;
        if (last) {
            // speexdsp has no drain call: push its latency worth of silence.
            zeros.assign(size_t(speex_resampler_get_input_latency(state_)) * kChannels, 0.0f);
        }
        Run(in, frames, out);
        if (last) {
            Run(zeros.data(), int(zeros.size() / kChannels), out);
        }
    }

private:
    // Repeats until the input is used up, because one call may take only part of it. The library
    // overwrites in_len and out_len with the frames it consumed and wrote, counted per channel,
    // and these advance the input and trim the output.
    void Run(const float *in, int frames, std::vector<float> &out)
    {
        while (frames > 0) {
            spx_uint32_t in_len = spx_uint32_t(frames);
            // Room for the expected output plus a margin: 1024 frames from 48000 to 44100 Hz give
            // 940 + 16 = 956 frames.
            spx_uint32_t out_len = spx_uint32_t(frames * ratio_) + 16;
            const size_t at = out.size();
            out.resize(at + size_t(out_len) * kChannels);
            speex_resampler_process_interleaved_float(state_, in, &in_len, out.data() + at, &out_len);
            out.resize(at + size_t(out_len) * kChannels);
            in += size_t(in_len) * kChannels;
            frames -= int(in_len);
        }
    }
    SpeexResamplerState *state_ = nullptr;
    double ratio_;
};

class SrcResampler : public Resampler {
public:
    SrcResampler(int from, int to, int converter) : ratio_(double(to) / from)
    {
        int err = 0;
        state_ = src_new(converter, kChannels, &err);
    }
    ~SrcResampler() override { src_delete(state_); }
    void Process(const float *in, int frames, bool last, std::vector<float> &out) override
    {
        // An ordinary chunk ends once its input is consumed. The last chunk goes on with zero
        // input frames until a call produces nothing, which shows that the tail is out.
        for (;;) {
            SRC_DATA data{};
            data.data_in = in;
            data.input_frames = frames;
            // The constant part also serves the draining calls: with no frames left the product is
            // zero, and 256 frames of room remain for the tail.
            data.output_frames = long(frames * ratio_) + 256;
            const size_t at = out.size();
            out.resize(at + size_t(data.output_frames) * kChannels);
            data.data_out = out.data() + at;
            // Set on each call for the last chunk, including those without input, since the
            // converter releases its tail only when it knows that no more data follows.
            data.end_of_input = last ? 1 : 0;
            data.src_ratio = ratio_;
            src_process(state_, &data);
            out.resize(at + size_t(data.output_frames_gen) * kChannels);
            in += size_t(data.input_frames_used) * kChannels;
            frames -= int(data.input_frames_used);
            if (frames == 0 && (!last || data.output_frames_gen == 0)) {
                return;
            }
        }
    }

private:
    SRC_STATE *state_ = nullptr;
    double ratio_;
};

class SoxrResampler : public Resampler {
public:
    SoxrResampler(int from, int to, unsigned long recipe) : ratio_(double(to) / from)
    {
        soxr_error_t err = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        // One thread, so that soxr does not gain from spreading its work over several cores.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        state_ = soxr_create(from, to, kChannels, &err, &io, &quality, &runtime);
    }
    ~SoxrResampler() override { soxr_delete(state_); }
    void Process(const float *in, int frames, bool last, std::vector<float> &out) override
    {
        for (;;) {
            size_t idone = 0, odone = 0;
            // For 1024 frames from 48000 to 44100 Hz this is 940 + 1024 = 1964 frames; a draining
            // call still has room for 1024.
            const size_t cap = size_t(frames * ratio_) + 1024;
            const size_t at = out.size();
            out.resize(at + cap * kChannels);
            // A null input tells soxr that the signal has ended. It is passed only once frames has
            // reached zero, and an ordinary chunk has returned by then, so the stream is not ended
            // early.
            soxr_process(state_, frames ? in : nullptr, size_t(frames), &idone, out.data() + at, cap, &odone);
            out.resize(at + odone * kChannels);
            in += idone * kChannels;
            frames -= int(idone);
            if (frames == 0 && (!last || odone == 0)) {
                return;
            }
        }
    }

private:
    soxr_t state_ = nullptr;
    double ratio_;
};

// make is a plain function pointer, so the lambdas in the table cannot capture anything; library
// settings such as the quality are written into each lambda.
struct ResamplerCase {
    const char *name;
    std::unique_ptr<Resampler> (*make)(int from, int to);
};

const ResamplerCase kResamplers[] = {
    { "vyn", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<VynResampler>(f, t); } },
    // speexdsp's lower settings bracket this resampler's quality.
    { "speex_q0", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 0); } },
    { "speex_q1", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 1); } },
    { "speex_q2", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 2); } },
    { "speex_q3", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 3); } },
    { "speex_q5", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 5); } },
    { "speex_q8", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SpeexResampler>(f, t, 8); } },
    { "src_linear", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SrcResampler>(f, t, SRC_LINEAR); } },
    { "src_sinc_fastest",
      [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SrcResampler>(f, t, SRC_SINC_FASTEST); } },
    { "src_sinc_medium",
      [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SrcResampler>(f, t, SRC_SINC_MEDIUM_QUALITY); } },
    { "soxr_qq", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SoxrResampler>(f, t, SOXR_QQ); } },
    { "soxr_lq", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SoxrResampler>(f, t, SOXR_LQ); } },
    { "soxr_mq", [](int f, int t) -> std::unique_ptr<Resampler> { return std::make_unique<SoxrResampler>(f, t, SOXR_MQ); } },
};

// Puts the same sine in both channels, which is why measuring one channel afterwards is enough.
// The phase is computed from the frame index rather than accumulated, so rounding errors do not
// build up over the tone.
std::vector<float> Tone(double freq, int rate, int frames, double amplitude)
{
    std::vector<float> x(size_t(frames) * kChannels);
    for (int i = 0; i < frames; ++i) {
        const float v = float(amplitude * std::sin(2.0 * M_PI * freq * i / rate));
        for (int c = 0; c < kChannels; ++c) {
            x[size_t(i) * kChannels + c] = v;
        }
    }
    return x;
}

// The generator starts from a fixed seed on each call, so all resamplers are timed on identical
// samples.
std::vector<float> Noise(int frames)
{
    std::vector<float> x(size_t(frames) * kChannels);
    convert_bench::FillFloatNoise(x.data(), x.size());
    return x;
}

// Feeds the input in chunks and marks the final one as last, so each resampler drains exactly
// once. For 96000 frames that is 93 full chunks and one of 768 frames. An empty input makes no
// call at all.
std::vector<float> RunAll(Resampler &r, const std::vector<float> &in)
{
    std::vector<float> out;
    // Twice the input is more than either rate pair produces, which keeps reallocation out of the
    // timed work.
    out.reserve(in.size() * 2);
    const int frames = int(in.size() / kChannels);
    for (int at = 0; at < frames; at += kChunk) {
        const int n = std::min(kChunk, frames - at);
        r.Process(in.data() + size_t(at) * kChannels, n, at + n >= frames, out);
    }
    return out;
}

std::vector<float> Left(const std::vector<float> &x)
{
    std::vector<float> left(x.size() / kChannels);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = x[i * kChannels];
    }
    return left;
}

// Measures quality on separate instances, because a drained resampler is finished and its state
// must not reach the next signal. The timed loop likewise makes a new one per iteration, so
// creation and destruction are part of the reported time.
void BM_Resample(benchmark::State &state, const ResamplerCase &rc, int from, int to)
{
    // Quality first, outside the timing.
    const double amp = std::pow(10.0, -1.0 / 20.0);
    {
        auto r = rc.make(from, to);
        const std::vector<float> out = Left(RunAll(*r, Tone(997.0, from, from * 4, amp)));
        // At least 16384 frames are required; after skipping 4096 at each end, 8192 or more remain
        // for the fit.
        if (out.size() < 4 * kSkip) {
            state.SkipWithError("too little output");
            return;
        }
        state.counters["thdn_db"] = ThdPlusNoiseDb(out.data(), out.size(), 997.0, to, kSkip);
    }
    // Only going down can fold this tone: 23 kHz lies below the 24 kHz limit of the 48000 Hz
    // source but above the 22.05 kHz limit of the 44100 Hz output.
    if (to < from) {
        auto r = rc.make(from, to);
        const std::vector<float> out = Left(RunAll(*r, Tone(23000.0, from, from * 2, amp)));
        // What leaks of 23 kHz above the new Nyquist frequency folds to (to - 23000) Hz.
        state.counters["alias_db"] = ToneLevelDb(out.data(), out.size(), double(to) - 23000.0, to, kSkip);
    }
    const std::vector<float> input = Noise(from * 2);
    int64_t produced = 0;
    for (auto _ : state) {
        auto r = rc.make(from, to);
        const std::vector<float> out = RunAll(*r, input);
        produced += int64_t(out.size() / kChannels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(produced); // output frames
}

// ---- Conversions (cases, loops and checks shared with convert_count).

void BM_Convert(benchmark::State &state, const convert_bench::ConvertCase *c, convert_bench::ConvertVariant v,
                int frames)
{
    // Filling the input, computing the expected output and creating the stream all happen here,
    // before the timing starts.
    convert_bench::ConvertRun run(*c, frames);
    if (!run.Ready()) {
        state.SkipWithError("no stream");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        run.Run(v);
        benchmark::DoNotOptimize(run.Output());
        bytes += run.BytesProduced();
    }
    // Compares the last iteration's output only, and after the loop, so that the check is not
    // timed.
    if (const char *why = run.CheckOutput(v)) {
        state.SkipWithError(why);
        return;
    }
    // Frames converted, whatever the case's sample type and channel counts.
    state.SetItemsProcessed(bytes / run.FrameBytes());
}

// ---- Mixing four streams' buffers into one device buffer (1024 stereo F32 frames).

__attribute__((noinline)) void PlainMix(float *dst, const float *src, int n)
{
    // Clamping follows each addition, so the order of sources can matter: 0.9 + 0.9 is cut to 1.0,
    // and adding -0.9 then gives 0.1 rather than 0.9.
    for (int i = 0; i < n; ++i) {
        dst[i] = std::clamp(dst[i] + src[i], -1.0f, 1.0f);
    }
}

// Times either the library's mixer or the plain loop on the same data. The expected result comes
// from the plain loop in the same source order, computed before the timing.
void BM_MixFour(benchmark::State &state, bool library)
{
    const int n = kChunk * kChannels;
    std::vector<float> sources[4];
    for (int s = 0; s < 4; ++s) {
        // Each call restarts the same noise, so the four sources are equal, and the running sum
        // reaches the clamp wherever a sample exceeds 0.25 in magnitude.
        sources[s] = Noise(kChunk);
    }
    std::vector<float> dst(static_cast<size_t>(n)), expect(static_cast<size_t>(n));
    for (const auto &src : sources) {
        PlainMix(expect.data(), src.data(), n);
    }
    for (auto _ : state) {
        // Mixing adds to what the buffer holds, so without this reset each iteration would build
        // on the previous sum and the final comparison would fail.
        std::fill(dst.begin(), dst.end(), 0.0f);
        for (const auto &src : sources) {
            if (library) {
                // The length is in bytes: 2048 samples of 4 bytes make 8192. Full volume matches
                // the plain loop, which applies no gain.
                VYN_MixAudio(reinterpret_cast<uint8_t *>(dst.data()), reinterpret_cast<const uint8_t *>(src.data()),
                             VYN_AUDIO_F32, uint32_t(n * 4), 1.0f);
            } else {
                PlainMix(dst.data(), src.data(), n);
            }
        }
        benchmark::DoNotOptimize(dst.data());
    }
    // An exact comparison: a rounding difference in a single sample is enough to report an error.
    if (dst != expect) {
        state.SkipWithError("outputs differ");
    }
    // Counts source samples, the factor 4 being the number of sources here: 2048 * 4 = 8192 per
    // iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * n * 4);
}

// Builds the benchmark list at run time from the tables, giving names such as
// Resample/48000to44100/vyn, so a new table entry is measured without further changes here.
void Register()
{
    for (const auto &rates : { std::pair{ 48000, 44100 }, std::pair{ 44100, 48000 } }) {
        for (const ResamplerCase &rc : kResamplers) {
            const std::string name =
                "Resample/" + std::to_string(rates.first) + "to" + std::to_string(rates.second) + "/" + rc.name;
            benchmark::RegisterBenchmark(name.c_str(), BM_Resample, rc, rates.first, rates.second)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // One device buffer (what a device thread converts per stream and iteration), and four.
    for (const int frames : { 1024, convert_bench::kConvertFrames }) {
        for (const convert_bench::ConvertCase &c : convert_bench::kConvertCases) {
            for (const convert_bench::ConvertVariant v : convert_bench::kConvertVariants) {
                const std::string name =
                    std::string(c.name) + "/" + convert_bench::ConvertVariantName(v) + "/" + std::to_string(frames);
                // Passes a pointer to the table entry, which stays valid because kConvertCases
                // lives as long as the program, well after this function has returned.
                benchmark::RegisterBenchmark(name.c_str(), BM_Convert, &c, v, frames);
            }
        }
    }
    benchmark::RegisterBenchmark("MixFour/library", BM_MixFour, true);
    benchmark::RegisterBenchmark("MixFour/plain_loop", BM_MixFour, false);
}

} // namespace

int main(int argc, char **argv)
{
    VYN_SetMainReady();
    // Must come before RunSpecifiedBenchmarks, which runs only what has been registered by then.
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VYN_Quit();
    return 0;
}

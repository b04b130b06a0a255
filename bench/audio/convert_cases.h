// Sample-format and channel-layout conversions as measured by audio_bench (time) and by
// convert_count (executed instructions, for the arm64 build under qemu): the cases, the
// loops an application would write, the inputs, and one conversion run with its output check.
// Both programs go through this header so they measure and check exactly the same work.
#pragma once

#include "VYN.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace convert_bench {

constexpr int kConvertFrames = 4096;

// ---- The loops an application would write, once as compiled and once kept scalar, the form
// a compiler gives when it cannot prove the buffers apart.

__attribute__((noinline)) inline void PlainS16ToF32(float *dst, const int16_t *src, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = float(src[i]) * (1.0f / 32768.0f);
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) inline void ScalarS16ToF32(float *dst, const int16_t *src,
                                                                                   int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = float(src[i]) * (1.0f / 32768.0f);
    }
}

inline int16_t RoundS16(float x)
{
    const float s = x * 32768.0f;
    if (!(s == s)) {
        return 0;
    }
    return int16_t(std::clamp(std::round(s), -32768.0f, 32767.0f));
}

__attribute__((noinline)) inline void PlainF32ToS16(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = RoundS16(src[i]);
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) inline void ScalarF32ToS16(int16_t *dst, const float *src,
                                                                                   int n)
{
    for (int i = 0; i < n; ++i) {
        dst[i] = RoundS16(src[i]);
    }
}

// The library's narrowing where the CPU has NEON: scaled by 2^31, truncated with saturation to
// 32 bits, top 16 bits kept. Only the reference for the library's output, never measured.
inline void VectorRuleF32ToS16(int16_t *dst, const float *src, int n)
{
    for (int i = 0; i < n; ++i) {
        const float s = src[i] * 2147483648.0f;
        int32_t v = 0;
        if (s >= 2147483648.0f) {
            v = INT32_MAX;
        } else if (s <= -2147483648.0f) {
            v = INT32_MIN;
        } else if (s == s) {
            v = int32_t(s);
        }
        dst[i] = int16_t(v >> 16);
    }
}

__attribute__((noinline)) inline void PlainMonoToStereo(float *dst, const float *src, int frames)
{
    for (int i = 0; i < frames; ++i) {
        dst[2 * i] = dst[2 * i + 1] = src[i];
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) inline void ScalarMonoToStereo(float *dst, const float *src,
                                                                                       int frames)
{
    for (int i = 0; i < frames; ++i) {
        dst[2 * i] = dst[2 * i + 1] = src[i];
    }
}

// The library's stereo upmix: the front pair kept, centre, LFE and rears silent.
inline void StereoTo51Frame(float *o, const float *i)
{
    o[0] = i[0];
    o[1] = i[1];
    o[2] = 0.0f;
    o[3] = 0.0f;
    o[4] = 0.0f;
    o[5] = 0.0f;
}

__attribute__((noinline)) inline void PlainStereoTo51(float *dst, const float *src, int frames)
{
    for (int f = 0; f < frames; ++f) {
        StereoTo51Frame(dst + 6 * f, src + 2 * f);
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) inline void ScalarStereoTo51(float *dst, const float *src,
                                                                                     int frames)
{
    for (int f = 0; f < frames; ++f) {
        StereoTo51Frame(dst + 6 * f, src + 2 * f);
    }
}

// 5.1 down to stereo by the library's matrix, the sums left to right and not fused into
// multiply-adds (both programs build with -ffp-contract=off), so the outputs must agree.
inline void SixToStereoFrame(float *o, const float *i)
{
    o[0] = 0.29454544f * i[0] + 0.20818181f * i[2] + 0.09090909f * i[3] + 0.25181818f * i[4] + 0.15454546f * i[5];
    o[1] = 0.29454544f * i[1] + 0.20818181f * i[2] + 0.09090909f * i[3] + 0.15454546f * i[4] + 0.25181818f * i[5];
}

__attribute__((noinline)) inline void PlainSixToStereo(float *dst, const float *src, int frames)
{
    for (int f = 0; f < frames; ++f) {
        SixToStereoFrame(dst + 2 * f, src + 6 * f);
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) inline void ScalarSixToStereo(float *dst, const float *src,
                                                                                      int frames)
{
    for (int f = 0; f < frames; ++f) {
        SixToStereoFrame(dst + 2 * f, src + 6 * f);
    }
}

// ---- The cases.

using ConvertLoop = void (*)(void *dst, const void *src, int n);

template <typename Out, typename In, void (*F)(Out *, const In *, int)>
void Untyped(void *dst, const void *src, int n)
{
    F(static_cast<Out *>(dst), static_cast<const In *>(src), n);
}

struct ConvertCase {
    const char *name;
    VYN_AudioFormat in_format;
    int in_channels;
    VYN_AudioFormat out_format;
    int out_channels;
    int per_frame; // what the loops take per frame: its samples, or 1 when they take frames
    ConvertLoop plain;
    ConvertLoop scalar;
    // The library's result where the CPU has NEON, when its rule differs from the loops'.
    ConvertLoop vector_rule;
};

inline const ConvertCase kConvertCases[] = {
    { "S16ToF32", VYN_AUDIO_S16, 2, VYN_AUDIO_F32, 2, 2, Untyped<float, int16_t, PlainS16ToF32>,
      Untyped<float, int16_t, ScalarS16ToF32>, nullptr },
    { "F32ToS16", VYN_AUDIO_F32, 2, VYN_AUDIO_S16, 2, 2, Untyped<int16_t, float, PlainF32ToS16>,
      Untyped<int16_t, float, ScalarF32ToS16>, Untyped<int16_t, float, VectorRuleF32ToS16> },
    { "MonoToStereo", VYN_AUDIO_F32, 1, VYN_AUDIO_F32, 2, 1, Untyped<float, float, PlainMonoToStereo>,
      Untyped<float, float, ScalarMonoToStereo>, nullptr },
    { "StereoTo51", VYN_AUDIO_F32, 2, VYN_AUDIO_F32, 6, 1, Untyped<float, float, PlainStereoTo51>,
      Untyped<float, float, ScalarStereoTo51>, nullptr },
    { "SixToStereo", VYN_AUDIO_F32, 6, VYN_AUDIO_F32, 2, 1, Untyped<float, float, PlainSixToStereo>,
      Untyped<float, float, ScalarSixToStereo>, nullptr },
};

inline const ConvertCase *FindConvertCase(const char *name)
{
    for (const ConvertCase &c : kConvertCases) {
        if (std::strcmp(c.name, name) == 0) {
            return &c;
        }
    }
    return nullptr;
}

enum class ConvertVariant { Library, LibraryNoCopy, PlainLoop, ScalarLoop };

inline constexpr ConvertVariant kConvertVariants[] = { ConvertVariant::Library, ConvertVariant::LibraryNoCopy,
                                                       ConvertVariant::PlainLoop, ConvertVariant::ScalarLoop };

inline const char *ConvertVariantName(ConvertVariant v)
{
    switch (v) {
    case ConvertVariant::Library:
        return "library";
    case ConvertVariant::LibraryNoCopy:
        return "library_nocopy";
    case ConvertVariant::PlainLoop:
        return "plain_loop";
    case ConvertVariant::ScalarLoop:
        return "scalar_loop";
    }
    return "?";
}

inline bool FindConvertVariant(const char *name, ConvertVariant *out)
{
    for (ConvertVariant v : kConvertVariants) {
        if (std::strcmp(ConvertVariantName(v), name) == 0) {
            *out = v;
            return true;
        }
    }
    return false;
}

// ---- Inputs (fixed seeds: every run and both programs see the same samples).

inline void FillS16Noise(int16_t *x, size_t n)
{
    std::mt19937 rng(3);
    for (size_t i = 0; i < n; ++i) {
        x[i] = int16_t(rng());
    }
}

inline void FillFloatNoise(float *x, size_t n)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-0.9f, 0.9f);
    for (size_t i = 0; i < n; ++i) {
        x[i] = dist(rng);
    }
}

// ---- One conversion of `frames` frames (kConvertFrames unless given), the same buffers for
// every run.

class ConvertRun {
public:
    explicit ConvertRun(const ConvertCase &c, int frames = kConvertFrames)
        : c_(c),
          frames_(frames), count_(frames * c.per_frame),
          in_bytes_(frames * c.in_channels * int(VYN_AUDIO_BYTESIZE(c.in_format))),
          out_bytes_(frames * c.out_channels * int(VYN_AUDIO_BYTESIZE(c.out_format)))
    {
        in_ = Allocate(in_bytes_);
        out_ = Allocate(out_bytes_);
        expect_ = Allocate(out_bytes_);
        library_expect_ = Allocate(out_bytes_);
        if (!in_ || !out_ || !expect_ || !library_expect_) {
            return;
        }
        const size_t in_samples = size_t(frames) * size_t(c.in_channels);
        if (c.in_format == VYN_AUDIO_S16) {
            FillS16Noise(static_cast<int16_t *>(in_), in_samples);
        } else {
            FillFloatNoise(static_cast<float *>(in_), in_samples);
        }
        c.scalar(expect_, in_, count_);
        if (c.vector_rule && VYN_HasNEON()) {
            c.vector_rule(library_expect_, in_, count_);
        } else {
            std::memcpy(library_expect_, expect_, size_t(out_bytes_));
        }
        const VYN_AudioSpec src = { c.in_format, c.in_channels, 48000 };
        const VYN_AudioSpec dst = { c.out_format, c.out_channels, 48000 };
        stream_ = VYN_CreateAudioStream(&src, &dst);
    }
    ~ConvertRun()
    {
        VYN_DestroyAudioStream(stream_);
        std::free(in_);
        std::free(out_);
        std::free(expect_);
        std::free(library_expect_);
    }
    ConvertRun(const ConvertRun &) = delete;
    ConvertRun &operator=(const ConvertRun &) = delete;

    bool Ready() const { return stream_ != nullptr; }

    void Run(ConvertVariant v)
    {
        switch (v) {
        case ConvertVariant::Library:
            produced_ = VYN_PutAudioStreamData(stream_, in_, in_bytes_)
                            ? VYN_GetAudioStreamData(stream_, out_, out_bytes_)
                            : -1;
            break;
        case ConvertVariant::LibraryNoCopy:
            // The caller's buffer outlives the get, so nothing needs releasing.
            produced_ = VYN_PutAudioStreamDataNoCopy(stream_, in_, in_bytes_, nullptr, nullptr)
                            ? VYN_GetAudioStreamData(stream_, out_, out_bytes_)
                            : -1;
            break;
        case ConvertVariant::PlainLoop:
            c_.plain(out_, in_, count_);
            produced_ = out_bytes_;
            break;
        case ConvertVariant::ScalarLoop:
            c_.scalar(out_, in_, count_);
            produced_ = out_bytes_;
            break;
        }
    }

    const void *Output() const { return out_; }

    // Output bytes of the last run (negative when the stream refused the input).
    int BytesProduced() const { return produced_; }
    int FrameBytes() const { return out_bytes_ / frames_; }

    // Why the last run's output is wrong, or null when it is right.
    const char *CheckOutput(ConvertVariant v) const
    {
        if (produced_ != out_bytes_) {
            return "output is short";
        }
        const bool library = v == ConvertVariant::Library || v == ConvertVariant::LibraryNoCopy;
        if (std::memcmp(out_, library ? library_expect_ : expect_, size_t(out_bytes_)) != 0) {
            return "outputs differ";
        }
        return nullptr;
    }

private:
    static void *Allocate(int bytes)
    {
        // Cache-line aligned, so no variant gains or loses by where its buffers fall; the
        // pattern shows any sample a conversion leaves unwritten.
        void *p = std::aligned_alloc(64, (size_t(bytes) + 63) & ~size_t(63));
        if (p) {
            std::memset(p, 0x7F, size_t(bytes));
        }
        return p;
    }

    const ConvertCase &c_;
    const int frames_;
    const int count_;
    const int in_bytes_;
    const int out_bytes_;
    void *in_ = nullptr;
    void *out_ = nullptr;
    void *expect_ = nullptr;
    void *library_expect_ = nullptr;
    VYN_AudioStream *stream_ = nullptr;
    int produced_ = 0;
};

} // namespace convert_bench

// Resampling: exact output counts, the held-back look-ahead, accuracy and overflow safety.
#include "stream_test_support.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Converts a constant mono signal in one call and returns the number of output frames, or -1 on
// failure. The sample value is irrelevant, as callers look only at the count.
int Frames(int src_freq, int dst_freq, int frames)
{
    const VYN_AudioSpec src = Spec(VYN_AUDIO_F32, 1, src_freq);
    const VYN_AudioSpec dst = Spec(VYN_AUDIO_F32, 1, dst_freq);
    std::vector<float> in(static_cast<size_t>(frames), 0.25f);
    uint8_t *out = nullptr;
    int len = -1;
    if (!VYN_ConvertAudioSamples(&src, reinterpret_cast<const uint8_t *>(in.data()), frames * 4, &dst, &out, &len)) {
        return -1;
    }
    VYN_free(out);
    return len / 4;
}

// The counts depend on the step being rounded up. For 44100 to 48000 the exact step is
// 3946001203.2; with 3946001204 the quotient falls just under 48000 and its ceiling is 48000.
// Rounded down, it would land just above and give one frame too many.
TEST(AudioStreamResample, ConvertedCountsAreExact)
{
    EXPECT_EQ(Frames(44100, 48000, 44100), 48000);
    EXPECT_EQ(Frames(44100, 48000, 4410), 4800);
    EXPECT_EQ(Frames(48000, 44100, 48000), 44100);
    EXPECT_EQ(Frames(48000, 16000, 4800), 1600);
    EXPECT_EQ(Frames(22050, 44100, 100), 200);
    EXPECT_EQ(Frames(48000, 48000, 123), 123);
}

TEST(AudioStreamResample, ConvertSamplesArguments)
{
    const VYN_AudioSpec spec = Spec(VYN_AUDIO_S16, 2, 48000);
    uint8_t in[4] = {};
    // Starts with a non-null pointer and a length of 5 so that the checks below can see both being
    // reset when the call fails.
    uint8_t *out = reinterpret_cast<uint8_t *>(1);
    int len = 5;
    EXPECT_FALSE(VYN_ConvertAudioSamples(&spec, nullptr, 4, &spec, &out, &len));
    EXPECT_EQ(Error(), "Parameter 'src_data' is invalid");
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_FALSE(VYN_ConvertAudioSamples(&spec, in, -4, &spec, &out, &len));
    EXPECT_EQ(Error(), "Parameter 'src_len' is invalid");
    EXPECT_FALSE(VYN_ConvertAudioSamples(&spec, in, 4, &spec, nullptr, &len));
    EXPECT_EQ(Error(), "Parameter 'dst_data' is invalid");
    EXPECT_FALSE(VYN_ConvertAudioSamples(&spec, in, 4, &spec, &out, nullptr));
    EXPECT_EQ(Error(), "Parameter 'dst_len' is invalid");
    // Three bytes are less than one 4-byte frame. The error is the one a stream put gives for the
    // same mistake.
    EXPECT_FALSE(VYN_ConvertAudioSamples(&spec, in, 3, &spec, &out, &len));
    EXPECT_EQ(Error(), "Can't add partial sample frames");
    ASSERT_TRUE(VYN_ConvertAudioSamples(&spec, in, 0, &spec, &out, &len));
    EXPECT_EQ(len, 0);
    VYN_free(out);
}

// Step 44100/48000 in 32.32: (((44100 << 32) - 1) / 48000) + 1.
constexpr int64_t kStepUp = 3946001204;

// Ceiling division for a >= 0 and b > 0. Output frames sit at 0, step, 2 x step and so on, so the
// number below a given end is the end divided by the step, rounded up.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

TEST(AudioStreamResample, IncompleteTracksHoldBackLookAhead)
{
    StreamPtr stream(Spec(VYN_AUDIO_F32, 1, 44100), Spec(VYN_AUDIO_F32, 1, 48000));
    std::vector<float> in(102, 0.5f);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 102 * 4));
    // 7 frames stay back as look-ahead while the track is open.
    const int64_t open_frames = CeilDiv((102 - 7) * (int64_t(1) << 32), kStepUp);
    // While the track is open, 95 of the 102 frames count: 95 / 0.91875 is about 103.4, so 104
    // output frames. After the flush, all 102 count and 111.02 becomes 112.
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), open_frames * 4);
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    const int64_t all = CeilDiv(102 * (int64_t(1) << 32), kStepUp);
    EXPECT_EQ(all, 112);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), all * 4);

    // Read part of it, then the rest: the counts add up across the pieces.
    std::vector<float> out(200);
    // Fifty output frames end at source position 45.9375. That fraction has to carry over to the
    // next get, or the remaining count would not be exactly 62.
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out.data(), 50 * 4), 50 * 4);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), (all - 50) * 4);
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out.data(), 200 * 4), (all - 50) * 4);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 0);
}

TEST(AudioStreamResample, PositionResetsAfterAFlushedTrack)
{
    StreamPtr stream(Spec(VYN_AUDIO_F32, 1, 44100), Spec(VYN_AUDIO_F32, 1, 48000));
    std::vector<float> in(102, 0.5f);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 102 * 4));
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 102 * 4));
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    // Each flushed track starts again at position zero and gives 112 frames. Run together as one
    // track, the 204 input frames would give 223.
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 2 * 112 * 4);
    EXPECT_EQ(GetAll<float>(stream).size(), 224u);
}

// The step is one half, so every even output frame falls exactly on an input frame and must return
// it, within float rounding. The odd frames are interpolated and are not compared.
TEST(AudioStreamResample, PhaseZeroReproducesInputAtTwoToOne)
{
    StreamPtr stream(Spec(VYN_AUDIO_F32, 1, 24000), Spec(VYN_AUDIO_F32, 1, 48000));
    std::vector<float> in(400);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] = 0.8f * std::sin(0.37f * static_cast<float>(i)) + 0.1f * std::cos(1.3f * static_cast<float>(i));
    }
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), static_cast<int>(in.size() * 4)));
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    const std::vector<float> out = GetAll<float>(stream);
    ASSERT_EQ(out.size(), 800u);
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_NEAR(out[2 * i], in[i], 1e-6) << i;
    }
}

TEST(AudioStreamResample, SineStaysAccurate)
{
    const int src_freq = 44100, dst_freq = 48000;
    const double w = 2.0 * M_PI * 1000.0;
    StreamPtr stream(Spec(VYN_AUDIO_F32, 1, src_freq), Spec(VYN_AUDIO_F32, 1, dst_freq));
    std::vector<float> in(src_freq / 5);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<float>(0.5 * std::sin(w * static_cast<double>(i) / src_freq));
    }
    // Fed in uneven pieces so that tracks span many entries and gets span many pieces.
    size_t pos = 0;
    std::vector<float> out;
    // The sizes run 37, 112, 337, 1012, 3037, 4112 and then the remainder. The + 1 keeps a piece
    // from being zero, which would stop the loop from advancing.
    for (size_t piece = 37; pos < in.size(); piece = piece * 3 % 5000 + 1) {
        const size_t n = std::min(piece, in.size() - pos);
        ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data() + pos, static_cast<int>(n * 4)));
        pos += n;
        // Draining after each put makes the stream resume from a fractional position with its
        // look-ahead held back, so an error at a seam would show in the sine.
        std::vector<float> got = GetAll<float>(stream);
        out.insert(out.end(), got.begin(), got.end());
    }
    double max_err = 0.0;
    // Skips 100 frames at either end, where the filter reaches past the signal and the ideal sine
    // is no fair reference.
    for (size_t j = 100; j + 100 < out.size(); ++j) {
        const double t = static_cast<double>(j) / dst_freq;
        // Output frame j is compared with the sine at exactly j / dst_freq, so a delay added by
        // the resampler would count as error too.
        max_err = std::max(max_err, std::fabs(out[j] - 0.5 * std::sin(w * t)));
    }
    // The filter model gives about 3e-5 at 1 kHz and amplitude 0.5.
    EXPECT_LT(max_err, 5e-5);
    // The track is not flushed, yet 8813 usable input frames still give about 9593, more than the
    // 8820 put in.
    EXPECT_GT(out.size(), in.size());
}

TEST(AudioStreamResample, StereoMatchesEachChannelAlone)
{
    // Stereo takes a two-frames-at-a-time path; every sample must equal what the same
    // channel gives alone, bit for bit.
    const int frames = 3001;
    std::vector<float> stereo(static_cast<size_t>(frames) * 2), left(frames), right(frames);
    // A fixed seed makes the noise the same on every run; the unsigned multiplication wraps modulo
    // 2^32, and the signed reading divided by 2^31 lies between -1 and 1.
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        left[i] = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
        seed = seed * 1664525u + 1013904223u;
        right[i] = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot be used in a lambda
    // that returns a vector.
    auto run = [](int channels, const std::vector<float> &in, int from, int to) {
        StreamPtr stream(Spec(VYN_AUDIO_F32, channels, from), Spec(VYN_AUDIO_F32, channels, to));
        EXPECT_TRUE(VYN_PutAudioStreamData(stream, in.data(), static_cast<int>(in.size() * 4)));
        EXPECT_TRUE(VYN_FlushAudioStream(stream));
        return GetAll<float>(stream);
    };
    // Covers fractional steps below and above one, and the exact steps 3 and one half.
    for (const auto &rates : { std::pair{ 44100, 48000 }, std::pair{ 48000, 44100 }, std::pair{ 48000, 16000 },
                               std::pair{ 22050, 44100 } }) {
        const std::vector<float> both = run(2, stereo, rates.first, rates.second);
        const std::vector<float> l = run(1, left, rates.first, rates.second);
        const std::vector<float> r = run(1, right, rates.first, rates.second);
        ASSERT_EQ(both.size(), l.size() * 2) << rates.first << " -> " << rates.second;
        ASSERT_EQ(r.size(), l.size());
        for (size_t i = 0; i < l.size(); ++i) {
            // Compares bytes, since == would let 0.0 pass for -0.0.
            ASSERT_EQ(0, std::memcmp(&both[2 * i], &l[i], 4)) << "left frame " << i << ", " << rates.first;
            ASSERT_EQ(0, std::memcmp(&both[2 * i + 1], &r[i], 4)) << "right frame " << i << ", " << rates.first;
        }
    }
}

// One target rate is above the source and one below. 0.8 x 0.5 must give 0.4 in both; gain applied
// twice would give 0.2 and gain left out 0.8. The middle sample is used to stay clear of the
// track's edges.
TEST(AudioStreamResample, GainAppliesOnEitherSide)
{
    for (int dst : { 96000, 16000 }) {
        StreamPtr stream(Spec(VYN_AUDIO_F32, 1, 48000), Spec(VYN_AUDIO_F32, 1, dst));
        ASSERT_TRUE(VYN_SetAudioStreamGain(stream, 0.5f));
        std::vector<float> in(4800, 0.8f);
        ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), static_cast<int>(in.size() * 4)));
        const std::vector<float> out = GetAll<float>(stream);
        ASSERT_GT(out.size(), 200u);
        EXPECT_NEAR(out[out.size() / 2], 0.4f, 1e-3) << dst;
    }
}

// The specs are equal, so the ratio alone must switch resampling on. A ratio of 2 makes the step
// two input frames, and 1000 frames become 500.
TEST(AudioStreamResample, RatioChangesTheRate)
{
    StreamPtr stream(Spec(VYN_AUDIO_F32, 1, 48000), Spec(VYN_AUDIO_F32, 1, 48000));
    ASSERT_TRUE(VYN_SetAudioStreamFrequencyRatio(stream, 2.0f));
    std::vector<float> in(1000, 0.1f);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 4000));
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 500 * 4);
}

// A rate near 2^31 Hz times the highest ratio must neither overflow the step arithmetic
// nor misbehave: the counts stay consistent with what can be read.
TEST(AudioStreamResample, HugeRatesStayInRange)
{
    // The scaled rate is about 2.1e11, and shifted left by 32 bits it no longer fits in 64. One
    // step spans some 27 million input frames, so 20000 frames yield hardly more than the frame at
    // position zero.
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 2147483647), Spec(VYN_AUDIO_S16, 1, 8000));
    ASSERT_TRUE(VYN_SetAudioStreamFrequencyRatio(stream, 100.0f));
    std::vector<int16_t> in(20000, 1000);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 40000));
    ASSERT_TRUE(VYN_FlushAudioStream(stream));
    const int available = VYN_GetAudioStreamAvailable(stream);
    EXPECT_GE(available, 0);
    EXPECT_LE(available, 2);
    std::vector<int16_t> out(16);
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out.data(), 32), available);

    StreamPtr up(Spec(VYN_AUDIO_S16, 1, 8000), Spec(VYN_AUDIO_S16, 1, 2147483647));
    ASSERT_TRUE(VYN_SetAudioStreamFrequencyRatio(up, 0.01f));
    ASSERT_TRUE(VYN_PutAudioStreamData(up, in.data(), 200));
    // The scaled rate is 80, so each input frame becomes roughly 27 million output frames. The 93
    // frames not held back would come to about 5e9 bytes, and the result is capped at the largest
    // int instead of wrapping.
    EXPECT_EQ(VYN_GetAudioStreamAvailable(up), 2147483647);
}

} // namespace

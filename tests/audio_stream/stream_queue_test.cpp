// Queue semantics: putting, getting, tracks, flushing, clearing and the argument checks.
#include "stream_test_support.h"

#include <cmath>
#include <numeric>

namespace {

// A stereo S16 frame is 4 bytes, so 1000 samples make 500 frames. Queued counts input bytes and
// available counts output bytes; they agree here because both specs are the same.
TEST(AudioStreamQueue, PassThroughAndWholeFrames)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    ASSERT_TRUE(stream.s);
    std::vector<int16_t> in(1000);
    std::iota(in.begin(), in.end(), -500);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 2000));
    EXPECT_EQ(VYN_GetAudioStreamQueued(stream), 2000);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 2000);
    // A partial trailing frame is never written.
    uint8_t seven[7] = {};
    // Seven bytes hold one whole frame, so 4 are returned and the other frame stays queued in
    // full.
    EXPECT_EQ(VYN_GetAudioStreamData(stream, seven, 7), 4);
    EXPECT_EQ(0, std::memcmp(seven, in.data(), 4));
    std::vector<int16_t> rest = GetAll<int16_t>(stream);
    // The short read consumed one frame, which is two samples, so the remainder starts at index 2.
    EXPECT_EQ(rest, std::vector<int16_t>(in.begin() + 2, in.end()));
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 0);
}

// Ten bytes are two and a half frames. The put is refused as a whole: the queue stays at 0 instead
// of keeping the 8 bytes that would fit.
TEST(AudioStreamQueue, PartialFramesAreRefused)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    uint8_t ten[10] = {};
    EXPECT_FALSE(VYN_PutAudioStreamData(stream, ten, 10));
    EXPECT_EQ(Error(), "Can't add partial sample frames");
    EXPECT_EQ(VYN_GetAudioStreamQueued(stream), 0);
}

TEST(AudioStreamQueue, ArgumentChecks)
{
    uint8_t buf[4] = {};
    EXPECT_FALSE(VYN_PutAudioStreamData(nullptr, buf, 4));
    EXPECT_EQ(Error(), "Parameter 'stream' is invalid");
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    EXPECT_FALSE(VYN_PutAudioStreamData(stream, nullptr, 4));
    EXPECT_EQ(Error(), "Parameter 'buf' is invalid");
    EXPECT_FALSE(VYN_PutAudioStreamData(stream, buf, -1));
    EXPECT_EQ(Error(), "Parameter 'len' is invalid");
    // Zero length is a successful put that does nothing, whereas a negative length is an error.
    EXPECT_TRUE(VYN_PutAudioStreamData(stream, buf, 0));
    // Failure is -1 because 0 already means that no data was ready.
    EXPECT_EQ(VYN_GetAudioStreamData(stream, nullptr, 4), -1);
    EXPECT_EQ(Error(), "Parameter 'buf' is invalid");
    EXPECT_EQ(VYN_GetAudioStreamData(stream, buf, -4), -1);
    EXPECT_EQ(VYN_GetAudioStreamData(stream, buf, 0), 0);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(nullptr), -1);
    // The error values lie outside what the setters accept: a ratio of 0 is below the minimum, and
    // gain needs -1 because a gain of 0 is valid.
    EXPECT_EQ(VYN_GetAudioStreamFrequencyRatio(nullptr), 0.0f);
    EXPECT_EQ(VYN_GetAudioStreamGain(nullptr), -1.0f);
}

// Each case has one bad field, so the message must name that field. The same bad spec is tried on
// both sides against a good one.
TEST(AudioStreamQueue, SpecValidationNamesTheField)
{
    struct Case {
        VYN_AudioSpec spec;
        const char *message;
    } cases[] = {
        { Spec(static_cast<VYN_AudioFormat>(0x8018), 2, 48000), "Parameter 'src_spec->format' is invalid" },
        { Spec(VYN_AUDIO_S16, 0, 48000), "Parameter 'src_spec->channels' is invalid" },
        { Spec(VYN_AUDIO_S16, 9, 48000), "Parameter 'src_spec->channels' is invalid" },
        { Spec(VYN_AUDIO_S16, 2, 0), "Parameter 'src_spec->freq' is invalid" },
    };
    const VYN_AudioSpec good = Spec(VYN_AUDIO_F32, 2, 48000);
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_CreateAudioStream(&c.spec, &good), nullptr);
        EXPECT_EQ(Error(), c.message);
        std::string dst = c.message;
        // The destination message differs only in its prefix, so it is derived from the source
        // message and the table needs one string per case.
        dst.replace(dst.find("src_"), 4, "dst_");
        EXPECT_EQ(VYN_CreateAudioStream(&good, &c.spec), nullptr);
        EXPECT_EQ(Error(), dst);
    }
}

// A stream may be created with one side unset and completed later; until then, operations that
// need the absent side report it.
TEST(AudioStreamQueue, MissingSidesAreReported)
{
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16, 2, 48000);
    VYN_AudioStream *stream = VYN_CreateAudioStream(nullptr, &s16);
    ASSERT_TRUE(stream);
    uint8_t buf[4] = {};
    EXPECT_FALSE(VYN_PutAudioStreamData(stream, buf, 4));
    EXPECT_EQ(Error(), "Stream has no source format");
    // Here the result is 0, not -1, although the error text is set, so the return value alone does
    // not reveal the missing format.
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 0);
    EXPECT_EQ(Error(), "Stream has no source format");
    VYN_AudioSpec a, b;
    EXPECT_FALSE(VYN_GetAudioStreamFormat(stream, &a, &b));
    EXPECT_EQ(Error(), "Stream has no source format");
    // Asking only for the side that is set succeeds, since a null output pointer means that side
    // is not wanted.
    EXPECT_TRUE(VYN_GetAudioStreamFormat(stream, nullptr, &b));
    EXPECT_EQ(b.freq, 48000);
    // Passing null for the destination keeps the spec given at creation; with both sides known the
    // same put now works.
    ASSERT_TRUE(VYN_SetAudioStreamFormat(stream, &s16, nullptr));
    EXPECT_TRUE(VYN_PutAudioStreamData(stream, buf, 4));
    VYN_DestroyAudioStream(stream);

    // The 7s make the zeros below meaningful: both specs are cleared even though the call fails.
    a.freq = b.freq = 7;
    EXPECT_FALSE(VYN_GetAudioStreamFormat(nullptr, &a, &b));
    EXPECT_EQ(a.freq, 0);
    EXPECT_EQ(b.freq, 0);
}

TEST(AudioStreamQueue, DataCrossesChunksAndLargeBlocksIntact)
{
    // 3-channel S16 frames (6 bytes) do not divide the chunk size; puts of several sizes,
    // one of them above the single-block threshold.
    StreamPtr stream(Spec(VYN_AUDIO_S16, 3, 44100), Spec(VYN_AUDIO_S16, 3, 44100));
    std::vector<int16_t> all;
    int16_t next = 0;
    // At 6 bytes a frame, 1365 frames are 8190 bytes and 1366 are 8196, one just under and one
    // just over 8192. The short puts around the 20000-frame block check that order survives a
    // change of block size.
    for (int frames : { 1, 1365, 1366, 20000, 7, 4096 }) {
        std::vector<int16_t> block(static_cast<size_t>(frames) * 3);
        for (auto &x : block) {
            // The counter runs on across puts, and values repeat only after 65536 samples, so a
            // lost, doubled or shifted piece shows up in the final comparison.
            x = next++;
        }
        ASSERT_TRUE(VYN_PutAudioStreamData(stream, block.data(), static_cast<int>(block.size() * 2)));
        all.insert(all.end(), block.begin(), block.end());
    }
    EXPECT_EQ(VYN_GetAudioStreamQueued(stream), static_cast<int>(all.size() * 2));
    EXPECT_EQ(GetAll<int16_t>(stream), all);
    EXPECT_EQ(VYN_GetAudioStreamQueued(stream), 0);
}

// Queued data keeps the format it was put with. 16384 / 32768 gives 0.5 and -32768 gives -1; in
// U8, (0xC0 - 128) / 128 gives 0.5 and 0x80 gives 0. Reading the first two samples as U8 would
// yield other values and another count.
TEST(AudioStreamQueue, FormatChangeEndsTheTrack)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 48000), Spec(VYN_AUDIO_F32, 1, 48000));
    const int16_t s16[2] = { 16384, -32768 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, s16, sizeof(s16)));
    const VYN_AudioSpec u8 = Spec(VYN_AUDIO_U8, 1, 48000);
    ASSERT_TRUE(VYN_SetAudioStreamFormat(stream, &u8, nullptr));
    const uint8_t u8data[2] = { 0xC0, 0x80 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, u8data, sizeof(u8data)));
    EXPECT_EQ(GetAll<float>(stream), (std::vector<float>{ 0.5f, -1.0f, 0.5f, 0.0f }));
}

TEST(AudioStreamQueue, ClearDropsEverything)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 44100), Spec(VYN_AUDIO_F32, 2, 48000));
    std::vector<int16_t> in(2000, 1000);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), 4000));
    // Makes sure there was output to lose, as the zeros after the clear would otherwise prove
    // nothing. The rates differ, so the clear is also tested on a stream that resamples.
    ASSERT_GT(VYN_GetAudioStreamAvailable(stream), 0);
    ASSERT_TRUE(VYN_ClearAudioStream(stream));
    EXPECT_EQ(VYN_GetAudioStreamQueued(stream), 0);
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 0);
    float out[16];
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out, sizeof(out)), 0);
}

// Records the release calls of one buffer. The length starts at -1 so that a reported length of 0
// can be told from no call.
struct ReleaseLog {
    int calls = 0;
    const void *buf = nullptr;
    int len = -1;
};

void VYNCALL OnRelease(void *userdata, const void *buf, int len)
{
    ReleaseLog *log = static_cast<ReleaseLog *>(userdata);
    // Counts instead of setting a flag, so a second release of the same buffer is caught.
    ++log->calls;
    log->buf = buf;
    log->len = len;
}

// The stream reads the caller's memory directly, so the buffer must stay valid until the release
// callback runs. That is why the vector is declared outside the blocks and outlives every stream
// in them.
TEST(AudioStreamQueue, NoCopyReleaseRunsExactlyOnce)
{
    std::vector<int16_t> data(256, 7);
    // Consumed.
    {
        StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
        ReleaseLog log;
        ASSERT_TRUE(VYN_PutAudioStreamDataNoCopy(stream, data.data(), 512, OnRelease, &log));
        // Still unreleased after the put, because the queue refers to the buffer; reading all of
        // it triggers the release.
        EXPECT_EQ(log.calls, 0);
        EXPECT_EQ(GetAll<int16_t>(stream), data);
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(log.buf, data.data());
        EXPECT_EQ(log.len, 512);
    }
    // Cleared, then destroyed with another one pending.
    {
        // Both logs are declared outside the inner block because destroying the stream still calls
        // OnRelease, which writes to them.
        ReleaseLog cleared, destroyed;
        {
            StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
            ASSERT_TRUE(VYN_PutAudioStreamDataNoCopy(stream, data.data(), 512, OnRelease, &cleared));
            VYN_ClearAudioStream(stream);
            // The release happens inside the clear call, not at the next put or at destruction.
            EXPECT_EQ(cleared.calls, 1);
            ASSERT_TRUE(VYN_PutAudioStreamDataNoCopy(stream, data.data(), 512, OnRelease, &destroyed));
        }
        // Destroying the stream must not release the cleared buffer again; only the pending one
        // gets its call.
        EXPECT_EQ(cleared.calls, 1);
        EXPECT_EQ(destroyed.calls, 1);
    }
    // Zero length: at once, nothing queued.
    {
        StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
        ReleaseLog log;
        ASSERT_TRUE(VYN_PutAudioStreamDataNoCopy(stream, data.data(), 0, OnRelease, &log));
        EXPECT_EQ(log.calls, 1);
        EXPECT_EQ(VYN_GetAudioStreamQueued(stream), 0);
    }
}

// The sample count is per channel, so 4 samples in 3 channels queue 12 bytes. A channel count of
// -1 takes the number of channels from the stream's source spec.
TEST(AudioStreamQueue, PlanarDataIsInterleaved)
{
    StreamPtr stream(Spec(VYN_AUDIO_U8, 3, 8000), Spec(VYN_AUDIO_U8, 3, 8000));
    const uint8_t a[4] = { 1, 2, 3, 4 };
    const uint8_t b[4] = { 11, 12, 13, 14 };
    const uint8_t c[4] = { 21, 22, 23, 24 };
    const void *all[3] = { a, b, c };
    ASSERT_TRUE(VYN_PutAudioStreamPlanarData(stream, all, -1, 4));
    EXPECT_EQ(GetAll<uint8_t>(stream), (std::vector<uint8_t>{ 1, 11, 21, 2, 12, 22, 3, 13, 23, 4, 14, 24 }));
    // A null buffer and a short channel count give the format's silence.
    const void *holes[3] = { a, nullptr, c };
    ASSERT_TRUE(VYN_PutAudioStreamPlanarData(stream, holes, 3, 2));
    // All three pointers are valid, but a count of 1 uses only the first; the other two channels
    // are filled with 0x80.
    ASSERT_TRUE(VYN_PutAudioStreamPlanarData(stream, all, 1, 1));
    EXPECT_EQ(GetAll<uint8_t>(stream), (std::vector<uint8_t>{ 1, 0x80, 21, 2, 0x80, 22, 1, 0x80, 0x80 }));
    // Large: through an allocated block.
    std::vector<uint8_t> big(5000, 9), big2(5000, 8), big3(5000, 7);
    const void *bigs[3] = { big.data(), big2.data(), big3.data() };
    ASSERT_TRUE(VYN_PutAudioStreamPlanarData(stream, bigs, -1, 5000));
    const std::vector<uint8_t> out = GetAll<uint8_t>(stream);
    ASSERT_EQ(out.size(), 15000u);
    EXPECT_EQ(out[0], 9);
    // Index 14999 is the third channel of frame 4999, so a correct last byte shows that
    // interleaving ran to the end of the block.
    EXPECT_EQ(out[14999], 7);

    EXPECT_FALSE(VYN_PutAudioStreamPlanarData(stream, nullptr, 3, 1));
    EXPECT_EQ(Error(), "Parameter 'channel_buffers' is invalid");
    EXPECT_FALSE(VYN_PutAudioStreamPlanarData(stream, all, 3, -1));
    EXPECT_EQ(Error(), "Parameter 'num_samples' is invalid");
    EXPECT_TRUE(VYN_PutAudioStreamPlanarData(stream, all, 3, 0));
}

// The ratio range includes both ends, 0.01 and 100. Gain has a lower bound of 0, which is allowed
// and mutes.
TEST(AudioStreamQueue, RatioAndGainBounds)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    EXPECT_FALSE(VYN_SetAudioStreamFrequencyRatio(stream, 0.009f));
    EXPECT_EQ(Error(), "Frequency ratio is too low");
    EXPECT_FALSE(VYN_SetAudioStreamFrequencyRatio(stream, 100.5f));
    EXPECT_EQ(Error(), "Frequency ratio is too high");
    EXPECT_TRUE(VYN_SetAudioStreamFrequencyRatio(stream, 0.01f));
    EXPECT_TRUE(VYN_SetAudioStreamFrequencyRatio(stream, 100.0f));
    EXPECT_EQ(VYN_GetAudioStreamFrequencyRatio(stream), 100.0f);
    // NaN and infinities never reach the resampling arithmetic or the samples.
    EXPECT_FALSE(VYN_SetAudioStreamFrequencyRatio(stream, NAN));
    EXPECT_FALSE(VYN_SetAudioStreamFrequencyRatio(stream, INFINITY));
    // A refused value leaves the earlier one in place.
    EXPECT_EQ(VYN_GetAudioStreamFrequencyRatio(stream), 100.0f);

    EXPECT_FALSE(VYN_SetAudioStreamGain(stream, -0.5f));
    EXPECT_EQ(Error(), "Parameter 'gain' is invalid");
    EXPECT_FALSE(VYN_SetAudioStreamGain(stream, NAN));
    EXPECT_EQ(Error(), "Parameter 'gain' is invalid");
    EXPECT_FALSE(VYN_SetAudioStreamGain(stream, INFINITY));
    EXPECT_TRUE(VYN_SetAudioStreamGain(stream, 0.0f));
    EXPECT_TRUE(VYN_SetAudioStreamGain(stream, 2.0f));
    EXPECT_EQ(VYN_GetAudioStreamGain(stream), 2.0f);
}

// The specs are equal, so the gain alone must keep the stream from copying samples straight
// through. 32767 x 0.5 is 16383.5, and the tolerance of 1 accepts rounding either way.
TEST(AudioStreamQueue, GainScalesSamples)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 48000), Spec(VYN_AUDIO_S16, 1, 48000));
    ASSERT_TRUE(VYN_SetAudioStreamGain(stream, 0.5f));
    const int16_t in[3] = { 1000, -2000, 32767 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    const std::vector<int16_t> out = GetAll<int16_t>(stream);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 500, 1);
    EXPECT_NEAR(out[1], -1000, 1);
    EXPECT_NEAR(out[2], 16383, 1);
}

TEST(AudioStreamQueue, PropertiesAndFormatHelpers)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    const VYN_PropertiesID props = VYN_GetAudioStreamProperties(stream);
    EXPECT_NE(props, 0u);
    // The property set is created once per stream; a second call returns the same id, and 0 is
    // left to mean failure.
    EXPECT_EQ(VYN_GetAudioStreamProperties(stream), props);
    EXPECT_EQ(VYN_GetAudioStreamProperties(nullptr), 0u);

    EXPECT_STREQ(VYN_GetAudioFormatName(VYN_AUDIO_F32BE), "VYN_AUDIO_F32BE");
    // The name without a suffix is an alias for the native byte order, so this expectation holds
    // on a little-endian machine.
    EXPECT_STREQ(VYN_GetAudioFormatName(VYN_AUDIO_S16), "VYN_AUDIO_S16LE");
    EXPECT_STREQ(VYN_GetAudioFormatName(static_cast<VYN_AudioFormat>(0x1234)), "VYN_AUDIO_UNKNOWN");
    EXPECT_EQ(VYN_GetSilenceValueForFormat(VYN_AUDIO_U8), 0x80);
    EXPECT_EQ(VYN_GetSilenceValueForFormat(VYN_AUDIO_S8), 0);
    EXPECT_TRUE(VYN_IsAudioDevicePhysical(VYN_AUDIO_DEFAULT_PLAYBACK_ID));
    EXPECT_FALSE(VYN_IsAudioDevicePlayback(VYN_AUDIO_DEFAULT_RECORDING_ID));
    EXPECT_EQ(VYN_AUDIO_BITSIZE(VYN_AUDIO_S32BE), 32u);
    EXPECT_TRUE(VYN_AUDIO_ISFLOAT(VYN_AUDIO_F32LE));
    EXPECT_TRUE(VYN_AUDIO_ISBIGENDIAN(VYN_AUDIO_S16BE));
    EXPECT_TRUE(VYN_AUDIO_ISUNSIGNED(VYN_AUDIO_U8));
    EXPECT_EQ(VYN_DEFINE_AUDIO_FORMAT(1, 0, 1, 32), VYN_AUDIO_F32LE);
}

// Nothing here starts the audio subsystem, so binding and opening must fail with that message
// before any device is looked up.
TEST(AudioStreamQueue, BindingNeedsTheAudioSubsystem)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    EXPECT_FALSE(VYN_BindAudioStream(VYN_AUDIO_DEFAULT_PLAYBACK_ID, stream));
    EXPECT_EQ(Error(), "Audio subsystem is not initialized");
    EXPECT_EQ(VYN_OpenAudioDeviceStream(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(Error(), "Audio subsystem is not initialized");
    // An unbound stream and a null stream both return 0; only the error text tells them apart.
    EXPECT_EQ(VYN_GetAudioStreamDevice(stream), 0u);
    EXPECT_EQ(Error(), "Audio stream not bound to an audio device");
    EXPECT_EQ(VYN_GetAudioStreamDevice(nullptr), 0u);
    EXPECT_EQ(Error(), "Parameter 'stream' is invalid");
    EXPECT_FALSE(VYN_PauseAudioStreamDevice(stream));
    EXPECT_FALSE(VYN_ResumeAudioStreamDevice(stream));
    EXPECT_FALSE(VYN_AudioStreamDevicePaused(stream));
    VYN_UnbindAudioStream(stream); // harmless
    // The unbind calls return nothing, so a null list has to be tolerated even with a count of 3.
    VYN_UnbindAudioStreams(nullptr, 3);
}

} // namespace

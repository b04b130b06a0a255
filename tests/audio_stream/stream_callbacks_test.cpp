// Get and put callbacks: their amounts and re-entrant use of the stream.
#include "stream_test_support.h"

namespace {

struct CallbackLog {
    std::vector<std::pair<int, int>> calls;
    std::vector<int16_t> feed; // put from inside a get callback
};

void VYNCALL Record(void *userdata, VYN_AudioStream *stream, int additional, int total)
{
    static_cast<CallbackLog *>(userdata)->calls.emplace_back(additional, total);
}

void VYNCALL Feed(void *userdata, VYN_AudioStream *stream, int additional, int total)
{
    CallbackLog *log = static_cast<CallbackLog *>(userdata);
    log->calls.emplace_back(additional, total);
    if (additional > 0 && !log->feed.empty()) {
        const int bytes = std::min(additional, static_cast<int>(log->feed.size() * 2));
        EXPECT_TRUE(VYN_PutAudioStreamData(stream, log->feed.data(), bytes));
    }
}

TEST(AudioStreamCallbacks, PutReportsTheGrowthOfAvailableOutput)
{
    // S16 mono in, F32 stereo out: 4 input bytes become 16 output bytes.
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 48000), Spec(VYN_AUDIO_F32, 2, 48000));
    CallbackLog log;
    ASSERT_TRUE(VYN_SetAudioStreamPutCallback(stream, Record, &log));
    const int16_t in[2] = { 1, 2 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(16, 16));

    // Resampling: the look-ahead held back shows up as a smaller growth.
    StreamPtr rs(Spec(VYN_AUDIO_S16, 1, 24000), Spec(VYN_AUDIO_S16, 1, 48000));
    CallbackLog log2;
    ASSERT_TRUE(VYN_SetAudioStreamPutCallback(rs, Record, &log2));
    std::vector<int16_t> ten(10, 5);
    ASSERT_TRUE(VYN_PutAudioStreamData(rs, ten.data(), 20));
    ASSERT_EQ(log2.calls.size(), 1u);
    EXPECT_EQ(log2.calls[0].first, 3 * 2 * 2); // (10 - 7) input frames, doubled, 2 bytes each
    ASSERT_TRUE(VYN_SetAudioStreamPutCallback(rs, nullptr, nullptr));
    ASSERT_TRUE(VYN_PutAudioStreamData(rs, ten.data(), 20));
    EXPECT_EQ(log2.calls.size(), 1u);
}

TEST(AudioStreamCallbacks, GetAsksForMissingSourceBytes)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_F32, 2, 48000));
    CallbackLog log;
    ASSERT_TRUE(VYN_SetAudioStreamGetCallback(stream, Record, &log));
    const int16_t in[4] = {};
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in))); // 2 frames queued
    float out[20];
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out, sizeof(out)), 2 * 8);
    ASSERT_EQ(log.calls.size(), 1u);
    // 10 frames wanted, 8 missing, in S16 stereo bytes.
    EXPECT_EQ(log.calls[0], std::make_pair(8 * 4, 10 * 4));
}

TEST(AudioStreamCallbacks, GetAmountsGoThroughTheResampler)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 24000), Spec(VYN_AUDIO_S16, 1, 48000));
    CallbackLog log;
    ASSERT_TRUE(VYN_SetAudioStreamGetCallback(stream, Record, &log));
    int16_t out[100];
    EXPECT_EQ(VYN_GetAudioStreamData(stream, out, sizeof(out)), 0);
    ASSERT_EQ(log.calls.size(), 1u);
    // 100 output frames at step 1/2 need floor(99 / 2) + 1 = 50 input frames.
    EXPECT_EQ(log.calls[0], std::make_pair(100, 100));
}

TEST(AudioStreamCallbacks, GetCallbackMayPutData)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 1, 48000), Spec(VYN_AUDIO_S16, 1, 48000));
    CallbackLog log;
    log.feed = { 10, 20, 30, 40, 50 };
    ASSERT_TRUE(VYN_SetAudioStreamGetCallback(stream, Feed, &log));
    int16_t out[4];
    ASSERT_EQ(VYN_GetAudioStreamData(stream, out, sizeof(out)), 8);
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{ 10, 20, 30, 40 }));
    // The lock is recursive: the application may also hold it around calls.
    ASSERT_TRUE(VYN_LockAudioStream(stream));
    EXPECT_EQ(VYN_GetAudioStreamAvailable(stream), 0);
    ASSERT_TRUE(VYN_UnlockAudioStream(stream));
    EXPECT_FALSE(VYN_LockAudioStream(nullptr));
}

} // namespace

// A producer and a consumer on two threads see one ordered byte stream.
#include "stream_test_support.h"

#include <atomic>
#include <thread>

namespace {

// Checks that a stream shared by two threads neither loses nor reorders samples, and that
// resampled output has the exact length. The first test reads while the producer writes; the
// second joins the producer before it reads.
TEST(AudioStreamThreads, PutAndGetOnTwoThreads)
{
    StreamPtr stream(Spec(VYN_AUDIO_S32, 2, 48000), Spec(VYN_AUDIO_S32, 2, 48000));
    constexpr int kTotal = 200000; // samples
    std::atomic<bool> done{ false };
    std::thread producer([&] {
        int32_t next = 0;
        while (next < kTotal) {
            // Puts of 194 samples against reads of 122 make the reads straddle block borders.
            int32_t block[2 * 97];
            const int n = std::min<int>(2 * 97, kTotal - next);
            for (int i = 0; i < n; ++i) {
                block[i] = next + i;
            }
            ASSERT_TRUE(VYN_PutAudioStreamData(stream, block, n * 4));
            next += n;
        }
        done = true;
    });
    std::vector<int32_t> got;
    got.reserve(kTotal);
    while (static_cast<int>(got.size()) < kTotal) {
        int32_t buf[2 * 61];
        const int bytes = VYN_GetAudioStreamData(stream, buf, sizeof(buf));
        ASSERT_GE(bytes, 0);
        got.insert(got.end(), buf, buf + bytes / 4);
        // The order matters: done is set after the last put, so once it reads true, zero available
        // bytes mean no more will come.
        if (bytes == 0 && done && VYN_GetAudioStreamAvailable(stream) == 0) {
            break;
        }
        if (bytes == 0) {
            std::this_thread::yield();
        }
    }
    producer.join();
    ASSERT_EQ(static_cast<int>(got.size()), kTotal);
    for (int i = 0; i < kTotal; ++i) {
        ASSERT_EQ(got[i], i);
    }
}

TEST(AudioStreamThreads, ResamplingConsumerWhileProducing)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 44100), Spec(VYN_AUDIO_F32, 2, 48000));
    constexpr int kFrames = 44100;
    std::thread producer([&] {
        std::vector<int16_t> block(2 * 441, 1000);
        for (int i = 0; i < kFrames / 441; ++i) {
            ASSERT_TRUE(VYN_PutAudioStreamData(stream, block.data(), static_cast<int>(block.size() * 2)));
        }
        ASSERT_TRUE(VYN_FlushAudioStream(stream));
    });
    size_t frames = 0;
    // With the flush already done, a zero read means the end and not a slow producer.
    producer.join();
    for (;;) {
        float buf[2 * 512];
        const int bytes = VYN_GetAudioStreamData(stream, buf, sizeof(buf));
        ASSERT_GE(bytes, 0);
        if (bytes == 0) {
            break;
        }
        frames += static_cast<size_t>(bytes) / 8;
    }
    // 100 blocks of 441 frames are one second at 44100 Hz, hence 48000 frames out.
    EXPECT_EQ(frames, 48000u);
}

} // namespace

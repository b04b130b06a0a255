// VYN_MixAudio per format: volume, clamping and the unknown-format error.
#include "stream_test_support.h"

#include <cmath>

// Sums are evaluated exactly as written (no fused multiply-add), so every platform
// produces the same bytes.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif

namespace {

template <class T>
std::vector<T> Mix(VYN_AudioFormat format, std::vector<T> dst, const std::vector<T> &src, float volume)
{
    EXPECT_TRUE(VYN_MixAudio(reinterpret_cast<uint8_t *>(dst.data()), reinterpret_cast<const uint8_t *>(src.data()),
                             format, static_cast<uint32_t>(src.size() * sizeof(T)), volume));
    return dst;
}

TEST(MixAudio, S16ClampsAndSkipsTinyVolumes)
{
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16, { 30000 }, { 30000 }, 1.0f), std::vector<int16_t>{ 32767 });
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16, { 30000 }, { 30000 }, 0.001f), std::vector<int16_t>{ 30000 });
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16, { -30000, 100 }, { -30000, 101 }, 0.5f), (std::vector<int16_t>{ -32768, 150 }));
}

// Above volume 1 a loud sample saturates; it must not wrap round to the other sign.
TEST(MixAudio, LoudSamplesSaturateInsteadOfWrapping)
{
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16, { 0 }, { 30000 }, 1.5f), std::vector<int16_t>{ 32767 });
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16, { 0 }, { -30000 }, 1.5f), std::vector<int16_t>{ -32768 });
    EXPECT_EQ(Mix<int8_t>(VYN_AUDIO_S8, { 0 }, { 100 }, 2.0f), std::vector<int8_t>{ 127 });
    EXPECT_EQ(Mix<uint8_t>(VYN_AUDIO_U8, { 128 }, { 250 }, 2.0f), std::vector<uint8_t>{ 255 });
    EXPECT_EQ(Mix<uint8_t>(VYN_AUDIO_U8, { 128 }, { 0 }, 2.0f), std::vector<uint8_t>{ 0 });
}

TEST(MixAudio, EightBitFormats)
{
    // U8: (volume steps x (src - 128)) / 128 added to dst, clamped to 0..255.
    EXPECT_EQ(Mix<uint8_t>(VYN_AUDIO_U8, { 100, 250 }, { 192, 192 }, 1.0f), (std::vector<uint8_t>{ 164, 255 }));
    EXPECT_EQ(Mix<uint8_t>(VYN_AUDIO_U8, { 100 }, { 0 }, 0.5f), std::vector<uint8_t>{ 36 });
    EXPECT_EQ(Mix<int8_t>(VYN_AUDIO_S8, { -100, 5 }, { -100, -3 }, 0.5f), (std::vector<int8_t>{ -128, 4 }));
}

TEST(MixAudio, ThirtyTwoBitAndFloatFormats)
{
    EXPECT_EQ(Mix<int32_t>(VYN_AUDIO_S32, { 2000000000 }, { 2000000000 }, 1.0f), std::vector<int32_t>{ INT32_MAX });
    EXPECT_EQ(Mix<int32_t>(VYN_AUDIO_S32, { 10 }, { -7 }, 0.5f), std::vector<int32_t>{ 7 });
    EXPECT_EQ(Mix<float>(VYN_AUDIO_F32, { 0.75f, -0.5f }, { 0.5f, 0.25f }, 1.0f), (std::vector<float>{ 1.0f, -0.25f }));
    EXPECT_EQ(Mix<float>(VYN_AUDIO_F32, { 0.0f }, { 0.5f }, 0.3f), std::vector<float>{ 0.3f * 0.5f });
}

// Native floats are mixed a vector at a time with a per-sample tail: every length around the
// block size, a trailing partial sample (left alone) and the special values give the bytes
// of the per-sample rule.
TEST(MixAudio, FloatBlocksAndTailMatchThePerSampleRule)
{
    const float specials[] = { NAN, INFINITY, -INFINITY, -0.0f, 1e-40f, 0.9999f, -1.0f, 3.0f };
    for (float volume : { 1.0f, 0.3f, 2.5f, -0.7f }) {
        for (int n = 0; n <= 37; ++n) {
            std::vector<float> src(static_cast<size_t>(n) + 1), dst(src.size()), expect;
            for (int i = 0; i <= n; ++i) {
                src[i] = i % 4 == 1 ? specials[(i / 4) % 8] : 0.37f * static_cast<float>(i % 7) - 1.1f;
                dst[i] = i % 5 == 2 ? specials[(i / 5 + 3) % 8] : 0.21f * static_cast<float>(i % 9) - 0.8f;
            }
            expect = dst;
            for (int i = 0; i < n; ++i) {
                float r = dst[i] + volume * src[i];
                r = r < -1.0f ? -1.0f : (r > 1.0f ? 1.0f : r);
                expect[i] = r;
            }
            // Three bytes of the next sample ride along and must be ignored.
            const uint32_t len = static_cast<uint32_t>(n) * 4 + 3;
            ASSERT_TRUE(VYN_MixAudio(reinterpret_cast<uint8_t *>(dst.data()),
                                     reinterpret_cast<const uint8_t *>(src.data()), VYN_AUDIO_F32, len, volume));
            EXPECT_EQ(0, std::memcmp(dst.data(), expect.data(), dst.size() * 4)) << n << " samples at " << volume;
        }
    }
}

TEST(MixAudio, BigEndianFormatsSwapInAndOut)
{
    auto be16 = [](int16_t v) { return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v))); };
    EXPECT_EQ(Mix<int16_t>(VYN_AUDIO_S16BE, { be16(1000) }, { be16(-3000) }, 1.0f), std::vector<int16_t>{ be16(-2000) });
    auto be32 = [](int32_t v) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(v))); };
    EXPECT_EQ(Mix<int32_t>(VYN_AUDIO_S32BE, { be32(5) }, { be32(6) }, 1.0f), std::vector<int32_t>{ be32(11) });
    float half = 0.5f, out;
    uint32_t raw;
    std::memcpy(&raw, &half, 4);
    raw = __builtin_bswap32(raw);
    std::vector<uint32_t> dst = { raw }, src = { raw };
    ASSERT_TRUE(VYN_MixAudio(reinterpret_cast<uint8_t *>(dst.data()), reinterpret_cast<uint8_t *>(src.data()),
                             VYN_AUDIO_F32BE, 4, 1.0f));
    raw = __builtin_bswap32(dst[0]);
    std::memcpy(&out, &raw, 4);
    EXPECT_EQ(out, 1.0f);
}

TEST(MixAudio, UnknownFormatFails)
{
    uint8_t a[4] = {}, b[4] = {};
    EXPECT_FALSE(VYN_MixAudio(a, b, static_cast<VYN_AudioFormat>(0x8018), 4, 1.0f));
    EXPECT_EQ(Error(), "VYN_MixAudio(): unknown audio format");
}

} // namespace

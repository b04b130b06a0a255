// Channel maps on streams: setting rules and their effect on the data.
#include "stream_test_support.h"

namespace {

// Covers what the setters accept and what the getters hand back. A getter reports the channel
// count even when it returns null, so null together with a positive count means that side has no
// reordering.
TEST(AudioStreamMaps, ChannelMapRules)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    int count = -1;
    const int identity[2] = { 0, 1 };
    ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, identity, 2));
    EXPECT_EQ(VYN_GetAudioStreamInputChannelMap(stream, &count), nullptr);
    EXPECT_EQ(count, 2);

    // With two channels the largest usable index is 1, so the 2 is refused.
    const int bad[2] = { 0, 2 };
    EXPECT_FALSE(VYN_SetAudioStreamInputChannelMap(stream, bad, 2));
    EXPECT_EQ(Error(), "Invalid channel mapping");
    const int three[3] = { 0, 1, 2 };
    EXPECT_FALSE(VYN_SetAudioStreamOutputChannelMap(stream, three, 3));
    EXPECT_EQ(Error(), "Wrong number of channels");

    const int swap[2] = { 1, 0 };
    ASSERT_TRUE(VYN_SetAudioStreamOutputChannelMap(stream, swap, 2));
    // The returned array belongs to the caller and goes back through VYN_free.
    int *copy = VYN_GetAudioStreamOutputChannelMap(stream, &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy[1], 0);
    VYN_free(copy);

    // A channel-count change drops that side's map.
    const VYN_AudioSpec mono = Spec(VYN_AUDIO_S16, 1, 48000);
    // The null source spec leaves the input side as it is; the count read next falls from 2 to 1
    // because it follows the new spec.
    ASSERT_TRUE(VYN_SetAudioStreamFormat(stream, nullptr, &mono));
    EXPECT_EQ(VYN_GetAudioStreamOutputChannelMap(stream, &count), nullptr);
    EXPECT_EQ(count, 1);
    // The count held 1 from the calls above, so reading 0 proves that it is written even when the
    // stream is null.
    EXPECT_EQ(VYN_GetAudioStreamInputChannelMap(nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
}

// With equal specs the data must still be reordered: the straight-copy shortcut may only
// be taken when no map would change anything.
TEST(AudioStreamMaps, InputMapSwapsWithEqualSpecs)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    const int swap[2] = { 1, 0 };
    ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, swap, 2));
    const int16_t in[4] = { 1, 2, 3, 4 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    EXPECT_EQ(GetAll<int16_t>(stream), (std::vector<int16_t>{ 2, 1, 4, 3 }));
}

// A map entry of -1 silences its channel. U8 is used because its silence is 0x80, so a plain zero
// fill would be noticed.
TEST(AudioStreamMaps, MapMinusOneIsFormatSilence)
{
    StreamPtr stream(Spec(VYN_AUDIO_U8, 2, 48000), Spec(VYN_AUDIO_U8, 2, 48000));
    const int mute[2] = { 0, -1 };
    ASSERT_TRUE(VYN_SetAudioStreamOutputChannelMap(stream, mute, 2));
    const uint8_t in[4] = { 10, 20, 30, 40 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    EXPECT_EQ(GetAll<uint8_t>(stream), (std::vector<uint8_t>{ 10, 0x80, 30, 0x80 }));
}

// The map in force at put time stays with the queued data: the first frame reads back as 1, 2 and
// only the second as 2, 1.
TEST(AudioStreamMaps, MapsTravelWithTheirTrack)
{
    StreamPtr stream(Spec(VYN_AUDIO_S16, 2, 48000), Spec(VYN_AUDIO_S16, 2, 48000));
    const int16_t in[2] = { 1, 2 };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    const int swap[2] = { 1, 0 };
    ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, swap, 2));
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    EXPECT_EQ(GetAll<int16_t>(stream), (std::vector<int16_t>{ 1, 2, 2, 1 }));
}

// The same rotation on both sides leaves the data in order, with and without resampling.
TEST(AudioStreamMaps, EqualRotationOnBothSidesKeepsTheOrder)
{
    // A rotation, unlike a swap, is not its own inverse. If the input side takes slot i from
    // channel rot[i], 0.1, 0.2, 0.3 becomes 0.2, 0.3, 0.1; doing the same again would give 0.3,
    // 0.1, 0.2. The order returns only if the output side works in the opposite direction.
    const int rot[3] = { 1, 2, 0 };
    for (int dst_freq : { 48000, 96000 }) {
        StreamPtr stream(Spec(VYN_AUDIO_F32, 3, 48000), Spec(VYN_AUDIO_F32, 3, dst_freq));
        ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, rot, 3));
        ASSERT_TRUE(VYN_SetAudioStreamOutputChannelMap(stream, rot, 3));
        std::vector<float> in(300);
        for (int f = 0; f < 100; ++f) {
            in[f * 3 + 0] = 0.1f;
            in[f * 3 + 1] = 0.2f;
            in[f * 3 + 2] = 0.3f;
        }
        ASSERT_TRUE(VYN_PutAudioStreamData(stream, in.data(), static_cast<int>(in.size() * 4)));
        ASSERT_TRUE(VYN_FlushAudioStream(stream));
        const std::vector<float> out = GetAll<float>(stream);
        ASSERT_GE(out.size(), 90u);
        // Away from the track edges the constant channels come back in their own places.
        EXPECT_NEAR(out[30 * 3 + 0], 0.1f, 1e-3);
        EXPECT_NEAR(out[30 * 3 + 1], 0.2f, 1e-3);
        EXPECT_NEAR(out[30 * 3 + 2], 0.3f, 1e-3);
    }
}

// Only the first channel carries a signal, at 1.0, so each output sample equals that channel's
// weight and can be compared exactly.
TEST(AudioStreamMaps, SixToStereoWeights)
{
    StreamPtr stream(Spec(VYN_AUDIO_F32, 6, 48000), Spec(VYN_AUDIO_F32, 2, 48000));
    const float in[6] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, in, sizeof(in)));
    std::vector<float> out = GetAll<float>(stream);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 0.29454544f);
    EXPECT_EQ(out[1], 0.0f);

    StreamPtr up(Spec(VYN_AUDIO_F32, 2, 48000), Spec(VYN_AUDIO_F32, 6, 48000));
    const float st[2] = { 0.5f, -0.5f };
    ASSERT_TRUE(VYN_PutAudioStreamData(up, st, sizeof(st)));
    // Going up, the two inputs are copied and the four extra channels stay at zero rather than
    // being derived from them.
    EXPECT_EQ(GetAll<float>(up), (std::vector<float>{ 0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f }));
}

} // namespace

// What the device thread plays, observed byte for byte in the disk driver's output file:
// simple copy, F32 mixing with clamping after every addition, gain, post-mix callbacks and
// pausing. Sample values are exact in F32 so every conversion path gives the same bytes.
#include "audio_device_fixture.h"

#include <atomic>

using namespace audiotest;

namespace {

constexpr int kFrames = 3000; // not a whole number of device buffers

std::vector<int16_t> Pattern(int frames, int channels, uint32_t step, bool even)
{
    std::vector<int16_t> out(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < out.size(); ++i) {
        int v = static_cast<int>((i * step + 12345u) % 65536u) - 32768;
        if (even) {
            v &= ~1;
        }
        out[i] = static_cast<int16_t>(v == 0 ? 2 : v); // no silent sample inside the data
    }
    return out;
}

std::vector<int16_t> Constant(int frames, int channels, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames * channels), value);
}

int16_t Clamp16(int v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

float ClampF(float v)
{
    return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
}

class DiskPlaybackTest : public AudioDeviceTest {
protected:
    // Opens a logical device on the default playback device.
    VYN_AudioDeviceID Open(const VYN_AudioSpec *spec = nullptr)
    {
        const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, spec);
        EXPECT_NE(logical, 0u) << VYN_GetError();
        VYN_AudioSpec device;
        int frames = 0;
        EXPECT_TRUE(VYN_GetAudioDeviceFormat(logical, &device, &frames));
        buffer_size_ = frames * VYN_AUDIO_FRAMESIZE(device);
        return logical;
    }

    static VYN_AudioStream *Filled(const VYN_AudioSpec &spec, const void *data, size_t len)
    {
        VYN_AudioStream *stream = VYN_CreateAudioStream(&spec, &spec); // the device sets the output side
        EXPECT_NE(stream, nullptr);
        EXPECT_TRUE(VYN_PutAudioStreamData(stream, data, static_cast<int>(len)));
        EXPECT_TRUE(VYN_FlushAudioStream(stream));
        return stream;
    }

    // Waits until the device has pulled everything, closes the devices (which finishes the
    // file) and returns what followed the silence written before the streams were bound.
    std::vector<uint8_t> PlayedData(std::initializer_list<VYN_AudioStream *> drained,
                                    std::initializer_list<VYN_AudioDeviceID> devices)
    {
        for (VYN_AudioStream *stream : drained) {
            EXPECT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(stream) == 0; }));
        }
        for (VYN_AudioDeviceID device : devices) {
            VYN_CloseAudioDevice(device);
        }
        std::vector<uint8_t> file = ReadFile(output_);
        EXPECT_GT(buffer_size_, 0);
        EXPECT_EQ(file.size() % static_cast<size_t>(buffer_size_), 0u) << "whole device buffers only";
        size_t start = 0;
        while (start < file.size() && file[start] == 0) {
            ++start;
        }
        // Binding happens between two iterations: the data starts a buffer (whose first
        // sample the tests keep non-silent), which the comparison then pins.
        start -= start % static_cast<size_t>(buffer_size_);
        return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
    }

    // `played` must begin with `expected` and hold only silence after it.
    static void ExpectPlayed(const std::vector<uint8_t> &played, const std::vector<uint8_t> &expected)
    {
        ASSERT_GE(played.size(), expected.size());
        size_t first_diff = 0;
        while (first_diff < expected.size() && played[first_diff] == expected[first_diff]) {
            ++first_diff;
        }
        EXPECT_EQ(first_diff, expected.size()) << "first different byte";
        if (first_diff < expected.size()) {
            const size_t at = first_diff & ~size_t(1);
            float pf = 0, ef = 0;
            const size_t f4 = first_diff & ~size_t(3);
            std::memcpy(&pf, &played[f4], 4);
            std::memcpy(&ef, &expected[f4], 4);
            ADD_FAILURE() << "played " << int(played[at]) << "," << int(played[at + 1]) << " expected "
                          << int(expected[at]) << "," << int(expected[at + 1]) << " as floats " << pf << " " << ef;
        }
        for (size_t i = expected.size(); i < played.size(); ++i) {
            if (played[i] != 0) {
                ADD_FAILURE() << "non-silent byte " << int(played[i]) << " after the data at " << i;
                break;
            }
        }
    }

    int buffer_size_ = 0;
};

TEST_F(DiskPlaybackTest, OneStreamIsCopiedUnchanged)
{
    StartDisk();
    const VYN_AudioDeviceID logical = Open();
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> data = Pattern(kFrames, 2, 7919, false);
    Stream stream(Filled(s16, data.data(), data.size() * 2));
    ASSERT_TRUE(VYN_BindAudioStream(logical, stream));
    ExpectPlayed(PlayedData({ stream }, { logical }), Bytes(data));
}

TEST_F(DiskPlaybackTest, TwoStreamsMixAndClampToFullScale)
{
    StartDisk();
    const VYN_AudioDeviceID logical = Open();
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> a = Pattern(kFrames, 2, 7919, false);
    const std::vector<int16_t> b = Pattern(kFrames - 500, 2, 104729, false); // ends early
    Stream sa(Filled(s16, a.data(), a.size() * 2));
    Stream sb(Filled(s16, b.data(), b.size() * 2));
    VYN_AudioStream *both[] = { sa, sb };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, both, 2));

    std::vector<int16_t> expected(a.size());
    int saturated = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int sum = a[i] + (i < b.size() ? b[i] : 0);
        expected[i] = Clamp16(sum);
        saturated += (sum > 32767 || sum < -32768) ? 1 : 0;
    }
    ASSERT_GT(saturated, 100); // the data does reach the clamp
    ExpectPlayed(PlayedData({ sa, sb }, { logical }), Bytes(expected));
}

TEST_F(DiskPlaybackTest, MixClampsAfterEachAddition)
{
    StartDisk();
    const VYN_AudioDeviceID logical = Open();
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> loud = Constant(kFrames, 2, 24576); // 0.75
    const std::vector<int16_t> negative = Constant(kFrames, 2, -24576);
    Stream first(Filled(s16, loud.data(), loud.size() * 2));
    Stream second(Filled(s16, loud.data(), loud.size() * 2));
    Stream third(Filled(s16, negative.data(), negative.size() * 2));
    // Each bound stream goes to the head of the list, and the list is mixed from its head:
    // 0.75 + 0.75 clamps to 1.0 before -0.75 is added.
    VYN_AudioStream *order[] = { third, second, first };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, order, 3));
    ExpectPlayed(PlayedData({ first, second, third }, { logical }), Bytes(Constant(kFrames, 2, 8192)));
}

TEST_F(DiskPlaybackTest, DeviceGainScalesBothPaths)
{
    StartDisk();
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> a = Pattern(kFrames, 2, 7919, true);
    const std::vector<int16_t> b = Pattern(kFrames, 2, 104729, true);

    // Simple copy: the gain is applied by the stream read.
    VYN_AudioDeviceID logical = Open();
    ASSERT_TRUE(VYN_SetAudioDeviceGain(logical, 0.5f));
    std::vector<int16_t> half(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        half[i] = static_cast<int16_t>(a[i] / 2);
    }
    {
        Stream stream(Filled(s16, a.data(), a.size() * 2));
        ASSERT_TRUE(VYN_BindAudioStream(logical, stream));
        ExpectPlayed(PlayedData({ stream }, { logical }), Bytes(half));
    }

    // Mixing: every stream of the logical device at its gain, then the sum.
    logical = Open();
    ASSERT_TRUE(VYN_SetAudioDeviceGain(logical, 0.5f));
    std::vector<int16_t> mixed(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        mixed[i] = Clamp16(a[i] / 2 + b[i] / 2);
    }
    Stream sa(Filled(s16, a.data(), a.size() * 2));
    Stream sb(Filled(s16, b.data(), b.size() * 2));
    VYN_AudioStream *both[] = { sa, sb };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, both, 2));
    ExpectPlayed(PlayedData({ sa, sb }, { logical }), Bytes(mixed));
}

TEST_F(DiskPlaybackTest, PausedLogicalDeviceIsLeftOutOfTheMix)
{
    StartDisk();
    const VYN_AudioDeviceID playing = Open();
    const VYN_AudioDeviceID paused = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(paused, 0u);
    ASSERT_TRUE(VYN_PauseAudioDevice(paused));
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> a = Pattern(kFrames, 2, 7919, false);
    const std::vector<int16_t> b = Pattern(kFrames, 2, 104729, false);
    Stream sa(Filled(s16, a.data(), a.size() * 2));
    Stream sb(Filled(s16, b.data(), b.size() * 2));
    ASSERT_TRUE(VYN_BindAudioStream(paused, sb));
    ASSERT_TRUE(VYN_BindAudioStream(playing, sa));
    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(sa) == 0; }));
    EXPECT_EQ(VYN_GetAudioStreamAvailable(sb), static_cast<int>(b.size() * 4)); // never pulled (F32 out)
    ExpectPlayed(PlayedData({ sa }, { playing, paused }), Bytes(a));
}

TEST_F(DiskPlaybackTest, PausedOnlyDeviceWritesSilence)
{
    StartDisk();
    const VYN_AudioDeviceID logical = Open();
    ASSERT_TRUE(VYN_PauseAudioDevice(logical));
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> a = Pattern(kFrames, 2, 7919, false);
    Stream sa(Filled(s16, a.data(), a.size() * 2));
    ASSERT_TRUE(VYN_BindAudioStream(logical, sa));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(output_).size() >= static_cast<size_t>(buffer_size_) * 4; }));
    EXPECT_EQ(VYN_GetAudioStreamAvailable(sa), static_cast<int>(a.size() * 2));
    VYN_CloseAudioDevice(logical);
    for (uint8_t byte : ReadFile(output_)) {
        ASSERT_EQ(byte, 0);
    }
}

struct PostmixRecord {
    std::atomic<int> calls{0};
    std::atomic<int> format{0};
    std::atomic<int> channels{0};
    std::atomic<int> freq{0};
    std::atomic<int> bad_length{0};
};

void VYNCALL HalvePostmix(void *userdata, const VYN_AudioSpec *spec, float *buffer, int buflen)
{
    PostmixRecord *record = static_cast<PostmixRecord *>(userdata);
    record->format.store(spec->format);
    record->channels.store(spec->channels);
    record->freq.store(spec->freq);
    if (buflen % (4 * spec->channels) != 0) {
        record->bad_length.fetch_add(1);
    }
    for (int i = 0; i < buflen / 4; ++i) {
        buffer[i] *= 0.5f;
    }
    record->calls.fetch_add(1);
}

TEST_F(DiskPlaybackTest, PostmixCallbackSeesF32AndChangesTheOutput)
{
    StartDisk();
    const VYN_AudioDeviceID logical = Open();
    PostmixRecord record;
    ASSERT_TRUE(VYN_SetAudioPostmixCallback(logical, HalvePostmix, &record));
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    const std::vector<int16_t> a = Pattern(kFrames, 2, 7919, true);
    Stream sa(Filled(s16, a.data(), a.size() * 2));
    ASSERT_TRUE(VYN_BindAudioStream(logical, sa));
    // A post-mix callback forces F32 mixing even for a single stream.
    VYN_AudioSpec dst;
    ASSERT_TRUE(VYN_GetAudioStreamFormat(sa, nullptr, &dst));
    EXPECT_EQ(dst.format, VYN_AUDIO_F32LE);
    std::vector<int16_t> half(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        half[i] = static_cast<int16_t>(a[i] / 2);
    }
    ExpectPlayed(PlayedData({ sa }, { logical }), Bytes(half));
    EXPECT_GT(record.calls.load(), 0);
    EXPECT_EQ(record.format.load(), VYN_AUDIO_F32LE);
    EXPECT_EQ(record.channels.load(), 2);
    EXPECT_EQ(record.freq.load(), 44100);
    EXPECT_EQ(record.bad_length.load(), 0);
}

TEST_F(DiskPlaybackTest, FloatDeviceMixesIntoTheDriverBuffer)
{
    StartDisk();
    const VYN_AudioSpec f32 = Spec(VYN_AUDIO_F32LE, 2, 48000);
    const VYN_AudioDeviceID logical = Open(&f32);
    std::vector<float> a(kFrames * 2), b(kFrames * 2), expected(kFrames * 2);
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<float>(static_cast<int>(i % 97) - 40) / 64.0f;
        b[i] = static_cast<float>(static_cast<int>(i % 89) - 30) / 50.0f;
        if (a[i] == 0.0f) {
            a[i] = 0.25f;
        }
        // `b` is bound last, so it heads the list and is added (and clamped) first; some of
        // its samples are beyond full scale on their own.
        expected[i] = ClampF(ClampF(0.0f + b[i]) + a[i]);
    }
    // The first sample decides where the data starts: keep it off silence.
    ASSERT_NE(expected[0], 0.0f);
    Stream sa(Filled(f32, a.data(), a.size() * 4));
    Stream sb(Filled(f32, b.data(), b.size() * 4));
    VYN_AudioStream *both[] = { sa, sb };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, both, 2));
    ExpectPlayed(PlayedData({ sa, sb }, { logical }), Bytes(expected));
}

struct CallbackFeed {
    std::vector<int16_t> data;
    std::atomic<int> calls{0};
};

void VYNCALL FeedOnce(void *userdata, VYN_AudioStream *stream, int additional, int)
{
    CallbackFeed *feed = static_cast<CallbackFeed *>(userdata);
    if (additional > 0 && feed->calls.fetch_add(1) == 0) {
        VYN_PutAudioStreamData(stream, feed->data.data(), static_cast<int>(feed->data.size() * 2));
        VYN_FlushAudioStream(stream);
    }
}

TEST_F(DiskPlaybackTest, DeviceStreamPlaysWhatItsCallbackSupplies)
{
    StartDisk();
    CallbackFeed feed;
    feed.data = Pattern(kFrames, 2, 7919, false);
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    VYN_AudioStream *stream = VYN_OpenAudioDeviceStream(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &s16, FeedOnce, &feed);
    ASSERT_NE(stream, nullptr) << VYN_GetError();
    int frames = 0;
    VYN_AudioSpec device;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &device, &frames));
    buffer_size_ = frames * VYN_AUDIO_FRAMESIZE(device);
    // Paused until resumed: no data asked for yet.
    EXPECT_EQ(feed.calls.load(), 0);
    ASSERT_TRUE(VYN_ResumeAudioStreamDevice(stream));
    ASSERT_TRUE(WaitFor([&] { return feed.calls.load() > 0 && VYN_GetAudioStreamAvailable(stream) == 0; }));
    VYN_DestroyAudioStream(stream); // closes the device and finishes the file
    ExpectPlayed(PlayedData({}, {}), Bytes(feed.data));
}

} // namespace

// Recording through the disk driver (a raw input file, then silence) and the dummy driver,
// the recording gain path, and device loss caused by a real write failure.
#include "audio_device_fixture.h"

#include <atomic>

using namespace audiotest;

namespace {

// Each test writes its input before the driver starts and opens the recording device afterwards,
// so a test controls every byte that the device can read from the file.
class DiskRecordingTest : public AudioDeviceTest {
protected:
    // A recording input and a time scale slow enough that the stream is bound long before
    // the device thread's first read (the thread waits one scaled buffer before reading).
    void StartRecordingDisk(const std::vector<uint8_t> &input, const char *timescale = "40")
    {
        // The file is written and the hint is set before StartDisk, so both are in place by the
        // time a test opens the recording device. An open that cannot find the file fails, as
        // MissingInputFileFailsTheOpen shows.
        input_ = TempFile("in.raw");
        WriteFile(input_, input.data(), input.size());
        VYN_SetHint("VYN_AUDIO_DISK_INPUT_FILE", input_.c_str());
        StartDisk(timescale);
    }

    // Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a
    // value. After a short read the caller still gets len bytes, with the unfilled tail left at
    // zero, so callers should wait until enough data is available.
    static std::vector<uint8_t> TakeAll(VYN_AudioStream *stream, size_t len)
    {
        std::vector<uint8_t> out(len);
        const int got = VYN_GetAudioStreamData(stream, out.data(), static_cast<int>(len));
        EXPECT_EQ(got, static_cast<int>(len));
        return out;
    }

    // Kept after the start because OpenLogsTheFileAndFormat compares the logged path with it.
    std::string input_;
};

// Makes S16 samples that halve without a remainder. Byte offset 0 gives 1000 - 30000 = -29000, and
// offset 2 gives 2222 - 30000 = -27778. Values stay within -30000 to 29998, so the cast to int16_t
// loses nothing. With an odd size the last byte stays zero.
std::vector<uint8_t> EvenS16Bytes(size_t bytes)
{
    std::vector<uint8_t> out(bytes);
    // Writing the bound as i + 1 < bytes keeps the two-byte copy inside the vector and also
    // handles sizes 0 and 1, where bytes - 1 could wrap or leave half a sample.
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const int16_t v = static_cast<int16_t>(((static_cast<int>(i) * 611 + 1000) % 60000 - 30000) & ~1);
        std::memcpy(&out[i], &v, 2);
    }
    return out;
}

TEST_F(DiskRecordingTest, InputFileThenSilence)
{
    const std::vector<uint8_t> input = EvenS16Bytes(1000);
    StartRecordingDisk(input);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, nullptr);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    VYN_AudioSpec spec;
    int frames = 0;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
    // The input is raw, with no header to describe it, so the byte comparison below holds only if
    // the device really runs as S16 mono. The two bytes per frame in buffer depend on this as
    // well.
    ASSERT_EQ(spec.format, VYN_AUDIO_S16LE);
    ASSERT_EQ(spec.channels, 1);
    const size_t buffer = static_cast<size_t>(frames) * 2;
    // The output side equals the device format, so the bytes should pass through unconverted and
    // can be compared directly with the file.
    Stream stream(VYN_CreateAudioStream(nullptr, &spec));
    ASSERT_TRUE(VYN_BindAudioStream(logical, stream));
    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(stream) >= static_cast<int>(buffer * 2); }));
    const std::vector<uint8_t> got = TakeAll(stream, buffer * 2);
    // This form of std::equal reads input.size() bytes from got without checking its end. Two
    // buffers must therefore cover the 1000 input bytes, which takes at least 250 mono frames per
    // buffer.
    EXPECT_TRUE(std::equal(input.begin(), input.end(), got.begin()));
    // Everything after byte 1000 has to be zero, which is silence in S16. This covers the buffer
    // in which the file ends as well as later ones.
    for (size_t i = input.size(); i < got.size(); ++i) {
        ASSERT_EQ(got[i], 0) << "byte " << i;
    }
    VYN_CloseAudioDevice(logical);
}

TEST_F(DiskRecordingTest, RecordingBoundFormatsFollowGain)
{
    const std::vector<uint8_t> input = EvenS16Bytes(2048);
    StartRecordingDisk(input);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, nullptr);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    VYN_AudioSpec spec;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, nullptr));
    // Gain without a post-mix callback: the block is scaled in F32 on the device thread.
    ASSERT_TRUE(VYN_SetAudioDeviceGain(logical, 0.5f));
    // The output side stays S16 while the device feeds F32 into the input side, so the stream
    // itself converts the scaled samples back.
    Stream stream(VYN_CreateAudioStream(nullptr, &spec));
    ASSERT_TRUE(VYN_BindAudioStream(logical, stream));
    VYN_AudioSpec src;
    ASSERT_TRUE(VYN_GetAudioStreamFormat(stream, &src, nullptr));
    EXPECT_EQ(src.format, VYN_AUDIO_F32LE);
    EXPECT_EQ(src.channels, 1);

    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(stream) >= static_cast<int>(input.size()); }));
    const std::vector<uint8_t> got = TakeAll(stream, input.size());
    // A 16-bit value fits exactly in a float, and the inputs are even, so halving needs no
    // rounding: -29000 must come back as -14500. An odd input would make the result depend on how
    // the conversion rounds.
    for (size_t i = 0; i + 1 < input.size(); i += 2) {
        int16_t in, out;
        std::memcpy(&in, &input[i], 2);
        std::memcpy(&out, &got[i], 2);
        ASSERT_EQ(out, in / 2) << "sample " << i / 2;
    }

    // At unit gain the F32 step is no longer needed. The stream that is already bound must switch
    // its input side back to S16 without being bound again.
    ASSERT_TRUE(VYN_SetAudioDeviceGain(logical, 1.0f));
    ASSERT_TRUE(VYN_GetAudioStreamFormat(stream, &src, nullptr));
    EXPECT_EQ(src.format, VYN_AUDIO_S16LE);
    VYN_CloseAudioDevice(logical);
}

TEST_F(DiskRecordingTest, FloatDeviceReordersForAStreamInputMap)
{
    std::vector<float> samples(2048);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Even indexes are positive and odd ones negative, so the two channels of a frame can
        // never be equal. Dividing by 128 keeps each value exact: frame 0 is 1/128 and -2/128,
        // frame 1 is 3/128 and -4/128. This allows comparison with == later.
        samples[i] = (i % 2 ? -1.0f : 1.0f) * static_cast<float>(i % 100 + 1) / 128.0f;
    }
    StartRecordingDisk(Bytes(samples));
    const VYN_AudioSpec f32 = Spec(VYN_AUDIO_F32LE, 2, 44100);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, &f32);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    VYN_AudioSpec spec;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, nullptr));
    ASSERT_EQ(spec.format, VYN_AUDIO_F32LE);
    Stream stream(VYN_CreateAudioStream(nullptr, &spec));
    ASSERT_TRUE(VYN_BindAudioStream(logical, stream));
    // A device-side map that differs from the device's makes the thread reorder each block
    // in scratch space before queueing it.
    const int swap[2] = { 1, 0 };
    ASSERT_TRUE(VYN_SetAudioStreamInputChannelMap(stream, swap, 2));
    const size_t len = samples.size() * 4;
    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(stream) >= static_cast<int>(len); }));
    std::vector<float> got(samples.size());
    ASSERT_EQ(VYN_GetAudioStreamData(stream, got.data(), static_cast<int>(len)), static_cast<int>(len));
    // A frame passes in file order or with its channels exchanged, but its two samples must stay
    // together and at their own position. Frame 0 holding the values of frame 1 would fail.
    for (size_t f = 0; f < samples.size() / 2; ++f) {
        const bool same = got[2 * f] == samples[2 * f] && got[2 * f + 1] == samples[2 * f + 1];
        const bool swapped = got[2 * f] == samples[2 * f + 1] && got[2 * f + 1] == samples[2 * f];
        ASSERT_TRUE(same || swapped) << "frame " << f;
    }
    VYN_CloseAudioDevice(logical);
}

TEST_F(DiskRecordingTest, MissingInputFileFailsTheOpen)
{
    VYN_SetHint("VYN_AUDIO_DISK_INPUT_FILE", (dir_ + "/missing.raw").c_str());
    StartDisk();
    // Starting the driver succeeds even though the file is missing; the error appears when the
    // device is opened.
    EXPECT_EQ(VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, nullptr), 0u);
    EXPECT_STRNE(VYN_GetError(), "");
    // Closed again: a later open of the playback side is unaffected.
    const VYN_AudioDeviceID playback = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    EXPECT_NE(playback, 0u) << VYN_GetError();
    VYN_CloseAudioDevice(playback);
}

// Stores each message as a std::string, so the text is copied and stays valid after the callback
// returns.
struct LogCapture {
    std::vector<std::string> critical;
};

void VYNCALL CaptureLog(void *userdata, int category, VYN_LogPriority priority, const char *message)
{
    // Filtering on category and priority keeps unrelated messages out, because the test expects an
    // exact number of lines. Messages that do not match are dropped, not passed on to the default
    // output.
    if (category == VYN_LOG_CATEGORY_AUDIO && priority == VYN_LOG_PRIORITY_CRITICAL) {
        static_cast<LogCapture *>(userdata)->critical.push_back(message);
    }
}

TEST_F(DiskRecordingTest, OpenLogsTheFileAndFormat)
{
    const std::vector<uint8_t> input = EvenS16Bytes(64);
    StartRecordingDisk(input, "0.1");
    LogCapture capture;
    VYN_SetLogOutputFunction(CaptureLog, &capture);
    // The playback spec differs from the recording side in format, channels and rate, so a log
    // line that reported the wrong device's values would not match.
    const VYN_AudioSpec s32 = Spec(VYN_AUDIO_S32BE, 2, 48000);
    const VYN_AudioDeviceID playback = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &s32);
    ASSERT_NE(playback, 0u) << VYN_GetError();
    const VYN_AudioDeviceID recording = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, nullptr);
    ASSERT_NE(recording, 0u) << VYN_GetError();
    // The default output must be back before capture goes out of scope, since the logger holds its
    // address.
    VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
    // Two opens log two lines each. The check is fatal because the lines below index up to 3.
    ASSERT_EQ(capture.critical.size(), 4u);
    EXPECT_EQ(capture.critical[0], "You are using the VYN disk i/o audio driver!");
    EXPECT_EQ(capture.critical[1], " Writing to file [" + output_ + "], format=S32BE channels=2 freq=48000.");
    EXPECT_EQ(capture.critical[2], "You are using the VYN disk i/o audio driver!");
    EXPECT_EQ(capture.critical[3], " Reading from file [" + input_ + "], format=S16LE channels=1 freq=44100.");
    VYN_CloseAudioDevice(playback);
    VYN_CloseAudioDevice(recording);
}

TEST_F(DiskRecordingTest, DummyRecordsSilenceAndNeverFailsPlayback)
{
    VYN_SetHint("VYN_AUDIO_DUMMY_TIMESCALE", "0.1");
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    const VYN_AudioDeviceID recording = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_RECORDING_ID, nullptr);
    ASSERT_NE(recording, 0u);
    VYN_AudioSpec spec;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(recording, &spec, nullptr));
    Stream in(VYN_CreateAudioStream(nullptr, &spec));
    // U8 on the application side: the silence it receives is 0x80.
    const VYN_AudioSpec u8 = Spec(VYN_AUDIO_U8, 1, 44100);
    // The null source leaves the input side alone, and only the application side changes to U8.
    ASSERT_TRUE(VYN_SetAudioStreamFormat(in, nullptr, &u8));
    ASSERT_TRUE(VYN_BindAudioStream(recording, in));

    const VYN_AudioDeviceID playback = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(playback, 0u);
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    Stream out(VYN_CreateAudioStream(&s16, &s16));
    std::vector<int16_t> tone(4096, 1234);
    ASSERT_TRUE(VYN_PutAudioStreamData(out, tone.data(), static_cast<int>(tone.size() * 2)));
    ASSERT_TRUE(VYN_BindAudioStream(playback, out));

    // Both directions have to make progress: 4096 bytes of U8 mono are 4096 recorded frames, and
    // the 2048 stereo frames of tone must be pulled completely.
    ASSERT_TRUE(WaitFor([&] {
        return VYN_GetAudioStreamAvailable(in) >= 4096 && VYN_GetAudioStreamAvailable(out) == 0;
    }));
    std::vector<uint8_t> got(4096);
    ASSERT_EQ(VYN_GetAudioStreamData(in, got.data(), 4096), 4096);
    for (uint8_t byte : got) {
        ASSERT_EQ(byte, 0x80);
    }
    // Both devices have run by now, so a loss during playback or recording would have left a
    // removal event in the queue.
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        EXPECT_NE(event.type, static_cast<uint32_t>(VYN_EVENT_AUDIO_DEVICE_REMOVED));
    }
    VYN_CloseAudioDevice(recording);
    VYN_CloseAudioDevice(playback);
}

TEST_F(DiskRecordingTest, WriteFailureLosesTheDevice)
{
    // Every write to /dev/full fails: the first played buffer loses the device.
    VYN_SetHint("VYN_AUDIO_DISK_OUTPUT_FILE", "/dev/full");
    VYN_SetHint("VYN_AUDIO_DISK_TIMESCALE", "0.1");
    ASSERT_TRUE(StartAudio("disk")) << VYN_GetError();
    VYN_AudioDeviceID *list = VYN_GetAudioPlaybackDevices(nullptr);
    ASSERT_NE(list, nullptr);
    // The ID is copied out before the list is freed, because the caller owns the list.
    const VYN_AudioDeviceID physical = list[0];
    VYN_free(list);

    const VYN_AudioDeviceID direct = VYN_OpenAudioDevice(physical, nullptr);
    ASSERT_NE(direct, 0u) << VYN_GetError();
    // This open reaches the same physical device through the default ID. The two logical devices
    // let the test compare what each kind of open gets when the device is lost.
    const VYN_AudioDeviceID as_default = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(as_default, 0u) << VYN_GetError();
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    Stream stream(VYN_CreateAudioStream(&s16, &s16));
    std::vector<int16_t> data(6000, 100);
    ASSERT_TRUE(VYN_PutAudioStreamData(stream, data.data(), static_cast<int>(data.size() * 2)));
    ASSERT_TRUE(VYN_BindAudioStream(direct, stream));

    std::vector<VYN_AudioDeviceID> removed;
    ASSERT_TRUE(WaitFor([&] {
        VYN_Event event;
        while (VYN_PollEvent(&event)) {
            if (event.type == VYN_EVENT_AUDIO_DEVICE_REMOVED) {
                EXPECT_FALSE(event.adevice.recording);
                removed.push_back(event.adevice.which);
            }
        }
        // Ending on the physical device's event means the logical devices' events, which come
        // before it, have already been collected.
        return !removed.empty() && removed.back() == physical;
    }));
    // The logical devices first, the physical device last; none for a logical device that
    // was opened as the default of the (current default) device.
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], direct);
    EXPECT_EQ(removed[1], physical);

    // Starting from -1 ensures that a call which never writes the count cannot pass for an empty
    // list.
    int count = -1;
    list = VYN_GetAudioPlaybackDevices(&count);
    EXPECT_EQ(count, 0);
    VYN_free(list);

    // A lost device keeps serving its logical devices at real-time pace.
    EXPECT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(stream) == 0; }));
    EXPECT_EQ(VYN_OpenAudioDevice(physical, nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Device was already lost and can't accept new opens");
    const VYN_AudioDeviceID joined = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    EXPECT_NE(joined, 0u) << VYN_GetError();

    // Once closed, a lost device has no thread left: an open as default cannot succeed.
    VYN_CloseAudioDevice(joined);
    VYN_CloseAudioDevice(as_default);
    // This closes the last of the three logical devices. The default open that succeeded for
    // joined while the lost device was still running must now fail.
    VYN_CloseAudioDevice(direct);
    EXPECT_EQ(VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Device was already lost and can't accept new opens");
}

} // namespace

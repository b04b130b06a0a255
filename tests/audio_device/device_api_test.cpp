// Driver choice, device lists, open parameters, the argument checks of the device and
// binding functions, events and shutdown, on the dummy and disk drivers.
#include "audio_device_fixture.h"

#include "audio/audio_timescale.h"

#include <limits>
#include <utility>

using namespace audiotest;

namespace {

// Calls the audio interface from the test thread and judges it by return values, the specs it
// reports and the exact error text. A test sets its hints first, then starts audio, opens logical
// devices on the default ids and binds streams to them; a few tests deliberately never start
// audio. The error string is shared state, so each text is compared before another failing call
// can replace it. The base fixture supplies the temporary directory and the audio routines before
// a test and shuts the library down after it, so devices left open by a failed assertion do not
// reach the next test.
class AudioApiTest : public AudioDeviceTest {};

// The kind of a device can be read from the low two bits of its id, so these calls answer without
// audio running. For example, 21 is binary 10101: bit 0 is set, which makes it a playback id, and
// bit 1 is clear, which makes it logical. No device with that id exists here, and the answers do
// not depend on one.
TEST_F(AudioApiTest, DeviceIdentifierBitsNeedNoLookup)
{
    EXPECT_TRUE(VYN_IsAudioDevicePhysical(VYN_AUDIO_DEFAULT_PLAYBACK_ID));
    EXPECT_TRUE(VYN_IsAudioDevicePhysical(VYN_AUDIO_DEFAULT_RECORDING_ID));
    EXPECT_TRUE(VYN_IsAudioDevicePlayback(VYN_AUDIO_DEFAULT_PLAYBACK_ID));
    EXPECT_FALSE(VYN_IsAudioDevicePlayback(VYN_AUDIO_DEFAULT_RECORDING_ID));
    EXPECT_FALSE(VYN_IsAudioDevicePhysical(21));
    EXPECT_TRUE(VYN_IsAudioDevicePlayback(21));
}

// The order of the table matters as well as its contents, since callers reach the drivers by
// index. Index 4 is one past the end and must fail like -1, with a null result instead of a read
// beyond the table.
TEST_F(AudioApiTest, DriverTableIsListedWithoutInitialisation)
{
    ASSERT_EQ(VYN_GetNumAudioDrivers(), 4);
    const char *expected[] = { "AAudio", "openslES", "disk", "dummy" };
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(VYN_GetAudioDriver(i), nullptr);
        EXPECT_STREQ(VYN_GetAudioDriver(i), expected[i]);
    }
    EXPECT_EQ(VYN_GetAudioDriver(4), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'index' is invalid");
    EXPECT_EQ(VYN_GetAudioDriver(-1), nullptr);
    EXPECT_EQ(VYN_GetCurrentAudioDriver(), nullptr);
}

// One start attempt: the hint to set and either the driver that must come up or the error that
// must be left. `error` is compared only when `driver` is null.
struct DriverChoice {
    const char *hint;  // null: unset
    const char *driver; // null: init fails
    const char *error;
};

// The cases show that names match without regard to case, that a comma-separated list falls
// through to the next name when one is unknown, and that the error quotes the whole hint instead
// of the name that failed last.
TEST_F(AudioApiTest, DriverChoiceFollowsTheHint)
{
    const DriverChoice cases[] = {
        { "dummy", "dummy", nullptr },
        { "DISK", "disk", nullptr },
        { "nosuch,dummy", "dummy", nullptr },
        { "nosuch", nullptr, "Audio target 'nosuch' not available" },
        { "nosuch, also", nullptr, "Audio target 'nosuch, also' not available" },
        // The Android backends decline on this machine and the others are demand-only.
        { nullptr, nullptr, "No available audio device" },
        { "AAudio", nullptr, "Audio target 'AAudio' not available" },
    };
    // Every pass is a full start and shutdown. The shutdown also has to drop the hints: the unset
    // case comes after cases that set the driver hint, and it would report 'nosuch, also' if that
    // value survived.
    for (const DriverChoice &c : cases) {
        SCOPED_TRACE(c.hint ? c.hint : "(unset)");
        // Repeats what the fixture did before the test, because the shutdown at the end of the
        // previous pass ends that setup.
        VYN_SetMainReady();
        VYN_OverrideSubsystemRoutines(4, &kAudioRoutines);
        // The disk driver creates its output where this hint points, so it is set in every pass to
        // keep the file inside the temporary directory, whichever driver the case selects.
        VYN_SetHint("VYN_AUDIO_DISK_OUTPUT_FILE", TempFile("choice.raw").c_str());
        if (c.hint) {
            VYN_SetHint("VYN_AUDIO_DRIVER", c.hint);
        }
        const bool ok = VYN_Init(VYN_INIT_AUDIO);
        if (c.driver) {
            ASSERT_TRUE(ok) << VYN_GetError();
            EXPECT_STREQ(VYN_GetCurrentAudioDriver(), c.driver);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_STREQ(VYN_GetError(), c.error);
            EXPECT_EQ(VYN_GetCurrentAudioDriver(), nullptr);
        }
        VYN_Quit();
    }
}

TEST_F(AudioApiTest, CallsBeforeInitialisationFail)
{
    // Starts at -1 so that the check for 0 proves the failing call wrote the count.
    int count = -1;
    EXPECT_EQ(VYN_GetAudioPlaybackDevices(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(VYN_GetError(), "Audio subsystem is not initialized");
    EXPECT_EQ(VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Audio subsystem is not initialized");
    EXPECT_EQ(VYN_GetAudioDeviceName(VYN_AUDIO_DEFAULT_PLAYBACK_ID), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Audio subsystem is not initialized");
    // Before any argument check, too.
    EXPECT_FALSE(VYN_SetAudioDeviceGain(VYN_AUDIO_DEFAULT_PLAYBACK_ID, -1.0f));
    EXPECT_STREQ(VYN_GetError(), "Audio subsystem is not initialized");
    // The null spec would be an error of its own once audio runs, with the text "Parameter 'spec'
    // is invalid"; here the missing start has to win.
    EXPECT_FALSE(VYN_GetAudioDeviceFormat(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Audio subsystem is not initialized");
}

TEST_F(AudioApiTest, DeviceListsNamesAndDefaults)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    // The list ends with a 0 id that the count leaves out: one device gives a count of 1 and a 0
    // at index 1. The array belongs to the caller, who releases it with VYN_free.
    int count = 0;
    VYN_AudioDeviceID *playback = VYN_GetAudioPlaybackDevices(&count);
    ASSERT_NE(playback, nullptr);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(playback[1], 0u);
    EXPECT_TRUE(VYN_IsAudioDevicePhysical(playback[0]));
    EXPECT_TRUE(VYN_IsAudioDevicePlayback(playback[0]));
    EXPECT_STREQ(VYN_GetAudioDeviceName(playback[0]), "System audio playback device");
    EXPECT_STREQ(VYN_GetAudioDeviceName(VYN_AUDIO_DEFAULT_PLAYBACK_ID), "System audio playback device");

    // The count is optional; a caller that passes null can walk the list up to its 0 terminator.
    VYN_AudioDeviceID *recording = VYN_GetAudioRecordingDevices(nullptr);
    ASSERT_NE(recording, nullptr);
    EXPECT_FALSE(VYN_IsAudioDevicePlayback(recording[0]));
    EXPECT_EQ(recording[1], 0u);
    EXPECT_STREQ(VYN_GetAudioDeviceName(VYN_AUDIO_DEFAULT_RECORDING_ID), "System audio recording device");

    // A logical device names its physical device.
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(playback[0], nullptr);
    ASSERT_NE(logical, 0u);
    EXPECT_STREQ(VYN_GetAudioDeviceName(logical), "System audio playback device");
    VYN_CloseAudioDevice(logical);

    // 4000 is a multiple of 4, so adding it leaves the two kind bits alone. The id still looks
    // like a physical playback device, and only the lookup can reject it.
    EXPECT_EQ(VYN_GetAudioDeviceName(playback[0] + 4000), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");
    EXPECT_EQ(VYN_GetAudioDeviceName(logical), nullptr); // closed
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");
    VYN_free(playback);
    VYN_free(recording);
}

// The start adds one playback and one recording device. Their events are collected by polling
// until the queue is empty, with other event types skipped, and must arrive with playback first.
TEST_F(AudioApiTest, AddedEventsArriveThroughThePump)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    std::vector<VYN_AudioDeviceEvent> added;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        if (event.type == VYN_EVENT_AUDIO_DEVICE_ADDED) {
            added.push_back(event.adevice);
        }
    }
    ASSERT_EQ(added.size(), 2u);
    VYN_AudioDeviceID *playback = VYN_GetAudioPlaybackDevices(nullptr);
    VYN_AudioDeviceID *recording = VYN_GetAudioRecordingDevices(nullptr);
    // The event carries the same id as the device list, so an application can open a device
    // straight from the event.
    EXPECT_EQ(added[0].which, playback[0]);
    EXPECT_FALSE(added[0].recording);
    EXPECT_EQ(added[1].which, recording[0]);
    EXPECT_TRUE(added[1].recording);
    VYN_free(playback);
    VYN_free(recording);
}

TEST_F(AudioApiTest, DisabledEventTypesAreDropped)
{
    VYN_SetMainReady();
    // Events are started on their own first, so the type can be switched off before the audio
    // start adds its devices. Switching it off afterwards would not test that the events are
    // dropped as they are raised.
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    VYN_SetEventEnabled(VYN_EVENT_AUDIO_DEVICE_ADDED, false);
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        EXPECT_NE(event.type, static_cast<uint32_t>(VYN_EVENT_AUDIO_DEVICE_ADDED));
    }
}

// A requested spec and what the device must report after opening. `frames` is the buffer length in
// sample frames, not bytes.
struct OpenCase {
    VYN_AudioSpec requested;
    bool recording;
    VYN_AudioSpec opened;
    int frames;
};

// Playback is raised to at least S16LE, 2 channels and 44100 Hz; recording has the same floors
// except that 1 channel is enough. Requests above a floor are kept, even odd ones such as 48001
// Hz. S16BE becomes S16LE, while the 32-bit big-endian formats stay as asked. Negative channels
// and rates end at the floors too.
TEST_F(AudioApiTest, OpensNeverGoBelowTheFloors)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    const OpenCase cases[] = {
        { Spec(VYN_AUDIO_U8, 1, 8000), false, Spec(VYN_AUDIO_S16LE, 2, 44100), 1024 },
        { Spec(VYN_AUDIO_S8, 1, 22050), true, Spec(VYN_AUDIO_S16LE, 1, 44100), 1024 },
        { Spec(VYN_AUDIO_S16BE, 6, 48000), false, Spec(VYN_AUDIO_S16LE, 6, 48000), 1024 },
        { Spec(VYN_AUDIO_S32BE, 2, 48001), false, Spec(VYN_AUDIO_S32BE, 2, 48001), 2048 },
        { Spec(VYN_AUDIO_F32BE, 4, 96000), true, Spec(VYN_AUDIO_F32BE, 4, 96000), 2048 },
        { Spec(VYN_AUDIO_F32LE, 2, 96001), false, Spec(VYN_AUDIO_F32LE, 2, 96001), 4096 },
        { Spec(VYN_AUDIO_S16LE, -3, -5), false, Spec(VYN_AUDIO_S16LE, 2, 44100), 1024 },
    };
    for (const OpenCase &c : cases) {
        const VYN_AudioDeviceID physical = c.recording ? VYN_AUDIO_DEFAULT_RECORDING_ID : VYN_AUDIO_DEFAULT_PLAYBACK_ID;
        const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(physical, &c.requested);
        ASSERT_NE(logical, 0u) << VYN_GetError();
        VYN_AudioSpec spec;
        int frames = 0;
        ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
        EXPECT_EQ(spec.format, c.opened.format);
        EXPECT_EQ(spec.channels, c.opened.channels);
        EXPECT_EQ(spec.freq, c.opened.freq);
        // The buffer length follows the opened rate, not the requested one. A request for 8000 Hz
        // opens at 44100 and gets 1024 frames, although 8000 itself would map to 512.
        EXPECT_EQ(frames, c.frames);
        // Closing inside the loop releases the physical device, so the next case opens it afresh
        // with its own spec instead of joining one that is already running.
        VYN_CloseAudioDevice(logical);
        // Closed again: back to the registered spec and no buffer.
        ASSERT_TRUE(VYN_GetAudioDeviceFormat(physical, &spec, &frames));
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(spec.format, VYN_AUDIO_S16LE);
    }
}

TEST_F(AudioApiTest, HintsFillOnlyZeroFields)
{
    VYN_SetHint("VYN_AUDIO_FORMAT", "F32");
    VYN_SetHint("VYN_AUDIO_CHANNELS", "6");
    VYN_SetHint("VYN_AUDIO_FREQUENCY", "96000");
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    // An unknown format and zero channels and rate mean "not specified", and these are the fields
    // the hints may fill. The 2048 frames expected below follow from the hinted 96000 Hz.
    VYN_AudioSpec zero = Spec(VYN_AUDIO_UNKNOWN, 0, 0);
    VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &zero);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    VYN_AudioSpec spec;
    int frames = 0;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
    EXPECT_EQ(spec.format, VYN_AUDIO_F32LE);
    EXPECT_EQ(spec.channels, 6);
    EXPECT_EQ(spec.freq, 96000);
    EXPECT_EQ(frames, 2048);
    VYN_CloseAudioDevice(logical);

    // A NULL spec is the device's registered spec: no hint applies.
    logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
    EXPECT_EQ(spec.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(spec.channels, 2);
    EXPECT_EQ(spec.freq, 44100);
    VYN_CloseAudioDevice(logical);

    // Format names are case-sensitive; other values give S16LE.
    VYN_SetHint("VYN_AUDIO_FORMAT", "f32");
    // Zero and negative hint values are ignored, so the fields fall back to 2 channels and 44100
    // Hz. Audio has been running since the first part of the test, which shows that these hints
    // are read at each open and not only at the start.
    VYN_SetHint("VYN_AUDIO_CHANNELS", "0");
    VYN_SetHint("VYN_AUDIO_FREQUENCY", "-1");
    VYN_SetHint("VYN_AUDIO_DEVICE_SAMPLE_FRAMES", "256");
    logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &zero);
    ASSERT_NE(logical, 0u);
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
    EXPECT_EQ(spec.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(spec.channels, 2);
    EXPECT_EQ(spec.freq, 44100);
    // At 44100 Hz the length would be 1024; the sample-frames hint replaces it.
    EXPECT_EQ(frames, 256);
    VYN_CloseAudioDevice(logical);
}

// Checks the two helpers directly, without starting audio. The rates come in pairs around each
// limit, because the upper bound belongs to the smaller buffer: 48000 gives 1024 and 48001 gives
// 2048.
TEST_F(AudioApiTest, SampleFramesAndPreferredFormats)
{
    const std::pair<int, int> frames[] = { { 8000, 512 },    { 22050, 512 },  { 22051, 1024 }, { 48000, 1024 },
                                           { 48001, 2048 },  { 96000, 2048 }, { 96001, 4096 } };
    for (const auto &f : frames) {
        EXPECT_EQ(DefaultSampleFrames(f.first), f.second) << f.first;
    }
    // A negative hint leaves the table in charge. A positive one is taken as it is, without
    // rounding to a power of two, as 333 shows.
    VYN_SetHint("VYN_AUDIO_DEVICE_SAMPLE_FRAMES", "-4");
    EXPECT_EQ(DefaultSampleFrames(48000), 1024);
    VYN_SetHint("VYN_AUDIO_DEVICE_SAMPLE_FRAMES", "333");
    EXPECT_EQ(DefaultSampleFrames(48000), 333);

    const VYN_AudioFormat *s16 = PreferredFormatsFor(VYN_AUDIO_S16LE);
    const VYN_AudioFormat expected[] = { VYN_AUDIO_S16LE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S16BE,
                                         VYN_AUDIO_S32LE, VYN_AUDIO_S32BE, VYN_AUDIO_U8,    VYN_AUDIO_S8,
                                         VYN_AUDIO_UNKNOWN };
    // Nine entries are the eight formats plus the VYN_AUDIO_UNKNOWN that ends the list. The
    // requested format comes first, and a driver can walk the list until it meets the terminator.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s16[i], expected[i]) << i;
    }
    EXPECT_EQ(PreferredFormatsFor(VYN_AUDIO_F32BE)[1], VYN_AUDIO_F32LE);
    // A format that is not in the table yields an empty list, with the terminator at index 0, and
    // not a null pointer.
    EXPECT_EQ(PreferredFormatsFor(static_cast<VYN_AudioFormat>(0x1234))[0], VYN_AUDIO_UNKNOWN);
}

// The unscaled wait is the length of one buffer: 1024 * 1000 / 44100 is about 23.2, so 23 ms.
// Scaling rounds to the nearest value, so 0.5 gives 12 and not 11, and 0.1 gives 2. Zero means no
// wait at all, while a negative or non-numeric hint counts as unset.
TEST_F(AudioApiTest, TimerDriversScaleTheirWait)
{
    // A bare device that is never opened or registered; the rate and the buffer length are the
    // only inputs this test sets for the wait.
    PhysicalAudioDevice device;
    device.spec = Spec(VYN_AUDIO_S16LE, 2, 44100);
    device.sample_frames = 1024;
    const std::pair<const char *, int> cases[] = {
        { nullptr, 23 }, { "0.5", 12 }, { "0.1", 2 }, { "0", 0 }, { "2", 46 }, { "-1", 23 }, { "fast", 23 },
    };
    for (const auto &c : cases) {
        if (c.first) {
            VYN_SetHint("VYN_AUDIO_DISK_TIMESCALE", c.first);
        } else {
            VYN_ResetHint("VYN_AUDIO_DISK_TIMESCALE");
        }
        EXPECT_EQ(TimerAudioWaitMS(&device, "VYN_AUDIO_DISK_TIMESCALE"), c.second) << (c.first ? c.first : "unset");
    }
}

TEST_F(AudioApiTest, DeviceCallArgumentChecks)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    VYN_AudioSpec spec;
    EXPECT_FALSE(VYN_GetAudioDeviceFormat(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'spec' is invalid");
    // The shift leaves both low bits clear, so the value has the form of a logical recording id
    // and fails in the lookup, not in the check of `spec`.
    EXPECT_FALSE(VYN_GetAudioDeviceFormat(12345u << 2, &spec, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");

    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    EXPECT_FALSE(VYN_IsAudioDevicePhysical(logical));
    EXPECT_TRUE(VYN_IsAudioDevicePlayback(logical));

    // Pausing and gain belong to logical devices.
    EXPECT_FALSE(VYN_PauseAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID));
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");
    // -1 is the failure value of the gain query. It cannot be mistaken for a real gain, because
    // setting a negative one is refused.
    EXPECT_EQ(VYN_GetAudioDeviceGain(VYN_AUDIO_DEFAULT_PLAYBACK_ID), -1.0f);
    // A device opened this way runs at once, unlike one opened through VYN_OpenAudioDeviceStream,
    // which starts paused.
    EXPECT_FALSE(VYN_AudioDevicePaused(logical));
    EXPECT_TRUE(VYN_PauseAudioDevice(logical));
    EXPECT_TRUE(VYN_AudioDevicePaused(logical));
    EXPECT_TRUE(VYN_ResumeAudioDevice(logical));
    EXPECT_FALSE(VYN_AudioDevicePaused(logical));

    EXPECT_EQ(VYN_GetAudioDeviceGain(logical), 1.0f);
    const float bad[] = { -0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    // NaN fails every ordinary comparison, so a plain test for "below zero" would let it through;
    // it is listed here together with infinity for that reason. The gain read after the loop shows
    // that no rejected value was stored.
    for (float gain : bad) {
        EXPECT_FALSE(VYN_SetAudioDeviceGain(logical, gain));
        EXPECT_STREQ(VYN_GetError(), "Parameter 'gain' is invalid");
    }
    EXPECT_EQ(VYN_GetAudioDeviceGain(logical), 1.0f);
    EXPECT_TRUE(VYN_SetAudioDeviceGain(logical, 0.0f));
    // There is no upper limit at 1.0: gains above it amplify, and 0 is valid too.
    EXPECT_TRUE(VYN_SetAudioDeviceGain(logical, 3.5f));
    EXPECT_EQ(VYN_GetAudioDeviceGain(logical), 3.5f);

    int count = -1;
    EXPECT_EQ(VYN_GetAudioDeviceChannelMap(logical, &count), nullptr); // dummy devices have no map
    // The channel count is written even though the map is null, so a null result with a count of 2
    // means the default order and not a failure.
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(VYN_SetAudioPostmixCallback(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr, nullptr));

    VYN_CloseAudioDevice(logical);
    // The id is dead after the first close, so the second one finds no device.
    VYN_CloseAudioDevice(logical);
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");
}

// A bind call takes effect for the whole array or not at all. Each failing call below is followed
// by a check that the valid streams in the same array are still unbound.
TEST_F(AudioApiTest, BindingChecksBindNothingOnFailure)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    Stream a(s16, s16), b(s16, s16), c(s16, s16);

    // Zero streams succeed even with a null array; the array is required only when the count is
    // positive.
    EXPECT_TRUE(VYN_BindAudioStreams(logical, nullptr, 0));
    EXPECT_FALSE(VYN_BindAudioStreams(logical, nullptr, -1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'num_streams' is invalid");
    EXPECT_FALSE(VYN_BindAudioStreams(logical, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'streams' is invalid");
    EXPECT_FALSE(VYN_BindAudioStream(VYN_AUDIO_DEFAULT_PLAYBACK_ID, a));
    EXPECT_STREQ(VYN_GetError(),
                 "Audio streams are bound to device ids from VYN_OpenAudioDevice, not raw physical devices");

    ASSERT_TRUE(VYN_BindAudioStream(logical, a));
    EXPECT_EQ(VYN_GetAudioStreamDevice(a), logical);

    // The number in the error is the position in the array. `a` is refused at position 0, and `b`
    // behind it must stay free.
    VYN_AudioStream *first_bound[] = { a, b };
    EXPECT_FALSE(VYN_BindAudioStreams(logical, first_bound, 2));
    EXPECT_STREQ(VYN_GetError(), "Stream #0 is already bound to a device");
    EXPECT_EQ(VYN_GetAudioStreamDevice(b), 0u);

    // The valid stream comes first on purpose: a loop that bound entries as it went would leave
    // `b` bound when it reached the null.
    VYN_AudioStream *with_null[] = { b, nullptr };
    EXPECT_FALSE(VYN_BindAudioStreams(logical, with_null, 2));
    EXPECT_STREQ(VYN_GetError(), "Stream #1 is NULL");
    EXPECT_EQ(VYN_GetAudioStreamDevice(b), 0u);

    // The same stream twice in one call would be linked twice.
    VYN_AudioStream *twice[] = { b, c, b };
    EXPECT_FALSE(VYN_BindAudioStreams(logical, twice, 3));
    EXPECT_STREQ(VYN_GetError(), "Stream #2 is already bound to a device");
    EXPECT_EQ(VYN_GetAudioStreamDevice(b), 0u);
    EXPECT_EQ(VYN_GetAudioStreamDevice(c), 0u);

    VYN_AudioStream *pair[] = { b, c };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, pair, 2));
    EXPECT_EQ(VYN_GetAudioStreamDevice(c), logical);
    // Unbinding acts only on the streams it is given; `a` stays on the device, as checked below.
    VYN_UnbindAudioStreams(pair, 2);
    // Asking an unbound stream for its device returns 0 and also sets the error, which the next
    // line reads.
    EXPECT_EQ(VYN_GetAudioStreamDevice(b), 0u);
    EXPECT_STREQ(VYN_GetError(), "Audio stream not bound to an audio device");
    EXPECT_EQ(VYN_GetAudioStreamDevice(a), logical);
    VYN_UnbindAudioStream(a);
    EXPECT_EQ(VYN_GetAudioStreamDevice(a), 0u);
    VYN_UnbindAudioStream(a); // unbound: nothing
    VYN_UnbindAudioStreams(nullptr, 3);

    // Binding an application side without a format gives it the device's spec.
    Stream bare(VYN_CreateAudioStream(nullptr, nullptr));
    ASSERT_NE(bare.s, nullptr);
    ASSERT_TRUE(VYN_BindAudioStream(logical, bare));
    VYN_AudioSpec src, dst;
    ASSERT_TRUE(VYN_GetAudioStreamFormat(bare, &src, &dst)) << VYN_GetError();
    EXPECT_EQ(src.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(src.channels, 2);
    EXPECT_EQ(src.freq, 44100);
    // One stream on one logical device: the device format itself; a second one: F32 mixing.
    EXPECT_EQ(dst.format, VYN_AUDIO_S16LE);
    // The second stream changes the output side of `bare` as well, although nothing was called on
    // `bare` itself. Unbinding it below restores the device format, so the choice is made again on
    // every change of bindings.
    ASSERT_TRUE(VYN_BindAudioStream(logical, a));
    ASSERT_TRUE(VYN_GetAudioStreamFormat(bare, nullptr, &dst));
    EXPECT_EQ(dst.format, VYN_AUDIO_F32LE);
    VYN_UnbindAudioStream(a);
    ASSERT_TRUE(VYN_GetAudioStreamFormat(bare, nullptr, &dst));
    EXPECT_EQ(dst.format, VYN_AUDIO_S16LE);

    // Closing the device unbinds what is left.
    VYN_CloseAudioDevice(logical);
    EXPECT_EQ(VYN_GetAudioStreamDevice(bare), 0u);
}

// A stream opened together with its device forms a pair with it: no other stream can join the
// device, the stream cannot be moved or unbound, and destroying the stream closes the logical
// device.
TEST_F(AudioApiTest, DeviceStreamsOwnTheirDevice)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    const VYN_AudioSpec app = Spec(VYN_AUDIO_U8, 1, 8000);
    VYN_AudioStream *stream = VYN_OpenAudioDeviceStream(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &app, nullptr, nullptr);
    ASSERT_NE(stream, nullptr) << VYN_GetError();
    const VYN_AudioDeviceID logical = VYN_GetAudioStreamDevice(stream);
    ASSERT_NE(logical, 0u);
    EXPECT_TRUE(VYN_AudioStreamDevicePaused(stream));
    EXPECT_TRUE(VYN_ResumeAudioStreamDevice(stream));
    EXPECT_FALSE(VYN_AudioDevicePaused(logical));
    EXPECT_TRUE(VYN_PauseAudioStreamDevice(stream));
    EXPECT_TRUE(VYN_AudioDevicePaused(logical));

    VYN_AudioSpec src, dst;
    ASSERT_TRUE(VYN_GetAudioStreamFormat(stream, &src, &dst));
    // The input side keeps the application's mono U8 at 8000 Hz and the output side has the
    // device's raised spec, so the conversion between them happens in the stream.
    EXPECT_EQ(src.format, VYN_AUDIO_U8);
    EXPECT_EQ(src.freq, 8000);
    EXPECT_EQ(dst.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(dst.channels, 2);
    EXPECT_EQ(dst.freq, 44100);

    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    Stream other(s16, s16);
    EXPECT_FALSE(VYN_BindAudioStream(logical, other));
    EXPECT_STREQ(VYN_GetError(), "Cannot change stream bindings on device opened with VYN_OpenAudioDeviceStream");
    const VYN_AudioDeviceID second = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(second, 0u);
    // Such a stream is always bound, so this is the check that answers.
    EXPECT_FALSE(VYN_BindAudioStream(second, stream));
    EXPECT_STREQ(VYN_GetError(), "Stream #0 is already bound to a device");
    // Ignored for such a stream, as the unchanged device id on the next line shows.
    VYN_UnbindAudioStream(stream);
    EXPECT_EQ(VYN_GetAudioStreamDevice(stream), logical);
    VYN_CloseAudioDevice(second);

    // Destroying the stream closes its device.
    VYN_DestroyAudioStream(stream);
    // False here means that the id is no longer valid, not that the device is playing; the error
    // text tells the two apart. The device was left paused above.
    EXPECT_FALSE(VYN_AudioDevicePaused(logical));
    EXPECT_STREQ(VYN_GetError(), "Invalid audio device instance ID");
    int frames = -1;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &src, &frames));
    // Zero frames show that the physical device was closed too. That needs `second` to be closed
    // first, since any logical device still open would keep it running.
    EXPECT_EQ(frames, 0);

    // A recording one takes the application spec on its output side; the device opens
    // with the same request, raised to the floors.
    const VYN_AudioSpec rec = Spec(VYN_AUDIO_S32LE, 2, 16000);
    stream = VYN_OpenAudioDeviceStream(VYN_AUDIO_DEFAULT_RECORDING_ID, &rec, nullptr, nullptr);
    ASSERT_NE(stream, nullptr) << VYN_GetError();
    ASSERT_TRUE(VYN_GetAudioStreamFormat(stream, &src, &dst));
    // For recording the sides are swapped: `src` is what the device delivers, at the raised 44100
    // Hz, and `dst` is the application's 16000 Hz.
    EXPECT_EQ(src.format, VYN_AUDIO_S32LE);
    EXPECT_EQ(src.channels, 2);
    EXPECT_EQ(src.freq, 44100);
    EXPECT_EQ(dst.format, VYN_AUDIO_S32LE);
    EXPECT_EQ(dst.freq, 16000);
    // Left for shutdown, which destroys streams made this way.
}

// Cleanup at shutdown is the default for a stream, and a property set to false turns it off. Both
// kinds are bound to one device, so the shutdown has to treat them differently in a single pass.
TEST_F(AudioApiTest, ShutdownKeepsStreamsThatOptOutOfCleanup)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    VYN_AudioStream *keep = VYN_CreateAudioStream(&s16, &s16);
    ASSERT_NE(keep, nullptr);
    ASSERT_TRUE(VYN_SetBooleanProperty(VYN_GetAudioStreamProperties(keep), VYN_PROP_AUDIOSTREAM_AUTO_CLEANUP_BOOLEAN,
                                       false));
    VYN_AudioStream *cleaned = VYN_CreateAudioStream(&s16, &s16);
    ASSERT_NE(cleaned, nullptr);
    VYN_AudioStream *pair[] = { keep, cleaned };
    ASSERT_TRUE(VYN_BindAudioStreams(logical, pair, 2));
    VYN_PauseAudioDevice(logical);

    VYN_Quit(); // destroys `cleaned`, unbinds `keep`

    // Two stereo frames, 8 bytes, go through the stream after shutdown and must come back
    // unchanged. That also shows that the S16 output format is in force again: while two streams
    // shared the device, the output side was F32, which would give 16 bytes.
    const int16_t frames[4] = { 1, 2, 3, 4 };
    ASSERT_TRUE(VYN_PutAudioStreamData(keep, frames, sizeof(frames)));
    int16_t out[4] = {};
    EXPECT_EQ(VYN_GetAudioStreamData(keep, out, sizeof(out)), static_cast<int>(sizeof(out)));
    EXPECT_EQ(std::memcmp(out, frames, sizeof(out)), 0);
    EXPECT_EQ(VYN_GetAudioStreamDevice(keep), 0u);
    // With cleanup turned off the test owns this stream and must destroy it. `cleaned` is already
    // gone and must not be touched after the shutdown.
    VYN_DestroyAudioStream(keep);
}

TEST_F(AudioApiTest, RestartKeepsWorking)
{
    ASSERT_TRUE(StartAudio("dummy")) << VYN_GetError();
    VYN_AudioDeviceID *before = VYN_GetAudioPlaybackDevices(nullptr);
    ASSERT_NE(before, nullptr);
    // Starting a running subsystem again restarts it: new devices, new identifiers.
    ASSERT_TRUE(VYN_InitAudio("dummy")) << VYN_GetError();
    VYN_AudioDeviceID *after = VYN_GetAudioPlaybackDevices(nullptr);
    ASSERT_NE(after, nullptr);
    // The running counter sits above the two kind bits, so for two ids of the same kind a later
    // one is the larger number. An application holding an old id therefore gets an error and not a
    // different device.
    EXPECT_GT(after[0], before[0]);
    EXPECT_EQ(VYN_GetAudioDeviceName(before[0]), nullptr);
    // The first list is still valid memory after the restart, because it is the caller's own
    // array; only the ids in it have expired.
    VYN_free(before);
    VYN_free(after);
}

} // namespace

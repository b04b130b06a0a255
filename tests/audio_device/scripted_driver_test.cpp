// A driver written for the tests (registered through the extra-bootstrap seam, never in the
// driver table) whose play and read operations are scripted: format changes reported from
// the device thread, and recording failures.
#include "audio_device_fixture.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace audiotest;

namespace {

// Shared between the test and the device threads. The lock guards played and play_sizes, and the
// counters and switches are atomic. new_spec and new_frames are plain, so they must be filled in
// before change_at is set and left alone afterwards.
struct Script {
    std::mutex lock;
    std::vector<uint8_t> played;
    std::vector<int> play_sizes;
    std::atomic<int> plays{0};
    std::atomic<int> change_at{-1}; // play number that reports a format change
    VYN_AudioSpec new_spec{};
    int new_frames = 0;
    // -1 means that no report has returned yet; afterwards it holds the boolean result as 0 or 1.
    std::atomic<int> change_result{-1};
    std::atomic<bool> fail_reads{false};
    std::atomic<int> reads{0};
};

// The driver operations receive no user pointer for the test, so they reach the current script
// through this global. It must be set for as long as a device thread can run.
Script *g_script;
// Holds 65536 bytes, exactly the largest buffer used here: 2048 frames * 8 channels * 4 bytes. A
// test with a bigger format has to enlarge it, because ScriptedGetBuffer does not check the size.
uint8_t g_driver_buffer[1 << 16];

bool ScriptedOpen(PhysicalAudioDevice *)
{
    return true;
}

// Serves both playback and recording. One millisecond per buffer is much faster than real time,
// where 1024 frames at 44100 Hz take about 23 ms, so the tests do not wait for real playback.
bool ScriptedWait(PhysicalAudioDevice *)
{
    VYN_Delay(1);
    return true;
}

// The size argument is left untouched, so the core keeps the length it asked for.
uint8_t *ScriptedGetBuffer(PhysicalAudioDevice *, int *)
{
    return g_driver_buffer;
}

bool ScriptedPlay(PhysicalAudioDevice *device, const uint8_t *buffer, int len)
{
    // Incrementing first numbers the plays from 1, so change_at = 1 means the first buffer and the
    // default of -1 never matches.
    const int n = ++g_script->plays;
    {
        std::lock_guard<std::mutex> guard(g_script->lock);
        g_script->played.insert(g_script->played.end(), buffer, buffer + len);
        g_script->play_sizes.push_back(len);
    }
    // The report is made from inside the play operation on the device thread, after the buffer was
    // recorded in the old format. The guard's scope has already ended, so the core does its work
    // without the script lock held.
    if (n == g_script->change_at.load()) {
        g_script->change_result.store(ReportDeviceFormatChange(device, &g_script->new_spec, g_script->new_frames));
    }
    return true;
}

int ScriptedRead(PhysicalAudioDevice *device, void *buffer, int len)
{
    // Counted before the failure check, so failed reads count too. A count that stops rising shows
    // that the driver is no longer being called.
    ++g_script->reads;
    if (g_script->fail_reads.load()) {
        // The comma operator sets the error text and then returns -1, the failure value for a
        // read, whatever VYN_SetError itself returns.
        return VYN_SetError("scripted read failure"), -1;
    }
    VYN_memset(buffer, device->silence_value, static_cast<size_t>(len));
    return len;
}

bool ScriptedInit(AudioDriverImpl *impl)
{
    impl->OpenHardware = ScriptedOpen;
    impl->WaitForPlayback = ScriptedWait;
    impl->WaitForRecording = ScriptedWait;
    impl->GetPlaybackBuffer = ScriptedGetBuffer;
    impl->PlayBuffer = ScriptedPlay;
    impl->ReadRecording = ScriptedRead;
    impl->HasRecording = true;
    return true;
}

// The core is given the address of this entry, so it lives at namespace scope and not inside a
// test.
const AudioBootstrap kScripted = { "scripted", "scripted test driver", ScriptedInit, true };

class ScriptedDriverTest : public AudioDeviceTest {
protected:
    // The script and the bootstrap entry must be in place before StartAudio, which looks the
    // driver up by name. A fatal failure here makes gtest skip the test body.
    void SetUp() override
    {
        AudioDeviceTest::SetUp();
        g_script = &script_;
        SetExtraAudioBootstrap(&kScripted);
        ASSERT_TRUE(StartAudio("scripted")) << VYN_GetError();
    }
    // The reverse order matters: the base class tears down first, while g_script still points at a
    // live script that a driver operation could use.
    void TearDown() override
    {
        AudioDeviceTest::TearDown();
        SetExtraAudioBootstrap(nullptr);
        g_script = nullptr;
    }

    // Pumps until the wanted events arrived; returns (type, which) pairs of audio events.
    static std::vector<std::pair<uint32_t, VYN_AudioDeviceID>> AudioEventsUntil(uint32_t type, VYN_AudioDeviceID which)
    {
        std::vector<std::pair<uint32_t, VYN_AudioDeviceID>> seen;
        // The list lives outside the lambda, so events from earlier polls are kept and the caller
        // can check the whole order.
        EXPECT_TRUE(WaitFor([&] {
            VYN_Event event;
            while (VYN_PollEvent(&event)) {
                // The range test relies on the order of the event constants. Added events are left
                // out because they would upset the exact counts that callers check.
                if (event.type >= VYN_EVENT_AUDIO_DEVICE_ADDED && event.type <= VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED &&
                    event.type != VYN_EVENT_AUDIO_DEVICE_ADDED) {
                    seen.emplace_back(event.type, event.adevice.which);
                }
            }
            // Compares the last event after the queue has been drained, so the wanted event must
            // be the final one. If the logical device is announced after the physical one, callers
            // should wait for the logical device.
            return !seen.empty() && seen.back() == std::make_pair(type, which);
        }));
        return seen;
    }

    Script script_;
};

TEST_F(ScriptedDriverTest, DriversFindTheirDevicesThroughTheCore)
{
    EXPECT_STREQ(VYN_GetCurrentAudioDriver(), "scripted");
    EXPECT_EQ(VYN_GetNumAudioDrivers(), 4); // the seam adds nothing to the table
    int count = 0;
    std::vector<VYN_AudioDeviceID> ids;
    // Returning true from the callback stops the search at that device. The lambda has to convert
    // to a plain function pointer and cannot capture, so the ID list travels through userdata.
    PhysicalAudioDevice *found = FindPhysicalDevice(
        [](PhysicalAudioDevice *device, void *userdata) {
            static_cast<std::vector<VYN_AudioDeviceID> *>(userdata)->push_back(device->instance_id);
            return device->recording;
        },
        &ids);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->recording);
    EXPECT_FALSE(ids.empty());
    // A callback that refuses each device gives null and sets the error text, so callers can
    // report it directly.
    EXPECT_EQ(FindPhysicalDevice([](PhysicalAudioDevice *, void *) { return false; }, nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Device not found");
    VYN_free(VYN_GetAudioPlaybackDevices(&count));
    EXPECT_EQ(count, 1);
}

TEST_F(ScriptedDriverTest, FormatChangeFromFloatToSmallerKeepsMixing)
{
    // F32 stereo to S16 stereo with the same frames: the work-buffer size stays the same,
    // and the mix buffer the new format needs must exist all the same.
    script_.new_spec = Spec(VYN_AUDIO_S16LE, 2, 44100);
    script_.new_frames = 1024;
    script_.change_at.store(1);
    const VYN_AudioSpec f32 = Spec(VYN_AUDIO_F32LE, 2, 44100);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &f32);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    VYN_AudioDeviceID *list = VYN_GetAudioPlaybackDevices(nullptr);
    const VYN_AudioDeviceID physical = list[0];
    VYN_free(list);

    const auto events = AudioEventsUntil(VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED, logical);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(uint32_t(VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED), physical));
    // The event is posted from inside the report; its result is stored just after it.
    ASSERT_TRUE(WaitFor([&] { return script_.change_result.load() != -1; }));
    EXPECT_EQ(script_.change_result.load(), 1);
    VYN_AudioSpec spec;
    int frames = 0;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, &frames));
    EXPECT_EQ(spec.format, VYN_AUDIO_S16LE);
    EXPECT_EQ(frames, 1024);

    // Two streams: F32 mixing, then conversion to the new device format.
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    std::vector<int16_t> a(4000), b(4000), expected(4000);
    // The two waves go far enough to clip when added. At i = 0 both are -25000, and the sum of
    // -50000 must be limited to -32768; the positive side is limited to 32767 in the same way.
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 50000) - 25000);
        b[i] = static_cast<int16_t>(static_cast<int>(i * 91 % 50000) - 25000);
        if (a[i] == 0 && b[i] == 0) {
            a[i] = 2;
        }
        const int sum = a[i] + b[i];
        expected[i] = static_cast<int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
    }
    Stream sa(s16, s16), sb(s16, s16);
    ASSERT_TRUE(VYN_PutAudioStreamData(sa, a.data(), static_cast<int>(a.size() * 2)));
    ASSERT_TRUE(VYN_PutAudioStreamData(sb, b.data(), static_cast<int>(b.size() * 2)));
    VYN_AudioStream *both[] = { sa, sb };
    // The expected values add the streams sample by sample, so both have to start in the same
    // buffer. That is why they are bound in one call.
    ASSERT_TRUE(VYN_BindAudioStreams(logical, both, 2));
    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(sa) == 0 && VYN_GetAudioStreamAvailable(sb) == 0; }));
    // Closed before the lock is taken, because ScriptedPlay needs the same lock on the device
    // thread.
    VYN_CloseAudioDevice(logical);

    std::lock_guard<std::mutex> guard(script_.lock);
    ASSERT_GE(script_.play_sizes.size(), 2u);
    EXPECT_EQ(script_.play_sizes[0], 1024 * 8); // F32 stereo
    // The first play was still F32, 1024 * 8 = 8192 bytes, so the S16 data starts after it.
    size_t offset = static_cast<size_t>(script_.play_sizes[0]);
    for (size_t i = 1; i < script_.play_sizes.size(); ++i) {
        ASSERT_EQ(script_.play_sizes[i], 1024 * 4) << "play " << i; // S16 stereo
    }
    // Skip the silent S16 buffers played before the bind.
    const std::vector<uint8_t> &played = script_.played;
    // Moves on by one S16 buffer, 1024 * 4 = 4096 bytes. The size check above guarantees whole
    // buffers, so the inner loop cannot run past the end.
    while (offset < played.size()) {
        bool silent = true;
        for (size_t i = offset; i < offset + 4096 && silent; ++i) {
            silent = played[i] == 0;
        }
        if (!silent) {
            break;
        }
        offset += 4096;
    }
    const std::vector<uint8_t> want = Bytes(expected);
    // Must come before the comparison, which does not check the end of played. It also catches a
    // run with nothing but silence, where offset reaches the end.
    ASSERT_GE(played.size(), offset + want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), played.begin() + static_cast<std::ptrdiff_t>(offset)));
}

TEST_F(ScriptedDriverTest, GrowingFormatChangeReallocatesTheBuffers)
{
    script_.new_spec = Spec(VYN_AUDIO_F32LE, 8, 48000);
    script_.new_frames = 2048;
    // Changing at the second play means that one full iteration has already used buffers of the
    // old size.
    script_.change_at.store(2);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    const VYN_AudioSpec s16 = Spec(VYN_AUDIO_S16LE, 2, 44100);
    Stream sa(s16, s16);
    std::vector<int16_t> a(60000, 300);
    ASSERT_TRUE(VYN_PutAudioStreamData(sa, a.data(), static_cast<int>(a.size() * 2)));
    ASSERT_TRUE(VYN_BindAudioStream(logical, sa));
    AudioEventsUntil(VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED, logical);
    // The event is posted from inside the report; its result is stored just after it.
    ASSERT_TRUE(WaitFor([&] { return script_.change_result.load() != -1; }));
    EXPECT_EQ(script_.change_result.load(), 1);
    // The bound stream follows the device: eight channels at 48 kHz on its output side.
    VYN_AudioSpec dst;
    ASSERT_TRUE(VYN_GetAudioStreamFormat(sa, nullptr, &dst));
    EXPECT_EQ(dst.channels, 8);
    EXPECT_EQ(dst.freq, 48000);
    const int before = script_.plays.load();
    // Waiting for several more plays ensures that the last recorded size comes from an iteration
    // that began after the change.
    ASSERT_TRUE(WaitFor([&] { return script_.plays.load() > before + 3; }));
    VYN_CloseAudioDevice(logical);
    std::lock_guard<std::mutex> guard(script_.lock);
    // 2048 frames * 8 channels * 4 bytes = 65536 bytes, which fills g_driver_buffer exactly.
    EXPECT_EQ(script_.play_sizes.back(), 2048 * 8 * 4);
}

TEST_F(ScriptedDriverTest, RecordingFailureLosesTheDeviceAndKeepsItRunning)
{
    VYN_AudioDeviceID *list = VYN_GetAudioRecordingDevices(nullptr);
    const VYN_AudioDeviceID physical = list[0];
    VYN_free(list);
    // Opened by its physical ID, so the logical device gets a removal event of its own.
    // ReportedLossIsHandledOnce opens the default and sees just the physical one.
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(physical, nullptr);
    ASSERT_NE(logical, 0u);
    VYN_AudioSpec spec;
    ASSERT_TRUE(VYN_GetAudioDeviceFormat(logical, &spec, nullptr));
    Stream in(VYN_CreateAudioStream(nullptr, &spec));
    ASSERT_TRUE(VYN_BindAudioStream(logical, in));
    // Switched on after the bind, so the failure hits a running device and not the open.
    script_.fail_reads.store(true);

    const auto events = AudioEventsUntil(VYN_EVENT_AUDIO_DEVICE_REMOVED, physical);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(uint32_t(VYN_EVENT_AUDIO_DEVICE_REMOVED), logical));

    // The lost-device operations record silence at real-time pace instead of the driver.
    const int reads = script_.reads.load();
    // Drops whatever was queued before the loss, so data that appears afterwards must come from
    // the lost-device operations.
    VYN_ClearAudioStream(in);
    ASSERT_TRUE(WaitFor([&] { return VYN_GetAudioStreamAvailable(in) > 0; }));
    EXPECT_EQ(script_.reads.load(), reads);
    EXPECT_TRUE(VYN_AudioDevicePaused(logical) == false);
    VYN_CloseAudioDevice(logical);
}

TEST_F(ScriptedDriverTest, ReportedLossIsHandledOnce)
{
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    ASSERT_NE(logical, 0u);
    VYN_AudioDeviceID *list = VYN_GetAudioPlaybackDevices(nullptr);
    const VYN_AudioDeviceID physical = list[0];
    VYN_free(list);
    // Finds the device by ID through userdata. The const_cast is needed because the callback takes
    // a plain void pointer, and the ID is only read.
    PhysicalAudioDevice *device = FindPhysicalDevice(
        [](PhysicalAudioDevice *d, void *id) { return d->instance_id == *static_cast<VYN_AudioDeviceID *>(id); },
        const_cast<VYN_AudioDeviceID *>(&physical));
    ASSERT_NE(device, nullptr);
    // From the main thread the handler runs at once; the second report changes nothing.
    ReportDeviceLost(device);
    ReportDeviceLost(device);
    std::vector<std::pair<uint32_t, VYN_AudioDeviceID>> seen;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        if (event.type == VYN_EVENT_AUDIO_DEVICE_REMOVED) {
            seen.emplace_back(event.type, event.adevice.which);
        }
    }
    // Opened as the default on the default device: only the physical device is announced.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, physical);
    VYN_CloseAudioDevice(logical);
}

} // namespace

namespace {

// Counts allocations made by any thread but the test's own while armed.
std::atomic<bool> g_count_armed{false};
std::atomic<int> g_foreign_allocations{0};
// Set before the counting functions are installed, as NoteAllocation compares against it.
std::thread::id g_test_thread;
VYN_malloc_func g_real_malloc;
VYN_calloc_func g_real_calloc;
VYN_realloc_func g_real_realloc;
VYN_free_func g_real_free;

// Allocations on the test thread are ignored, since its own calls and polling may allocate while
// the counter is armed.
void NoteAllocation()
{
    if (g_count_armed.load() && std::this_thread::get_id() != g_test_thread) {
        ++g_foreign_allocations;
    }
}

// The wrappers return the real allocator's pointers unchanged. Blocks can therefore be freed with
// the real free function, even if they were allocated before or after the wrappers were active.
void *CountingMalloc(size_t size)
{
    NoteAllocation();
    return g_real_malloc(size);
}

void *CountingCalloc(size_t count, size_t size)
{
    NoteAllocation();
    return g_real_calloc(count, size);
}

void *CountingRealloc(void *block, size_t size)
{
    NoteAllocation();
    return g_real_realloc(block, size);
}

} // namespace

// Once every buffer has been sized, a device iteration (pull, convert, resample, gain, mix,
// post-mix, play) must not allocate: it runs on the real-time thread.
TEST_F(ScriptedDriverTest, SteadyMixingDoesNotAllocate)
{
    // The real functions must be fetched before the wrappers are installed; otherwise the wrappers
    // would call themselves.
    VYN_GetMemoryFunctions(&g_real_malloc, &g_real_calloc, &g_real_realloc, &g_real_free);
    g_test_thread = std::this_thread::get_id();
    ASSERT_TRUE(VYN_SetMemoryFunctions(CountingMalloc, CountingCalloc, CountingRealloc, g_real_free));

    const VYN_AudioSpec device_spec = Spec(VYN_AUDIO_F32LE, 2, 44100);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, &device_spec);
    ASSERT_NE(logical, 0u) << VYN_GetError();
    // Gain and a post-mix callback are both set so that those steps run in the measured
    // iterations. The callback leaves the samples as they are.
    ASSERT_TRUE(VYN_SetAudioDeviceGain(logical, 0.5f));
    ASSERT_TRUE(VYN_SetAudioPostmixCallback(
        logical, [](void *, const VYN_AudioSpec *, float *buffer, int) { buffer[0] = buffer[0]; }, nullptr));

    // One stream per path: format conversion, resampling, a channel layout, a map and gain.
    const VYN_AudioSpec sources[] = { Spec(VYN_AUDIO_S16LE, 2, 44100), Spec(VYN_AUDIO_F32LE, 2, 48000),
                                      Spec(VYN_AUDIO_F32LE, 6, 44100), Spec(VYN_AUDIO_S32LE, 1, 22050) };
    // Owns the streams, while raw holds borrowed pointers for the calls that take an array. raw is
    // valid until streams is cleared.
    std::vector<std::unique_ptr<Stream>> streams;
    std::vector<VYN_AudioStream *> raw;
    const std::vector<uint8_t> noise(2000000, 0x35);
    for (const VYN_AudioSpec &src : sources) {
        streams.push_back(std::make_unique<Stream>(src, device_spec));
        VYN_AudioStream *s = *streams.back();
        const int frame = VYN_AUDIO_FRAMESIZE(src);
        // Rounds down to whole frames. For six-channel F32 a frame is 24 bytes, so 2000000 becomes
        // 83333 * 24 = 1999992.
        ASSERT_TRUE(VYN_PutAudioStreamData(s, noise.data(), static_cast<int>(noise.size()) / frame * frame));
        raw.push_back(s);
    }
    const int swap[2] = { 1, 0 };
    ASSERT_TRUE(VYN_SetAudioStreamOutputChannelMap(raw[0], swap, 2));
    ASSERT_TRUE(VYN_SetAudioStreamGain(raw[1], 0.25f));
    ASSERT_TRUE(VYN_BindAudioStreams(logical, raw.data(), static_cast<int>(raw.size())));

    // The first iterations may still size their buffers, so counting starts after a few plays have
    // passed.
    const int warm = script_.plays.load() + 3;
    ASSERT_TRUE(WaitFor([&] { return script_.plays.load() > warm; }));
    g_count_armed.store(true);
    const int start = script_.plays.load();
    ASSERT_TRUE(WaitFor([&] { return script_.plays.load() > start + 20; }));
    g_count_armed.store(false);
    EXPECT_EQ(g_foreign_allocations.load(), 0);
    for (VYN_AudioStream *s : raw) {
        // A stream that ran dry would have skipped its conversion path, and the zero count would
        // then prove nothing about it.
        EXPECT_GT(VYN_GetAudioStreamAvailable(s), 0) << "every stream still had data to pull";
    }
    VYN_CloseAudioDevice(logical);
    // The streams are destroyed after the device is closed, so the device thread cannot pull from
    // them meanwhile. The real allocator is then restored for later tests.
    streams.clear();
    ASSERT_TRUE(VYN_SetMemoryFunctions(g_real_malloc, g_real_calloc, g_real_realloc, g_real_free));
}

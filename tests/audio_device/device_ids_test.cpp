// Device identifiers come from one counter for the life of the process: this program holds
// the first start of the audio subsystem in its process, so it stays a single case.
#include "audio_device_fixture.h"

using namespace audiotest;

namespace {

class AudioIdsTest : public AudioDeviceTest {};

TEST_F(AudioIdsTest, IdentifiersGrowAcrossRestarts)
{
    VYN_SetHint("VYN_AUDIO_DISK_OUTPUT_FILE", TempFile("ids.raw").c_str());
    VYN_SetHint("VYN_AUDIO_DISK_TIMESCALE", "0.1");
    ASSERT_TRUE(StartAudio("disk")) << VYN_GetError();
    VYN_AudioDeviceID *playback = VYN_GetAudioPlaybackDevices(nullptr);
    VYN_AudioDeviceID *recording = VYN_GetAudioRecordingDevices(nullptr);
    ASSERT_NE(playback, nullptr);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(playback[0], 15u);
    EXPECT_EQ(recording[0], 18u);
    const VYN_AudioDeviceID logical = VYN_OpenAudioDevice(VYN_AUDIO_DEFAULT_PLAYBACK_ID, nullptr);
    EXPECT_EQ(logical, 21u);
    VYN_free(playback);
    VYN_free(recording);
    VYN_Quit();

    VYN_SetMainReady();
    VYN_SetHint("VYN_AUDIO_DISK_OUTPUT_FILE", TempFile("ids.raw").c_str());
    ASSERT_TRUE(StartAudio("disk")) << VYN_GetError();
    playback = VYN_GetAudioPlaybackDevices(nullptr);
    recording = VYN_GetAudioRecordingDevices(nullptr);
    ASSERT_NE(playback, nullptr);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(playback[0], 27u);
    EXPECT_EQ(recording[0], 30u);
    VYN_free(playback);
    VYN_free(recording);
}

} // namespace

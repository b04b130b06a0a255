// The lifecycle with the subsystem table of this build: subsystems that are not part of
// it yet fail cleanly and give back the references they took.
#include <gtest/gtest.h>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

// Checks which subsystems this build can start, what each start brings up with it, and that a
// refused start leaves no reference behind. The cases read VYN_WasInit(0) as the mask of
// everything currently up, so 0u means that all references were returned. Main is marked ready
// before each case, and VYN_Quit afterwards shuts down whatever is still running and drops the
// hints, which is why the video and audio cases can end with the dummy driver up.
class InitTable : public ::testing::Test {
protected:
    void SetUp() override { VYN_SetMainReady(); }
    void TearDown() override { VYN_Quit(); }
};

TEST_F(InitTable, UnavailableSubsystemsFailWithTheirName)
{
    const struct {
        VYN_InitFlags flag;
        const char *message;
    } cases[] = {
        { VYN_INIT_HAPTIC, "Haptic subsystem is not available" },
        { VYN_INIT_SENSOR, "Sensor subsystem is not available" },
        { VYN_INIT_CAMERA, "Camera subsystem is not available" },
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(VYN_Init(c.flag));
        EXPECT_STREQ(VYN_GetError(), c.message);
        EXPECT_EQ(VYN_WasInit(0), 0u) << c.message << ": the events reference was given back";
    }
}

TEST_F(InitTable, GamepadsBringUpJoysticksAndGiveThemBack)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD)) << VYN_GetError();
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_GAMEPAD | VYN_INIT_JOYSTICK | VYN_INIT_EVENTS);
    // Only the gamepad flag is passed, yet the mask must drop to 0: joysticks and events were
    // started on the gamepads' behalf and go down with them.
    VYN_QuitSubSystem(VYN_INIT_GAMEPAD);
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitTable, EventsComeUpAndSurviveAFailedDependent)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
    EXPECT_STREQ(VYN_GetError(), "");
    EXPECT_FALSE(VYN_Init(VYN_INIT_SENSOR | VYN_INIT_CAMERA));
    EXPECT_STREQ(VYN_GetError(), "Sensor subsystem is not available");
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_EVENTS);
    // One quit is enough to reach 0, so the failed call above neither kept an events reference of
    // its own nor released the one taken first.
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitTable, VideoChoosesItsDriverByHintAndFailsCleanlyWithoutOne)
{
    // Without a Java host the "android" driver refuses, and the headless drivers are only
    // taken when asked for.
    EXPECT_FALSE(VYN_Init(VYN_INIT_VIDEO));
    // The wording is left open here, unlike in the audio case; the refusal only has to set some
    // message.
    EXPECT_STRNE(VYN_GetError(), "");
    EXPECT_EQ(VYN_WasInit(0), 0u) << "the events reference was given back";

    ASSERT_TRUE(VYN_SetHint("VYN_VIDEO_DRIVER", "dummy"));
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_VIDEO | VYN_INIT_EVENTS);
    EXPECT_STREQ(VYN_GetCurrentVideoDriver(), "dummy");
}

TEST_F(InitTable, AudioChoosesItsDriverByHintAndFailsCleanlyWithoutOne)
{
    EXPECT_FALSE(VYN_Init(VYN_INIT_AUDIO));
    EXPECT_STREQ(VYN_GetError(), "No available audio device");
    EXPECT_EQ(VYN_WasInit(0), 0u) << "the events reference was given back";

    // A failed attempt must not block a later one: with the hint set, the same call succeeds
    // without a VYN_Quit in between.
    ASSERT_TRUE(VYN_SetHint("VYN_AUDIO_DRIVER", "dummy"));
    ASSERT_TRUE(VYN_Init(VYN_INIT_AUDIO)) << VYN_GetError();
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_AUDIO | VYN_INIT_EVENTS);
    EXPECT_STREQ(VYN_GetCurrentAudioDriver(), "dummy");
}

TEST_F(InitTable, InitOfNoSubsystemSucceedsAndClearsTheError)
{
    // The leftover message gives the check something to detect: a successful VYN_Init has to wipe
    // it even when no flag is given.
    VYN_SetError("stale");
    EXPECT_TRUE(VYN_Init(0));
    EXPECT_STREQ(VYN_GetError(), "");
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitTable, QuitResetsCoreServicesAndInitWorksAgain)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    ASSERT_TRUE(VYN_SetHint("VYN_APP_ID", "org.example.hinted"));
    // Taken before the quit so that it can be compared with the ID handed out afterwards.
    const VYN_PropertiesID global = VYN_GetGlobalProperties();
    ASSERT_TRUE(VYN_SetStringProperty(global, "lifecycle.test", "x"));

    VYN_Quit();
    EXPECT_EQ(VYN_WasInit(0), 0u);
    EXPECT_EQ(VYN_GetHint("VYN_APP_ID"), nullptr) << "hints are destroyed";
    EXPECT_NE(VYN_GetGlobalProperties(), global) << "the global group is recreated";
    EXPECT_FALSE(VYN_HasProperty(VYN_GetGlobalProperties(), "lifecycle.test"));

    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_EVENTS);
}

TEST_F(InitTable, VersionRevisionPlatformAndHostAnswers)
{
    EXPECT_EQ(VYN_GetVersion(), 3004016);
    EXPECT_EQ(VYN_VERSION, 3004016);
    // The number packs its parts in decimal, major * 1000000 + minor * 1000 + micro, so 3.4.16
    // gives 3000000 + 4000 + 16 = 3004016.
    EXPECT_EQ(VYN_VERSIONNUM(VYN_MAJOR_VERSION, VYN_MINOR_VERSION, VYN_MICRO_VERSION), VYN_GetVersion());
    EXPECT_STREQ(VYN_GetRevision(), "VYN-release-3.4.16-0-g7c41e9d03");
    EXPECT_STREQ(VYN_GetPlatform(), "Android");
    EXPECT_EQ(VYN_GetSandbox(), VYN_SANDBOX_NONE);
    // Without a Java host there is nobody to ask.
    EXPECT_FALSE(VYN_IsTablet());
    EXPECT_FALSE(VYN_IsTV());
}

} // namespace

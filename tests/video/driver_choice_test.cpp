// The driver table and the choice of driver by the "VYN_VIDEO_DRIVER" list.
#include "video_fixture.h"

namespace {

// Wires up the video subsystem without starting it, so a test can set its driver hint first or
// examine the state before start-up. The shutdown runs even where start-up was meant to fail.
class DriverChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        video_test::WireVideoSubsystem();
    }
    void TearDown() override { VYN_Quit(); }
};

TEST_F(DriverChoice, TableHasThreeDriversInFallbackOrder)
{
    ASSERT_EQ(VYN_GetNumVideoDrivers(), 3);
    EXPECT_STREQ(VYN_GetVideoDriver(0), "android");
    EXPECT_STREQ(VYN_GetVideoDriver(1), "offscreen");
    EXPECT_STREQ(VYN_GetVideoDriver(2), "dummy");
    // The nearest indices outside the valid range of 0 to 2, one on each side.
    for (int index : { -1, 3 }) {
        EXPECT_EQ(VYN_GetVideoDriver(index), nullptr);
        EXPECT_STREQ(VYN_GetError(), "Parameter 'index' is invalid");
    }
}

struct ChoiceCase {
    const char *hint;   // nullptr: hint not set
    const char *chosen; // nullptr: start-up fails
    const char *error;
};

// Takes the parameter through WithParamInterface because TestWithParam derives from Test itself
// and would add a second Test base beside the one from DriverChoice.
class DriverChoiceByHint : public DriverChoice, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DriverChoiceByHint, ChoosesOrReports)
{
    const ChoiceCase &c = GetParam();
    // Skipping the call keeps an unset hint distinct from one set to some text.
    if (c.hint) {
        VYN_SetHint(VYN_HINT_VIDEO_DRIVER, c.hint);
    }
    const bool started = VYN_Init(VYN_INIT_VIDEO);
    if (c.chosen) {
        ASSERT_TRUE(started) << VYN_GetError();
        EXPECT_STREQ(VYN_GetCurrentVideoDriver(), c.chosen);
    } else {
        EXPECT_FALSE(started);
        EXPECT_STREQ(VYN_GetError(), c.error);
        // A failed start must leave nothing half up: the subsystem flag stays clear and no driver
        // is current.
        EXPECT_EQ(VYN_WasInit(VYN_INIT_VIDEO), 0u);
        EXPECT_EQ(VYN_GetCurrentVideoDriver(), nullptr);
    }
}

// Names are tried from left to right without regard to case, and unknown ones are skipped:
// "nosuch,OFFSCREEN" ends at offscreen. Only whole names match, so "dumm" fails. With no hint
// start-up fails too, although offscreen and dummy are in the table, so those two must be asked
// for by name. The error repeats the hint's text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverChoiceByHint,
    ::testing::Values(ChoiceCase{ "dummy", "dummy", nullptr }, ChoiceCase{ "offscreen", "offscreen", nullptr },
                      ChoiceCase{ "nosuch,OFFSCREEN", "offscreen", nullptr },
                      ChoiceCase{ "offscreen,dummy", "offscreen", nullptr },
                      ChoiceCase{ "DUMMY,", "dummy", nullptr },
                      ChoiceCase{ "nosuch", nullptr, "nosuch not available" },
                      ChoiceCase{ "andro", nullptr, "andro not available" },
                      ChoiceCase{ "android", nullptr, "android not available" },
                      ChoiceCase{ "dumm", nullptr, "dumm not available" },
                      ChoiceCase{ nullptr, nullptr, "No available video device" },
                      ChoiceCase{ "", nullptr, " not available" }));

TEST_F(DriverChoice, EventsAreStartedByVideoAndReleasedWithIt)
{
    VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy");
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    // Only video was requested, so the events flag shows that video brought its dependency along.
    // Nothing else holds events here, so stopping video must release them too.
    EXPECT_NE(VYN_WasInit(VYN_INIT_EVENTS), 0u);
    VYN_QuitSubSystem(VYN_INIT_VIDEO);
    EXPECT_EQ(VYN_WasInit(VYN_INIT_VIDEO), 0u);
    EXPECT_EQ(VYN_WasInit(VYN_INIT_EVENTS), 0u);
    // And up again, on a queue that was cleanly stopped.
    ASSERT_TRUE(VYN_Init(VYN_INIT_VIDEO)) << VYN_GetError();
    VYN_Event event;
    // Drains whatever start-up queued. The loop ends only when the restarted queue reports that it
    // is empty.
    while (VYN_PollEvent(&event)) {
    }
}

TEST_F(DriverChoice, EveryCallWithoutVideoReportsIt)
{
    const char *kMessage = "Video subsystem has not been initialized";
    // The count must be set to 0 even on failure, so a caller that ignores the null list does not
    // loop over a stale number.
    int count = -1;
    EXPECT_EQ(VYN_GetDisplays(&count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_STREQ(VYN_GetError(), kMessage);
    EXPECT_EQ(VYN_GetPrimaryDisplay(), 0u);
    EXPECT_STREQ(VYN_GetError(), kMessage);
    EXPECT_EQ(VYN_GetCurrentVideoDriver(), nullptr);
    EXPECT_STREQ(VYN_GetError(), kMessage);
    EXPECT_EQ(VYN_GetWindowFromID(1), nullptr);
    EXPECT_STREQ(VYN_GetError(), kMessage);
    EXPECT_FALSE(VYN_DisableScreenSaver());
    EXPECT_STREQ(VYN_GetError(), kMessage);
    // Without video nothing suspends the saver, so it counts as enabled, the reverse of the
    // default once video is running.
    EXPECT_TRUE(VYN_ScreenSaverEnabled());
    EXPECT_EQ(VYN_GetSystemTheme(), VYN_SYSTEM_THEME_UNKNOWN);
    // The std::string makes this a comparison of text rather than of pointers.
    EXPECT_EQ(VYN_GetWindowTitle(nullptr), std::string(""));
}

// VYN_Init is never called here: window creation must start video on its own and still honour the
// driver hint.
TEST_F(DriverChoice, CreatingAWindowStartsVideo)
{
    VYN_SetHint(VYN_HINT_VIDEO_DRIVER, "dummy");
    VYN_Window *window = VYN_CreateWindow("first", 64, 48, 0);
    ASSERT_NE(window, nullptr) << VYN_GetError();
    EXPECT_STREQ(VYN_GetCurrentVideoDriver(), "dummy");
}

TEST_F(DriverChoice, OtherPlatformEntryPointsAreUnsupported)
{
    const char *kUnsupported = "That operation is not supported";
    int adapter = 0, output = 0;
    EXPECT_FALSE(VYN_GetDXGIOutputInfo(1, &adapter, &output));
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_EQ(VYN_GetDirect3D9AdapterIndex(1), -1);
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    // Pointing the variable at itself gives it a non-null start value, so the null check below
    // proves that the failing call cleared it.
    void *queue = &queue;
    EXPECT_FALSE(VYN_GetGDKTaskQueue(&queue));
    EXPECT_EQ(queue, nullptr);
    // The next function returns nothing, so its error text is the only evidence. Without this
    // clear, the same message left by the previous call would satisfy the check.
    VYN_ClearError();
    VYN_OnApplicationDidChangeStatusBarOrientation();
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
    EXPECT_FALSE(VYN_SetiOSAnimationCallback(nullptr, 1, nullptr, nullptr));
    VYN_ClearError();
    VYN_SetiOSEventPump(true);
    EXPECT_STREQ(VYN_GetError(), kUnsupported);
}

} // namespace

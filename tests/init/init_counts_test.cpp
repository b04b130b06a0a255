// Reference counting, dependencies and unwinding of the lifecycle, driven through stand-in
// start and stop routines installed in the subsystem table.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "VYN_internal.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"
#include "core/subsystems.h"

namespace {

// Replaces the start and stop routines of eight subsystems with ones that only log their name,
// then checks which of them run, in what order and how often. A test calls VYN_Init,
// VYN_QuitSubSystem or VYN_Quit and compares g_calls with an expected list, and VYN_WasInit with
// the flags that should still be up. Setting g_failing makes chosen starts fail. The log and the
// mask are globals because the routines take no arguments, so the fixture resets both before each
// test. The last tests check which thread counts as the main one.
struct Fake {
    int bit;
    const char *name;
    VYN_InitFlags flag;
};

// The position in this table is the template index of FakeStart and FakeStop and also the row in
// kRoutines, so both tables must keep the same order.
const Fake kFakes[] = {
    { 4, "Audio", VYN_INIT_AUDIO },       { 5, "Video", VYN_INIT_VIDEO },
    { 9, "Joystick", VYN_INIT_JOYSTICK }, { 12, "Haptic", VYN_INIT_HAPTIC },
    { 13, "Gamepad", VYN_INIT_GAMEPAD },  { 14, "Events", VYN_INIT_EVENTS },
    { 15, "Sensor", VYN_INIT_SENSOR },    { 16, "Camera", VYN_INIT_CAMERA },
};

// What the stand-in routines did, in call order: "+Name" for a start, "-Name" for a stop.
std::vector<std::string> g_calls;
// A mask of the subsystems whose start should fail. It is read when a start runs, so a test may
// change it between two calls.
VYN_InitFlags g_failing = 0;

// The index is a template argument since the routine has no parameter that could tell it which
// subsystem it stands for.
template <int Index>
bool FakeStart()
{
    // Logged before the failure check, so a failed start still leaves its +Name in the list.
    g_calls.push_back(std::string("+") + kFakes[Index].name);
    if (g_failing & kFakes[Index].flag) {
        return VYN_SetError("%s start failed", kFakes[Index].name);
    }
    return true;
}

template <int Index>
void FakeStop()
{
    g_calls.push_back(std::string("-") + kFakes[Index].name);
    // A stop routine that sets an error must not hide the error of a failed start.
    VYN_SetError("noise from %s stop", kFakes[Index].name);
}

// One instantiated pair per row of kFakes; SetUp passes the address of a row, which static storage
// keeps valid for the whole run.
const VYN_SubsystemRoutines kRoutines[] = {
    { "Audio", FakeStart<0>, FakeStop<0> },    { "Video", FakeStart<1>, FakeStop<1> },
    { "Joystick", FakeStart<2>, FakeStop<2> }, { "Haptic", FakeStart<3>, FakeStop<3> },
    { "Gamepad", FakeStart<4>, FakeStop<4> },  { "Events", FakeStart<5>, FakeStop<5> },
    { "Sensor", FakeStart<6>, FakeStop<6> },   { "Camera", FakeStart<7>, FakeStop<7> },
};

class InitCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With VYN_MAIN_HANDLED defined before the header, main is marked ready here by hand.
        VYN_SetMainReady();
        for (int i = 0; i < 8; ++i) {
            VYN_OverrideSubsystemRoutines(kFakes[i].bit, &kRoutines[i]);
        }
        g_calls.clear();
        g_failing = 0;
    }
    void TearDown() override
    {
        VYN_Quit();
        for (const Fake &fake : kFakes) {
            VYN_OverrideSubsystemRoutines(fake.bit, nullptr);
        }
    }
    // Lets a braced list be written inside EXPECT_EQ: the call's parentheses keep its commas from
    // splitting the macro arguments.
    static std::vector<std::string> Calls(std::initializer_list<const char *> list)
    {
        return std::vector<std::string>(list.begin(), list.end());
    }
};

constexpr VYN_InitFlags kAll = VYN_INIT_AUDIO | VYN_INIT_VIDEO | VYN_INIT_JOYSTICK | VYN_INIT_HAPTIC |
                               VYN_INIT_GAMEPAD | VYN_INIT_EVENTS | VYN_INIT_SENSOR | VYN_INIT_CAMERA;

TEST_F(InitCounts, GamepadPullsInJoystickAndEventsAndBalancesQuits)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD)) << VYN_GetError();
    // The second call only adds references, so the log below still shows a single start of each.
    ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD)) << VYN_GetError();
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Joystick", "+Gamepad" }));
    EXPECT_STREQ(VYN_GetError(), "");

    VYN_QuitSubSystem(VYN_INIT_GAMEPAD);
    // One of two references is gone, so the subsystem and both dependencies stay up; the next quit
    // stops them in reverse order.
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_GAMEPAD | VYN_INIT_JOYSTICK | VYN_INIT_EVENTS);
    VYN_QuitSubSystem(VYN_INIT_GAMEPAD);
    EXPECT_EQ(VYN_WasInit(0), 0u);
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Joystick", "+Gamepad", "-Gamepad", "-Joystick", "-Events" }));
}

TEST_F(InitCounts, WasInitAnswersSingleBitsMasksAndZero)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_GAMEPAD));
    const struct {
        VYN_InitFlags asked, expected;
    } cases[] = {
        { VYN_INIT_GAMEPAD, VYN_INIT_GAMEPAD },
        { VYN_INIT_JOYSTICK | VYN_INIT_EVENTS, VYN_INIT_JOYSTICK | VYN_INIT_EVENTS },
        { VYN_INIT_VIDEO, 0 },
        { VYN_INIT_VIDEO | VYN_INIT_EVENTS, VYN_INIT_EVENTS },
        { 0, VYN_INIT_GAMEPAD | VYN_INIT_JOYSTICK | VYN_INIT_EVENTS },
        { 0xFFFFFFFFu, VYN_INIT_GAMEPAD | VYN_INIT_JOYSTICK | VYN_INIT_EVENTS },
        { 0x80000000u, 0 },
    };
    // Zero asks for everything that is up. Otherwise the answer is the asked bits that are up, so
    // a full mask returns just the three and a bit that is not up returns 0.
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_WasInit(c.asked), c.expected) << std::hex << c.asked;
    }
}

TEST_F(InitCounts, StartsAndStopsInTheFixedOrders)
{
    ASSERT_TRUE(VYN_Init(kAll));
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Video", "+Audio", "+Joystick", "+Gamepad", "+Haptic", "+Sensor",
                               "+Camera" }));
    g_calls.clear();
    VYN_QuitSubSystem(kAll);
    // Not the exact reverse of the start: haptic starts after gamepad but stops after both gamepad
    // and joystick. Events was asked for directly and pulled in by others, yet one matching quit
    // releases it fully.
    EXPECT_EQ(g_calls, Calls({ "-Camera", "-Sensor", "-Gamepad", "-Joystick", "-Haptic", "-Audio", "-Video",
                               "-Events" }));
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitCounts, FailedStartUnwindsWhatThisCallAddedAndKeepsTheError)
{
    // Video starts before audio, so by the time audio fails there is something to unwind.
    g_failing = VYN_INIT_AUDIO;
    EXPECT_FALSE(VYN_Init(VYN_INIT_VIDEO | VYN_INIT_AUDIO));
    EXPECT_STREQ(VYN_GetError(), "Audio start failed");
    EXPECT_EQ(VYN_WasInit(0), 0u);
    // There is no -Audio, as a start that failed is not stopped. The two stops that do run set
    // errors of their own, which must not replace the audio one.
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Video", "+Audio", "-Video", "-Events" }));
}

TEST_F(InitCounts, FailedStartLeavesEarlierReferencesAlone)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    ASSERT_TRUE(VYN_Init(VYN_INIT_HAPTIC));
    g_failing = VYN_INIT_AUDIO;
    // Haptic was up before: this call merely added a reference, which it gives back.
    EXPECT_FALSE(VYN_Init(VYN_INIT_HAPTIC | VYN_INIT_VIDEO | VYN_INIT_AUDIO));
    EXPECT_STREQ(VYN_GetError(), "Audio start failed");
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_EVENTS | VYN_INIT_HAPTIC);
    // If the failed call had kept a reference to either, this single quit would leave it up.
    VYN_QuitSubSystem(VYN_INIT_EVENTS | VYN_INIT_HAPTIC);
    EXPECT_EQ(VYN_WasInit(0), 0u) << "one reference each was left";
}

TEST_F(InitCounts, FailingDependencyStopsBeforeTheDependent)
{
    g_failing = VYN_INIT_JOYSTICK;
    EXPECT_FALSE(VYN_Init(VYN_INIT_GAMEPAD));
    EXPECT_STREQ(VYN_GetError(), "Joystick start failed");
    // Gamepad does not appear: its start is not tried once joystick has failed, and only events is
    // left to stop.
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Joystick", "-Events" }));
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitCounts, FailingDependentReleasesItsDependency)
{
    g_failing = VYN_INIT_GAMEPAD;
    EXPECT_FALSE(VYN_Init(VYN_INIT_GAMEPAD));
    EXPECT_STREQ(VYN_GetError(), "Gamepad start failed");
    // Here both dependencies were up, so both are stopped, the later one first.
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Joystick", "+Gamepad", "-Joystick", "-Events" }));
    EXPECT_EQ(VYN_WasInit(0), 0u);
    g_failing = 0;
    EXPECT_TRUE(VYN_Init(VYN_INIT_GAMEPAD)) << "a failed start can be retried";
}

TEST_F(InitCounts, QuitStopsASubsystemInitialisedSeveralTimes)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(VYN_Init(VYN_INIT_HAPTIC));
    }
    // Ends all three references at once, with one stop and not three.
    VYN_Quit();
    EXPECT_EQ(g_calls, Calls({ "+Haptic", "-Haptic" }));
    EXPECT_EQ(VYN_WasInit(0), 0u);
    ASSERT_TRUE(VYN_Init(VYN_INIT_HAPTIC)) << "init works again after quit";
    VYN_QuitSubSystem(VYN_INIT_HAPTIC);
    EXPECT_EQ(VYN_WasInit(VYN_INIT_HAPTIC), 0u);
}

TEST_F(InitCounts, QuitStopsEventsLastEvenWhenDependentsStopFirst)
{
    ASSERT_TRUE(VYN_Init(VYN_INIT_CAMERA | VYN_INIT_VIDEO | VYN_INIT_AUDIO));
    g_calls.clear();
    VYN_Quit();
    // Camera stops first, but audio and video are still up then, so events has to wait until the
    // end.
    EXPECT_EQ(g_calls, Calls({ "-Camera", "-Audio", "-Video", "-Events" }));
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

TEST_F(InitCounts, QuitSubSystemOfADownSubsystemDoesNothing)
{
    VYN_QuitSubSystem(kAll);
    EXPECT_TRUE(g_calls.empty());
}

// The counters are eight bits wide: the 256th reference is refused instead of wrapping
// the subsystem to "down" while it runs.
TEST_F(InitCounts, TheTwoHundredFiftySixthReferenceIsRefused)
{
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(VYN_Init(VYN_INIT_HAPTIC)) << i;
    }
    EXPECT_FALSE(VYN_Init(VYN_INIT_HAPTIC));
    EXPECT_STREQ(VYN_GetError(), "Haptic subsystem has too many references (255)");
    EXPECT_EQ(VYN_WasInit(VYN_INIT_HAPTIC), VYN_INIT_HAPTIC);
    // 255 references less 254 leave one, so haptic must still be up; the single quit after that
    // takes it to 0 and runs the stop.
    for (int i = 0; i < 254; ++i) {
        VYN_QuitSubSystem(VYN_INIT_HAPTIC);
    }
    EXPECT_EQ(VYN_WasInit(VYN_INIT_HAPTIC), VYN_INIT_HAPTIC) << "the refused init took no reference";
    VYN_QuitSubSystem(VYN_INIT_HAPTIC);
    EXPECT_EQ(VYN_WasInit(VYN_INIT_HAPTIC), 0u);
    EXPECT_EQ(g_calls, Calls({ "+Haptic", "-Haptic" }));
}

TEST_F(InitCounts, AFullDependencyRefusesTheDependent)
{
    for (int i = 0; i < 255; ++i) {
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << i;
    }
    // Sensor needs no events and comes up first; camera then finds events full.
    EXPECT_FALSE(VYN_Init(VYN_INIT_SENSOR | VYN_INIT_CAMERA));
    EXPECT_STREQ(VYN_GetError(), "Events subsystem has too many references (255)");
    EXPECT_EQ(VYN_WasInit(0), VYN_INIT_EVENTS) << "camera never started, sensor was given back";
    EXPECT_EQ(g_calls, Calls({ "+Events", "+Sensor", "-Sensor" }));
    // Gives back exactly the 255 references taken above. A reference left behind by the refused
    // camera would keep events up.
    for (int i = 0; i < 255; ++i) {
        VYN_QuitSubSystem(VYN_INIT_EVENTS);
    }
    EXPECT_EQ(VYN_WasInit(0), 0u);
}

// Runs fn on a fresh thread and waits for it. The join means the caller can read the id and the
// result without a lock.
VYN_ThreadID RunOnOtherThread(bool (*fn)(VYN_InitFlags), VYN_InitFlags flags, bool *ok)
{
    VYN_ThreadID id = 0;
    std::thread worker([&] {
        id = VYN_GetCurrentThreadID();
        *ok = fn(flags);
        VYN_CleanupTLS(); // a thread the library did not create cleans up itself
    });
    worker.join();
    return id;
}

bool AskMainOnOtherThread()
{
    bool answer = false;
    std::thread worker([&] {
        answer = VYN_IsMainThread();
        VYN_CleanupTLS();
    });
    worker.join();
    return answer;
}

TEST_F(InitCounts, MainThreadPrecedenceIsVideoThenEventsThenMain)
{
    // With neither events nor video up, the thread running the tests is the main one.
    EXPECT_TRUE(VYN_IsMainThread());
    EXPECT_FALSE(AskMainOnOtherThread());

    // Events brought up from a worker make the worker the main thread.
    bool ok = false;
    // The worker has already ended when this returns, yet it still counts as the main thread until
    // events stop.
    RunOnOtherThread(VYN_Init, VYN_INIT_EVENTS, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(VYN_IsMainThread());
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    EXPECT_TRUE(VYN_IsMainThread()) << "the events thread is forgotten when events stop";

    // Events here, video on a worker: video wins.
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    RunOnOtherThread(VYN_Init, VYN_INIT_VIDEO, &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(VYN_IsMainThread());
    // Stopping video hands the role back to the thread that started events, which is this one.
    VYN_QuitSubSystem(VYN_INIT_VIDEO);
    EXPECT_TRUE(VYN_IsMainThread());
    EXPECT_FALSE(AskMainOnOtherThread());
}

TEST_F(InitCounts, AVideoStartThatFailedDoesNotMoveTheMainThread)
{
    g_failing = VYN_INIT_VIDEO;
    // Starts as true, so the false expected below must come from the init call.
    bool ok = true;
    RunOnOtherThread(VYN_Init, VYN_INIT_VIDEO, &ok);
    EXPECT_FALSE(ok);
    // The events start that video pulled in on the worker is undone as well, so neither leaves the
    // worker recorded as main.
    EXPECT_TRUE(VYN_IsMainThread());
}

} // namespace

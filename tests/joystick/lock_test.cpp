// The joystick lock: nestable, usable before start-up and after shutdown, and never pulled
// away from a thread that is just arriving.
#include <atomic>
#include <thread>
#include <vector>

#include "joystick_fixture.h"

using namespace joystick_test;

namespace {

TEST(JoystickLock, NestsAndWorksWithoutTheSubsystem)
{
    VYN_LockJoysticks();
    VYN_LockJoysticks();
    EXPECT_TRUE(VYN_JoysticksLocked());
    VYN_UnlockJoysticks();
    VYN_UnlockJoysticks();
    EXPECT_FALSE(VYN_HasJoystick());
}

TEST(JoystickLock, TheMutexOutlivesShutdown)
{
    VYN_SetMainReady();
    WireJoystickSubsystem();
    VYN_Mutex *before = VYN_GetJoystickLockMutex();
    ASSERT_NE(before, nullptr);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(VYN_Init(VYN_INIT_JOYSTICK)) << VYN_GetError();
        VYN_Quit();
        EXPECT_EQ(VYN_GetJoystickLockMutex(), before);
    }
    VYN_OverrideSubsystemRoutines(9, nullptr);
}

// Threads taking the lock while the subsystem stops and starts: every lock must land on a
// live mutex (the sanitizers report any use of a freed one).
TEST(JoystickLock, ThreadsArrivingDuringShutdownFindALiveLock)
{
    VYN_SetMainReady();
    WireJoystickSubsystem();
    std::atomic<bool> stop{ false };
    std::atomic<int> rounds{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                VYN_LockJoysticks();
                VYN_HasJoystick();
                VYN_UnlockJoysticks();
                rounds.fetch_add(1);
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(VYN_InitSubSystem(VYN_INIT_JOYSTICK)) << VYN_GetError();
        VYN_QuitSubSystem(VYN_INIT_JOYSTICK);
    }
    // Make sure the threads did run against the stopped subsystem too.
    while (rounds.load() < 100) {
        std::this_thread::yield();
    }
    stop.store(true);
    for (std::thread &thread : threads) {
        thread.join();
    }
    VYN_Quit();
    VYN_OverrideSubsystemRoutines(9, nullptr);
}

} // namespace

// The init guard: exactly one thread starts up or shuts down a service.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

// These tests check that one caller at a time is told to start or stop a service. VYN_ShouldInit
// or VYN_ShouldQuit returns true to the caller that must do the work, and that caller must then
// report the outcome through VYN_SetInitialized. A false answer means there is nothing to do, and
// it comes only after work in progress on another thread has been reported.
class InitGuardTest : public vyn_test::LibraryTest {};

TEST_F(InitGuardTest, WalksThroughTheFourStates)
{
    // A zeroed state is a valid start and counts as uninitialized.
    VYN_InitState state = {};
    ASSERT_TRUE(VYN_ShouldInit(&state));
    EXPECT_EQ(VYN_GetAtomicInt(&state.status), VYN_INIT_STATUS_INITIALIZING);
    // The state records which thread claimed the work.
    EXPECT_EQ(state.thread, VYN_GetCurrentThreadID());
    VYN_SetInitialized(&state, true);
    EXPECT_EQ(VYN_GetAtomicInt(&state.status), VYN_INIT_STATUS_INITIALIZED);
    EXPECT_FALSE(VYN_ShouldInit(&state));

    ASSERT_TRUE(VYN_ShouldQuit(&state));
    EXPECT_EQ(VYN_GetAtomicInt(&state.status), VYN_INIT_STATUS_UNINITIALIZING);
    VYN_SetInitialized(&state, false);
    EXPECT_EQ(VYN_GetAtomicInt(&state.status), VYN_INIT_STATUS_UNINITIALIZED);
    EXPECT_FALSE(VYN_ShouldQuit(&state));
}

TEST_F(InitGuardTest, FailedInitialisationCanBeRetried)
{
    VYN_InitState state = {};
    ASSERT_TRUE(VYN_ShouldInit(&state));
    // Reporting false puts the state back to uninitialized, so the next caller is asked to try
    // again.
    VYN_SetInitialized(&state, false);
    EXPECT_TRUE(VYN_ShouldInit(&state));
    VYN_SetInitialized(&state, true);
    EXPECT_FALSE(VYN_ShouldInit(&state));
}

// Losers wait for the winner and see its work finished.
TEST_F(InitGuardTest, ConcurrentCallersElectOneWinnerAndWaitForIt)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 20; ++round) {
        VYN_InitState state = {};
        VYN_AtomicInt winners = { 0 };
        VYN_AtomicInt work_done = { 0 };
        VYN_AtomicInt saw_unfinished = { 0 };
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                if (VYN_ShouldInit(&state)) {
                    VYN_AddAtomicInt(&winners, 1);
                    // Must come before VYN_SetInitialized, which lets the losers go on; they then
                    // expect to read 1.
                    VYN_SetAtomicInt(&work_done, 1);
                    VYN_SetInitialized(&state, true);
                } else if (VYN_GetAtomicInt(&work_done) != 1) {
                    VYN_AddAtomicInt(&saw_unfinished, 1);
                }
            });
        }
        for (auto &t : threads) {
            t.join();
        }
        EXPECT_EQ(VYN_GetAtomicInt(&winners), 1);
        EXPECT_EQ(VYN_GetAtomicInt(&saw_unfinished), 0);

        // The joined threads are still in the vector and must go before the second batch is added.
        threads.clear();
        VYN_SetAtomicInt(&winners, 0);
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                if (VYN_ShouldQuit(&state)) {
                    VYN_AddAtomicInt(&winners, 1);
                    // The same order in reverse: the work is undone before the state is released,
                    // so losers must read 0.
                    VYN_SetAtomicInt(&work_done, 0);
                    VYN_SetInitialized(&state, false);
                } else if (VYN_GetAtomicInt(&work_done) != 0) {
                    VYN_AddAtomicInt(&saw_unfinished, 1);
                }
            });
        }
        for (auto &t : threads) {
            t.join();
        }
        EXPECT_EQ(VYN_GetAtomicInt(&winners), 1);
        EXPECT_EQ(VYN_GetAtomicInt(&saw_unfinished), 0);
    }
}

} // namespace

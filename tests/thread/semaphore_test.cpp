// Counting semaphores.
#include <gtest/gtest.h>

#include <thread>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

using vyn_test::LastError;

// Exercises a counting semaphore through its value, its three ways of waiting and its signal call,
// first on one thread and then between two. A wait that succeeds takes one token and a signal adds
// one, so the tests follow the count to tell whether a call took something. The fixture shuts the
// library down after each case, which is why the semaphores are destroyed inside the test bodies.
class SemaphoreTest : public vyn_test::LibraryTest {};

TEST_F(SemaphoreTest, CountsDownFromTheInitialValue)
{
    VYN_Semaphore *sem = VYN_CreateSemaphore(3);
    ASSERT_NE(sem, nullptr);
    EXPECT_EQ(VYN_GetSemaphoreValue(sem), 3u);
    EXPECT_TRUE(VYN_TryWaitSemaphore(sem));
    EXPECT_TRUE(VYN_WaitSemaphore(sem));
    // A zero time-out still takes a token that is there: the three waits bring the value from 3
    // through 2 and 1 to 0.
    EXPECT_TRUE(VYN_WaitSemaphoreTimeout(sem, 0));
    EXPECT_EQ(VYN_GetSemaphoreValue(sem), 0u);
    EXPECT_FALSE(VYN_TryWaitSemaphore(sem));
    VYN_SignalSemaphore(sem);
    VYN_SignalSemaphore(sem);
    EXPECT_EQ(VYN_GetSemaphoreValue(sem), 2u);
    VYN_DestroySemaphore(sem);
}

TEST_F(SemaphoreTest, TimeOutsOnAnEmptySemaphoreFail)
{
    VYN_Semaphore *sem = VYN_CreateSemaphore(0);
    ASSERT_NE(sem, nullptr);
    // 0 never blocks (a block here would hang the test); small time-outs give up.
    for (int32_t timeout : { 0, 1, 20 }) {
        EXPECT_FALSE(VYN_WaitSemaphoreTimeout(sem, timeout)) << timeout;
    }
    EXPECT_EQ(VYN_GetSemaphoreValue(sem), 0u);
    VYN_DestroySemaphore(sem);
}

TEST_F(SemaphoreTest, InfiniteAndLongWaitsReturnWhenSignalled)
{
    VYN_Semaphore *sem = VYN_CreateSemaphore(0);
    ASSERT_NE(sem, nullptr);
    for (int32_t timeout : { -1, 60000 }) {
        // The signal may come before or after the wait begins. Both orders work because an early
        // signal stays in the count until the wait takes it.
        std::thread signaller([&] { VYN_SignalSemaphore(sem); });
        EXPECT_TRUE(VYN_WaitSemaphoreTimeout(sem, timeout)) << timeout;
        signaller.join();
    }
    EXPECT_EQ(VYN_GetSemaphoreValue(sem), 0u);
    VYN_DestroySemaphore(sem);
}

TEST_F(SemaphoreTest, PingPongHandsEveryTokenOver)
{
    VYN_Semaphore *ping = VYN_CreateSemaphore(0);
    VYN_Semaphore *pong = VYN_CreateSemaphore(0);
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(pong, nullptr);
    constexpr int kRounds = 1000;
    int shared = 0;
    // shared needs no atomic or mutex: the partner touches it only between taking a ping and
    // giving a pong, and the test thread reads it only after taking that pong.
    std::thread partner([&] {
        for (int i = 0; i < kRounds; ++i) {
            VYN_WaitSemaphore(ping);
            ++shared;
            VYN_SignalSemaphore(pong);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        VYN_SignalSemaphore(ping);
        ASSERT_TRUE(VYN_WaitSemaphore(pong));
        ASSERT_EQ(shared, i + 1);
    }
    partner.join();
    VYN_DestroySemaphore(ping);
    VYN_DestroySemaphore(pong);
}

// A consumer loop on a missing semaphore must not "take" anything.
TEST_F(SemaphoreTest, NullSemaphoreWaitsFail)
{
    // The infinite wait is included because it has to fail at once too; blocking on a null
    // semaphore would hang the test.
    for (int32_t timeout : { -1, 0, 50 }) {
        VYN_ClearError();
        EXPECT_FALSE(VYN_WaitSemaphoreTimeout(nullptr, timeout)) << timeout;
        EXPECT_EQ(LastError(), "Parameter 'sem' is invalid");
    }
    VYN_ClearError();
    EXPECT_FALSE(VYN_WaitSemaphore(nullptr));
    EXPECT_EQ(LastError(), "Parameter 'sem' is invalid");
    VYN_ClearError();
    EXPECT_FALSE(VYN_TryWaitSemaphore(nullptr));
    EXPECT_EQ(LastError(), "Parameter 'sem' is invalid");
    EXPECT_EQ(VYN_GetSemaphoreValue(nullptr), 0u);
    VYN_SignalSemaphore(nullptr);
    VYN_DestroySemaphore(nullptr);
}

} // namespace

// Condition variables.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VYN.h"
#include "thread_test_util.h"

namespace {

using vyn_test::LastError;

// These tests check that a waiter wakes on a signal or broadcast, and that it holds the mutex
// again when the wait returns, even after a timeout. The flag is changed with the mutex held, and
// the waiter tests it in a loop under the same mutex, so a signal sent before the wait is not
// missed and an early wake-up does no harm. The fixture owns one mutex and one condition, so
// threads must be joined before TearDown destroys them.
class ConditionTest : public vyn_test::LibraryTest {
protected:
    void SetUp() override
    {
        mutex_ = VYN_CreateMutex();
        cond_ = VYN_CreateCondition();
        ASSERT_NE(mutex_, nullptr);
        ASSERT_NE(cond_, nullptr);
    }
    void TearDown() override
    {
        VYN_DestroyCondition(cond_);
        VYN_DestroyMutex(mutex_);
        LibraryTest::TearDown();
    }
    VYN_Mutex *mutex_ = nullptr;
    VYN_Condition *cond_ = nullptr;
};

TEST_F(ConditionTest, WaitReturnsOnceSignalled)
{
    bool ready = false;
    std::thread signaller([&] {
        VYN_LockMutex(mutex_);
        ready = true;
        VYN_SignalCondition(cond_);
        VYN_UnlockMutex(mutex_);
    });
    VYN_LockMutex(mutex_);
    // If the signaller ran first, ready is already true and the wait is skipped.
    while (!ready) {
        EXPECT_TRUE(VYN_WaitCondition(cond_, mutex_));
    }
    VYN_UnlockMutex(mutex_);
    signaller.join();
}

TEST_F(ConditionTest, TimedWaitThatIsSignalledReturnsTrue)
{
    bool ready = false;
    // Starts true so that the loop can be entered, and so that it stays true if no wait was
    // needed.
    bool result = true;
    std::thread signaller([&] {
        VYN_LockMutex(mutex_);
        ready = true;
        VYN_BroadcastCondition(cond_);
        VYN_UnlockMutex(mutex_);
    });
    VYN_LockMutex(mutex_);
    while (!ready && result) {
        // The long limit only ends the test if the signal never comes.
        result = VYN_WaitConditionTimeout(cond_, mutex_, 60000);
    }
    VYN_UnlockMutex(mutex_);
    signaller.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ready);
}

TEST_F(ConditionTest, TimeOutReturnsFalseWithTheMutexHeldAgain)
{
    for (int32_t timeout : { 0, 1, 20 }) {
        VYN_LockMutex(mutex_);
        EXPECT_FALSE(VYN_WaitConditionTimeout(cond_, mutex_, timeout)) << timeout;
        bool other_got_it = true;
        // The attempt needs another thread because the mutex is recursive: its owner would
        // succeed. Joining at once makes the result ready to read.
        std::thread([&] { other_got_it = VYN_TryLockMutex(mutex_); }).join();
        EXPECT_FALSE(other_got_it) << timeout;
        VYN_UnlockMutex(mutex_);
    }
}

TEST_F(ConditionTest, BroadcastWakesEveryWaiter)
{
    constexpr int kWaiters = 4;
    int waiting = 0;
    int woken = 0;
    bool go = false;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            VYN_LockMutex(mutex_);
            ++waiting;
            while (!go) {
                VYN_WaitCondition(cond_, mutex_);
            }
            // A plain int is enough, since the wait returns with the mutex held.
            ++woken;
            VYN_UnlockMutex(mutex_);
        });
    }
    // A waiter counts itself under the mutex and first gives it up inside the wait. Seeing 4 with
    // the mutex held therefore means that all four are waiting.
    ASSERT_TRUE(vyn_test::Eventually([&] {
        VYN_LockMutex(mutex_);
        const bool all = waiting == kWaiters;
        VYN_UnlockMutex(mutex_);
        return all;
    }));
    VYN_LockMutex(mutex_);
    go = true;
    VYN_BroadcastCondition(cond_);
    VYN_UnlockMutex(mutex_);
    for (auto &t : waiters) {
        t.join();
    }
    EXPECT_EQ(woken, kWaiters);
}

// Waiting on nothing must not look like a wake-up.
TEST_F(ConditionTest, NullConditionOrMutexFailsWithoutWaiting)
{
    struct Case {
        bool null_cond;
        int32_t timeout;
        const char *error;
    };
    // A timeout of -1 only selects the untimed call in the loop and is not passed on.
    const Case cases[] = {
        { true, -1, "Parameter 'cond' is invalid" },
        { true, 0, "Parameter 'cond' is invalid" },
        { true, 100, "Parameter 'cond' is invalid" },
        { false, -1, "Parameter 'mutex' is invalid" },
        { false, 100, "Parameter 'mutex' is invalid" },
    };
    for (const Case &c : cases) {
        VYN_ClearError();
        VYN_Condition *cond = c.null_cond ? nullptr : cond_;
        VYN_Mutex *mutex = c.null_cond ? mutex_ : nullptr;
        const bool result = c.timeout < 0 ? VYN_WaitCondition(cond, mutex)
                                          : VYN_WaitConditionTimeout(cond, mutex, c.timeout);
        EXPECT_FALSE(result) << c.error;
        EXPECT_EQ(LastError(), c.error);
    }
    // With null these only have to return.
    VYN_SignalCondition(nullptr);
    VYN_BroadcastCondition(nullptr);
    VYN_DestroyCondition(nullptr);
}

} // namespace

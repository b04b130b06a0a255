// Atomic integers, pointers and spinlocks.
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// These tests fix the behaviour of atomic integers and pointers, spinlocks and memory barriers,
// first on one thread and then on several. Set and add return the value held before, while
// compare-and-swap tells whether the expected value matched and changes nothing if it did not. The
// counting tests join their threads before they read a total, so a sum below threads times rounds
// means that an update was lost.
TEST(AtomicInt, CompareAndSwapOnlySwapsOnMatch)
{
    VYN_AtomicInt a = { 5 };
    EXPECT_FALSE(VYN_CompareAndSwapAtomicInt(&a, 4, 9));
    EXPECT_EQ(VYN_GetAtomicInt(&a), 5);
    EXPECT_TRUE(VYN_CompareAndSwapAtomicInt(&a, 5, 9));
    EXPECT_EQ(VYN_GetAtomicInt(&a), 9);
}

TEST(AtomicInt, SetAndAddReturnThePreviousValue)
{
    struct Case {
        int start;
        int amount;
        int after;
    };
    // In the second row, set returns 0, adding -3 returns 10, and 7 remains. The last row adds 0
    // to INT_MAX to reach the limit without overflowing.
    const Case cases[] = { { 0, 1, 1 }, { 10, -3, 7 }, { -5, 5, 0 }, { INT_MAX, 0, INT_MAX } };
    for (const Case &c : cases) {
        VYN_AtomicInt a = { 0 };
        EXPECT_EQ(VYN_SetAtomicInt(&a, c.start), 0);
        EXPECT_EQ(VYN_AddAtomicInt(&a, c.amount), c.start);
        EXPECT_EQ(VYN_GetAtomicInt(&a), c.after);
    }
}

TEST(AtomicInt, RefCountMacrosReportTheLastRelease)
{
    // The count goes 0, 1, 2; the first release leaves 1 and reports false, the second leaves 0
    // and reports true.
    VYN_AtomicInt refs = { 0 };
    VYN_AtomicIncRef(&refs);
    VYN_AtomicIncRef(&refs);
    EXPECT_FALSE(VYN_AtomicDecRef(&refs));
    EXPECT_TRUE(VYN_AtomicDecRef(&refs));
}

TEST(AtomicU32, AddWrapsAndNegativeAmountsSubtract)
{
    VYN_AtomicU32 a = { 0 };
    EXPECT_EQ(VYN_SetAtomicU32(&a, 0xFFFFFFFFu), 0u);
    // Wraps modulo 2^32: 0xFFFFFFFF plus 2 is 1. The call still returns the value from before.
    EXPECT_EQ(VYN_AddAtomicU32(&a, 2), 0xFFFFFFFFu);
    EXPECT_EQ(VYN_GetAtomicU32(&a), 1u);
    EXPECT_EQ(VYN_AddAtomicU32(&a, -1), 1u);
    EXPECT_EQ(VYN_GetAtomicU32(&a), 0u);
    EXPECT_FALSE(VYN_CompareAndSwapAtomicU32(&a, 1u, 2u));
    EXPECT_TRUE(VYN_CompareAndSwapAtomicU32(&a, 0u, 0x80000000u));
    EXPECT_EQ(VYN_GetAtomicU32(&a), 0x80000000u);
}

TEST(AtomicPointer, SetGetAndCompareAndSwap)
{
    int x = 0, y = 0;
    void *p = nullptr;
    EXPECT_EQ(VYN_SetAtomicPointer(&p, &x), nullptr);
    EXPECT_EQ(VYN_GetAtomicPointer(&p), &x);
    // The pointer holds &x, so expecting &y must fail and leave it alone.
    EXPECT_FALSE(VYN_CompareAndSwapAtomicPointer(&p, &y, nullptr));
    EXPECT_TRUE(VYN_CompareAndSwapAtomicPointer(&p, &x, &y));
    EXPECT_EQ(VYN_GetAtomicPointer(&p), &y);
}

TEST(AtomicInt, ConcurrentAddsAndCompareAndSwapsLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    VYN_AtomicInt added = { 0 };
    VYN_AtomicInt swapped = { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                VYN_AddAtomicInt(&added, 1);
                int seen;
                // Another thread can change the value between the read and the swap. The swap then
                // fails, and the loop reads again instead of overwriting that update.
                do {
                    seen = VYN_GetAtomicInt(&swapped);
                } while (!VYN_CompareAndSwapAtomicInt(&swapped, seen, seen + 1));
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(VYN_GetAtomicInt(&added), kThreads * kRounds);
    EXPECT_EQ(VYN_GetAtomicInt(&swapped), kThreads * kRounds);
}

TEST(Spinlock, TryLockFailsWhileHeld)
{
    VYN_SpinLock lock = 0;
    EXPECT_TRUE(VYN_TryLockSpinlock(&lock));
    EXPECT_EQ(lock, 1);
    // The holder itself is refused as well, so this lock is not recursive, unlike the mutex.
    EXPECT_FALSE(VYN_TryLockSpinlock(&lock));
    VYN_UnlockSpinlock(&lock);
    EXPECT_EQ(lock, 0);
    EXPECT_TRUE(VYN_TryLockSpinlock(&lock));
    VYN_UnlockSpinlock(&lock);
}

TEST(Spinlock, GuardsAPlainCounterAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    VYN_SpinLock lock = 0;
    long counter = 0;  // deliberately not atomic: the lock must provide the ordering
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                VYN_LockSpinlock(&lock);
                ++counter;
                VYN_UnlockSpinlock(&lock);
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(MemoryBarrier, PublishesDataBetweenThreads)
{
    // Message passing: data written before the release fence is visible after the flag.
    for (int round = 0; round < 200; ++round) {
        // A plain int, so nothing but the flag and the two fences orders access to it.
        int data = 0;
        VYN_AtomicInt flag = { 0 };
        std::thread writer([&] {
            data = round + 1;
            VYN_MemoryBarrierRelease();
            VYN_SetAtomicInt(&flag, 1);
        });
        while (VYN_GetAtomicInt(&flag) == 0) {
            std::this_thread::yield();
        }
        // Must stand between seeing the flag and reading data; it pairs with the release fence in
        // the writer.
        VYN_MemoryBarrierAcquire();
        EXPECT_EQ(data, round + 1);
        // The writer uses this round's locals by reference, so it must end before they go out of
        // scope.
        writer.join();
    }
}

} // namespace

// Recursive mutexes.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// These tests check that a mutex can be taken repeatedly by its owner, accepts null and keeps
// other threads out. The helper tries the lock on a fresh thread, since the owner's own attempt
// would succeed, and releases it there if it was obtained. It joins before returning, so the
// result is settled.
bool TryLockFromOtherThread(VYN_Mutex *mutex)
{
    bool locked = false;
    std::thread([&] {
        locked = VYN_TryLockMutex(mutex);
        if (locked) {
            VYN_UnlockMutex(mutex);
        }
    }).join();
    return locked;
}

TEST(Mutex, IsRecursiveForItsOwner)
{
    VYN_Mutex *mutex = VYN_CreateMutex();
    ASSERT_NE(mutex, nullptr);
    VYN_LockMutex(mutex);
    VYN_LockMutex(mutex);  // must not block
    EXPECT_TRUE(VYN_TryLockMutex(mutex));
    // Three locks and two unlocks leave one hold.
    VYN_UnlockMutex(mutex);
    VYN_UnlockMutex(mutex);
    // Still held once: another thread cannot take it yet.
    EXPECT_FALSE(TryLockFromOtherThread(mutex));
    VYN_UnlockMutex(mutex);
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
    VYN_DestroyMutex(mutex);
}

TEST(Mutex, NullMutexIsANoLock)
{
    VYN_LockMutex(nullptr);
    // Trying a null mutex counts as success, so callers may proceed without a lock.
    EXPECT_TRUE(VYN_TryLockMutex(nullptr));
    VYN_UnlockMutex(nullptr);
    VYN_DestroyMutex(nullptr);
}

TEST(Mutex, SerialisesAPlainCounter)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 10000;
    VYN_Mutex *mutex = VYN_CreateMutex();
    ASSERT_NE(mutex, nullptr);
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                VYN_LockMutex(mutex);
                // Nested on purpose, so recursion is tested under contention; both unlocks are
                // needed before another thread can enter.
                VYN_LockMutex(mutex);
                ++counter;
                VYN_UnlockMutex(mutex);
                VYN_UnlockMutex(mutex);
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, kThreads * kRounds);
    VYN_DestroyMutex(mutex);
}

} // namespace

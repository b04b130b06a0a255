// Reader/writer locks.
#include <gtest/gtest.h>

#include <thread>

#include "VYN.h"

namespace {

// Checks a reader/writer lock by what a second thread can acquire while the test thread holds it,
// and by whether data guarded by it stays consistent while a writer and a reader run together. The
// probes go through TryFromOtherThread, which takes this enum to pick the kind of attempt and
// releases whatever it gets, so a probe leaves the lock as it found it.
enum class Try { kRead, kWrite };

bool TryFromOtherThread(VYN_RWLock *lock, Try kind)
{
    bool locked = false;
    // join() orders the thread's write to locked before the return reads it, so a plain bool is
    // enough.
    std::thread([&] {
        locked = kind == Try::kRead ? VYN_TryLockRWLockForReading(lock) : VYN_TryLockRWLockForWriting(lock);
        if (locked) {
            VYN_UnlockRWLock(lock);
        }
    }).join();
    return locked;
}

TEST(RWLock, ReadersShareWritersExclude)
{
    VYN_RWLock *lock = VYN_CreateRWLock();
    ASSERT_NE(lock, nullptr);

    VYN_LockRWLockForReading(lock);
    EXPECT_TRUE(TryFromOtherThread(lock, Try::kRead));
    EXPECT_FALSE(TryFromOtherThread(lock, Try::kWrite));
    VYN_UnlockRWLock(lock);

    VYN_LockRWLockForWriting(lock);
    EXPECT_FALSE(TryFromOtherThread(lock, Try::kRead));
    EXPECT_FALSE(TryFromOtherThread(lock, Try::kWrite));
    VYN_UnlockRWLock(lock);

    EXPECT_TRUE(VYN_TryLockRWLockForWriting(lock));
    VYN_UnlockRWLock(lock);
    // Succeeds only if the unlock above really gave up the write lock won by the try call.
    EXPECT_TRUE(TryFromOtherThread(lock, Try::kWrite));
    VYN_DestroyRWLock(lock);
}

TEST(RWLock, NullLockIsANoLock)
{
    VYN_LockRWLockForReading(nullptr);
    VYN_LockRWLockForWriting(nullptr);
    EXPECT_TRUE(VYN_TryLockRWLockForReading(nullptr));
    EXPECT_TRUE(VYN_TryLockRWLockForWriting(nullptr));
    VYN_UnlockRWLock(nullptr);
    VYN_DestroyRWLock(nullptr);
}

TEST(RWLock, WritersSeeConsistentPairsUnderReaders)
{
    VYN_RWLock *lock = VYN_CreateRWLock();
    ASSERT_NE(lock, nullptr);
    int a = 0, b = 0;  // invariant a == b, kept by writers, checked by readers
    bool broken = false;
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i) {
            VYN_LockRWLockForWriting(lock);
            // Between the two increments the pair is unequal, for example a = 1 and b = 0; a
            // reader let in here would set broken.
            ++a;
            ++b;
            VYN_UnlockRWLock(lock);
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 5000; ++i) {
            VYN_LockRWLockForReading(lock);
            if (a != b) {
                broken = true;
            }
            VYN_UnlockRWLock(lock);
        }
    });
    writer.join();
    reader.join();
    EXPECT_FALSE(broken);
    EXPECT_EQ(a, 5000);
    VYN_DestroyRWLock(lock);
}

} // namespace

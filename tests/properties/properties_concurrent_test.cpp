// Property groups shared between threads: readers racing destruction, copies in
// opposite directions, the global group's first use, and held locks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// Threads not made by the library free their per-thread library data themselves.
template <class F>
std::thread LibraryThread(F body)
{
    // The body is captured by value because the thread can outlive this call. Locals that the body
    // itself captured by reference must still live until the thread is joined. The cleanup has to
    // run on the new thread, after the body's last library call.
    return std::thread([body] {
        body();
        VYN_CleanupTLS();
    });
}

// Quitting before and after each test keeps groups, including the global one, from leaking into
// the next test.
class PropertiesConcurrentTest : public ::testing::Test {
protected:
    void SetUp() override { VYN_Quit(); }
    void TearDown() override { VYN_Quit(); }
};

constexpr int kThreads = 4;

TEST_F(PropertiesConcurrentTest, ReadersRaceDestruction)
{
    // Readers keep using IDs that another thread destroys: every call must see either the
    // live group or no group, never a freed one.
    constexpr int kGroups = 300;
    std::vector<std::atomic<VYN_PropertiesID>> ids(kGroups);
    for (auto &id : ids) {
        // Zero marks a slot with no published ID yet; readers skip it.
        id.store(0);
    }
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t) {
        readers.push_back(LibraryThread([&] {
            while (!done.load()) {
                for (auto &slot : ids) {
                    const VYN_PropertiesID id = slot.load();
                    if (id == 0) {
                        continue;
                    }
                    // The number equals the group's own ID while the group lives, and the default
                    // 7 once it is gone. Anything else would mean data read from the wrong place.
                    const int64_t n = VYN_GetNumberProperty(id, "n", 7);
                    EXPECT_TRUE(n == 7 || n == static_cast<int64_t>(id)) << n;
                    // Asking for text makes the library convert the number while destruction may
                    // be under way. The pointer is not dereferenced, because the group that owns
                    // the text may already be destroyed.
                    const char *s = VYN_GetStringProperty(id, "n", nullptr);
                    (void)s;
                    VYN_SetBooleanProperty(id, "b", true);
                    // The group can vanish between any two calls, so the unlock runs only when the
                    // lock was obtained.
                    if (VYN_LockProperties(id)) {
                        VYN_HasProperty(id, "b");
                        VYN_UnlockProperties(id);
                    }
                }
            }
        }));
    }
    // From the second round on, slots hold destroyed IDs until they are overwritten, so readers
    // meet dead groups as well as live ones.
    for (int round = 0; round < 3; ++round) {
        for (auto &slot : ids) {
            const VYN_PropertiesID id = VYN_CreateProperties();
            ASSERT_NE(id, 0u);
            ASSERT_TRUE(VYN_SetNumberProperty(id, "n", id));
            // Published only after the number is stored.
            slot.store(id);
        }
        for (auto &slot : ids) {
            VYN_DestroyProperties(slot.load());
        }
    }
    done.store(true);
    for (std::thread &reader : readers) {
        reader.join();
    }
}

TEST_F(PropertiesConcurrentTest, OppositeCopiesDoNotDeadlock)
{
    const VYN_PropertiesID a = VYN_CreateProperties();
    const VYN_PropertiesID b = VYN_CreateProperties();
    ASSERT_TRUE(VYN_SetNumberProperty(a, "from_a", 1));
    ASSERT_TRUE(VYN_SetNumberProperty(b, "from_b", 2));
    constexpr int kRounds = 2000;
    std::thread forward = LibraryThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            // If each copy held its source while waiting for its destination, these two threads
            // could block each other forever.
            EXPECT_TRUE(VYN_CopyProperties(a, b));
        }
    });
    std::thread backward = LibraryThread([&] {
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_TRUE(VYN_CopyProperties(b, a));
        }
    });
    forward.join();
    backward.join();
    for (VYN_PropertiesID id : {a, b}) {
        // Copying back rewrites the same values, so the result does not depend on how the threads
        // interleave.
        EXPECT_EQ(VYN_GetNumberProperty(id, "from_a", 0), 1);
        EXPECT_EQ(VYN_GetNumberProperty(id, "from_b", 0), 2);
    }
    VYN_DestroyProperties(a);
    VYN_DestroyProperties(b);
}

TEST_F(PropertiesConcurrentTest, GlobalGroupIsCreatedOnce)
{
    std::atomic<bool> go{false};
    std::vector<VYN_PropertiesID> seen(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value since the loop changes it; each thread then writes only
        // its own element of seen.
        threads.push_back(LibraryThread([&, t] {
            // The gate releases the threads together, so their first calls compete to create the
            // group.
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[t] = VYN_GetGlobalProperties();
        }));
    }
    go.store(true);
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (VYN_PropertiesID id : seen) {
        EXPECT_NE(id, 0u);
        EXPECT_EQ(id, seen[0]);
    }
    EXPECT_EQ(VYN_GetGlobalProperties(), seen[0]);
}

TEST_F(PropertiesConcurrentTest, HeldLockMakesUpdatesAtomic)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    ASSERT_TRUE(VYN_SetNumberProperty(props, "count", 0));
    constexpr int kIncrements = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(LibraryThread([&] {
            for (int i = 0; i < kIncrements; ++i) {
                // The lock must span both the read and the write. Without it two threads could
                // both read 5 and both write 6, losing one increment.
                ASSERT_TRUE(VYN_LockProperties(props));
                const int64_t count = VYN_GetNumberProperty(props, "count", -1);
                EXPECT_TRUE(VYN_SetNumberProperty(props, "count", count + 1));
                VYN_UnlockProperties(props);
            }
        }));
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    // 4 threads times 2000 increments gives 8000.
    EXPECT_EQ(VYN_GetNumberProperty(props, "count", -1), kThreads * kIncrements);
    VYN_DestroyProperties(props);
}

TEST_F(PropertiesConcurrentTest, DestroyWaitsForAHeldLock)
{
    // A group stays usable for a thread holding its lock until that thread lets go.
    const VYN_PropertiesID props = VYN_CreateProperties();
    ASSERT_TRUE(VYN_SetNumberProperty(props, "n", 1));
    ASSERT_TRUE(VYN_LockProperties(props));
    std::atomic<bool> destroyed{false};
    std::thread destroyer = LibraryThread([&] {
        VYN_DestroyProperties(props);
        destroyed.store(true);
    });
    // Yielding gives the destroyer chances to run while the lock is still held here.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(VYN_GetNumberProperty(props, "n", 0), 1);
        EXPECT_FALSE(destroyed.load());
        std::this_thread::yield();
    }
    VYN_UnlockProperties(props);
    // Joining first guarantees that the flag has been stored before it is checked.
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_FALSE(VYN_HasProperty(props, "n"));
}

} // namespace

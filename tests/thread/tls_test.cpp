// Thread-local storage slots and their destructors.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"
#include "thread_test_util.h"

namespace {

using vyn_test::LastError;

// Checks that thread-local slots keep a separate value per thread and that their destructors run
// at thread end, on explicit cleanup and on quit. RecordDestroy logs each destroyed pointer in a
// process-wide list and TakeDestroyed empties that list, so a test calls it once to discard old
// entries and again to read its own. RunOnLibraryThread supplies a thread whose end triggers
// destructors and hands back the entry function's status code.
class TLSTest : public vyn_test::LibraryTest {};

// Destructor calls, in order, recorded process-wide.
std::mutex g_log_lock;
// Guarded by g_log_lock, because destructors may run on a thread other than the one that reads the
// list.
std::vector<void *> g_destroyed;

void VYNCALL RecordDestroy(void *value)
{
    std::lock_guard<std::mutex> hold(g_log_lock);
    g_destroyed.push_back(value);
}

// Swapping under the lock returns the entries and leaves the list empty in one step, so no entry
// is lost or seen twice.
std::vector<void *> TakeDestroyed()
{
    std::lock_guard<std::mutex> hold(g_log_lock);
    std::vector<void *> out;
    out.swap(g_destroyed);
    return out;
}

int RunOnLibraryThread(int (*fn)(void *), void *data)
{
    VYN_Thread *thread = VYN_CreateThread(fn, "tls test", data);
    // Not ASSERT_NE, because gtest's fatal assertions need a function that returns void.
    EXPECT_NE(thread, nullptr) << LastError();
    // Preset to a value the entry functions here do not return, so a status that was never stored
    // shows up.
    int status = -2;
    VYN_WaitThread(thread, &status);
    return status;
}

TEST_F(TLSTest, FreshIdReadsNullAndSetValuesReadBack)
{
    VYN_TLSID id = {};
    EXPECT_EQ(VYN_GetTLS(&id), nullptr);
    int value = 0;
    ASSERT_TRUE(VYN_SetTLS(&id, &value, nullptr));
    // The ID variable itself holds the slot number: 0 means no slot yet, and the first VYN_SetTLS
    // writes a positive number into it.
    EXPECT_GT(VYN_GetAtomicInt(&id), 0);
    EXPECT_EQ(VYN_GetTLS(&id), &value);
    ASSERT_TRUE(VYN_SetTLS(&id, nullptr, nullptr));
    EXPECT_EQ(VYN_GetTLS(&id), nullptr);
}

TEST_F(TLSTest, NullIdIsRejected)
{
    VYN_ClearError();
    EXPECT_FALSE(VYN_SetTLS(nullptr, nullptr, nullptr));
    EXPECT_EQ(LastError(), "Parameter 'id' is invalid");
    VYN_ClearError();
    EXPECT_EQ(VYN_GetTLS(nullptr), nullptr);
    EXPECT_EQ(LastError(), "Parameter 'id' is invalid");
}

TEST_F(TLSTest, ValuesArePerThread)
{
    // Static so that the lambda can use it without a capture; a capturing lambda would not convert
    // to the function pointer that RunOnLibraryThread takes.
    static VYN_TLSID id;
    static int mine;
    ASSERT_TRUE(VYN_SetTLS(&id, &mine, nullptr));
    const int status = RunOnLibraryThread(
        [](void *) -> int {
            // Status 1 means the other thread's value leaked into this one, and 2 means this
            // thread could not store or read back its own.
            if (VYN_GetTLS(&id) != nullptr) {
                return 1;
            }
            static int theirs;
            if (!VYN_SetTLS(&id, &theirs, nullptr) || VYN_GetTLS(&id) != &theirs) {
                return 2;
            }
            return 0;
        },
        nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VYN_GetTLS(&id), &mine);
}

TEST_F(TLSTest, ManySlotsOnOneThreadKeepTheirValues)
{
    // Enough slots to grow the storage several times.
    constexpr int kSlots = 40;
    static VYN_TLSID ids[kSlots];
    static int values[kSlots];
    for (int i = 0; i < kSlots; ++i) {
        ASSERT_TRUE(VYN_SetTLS(&ids[i], &values[i], nullptr)) << i;
    }
    for (int i = 0; i < kSlots; ++i) {
        EXPECT_EQ(VYN_GetTLS(&ids[i]), &values[i]) << i;
    }
}

TEST_F(TLSTest, DestructorsRunInSlotOrderWhenALibraryThreadEnds)
{
    static VYN_TLSID first, second, plain;
    static int a, b, c;
    // Give the slots their numbers in a known order.
    ASSERT_TRUE(VYN_SetTLS(&first, nullptr, nullptr));
    ASSERT_TRUE(VYN_SetTLS(&second, nullptr, nullptr));
    ASSERT_TRUE(VYN_SetTLS(&plain, nullptr, nullptr));
    // Discards what earlier tests may have logged, so the comparison below sees only this thread's
    // destructors.
    TakeDestroyed();
    const int status = RunOnLibraryThread(
        [](void *) -> int {
            // Set in reverse; destruction follows the slot numbers.
            VYN_SetTLS(&plain, &c, nullptr);
            VYN_SetTLS(&second, &b, RecordDestroy);
            VYN_SetTLS(&first, &a, RecordDestroy);
            return 0;
        },
        nullptr);
    EXPECT_EQ(status, 0);
    // The value c is absent because its slot was set without a destructor.
    EXPECT_EQ(TakeDestroyed(), (std::vector<void *>{ &a, &b }));
}

TEST_F(TLSTest, CleanupRunsDestructorsAndForgetsTheValues)
{
    static VYN_TLSID id;
    static int value;
    TakeDestroyed();
    ASSERT_TRUE(VYN_SetTLS(&id, &value, RecordDestroy));
    VYN_CleanupTLS();
    EXPECT_EQ(TakeDestroyed(), std::vector<void *>{ &value });
    EXPECT_EQ(VYN_GetTLS(&id), nullptr);
    VYN_CleanupTLS();  // nothing left to do
    // The value was forgotten along with its destructor call, so a second cleanup must not destroy
    // it again.
    EXPECT_TRUE(TakeDestroyed().empty());
}

TEST_F(TLSTest, QuitRunsTheQuittingThreadsDestructors)
{
    static VYN_TLSID id;
    static int value;
    VYN_SetMainReady();
    ASSERT_TRUE(VYN_Init(0)) << LastError();
    TakeDestroyed();
    ASSERT_TRUE(VYN_SetTLS(&id, &value, RecordDestroy));
    VYN_Quit();
    // Read after VYN_Quit returns, so the destructor must have run on this thread during the call.
    EXPECT_EQ(TakeDestroyed(), std::vector<void *>{ &value });
    EXPECT_EQ(VYN_GetTLS(&id), nullptr);
}

// A destructor that stores into another slot (an error message, say) must not leak it.
TEST_F(TLSTest, ValuesSetByDestructorsAreCleanedUpToo)
{
    static VYN_TLSID outer, inner;
    static int late;
    TakeDestroyed();
    ASSERT_TRUE(VYN_SetTLS(&inner, nullptr, nullptr));  // lower slot than outer
    // The value is just a recognisable address. Since inner has the lower slot, a single pass in
    // slot order is already past it when this destructor stores late there, so cleanup has to go
    // over the slots again: the log gets &outer first and &late after it.
    ASSERT_TRUE(VYN_SetTLS(&outer, &outer, [](void *value) {
        RecordDestroy(value);
        VYN_SetTLS(&inner, &late, RecordDestroy);
    }));
    VYN_CleanupTLS();
    EXPECT_EQ(TakeDestroyed(), (std::vector<void *>{ &outer, &late }));
    EXPECT_EQ(VYN_GetTLS(&inner), nullptr);
}

TEST_F(TLSTest, HeapValuesAreFreedByTheirDestructorAtThreadEnd)
{
    static VYN_TLSID id;
    const int status = RunOnLibraryThread(
        [](void *) -> int {
            void *block = VYN_malloc(64);
            return VYN_SetTLS(&id, block, VYN_free) ? 0 : 1;
        },
        nullptr);
    EXPECT_EQ(status, 0);  // a missed destructor shows as a leak under the sanitizers
}

TEST_F(TLSTest, RacingFirstUsersAgreeOnTheSlotNumber)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        VYN_TLSID id = {};
        // Start gate: each thread counts itself in and spins until all 8 have arrived, so their
        // first calls on the unused ID fall as close together as possible.
        std::atomic<int> arrived{ 0 };
        std::vector<int> seen(kThreads, -1);
        // Ints rather than bools: vector<bool> packs elements into shared words, so threads
        // writing different elements would race.
        std::vector<int> own_ok(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value because the loop changes t while the threads run.
            threads.emplace_back([&, t] {
                arrived.fetch_add(1);
                while (arrived.load() < kThreads) {
                    std::this_thread::yield();
                }
                int value = t;
                VYN_SetTLS(&id, &value, nullptr);
                seen[t] = VYN_GetAtomicInt(&id);
                own_ok[t] = VYN_GetTLS(&id) == &value;
                // Drops the stored pointer while the local value it refers to still exists.
                VYN_CleanupTLS();
            });
        }
        for (auto &th : threads) {
            th.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            // If two threads had each assigned a number, at least one would differ from the first
            // thread's.
            EXPECT_EQ(seen[t], seen[0]) << "round " << round;
            EXPECT_TRUE(own_ok[t]) << "round " << round;
        }
        EXPECT_GT(seen[0], 0);
    }
}

TEST_F(TLSTest, ExistingSlotNumbersAreNeverHandedOutAgain)
{
    VYN_TLSID preset = {};
    VYN_TLSID fresh = {};
    int value = 0;
    // Writes a slot number by hand, as if it had been assigned already. The next fresh ID must
    // land above 5000, or the two IDs would share a slot.
    VYN_SetAtomicInt(&preset, 5000);
    ASSERT_TRUE(VYN_SetTLS(&preset, &value, nullptr));
    EXPECT_EQ(VYN_GetTLS(&preset), &value);
    ASSERT_TRUE(VYN_SetTLS(&fresh, nullptr, nullptr));
    EXPECT_GT(VYN_GetAtomicInt(&fresh), 5000);
}

} // namespace

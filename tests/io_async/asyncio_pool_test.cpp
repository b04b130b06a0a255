// The worker pool: its size limit, start-up on demand, shutdown with waiting tasks, restart.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"
#include "io_test_files.h"

namespace {

// Drives the worker pool through ordinary opens, reads and closes, and watches it through its
// statistics, its thread names in /proc and the in-flight counters of the queues. NextOutcome
// blocks until a queue hands out an outcome, while Stats takes a snapshot that may be stale at
// once, so tests that need a certain state poll for it. The pool is shared by the whole process;
// the fixture therefore shuts it down after each test, and the next one can count on starting with
// no workers.
VYN_AsyncIOOutcome NextOutcome(VYN_AsyncIOQueue *queue)
{
    VYN_AsyncIOOutcome outcome;
    while (!VYN_WaitAsyncIOResult(queue, &outcome, -1)) {
    }
    return outcome;
}

VYN_AsyncIOPoolStats Stats()
{
    VYN_AsyncIOPoolStats stats;
    VYN_GetAsyncIOPoolStats(&stats);
    return stats;
}

// Returns an empty list where /proc cannot be listed, which callers use to tell a missing feature
// from a missing name. A thread that ends before its comm file is opened makes getline fail and is
// skipped.
std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (dirent *entry = readdir(tasks)) {
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name)) {
                names.push_back(name);
            }
        }
        closedir(tasks);
    }
    return names;
}

class AsyncPoolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void TearDown() override
    {
        // Without this, workers from one test would still be counted when the next test expects
        // zero threads.
        VYN_QuitAsyncIO();
        VYN_Quit();
    }
    ScratchDir dir;
};

TEST(AsyncPoolLimit, TwiceTheCoresPlusOneAtMostEight)
{
    // Three cores give 2 * 3 + 1 = 7, still under the cap; four give 9, cut to 8. Zero and
    // negative counts still yield one worker.
    const struct {
        int cores, expect;
    } cases[] = { { -1, 1 }, { 0, 1 }, { 1, 3 }, { 2, 5 }, { 3, 7 }, { 4, 8 }, { 64, 8 } };
    for (const auto &c : cases) {
        EXPECT_EQ(VYN_AsyncIOMaxThreadsForCores(c.cores), c.expect) << c.cores << " cores";
    }
}

TEST_F(AsyncPoolTest, StartsWithOneWorkerAndStopsEveryWorker)
{
    EXPECT_EQ(Stats().threads, 0);
    const std::string file = dir.Write("a.bin", "abc");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    const VYN_AsyncIOPoolStats started = Stats();
    // Opening a file is already enough to start the pool, before any read is asked for.
    EXPECT_GE(started.threads, 1);
    EXPECT_EQ(started.max_threads, VYN_AsyncIOMaxThreadsForCores(VYN_GetNumLogicalCPUCores()));

    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, queue, nullptr));
    EXPECT_EQ(NextOutcome(queue).result, VYN_ASYNCIO_COMPLETE);
    VYN_DestroyAsyncIOQueue(queue);

    VYN_QuitAsyncIO();
    EXPECT_EQ(Stats().threads, 0);
    VYN_QuitAsyncIO(); // a second shutdown has nothing to do
}

// Thread names are visible to the system; read them back where /proc lists them.
TEST_F(AsyncPoolTest, WorkersCarryTheirNames)
{
    const std::string file = dir.Write("n.bin", "abc");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    // The first worker names itself when it starts running; allow it generous time.
    bool found = false;
    // Kept apart from found, so that a system without thread names skips the test instead of
    // failing it.
    bool listed = false;
    // Up to 10000 tries with a 1 ms delay allow at least ten seconds, and the loop ends as soon as
    // the name shows up.
    for (int attempt = 0; attempt < 10000 && !found; ++attempt) {
        const std::vector<std::string> names = ThreadNames();
        listed = !names.empty();
        if (!listed) {
            break;
        }
        found = std::find(names.begin(), names.end(), "VYNasyncio0") != names.end();
        if (!found) {
            VYN_Delay(1);
        }
    }
    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    if (!listed) {
        // The skip path has to close the file and destroy the queue itself, because GTEST_SKIP
        // returns from the test.
        VYN_CloseAsyncIO(asyncio, false, queue, nullptr);
        VYN_DestroyAsyncIOQueue(queue);
        GTEST_SKIP() << "no per-thread names in /proc";
    }
    EXPECT_TRUE(found);
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, queue, nullptr));
    VYN_DestroyAsyncIOQueue(queue);
}

// Fills every worker with a task that cannot run yet, so later tasks must wait in the pool;
// shutdown then hands those back as canceled while the running ones finish normally.
TEST_F(AsyncPoolTest, ShutdownCancelsWaitingTasksAndThePoolRestarts)
{
    const std::string blocked_path = dir.Write("blocked.bin", PatternBytes(64));
    const std::string other_path = dir.Write("other.bin", PatternBytes(64, 9));
    VYN_AsyncIO *blocked = VYN_AsyncIOFromFile(blocked_path.c_str(), "r");
    VYN_AsyncIO *other = VYN_AsyncIOFromFile(other_path.c_str(), "r");
    ASSERT_NE(blocked, nullptr) << VYN_GetError();
    ASSERT_NE(other, nullptr) << VYN_GetError();
    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    ASSERT_NE(queue, nullptr);

    VYN_Mutex *stream_lock = VYN_GetGenericAsyncIOFileLock(blocked);
    // Reads on this file need its stream lock, so holding it here keeps every worker that picks
    // one up stuck in the middle of its task.
    VYN_LockMutex(stream_lock);
    const int max_threads = Stats().max_threads;
    ASSERT_GE(max_threads, 1);
    // One buffer for each task, all allocated before the first read, so the pointers handed to the
    // workers stay valid.
    std::vector<std::vector<char>> bufs(static_cast<size_t>(max_threads) + 3, std::vector<char>(64));
    // One at a time, so each hand-over sees every earlier worker busy and starts another.
    for (int i = 0; i < max_threads; ++i) {
        ASSERT_TRUE(VYN_ReadAsyncIO(blocked, bufs[i].data(), 0, 64, queue, blocked));
        for (;;) {
            const VYN_AsyncIOPoolStats s = Stats();
            // Nothing may be waiting and exactly i + 1 workers must be busy: after the third read,
            // i is 2 and three workers are stuck.
            if (s.waiting == 0 && s.threads - s.idle == i + 1) {
                break;
            }
            VYN_Delay(1);
        }
    }
    // These reads do not need the held lock; they wait only because no worker is left to take
    // them.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(VYN_ReadAsyncIO(other, bufs[max_threads + i].data(), 0, 64, queue, other));
    }
    EXPECT_EQ(Stats().waiting, 3);

    // Shutdown waits for the running reads, and those wait for the lock held by this thread, so
    // calling it here directly would deadlock.
    std::thread quitter([] { VYN_QuitAsyncIO(); });
    // The lock is still held, so the only outcomes that can arrive now are the canceled ones.
    for (int i = 0; i < 3; ++i) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.userdata, other);
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_CANCELED);
        EXPECT_EQ(outcome.bytes_transferred, 0u);
    }
    VYN_UnlockMutex(stream_lock); // let the running tasks finish, and shutdown with them
    quitter.join();
    EXPECT_EQ(Stats().threads, 0);
    // The outcomes stay on the queue after the workers are gone, so they can be collected with no
    // thread in the pool.
    for (int i = 0; i < max_threads; ++i) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.userdata, blocked);
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
        EXPECT_EQ(outcome.bytes_transferred, 64u);
    }

    // The closes start the pool again.
    ASSERT_TRUE(VYN_CloseAsyncIO(blocked, false, queue, nullptr));
    ASSERT_TRUE(VYN_CloseAsyncIO(other, false, queue, nullptr));
    for (int i = 0; i < 2; ++i) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_CLOSE);
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    }
    EXPECT_GE(Stats().threads, 1);
    VYN_DestroyAsyncIOQueue(queue);
}

// The close is counted on its queue as soon as it is accepted, not when it starts to run.
TEST_F(AsyncPoolTest, PendingCloseCountsOnItsQueueAtOnce)
{
    const std::string file = dir.Write("c.bin", "0123");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    VYN_AsyncIOQueue *reads = VYN_CreateAsyncIOQueue();
    VYN_AsyncIOQueue *closes = VYN_CreateAsyncIOQueue();
    char buf[4];
    ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, buf, 0, 4, reads, nullptr));
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, closes, nullptr));
    // The close cannot run until the read has been collected, yet it already counts here.
    EXPECT_EQ(VYN_GetAtomicInt(&closes->tasks_inflight), 1);
    // A read counts until its outcome is collected, not just until it finishes, so this holds
    // however fast the worker is.
    EXPECT_EQ(VYN_GetAtomicInt(&reads->tasks_inflight), 1);
    NextOutcome(reads);
    EXPECT_EQ(VYN_GetAtomicInt(&reads->tasks_inflight), 0);
    EXPECT_EQ(NextOutcome(closes).type, VYN_ASYNCIO_TASK_CLOSE);
    EXPECT_EQ(VYN_GetAtomicInt(&closes->tasks_inflight), 0);
    VYN_DestroyAsyncIOQueue(reads);
    VYN_DestroyAsyncIOQueue(closes);
}

} // namespace

// Completion queues: destruction with work in flight, signalling, and queues that outlive
// the files' closes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "VYN.h"
#include "io_test_files.h"

namespace {

VYN_AsyncIOOutcome NextOutcome(VYN_AsyncIOQueue *queue)
{
    VYN_AsyncIOOutcome outcome;
    while (!VYN_WaitAsyncIOResult(queue, &outcome, -1)) {
    }
    return outcome;
}

class AsyncQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.ok()); }
    void TearDown() override { VYN_Quit(); }
    ScratchDir dir;
};

TEST_F(AsyncQueueTest, DestroyWaitsForTasksInFlight)
{
    const std::string data = PatternBytes(1 << 16);
    const std::string file = dir.Write("big.bin", data);
    for (int i = 0; i < 8; ++i) {
        dir.Write("small" + std::to_string(i), PatternBytes(300, static_cast<uint8_t>(i)));
    }
    VYN_AsyncIOQueue *busy = VYN_CreateAsyncIOQueue();
    VYN_AsyncIOQueue *closer = VYN_CreateAsyncIOQueue();
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(closer, nullptr);
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();

    constexpr int kReads = 64;
    static char bufs[kReads][1024];
    for (int i = 0; i < kReads; ++i) {
        ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, bufs[i], 1024u * i, 1024, busy, nullptr));
    }
    // Whole-file loads nobody collects: destroying the queue frees their buffers.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(VYN_LoadFileAsync((dir / ("small" + std::to_string(i))).c_str(), busy, nullptr));
    }
    VYN_DestroyAsyncIOQueue(busy);

    // Every read had finished before the destroy returned.
    for (int i = 0; i < kReads; ++i) {
        EXPECT_EQ(std::memcmp(bufs[i], data.data() + 1024 * i, 1024), 0) << "read " << i;
    }
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, closer, nullptr));
    EXPECT_EQ(NextOutcome(closer).type, VYN_ASYNCIO_TASK_CLOSE);
    VYN_DestroyAsyncIOQueue(closer);
}

// A close on one queue that waits for a read collected from another: the close's queue is
// counted from the moment the close is accepted, so destroying it waits for the close.
TEST_F(AsyncQueueTest, DestroyingTheCloseQueueWaitsForAPendingClose)
{
    const std::string file = dir.Write("f.bin", PatternBytes(64));
    VYN_AsyncIOQueue *reads = VYN_CreateAsyncIOQueue();
    VYN_AsyncIOQueue *closes = VYN_CreateAsyncIOQueue();
    ASSERT_NE(reads, nullptr);
    ASSERT_NE(closes, nullptr);
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char buf[64];
    ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, buf, 0, 64, reads, nullptr));
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, closes, nullptr));

    std::atomic<bool> destroyed{ false };
    std::thread destroyer([&] {
        VYN_DestroyAsyncIOQueue(closes);
        destroyed = true;
    });
    // The close cannot run before the read is collected, so neither can the destroy end.
    const VYN_AsyncIOOutcome read = NextOutcome(reads);
    EXPECT_EQ(read.type, VYN_ASYNCIO_TASK_READ);
    destroyer.join();
    EXPECT_TRUE(destroyed);
    VYN_AsyncIOOutcome none;
    EXPECT_FALSE(VYN_GetAsyncIOResult(reads, &none));
    VYN_DestroyAsyncIOQueue(reads);
}

TEST_F(AsyncQueueTest, SignalWakesAWaiter)
{
    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    ASSERT_NE(queue, nullptr);
    std::atomic<bool> returned{ false };
    std::atomic<bool> got{ true };
    std::thread waiter([&] {
        VYN_AsyncIOOutcome outcome;
        got = VYN_WaitAsyncIOResult(queue, &outcome, -1);
        returned = true;
    });
    // A signal before the waiter sleeps is lost, so keep signalling until it returns.
    while (!returned) {
        VYN_SignalAsyncIOQueue(queue);
        VYN_Delay(1);
    }
    waiter.join();
    EXPECT_FALSE(got);
    VYN_DestroyAsyncIOQueue(queue);
}

TEST_F(AsyncQueueTest, OutcomesOfSeveralFilesShareOneQueue)
{
    constexpr int kFiles = 12;
    VYN_AsyncIOQueue *queue = VYN_CreateAsyncIOQueue();
    ASSERT_NE(queue, nullptr);
    VYN_AsyncIO *files[kFiles];
    static char bufs[kFiles][256];
    for (int i = 0; i < kFiles; ++i) {
        const std::string path = dir.Write("s" + std::to_string(i), PatternBytes(256, static_cast<uint8_t>(i)));
        files[i] = VYN_AsyncIOFromFile(path.c_str(), "r");
        ASSERT_NE(files[i], nullptr) << VYN_GetError();
        ASSERT_TRUE(VYN_ReadAsyncIO(files[i], bufs[i], 0, 256, queue, reinterpret_cast<void *>(intptr_t(i))));
        ASSERT_TRUE(VYN_CloseAsyncIO(files[i], false, queue, nullptr));
    }
    int reads = 0;
    int closes = 0;
    while (reads + closes < 2 * kFiles) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        if (outcome.type == VYN_ASYNCIO_TASK_READ) {
            const intptr_t i = reinterpret_cast<intptr_t>(outcome.userdata);
            EXPECT_EQ(outcome.asyncio, files[i]);
            EXPECT_EQ(std::string(bufs[i], 256), PatternBytes(256, static_cast<uint8_t>(i)));
            ++reads;
        } else {
            EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_CLOSE);
            EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
            ++closes;
        }
    }
    EXPECT_EQ(reads, kFiles);
    EXPECT_EQ(closes, kFiles);
    VYN_DestroyAsyncIOQueue(queue);
}

} // namespace

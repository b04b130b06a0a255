// Whole-file loads in the background, including files whose size cannot be known.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "VYN.h"
#include "io_test_files.h"

namespace {

// Starts whole-file loads on a completion queue and checks what comes back through it. SetUp gives
// the fixture a scratch directory and one queue; a test writes files there, passes their paths to
// VYN_LoadFileAsync and collects outcomes with NextOutcome. A load opens and closes its file
// itself, so the application receives one read outcome whose buffer it must free. The refusal
// tests check instead that a rejected load leaves the queue with nothing to hand out. The threaded
// test ignores the shared queue and gives every thread its own.
class LoadFileAsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok());
        queue = VYN_CreateAsyncIOQueue();
        ASSERT_NE(queue, nullptr);
    }
    void TearDown() override
    {
        VYN_DestroyAsyncIOQueue(queue);
        VYN_Quit();
    }

    // The first outcome handed to the application; internal closes make Wait return false.
    VYN_AsyncIOOutcome NextOutcome()
    {
        VYN_AsyncIOOutcome outcome;
        // With a timeout of -1 the only way out is a real outcome, so call this only after a load
        // has been accepted.
        while (!VYN_WaitAsyncIOResult(queue, &outcome, -1)) {
        }
        return outcome;
    }

    ScratchDir dir;
    VYN_AsyncIOQueue *queue = nullptr;
};

TEST_F(LoadFileAsyncTest, TenByteFileGivesOneOutcomeWithTerminatedBuffer)
{
    const std::string file = dir.Write("ten.bin", "0123456789");
    // The address of a local serves as a unique userdata value; the test compares the pointer and
    // does not read through it.
    int tag = 0;
    ASSERT_TRUE(VYN_LoadFileAsync(file.c_str(), queue, &tag)) << VYN_GetError();

    const VYN_AsyncIOOutcome outcome = NextOutcome();
    // The handle belongs to the load itself, so the application gets a null one and has nothing to
    // close.
    EXPECT_EQ(outcome.asyncio, nullptr);
    EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_READ);
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(outcome.offset, 0u);
    EXPECT_EQ(outcome.bytes_requested, 10u);
    EXPECT_EQ(outcome.bytes_transferred, 10u);
    EXPECT_EQ(outcome.userdata, &tag);
    ASSERT_NE(outcome.buffer, nullptr);
    const char *bytes = static_cast<const char *>(outcome.buffer);
    EXPECT_EQ(std::string(bytes, 10), "0123456789");
    // The terminator sits at index 10, past the ten bytes reported, so the buffer holds at least
    // 11 bytes.
    EXPECT_EQ(bytes[10], '\0');
    VYN_free(outcome.buffer);

    // The internal close arrives too, but is never handed out.
    VYN_AsyncIOOutcome close;
    // Twenty polls of 10 ms watch for about 200 ms; a single poll could pass just because the
    // close had not arrived yet.
    for (int polls = 0; polls < 20; ++polls) {
        EXPECT_FALSE(VYN_WaitAsyncIOResult(queue, &close, 10));
    }
}

TEST_F(LoadFileAsyncTest, EmptyFileGivesAnEmptyTerminatedBuffer)
{
    const std::string file = dir.Write("empty.bin", "");
    ASSERT_TRUE(VYN_LoadFileAsync(file.c_str(), queue, nullptr)) << VYN_GetError();
    const VYN_AsyncIOOutcome outcome = NextOutcome();
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(outcome.bytes_transferred, 0u);
    // Even zero bytes of content need an allocation, because the terminator takes one byte.
    ASSERT_NE(outcome.buffer, nullptr);
    EXPECT_EQ(static_cast<const char *>(outcome.buffer)[0], '\0');
    VYN_free(outcome.buffer);
}

TEST_F(LoadFileAsyncTest, RefusesBadArgumentsAndMissingFiles)
{
    // This file exists, so the refusal with a null queue cannot be blamed on the path.
    const std::string file = dir.Write("x.bin", "x");
    EXPECT_FALSE(VYN_LoadFileAsync(nullptr, queue, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'file' is invalid");
    EXPECT_FALSE(VYN_LoadFileAsync(file.c_str(), nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'queue' is invalid");
    EXPECT_FALSE(VYN_LoadFileAsync((dir / "missing.bin").c_str(), queue, nullptr));
    VYN_AsyncIOOutcome outcome;
    // This call does not wait: a refused load must not have queued an outcome.
    EXPECT_FALSE(VYN_GetAsyncIOResult(queue, &outcome));
}

// A pipe has no size. Loading it must fail cleanly instead of allocating for size -1 and
// writing the terminator before the buffer.
TEST_F(LoadFileAsyncTest, UnknownSizeFailsWithoutTouchingMemory)
{
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading waits for a writer, so one is provided. It writes nothing:
    // the reader may already be gone, and a write would raise SIGPIPE.
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            close(fd);
        }
    });
    EXPECT_FALSE(VYN_LoadFileAsync(fifo.c_str(), queue, nullptr));
    EXPECT_STRNE(VYN_GetError(), "");
    // Opening a pipe for writing blocks until a reader opens it, so this join returns because the
    // load did open the pipe before failing.
    writer.join();

    // The file was closed through the queue; nothing reaches the application.
    VYN_AsyncIOOutcome outcome;
    for (int polls = 0; polls < 20; ++polls) {
        EXPECT_FALSE(VYN_WaitAsyncIOResult(queue, &outcome, 10));
    }
}

TEST_F(LoadFileAsyncTest, ManyFilesFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kFilesPerThread = 40;
    for (int t = 0; t < kThreads; ++t) {
        for (int f = 0; f < kFilesPerThread; ++f) {
            // Sizes run from 100 to 1543 bytes. The seeds t * 50 + f reach at most 189, which fits
            // a byte, and differ for every file because f stays below 50.
            dir.Write("t" + std::to_string(t) + "_" + std::to_string(f),
                      PatternBytes(static_cast<size_t>(100 + 37 * f), static_cast<uint8_t>(t * 50 + f)));
        }
    }
    std::thread threads[kThreads];
    // Each thread writes only its own slot and the main thread reads them after the joins, so no
    // lock is needed.
    int failures[kThreads] = {};
    for (int t = 0; t < kThreads; ++t) {
        // The loop variable t changes while threads run, so it is captured by value.
        threads[t] = std::thread([&, t] {
            VYN_AsyncIOQueue *own = VYN_CreateAsyncIOQueue();
            if (!own) {
                failures[t] = -1;
                return;
            }
            for (intptr_t f = 0; f < kFilesPerThread; ++f) {
                const std::string name = dir / ("t" + std::to_string(t) + "_" + std::to_string(f));
                // Loads may finish in any order; the file index travels as userdata so that the
                // receiver can tell which content to expect.
                if (!VYN_LoadFileAsync(name.c_str(), own, reinterpret_cast<void *>(f))) {
                    ++failures[t];
                }
            }
            int received = 0;
            while (received < kFilesPerThread) {
                VYN_AsyncIOOutcome outcome;
                if (!VYN_WaitAsyncIOResult(own, &outcome, -1)) {
                    continue;
                }
                ++received;
                const intptr_t f = reinterpret_cast<intptr_t>(outcome.userdata);
                const std::string expect =
                    PatternBytes(static_cast<size_t>(100 + 37 * f), static_cast<uint8_t>(t * 50 + f));
                // The size is compared before the bytes, so memcmp does not run past a short
                // buffer.
                if (outcome.result != VYN_ASYNCIO_COMPLETE || outcome.bytes_transferred != expect.size() ||
                    std::memcmp(outcome.buffer, expect.data(), expect.size()) != 0) {
                    ++failures[t];
                }
                VYN_free(outcome.buffer);
            }
            VYN_DestroyAsyncIOQueue(own);
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

} // namespace

// Async files over real files: opening modes, reads and writes at offsets, closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VYN.h"
#include "io_test_files.h"

namespace {

// Wait returns false early on spurious wake-ups or consumed internal outcomes: loop.
VYN_AsyncIOOutcome NextOutcome(VYN_AsyncIOQueue *queue)
{
    VYN_AsyncIOOutcome outcome;
    // Nothing limits this loop, so call it only when an outcome is due; otherwise the test hangs
    // here instead of failing.
    while (!VYN_WaitAsyncIOResult(queue, &outcome, -1)) {
    }
    return outcome;
}

// Gives each test its own scratch directory and one queue that receives the outcomes of reads,
// writes and closes alike. Tasks are matched to their outcomes through the userdata pointer, and a
// test collects what it issued before it closes the file.
class AsyncFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but not TearDown, which then sees a null queue.
        ASSERT_TRUE(dir.ok());
        queue = VYN_CreateAsyncIOQueue();
        ASSERT_NE(queue, nullptr);
    }
    void TearDown() override
    {
        // The queue is destroyed while the library is still running, so this has to come before
        // VYN_Quit.
        VYN_DestroyAsyncIOQueue(queue);
        VYN_Quit();
    }

    // Closes and collects the close outcome; returns its result.
    VYN_AsyncIOResult CloseAndCollect(VYN_AsyncIO *asyncio, bool flush)
    {
        EXPECT_TRUE(VYN_CloseAsyncIO(asyncio, flush, queue, &close_tag)) << VYN_GetError();
        // Takes the very next outcome as the close, so the caller must have collected all earlier
        // outcomes on this queue first.
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_CLOSE);
        EXPECT_EQ(outcome.asyncio, asyncio);
        EXPECT_EQ(outcome.userdata, &close_tag);
        return outcome.result;
    }

    ScratchDir dir;
    // Starts as null so that TearDown can run even when SetUp stopped early; destroying a null
    // queue is allowed.
    VYN_AsyncIOQueue *queue = nullptr;
    // Only its address is used, as a userdata value that marks the close outcome. The number in it
    // has no meaning.
    int close_tag = 0;
};

TEST_F(AsyncFileTest, ModesAreExactlyTheFourShortForms)
{
    // The content is there to be lost: had "wb" or "w+b" been accepted as a write mode, the file
    // would have been emptied and the check after the loop would fail.
    const std::string file = dir.Write("m.bin", "abc");
    for (const char *mode : { "rb", "wb", "r+b", "a", "w+b", "", "R", "r " }) {
        // Clears the error on each pass, so a message left from the previous mode cannot satisfy
        // the check.
        VYN_ClearError();
        EXPECT_EQ(VYN_AsyncIOFromFile(file.c_str(), mode), nullptr) << mode;
        EXPECT_STREQ(VYN_GetError(), "Unsupported file mode") << mode;
    }
    EXPECT_EQ(dir.Read("m.bin"), "abc"); // no refused mode touched the file

    for (const char *mode : { "r", "w", "r+", "w+" }) {
        VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), mode);
        ASSERT_NE(asyncio, nullptr) << mode << ": " << VYN_GetError();
        // Each file is closed and its outcome collected before the next mode opens the same path
        // again.
        EXPECT_EQ(CloseAndCollect(asyncio, false), VYN_ASYNCIO_COMPLETE) << mode;
    }
}

TEST_F(AsyncFileTest, ParameterChecksNameTheArgument)
{
    const std::string file = dir.Write("p.bin", "0123456789");
    EXPECT_EQ(VYN_AsyncIOFromFile(nullptr, "r"), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'file' is invalid");
    EXPECT_EQ(VYN_AsyncIOFromFile(file.c_str(), nullptr), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'mode' is invalid");
    EXPECT_EQ(VYN_AsyncIOFromFile((dir / "missing.bin").c_str(), "r"), nullptr);

    // A size of -1 means failure, since 0 is a valid size for an empty file.
    EXPECT_EQ(VYN_GetAsyncIOSize(nullptr), -1);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'asyncio' is invalid");

    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char buf[4];
    // Reads and writes share one signature, so a table of function pointers runs the same checks
    // on both.
    struct Case {
        bool (*issue)(VYN_AsyncIO *, void *, uint64_t, uint64_t, VYN_AsyncIOQueue *, void *);
        const char *name;
    };
    for (const Case &c : { Case{ VYN_ReadAsyncIO, "read" }, Case{ VYN_WriteAsyncIO, "write" } }) {
        // A refused call queues no task. That is why the close at the end of this test can expect
        // its own outcome to come first.
        EXPECT_FALSE(c.issue(nullptr, buf, 0, 4, queue, nullptr)) << c.name;
        EXPECT_STREQ(VYN_GetError(), "Parameter 'asyncio' is invalid") << c.name;
        EXPECT_FALSE(c.issue(asyncio, nullptr, 0, 4, queue, nullptr)) << c.name;
        EXPECT_STREQ(VYN_GetError(), "Parameter 'ptr' is invalid") << c.name;
        EXPECT_FALSE(c.issue(asyncio, buf, 0, 4, nullptr, nullptr)) << c.name;
        EXPECT_STREQ(VYN_GetError(), "Parameter 'queue' is invalid") << c.name;
    }
    EXPECT_FALSE(VYN_CloseAsyncIO(nullptr, false, queue, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'asyncio' is invalid");
    // A close refused for its missing queue leaves the file open: its size can still be read and
    // the later close succeeds.
    EXPECT_FALSE(VYN_CloseAsyncIO(asyncio, false, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'queue' is invalid");

    EXPECT_EQ(VYN_GetAsyncIOSize(asyncio), 10);
    EXPECT_EQ(CloseAndCollect(asyncio, false), VYN_ASYNCIO_COMPLETE);
}

TEST_F(AsyncFileTest, ReadsAtOffsetsDeliverTheirOwnBytes)
{
    const std::string data = PatternBytes(8192);
    const std::string file = dir.Write("r.bin", data);
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();

    // Each request carries its own offset, size and buffer, and its address travels as userdata.
    // Outcomes can then be matched in whatever order the reads finish.
    struct Read {
        uint64_t offset, size;
        // Sized for the largest request, 600 bytes. Among the others, 8191 + 1 reaches exactly the
        // last byte of the 8192, and 4000 + 512 runs across offset 4096.
        char buf[600];
    } reads[] = { { 0, 600, {} }, { 4000, 512, {} }, { 8191, 1, {} }, { 123, 77, {} } };
    for (Read &r : reads) {
        ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, r.buf, r.offset, r.size, queue, &r)) << VYN_GetError();
    }
    // n only counts the outcomes. Which read one belongs to comes from its userdata, not from the
    // loop index.
    for (size_t n = 0; n < VYN_arraysize(reads); ++n) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        Read *r = static_cast<Read *>(outcome.userdata);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(outcome.asyncio, asyncio);
        EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_READ);
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
        EXPECT_EQ(outcome.buffer, r->buf);
        EXPECT_EQ(outcome.offset, r->offset);
        EXPECT_EQ(outcome.bytes_requested, r->size);
        EXPECT_EQ(outcome.bytes_transferred, r->size);
        // Compares with the slice of the source at the same offset, so bytes delivered to the
        // wrong request would show up.
        EXPECT_EQ(std::string(r->buf, r->size), data.substr(r->offset, r->size)) << "offset " << r->offset;
    }
    EXPECT_EQ(CloseAndCollect(asyncio, false), VYN_ASYNCIO_COMPLETE);
}

TEST_F(AsyncFileTest, ReadingPastTheEndIsCompleteAndShort)
{
    const std::string file = dir.Write("short.bin", "0123456789");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char buf[32] = {};
    ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, buf, 6, 20, queue, nullptr));
    VYN_AsyncIOOutcome outcome = NextOutcome(queue);
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(outcome.bytes_requested, 20u);
    // Only 10 - 6 = 4 bytes are left from offset 6. A short read still counts as complete, so
    // callers have to look at bytes_transferred.
    EXPECT_EQ(outcome.bytes_transferred, 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");

    // Offset 500 lies wholly beyond the 10 bytes. This too completes, with 0 bytes, and is not
    // reported as a failure.
    ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, buf, 500, 8, queue, nullptr));
    outcome = NextOutcome(queue);
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(outcome.bytes_transferred, 0u);
    EXPECT_EQ(CloseAndCollect(asyncio, false), VYN_ASYNCIO_COMPLETE);
}

TEST_F(AsyncFileTest, WritesLandAtTheirOffsets)
{
    // Only builds the path; the file does not exist until "w+" creates it.
    const std::string file = dir / "w.bin";
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "w+");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char head[] = "HEAD";
    char tail[] = "TAIL";
    // The buffer doubles as userdata, so the loop below can check that the two agree without
    // knowing which write finished first.
    ASSERT_TRUE(VYN_WriteAsyncIO(asyncio, head, 0, 4, queue, head));
    ASSERT_TRUE(VYN_WriteAsyncIO(asyncio, tail, 100, 4, queue, tail));
    for (int n = 0; n < 2; ++n) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_WRITE);
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
        EXPECT_EQ(outcome.bytes_transferred, 4u);
        EXPECT_EQ(outcome.buffer, outcome.userdata);
    }
    // The size follows from the furthest write, 100 + 4 = 104. It is read only after both outcomes
    // are in, as either write might still be running before that.
    EXPECT_EQ(VYN_GetAsyncIOSize(asyncio), 104);
    EXPECT_EQ(CloseAndCollect(asyncio, true), VYN_ASYNCIO_COMPLETE);

    // Read back through the scratch directory after the close, so this checks the file itself and
    // not the library's view of it.
    const std::string written = dir.Read("w.bin");
    ASSERT_EQ(written.size(), 104u);
    EXPECT_EQ(written.substr(0, 4), "HEAD");
    EXPECT_EQ(written.substr(100, 4), "TAIL");
    // The gap nobody wrote, bytes 4 to 99, reads as 96 zeros.
    EXPECT_EQ(written.substr(4, 96), std::string(96, '\0'));
}

TEST_F(AsyncFileTest, WriteToAReadOnlyFileFails)
{
    const std::string file = dir.Write("ro.bin", "keep");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char data[] = "lost";
    // Issuing the write succeeds even though the file is open for reading only. The failure shows
    // up later, in the outcome.
    ASSERT_TRUE(VYN_WriteAsyncIO(asyncio, data, 0, 4, queue, nullptr));
    const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_FAILURE);
    EXPECT_EQ(outcome.bytes_transferred, 0u);
    // A failed task does not spoil the close, which still completes.
    EXPECT_EQ(CloseAndCollect(asyncio, false), VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(dir.Read("ro.bin"), "keep");
}

TEST_F(AsyncFileTest, ClosingRefusesNewTasksAndASecondClose)
{
    const std::string file = dir.Write("c.bin", "0123456789");
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    char buf[4];
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, queue, &close_tag));
    // The refusals are tested before the close outcome is collected, while the file is still in
    // its closing state. It takes no new work from the moment the close is accepted.
    EXPECT_FALSE(VYN_ReadAsyncIO(asyncio, buf, 0, 4, queue, nullptr));
    EXPECT_STREQ(VYN_GetError(), "VYN_AsyncIO is closing, can't start new tasks");
    EXPECT_FALSE(VYN_WriteAsyncIO(asyncio, buf, 0, 4, queue, nullptr));
    EXPECT_STREQ(VYN_GetError(), "VYN_AsyncIO is closing, can't start new tasks");
    EXPECT_FALSE(VYN_CloseAsyncIO(asyncio, false, queue, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Already closing");

    const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
    EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_CLOSE);
    EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
    EXPECT_EQ(outcome.userdata, &close_tag);
    VYN_AsyncIOOutcome none;
    // The three refused calls left nothing behind, so the queue is empty once the close outcome is
    // taken.
    EXPECT_FALSE(VYN_GetAsyncIOResult(queue, &none));
}

// The close waits for the file's outstanding outcomes: it can only arrive after them.
TEST_F(AsyncFileTest, PendingCloseRunsAfterOutstandingOutcomesAreCollected)
{
    const std::string data = PatternBytes(4096);
    const std::string file = dir.Write("pending.bin", data);
    VYN_AsyncIO *asyncio = VYN_AsyncIOFromFile(file.c_str(), "r");
    ASSERT_NE(asyncio, nullptr) << VYN_GetError();
    // Static, so the buffers stay valid even if a failed ASSERT leaves the function while reads
    // are still running.
    static char bufs[3][1024];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(VYN_ReadAsyncIO(asyncio, bufs[i], 1024u * i, 1024, queue, nullptr));
    }
    // The close is accepted with three reads outstanding; it does not cancel them.
    ASSERT_TRUE(VYN_CloseAsyncIO(asyncio, false, queue, &close_tag));
    for (int i = 0; i < 3; ++i) {
        const VYN_AsyncIOOutcome outcome = NextOutcome(queue);
        EXPECT_EQ(outcome.type, VYN_ASYNCIO_TASK_READ) << "outcome " << i;
        EXPECT_EQ(outcome.result, VYN_ASYNCIO_COMPLETE);
        // The reads may finish in any order, so each is compared at the offset in its own outcome,
        // which is 0, 1024 or 2048.
        EXPECT_EQ(std::memcmp(outcome.buffer, data.data() + outcome.offset, 1024), 0);
    }
    const VYN_AsyncIOOutcome last = NextOutcome(queue);
    EXPECT_EQ(last.type, VYN_ASYNCIO_TASK_CLOSE);
    EXPECT_EQ(last.result, VYN_ASYNCIO_COMPLETE);
}

TEST_F(AsyncFileTest, QueueCallsOnAnEmptyQueue)
{
    VYN_AsyncIOOutcome outcome;
    EXPECT_FALSE(VYN_GetAsyncIOResult(queue, &outcome));
    // A timeout of 0 only polls, and the wait of 5 below gives up in the same way. Both return
    // false when nothing is queued.
    EXPECT_FALSE(VYN_WaitAsyncIOResult(queue, &outcome, 0));
    EXPECT_FALSE(VYN_WaitAsyncIOResult(queue, &outcome, 5));
    // A null queue counts as having no result, so both calls return false.
    EXPECT_FALSE(VYN_GetAsyncIOResult(nullptr, &outcome));
    EXPECT_FALSE(VYN_WaitAsyncIOResult(nullptr, &outcome, 0));
    // Neither call returns anything to check; the test passes if both simply come back when given
    // null.
    VYN_SignalAsyncIOQueue(nullptr);
    VYN_DestroyAsyncIOQueue(nullptr);
}

} // namespace

// When a thread's error record cannot be allocated, the thread keeps its messages in a
// fixed-size record of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VYN_internal.h"

namespace {

// Makes each allocation of an error record fail, so that setting and reading errors has to work
// from the fixed-size record. The fixture installs the two hooks around each test. The tests do
// their work on new threads, which have no record from earlier tests, and each thread cleans up
// its own TLS before it ends.
void *VYNCALL RefuseRealloc(void *, size_t) { return nullptr; }
void VYNCALL IgnoreFree(void *) {}

class ErrorFallbackTest : public ::testing::Test {
protected:
    void SetUp() override { VYN_SetErrorRecordAllocator(RefuseRealloc, IgnoreFree); }
    void TearDown() override { VYN_SetErrorRecordAllocator(nullptr, nullptr); }
};

TEST_F(ErrorFallbackTest, MessagesAreCutTo127Characters)
{
    std::thread t([] {
        const std::string text(300, 'm');
        VYN_SetError("%s", text.c_str());
        // 300 characters go in and the first 127 come back, still terminated.
        EXPECT_EQ(std::string(VYN_GetError()), text.substr(0, 127));
        VYN_SetError("short");
        EXPECT_STREQ(VYN_GetError(), "short");
        // The argument points at the thread's current message, so formatting must not destroy its
        // source before reading it.
        VYN_SetError("%s", VYN_GetError());
        EXPECT_STREQ(VYN_GetError(), "short");
        VYN_OutOfMemory();
        EXPECT_STREQ(VYN_GetError(), "Out of memory");
        VYN_ClearError();
        EXPECT_STREQ(VYN_GetError(), "");
        VYN_CleanupTLS();
    });
    t.join();
}

TEST_F(ErrorFallbackTest, ThreadsWithoutRecordsKeepSeparateMessages)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 3000;
    std::atomic<int> mismatches{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int round = 0; round < kRounds; ++round) {
                // One letter per thread, 'a' to 'f', shows whose text was read. With at most four
                // digits the text has 104 characters, below the 127 at which it would be cut.
                const std::string expected = std::string(100, static_cast<char>('a' + t)) + std::to_string(round);
                VYN_SetError("%s", expected.c_str());
                if (expected != VYN_GetError()) {
                    ++mismatches;
                }
            }
            VYN_CleanupTLS();
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace

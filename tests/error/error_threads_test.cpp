// Error records are strictly per thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// Many threads set and read back their own messages at the same time, and a mismatch means that
// one saw another's text or a damaged buffer. Failures go into an atomic counter that is checked
// after the joins. The second test runs two threads in a fixed order and checks both directions.
TEST(ErrorThreads, EachThreadSeesOnlyItsOwnMessages)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> mismatches{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &mismatches] {
            // In round 50 thread 3 appends (350 + 3) % 300 = 53 dots.
            for (int round = 0; round < kRounds; ++round) {
                // Lengths vary so that buffers grow while other threads write theirs.
                const std::string expected = "thread " + std::to_string(t) + " round " + std::to_string(round) +
                                             std::string(static_cast<size_t>((round * 7 + t) % 300), '.');
                VYN_SetError("%s", expected.c_str());
                if (expected != VYN_GetError()) {
                    ++mismatches;
                }
                // Mixes the fixed out-of-memory message in with the formatted ones, 20 times per
                // thread.
                if (round % 100 == 0) {
                    VYN_OutOfMemory();
                    if (std::string(VYN_GetError()) != "Out of memory") {
                        ++mismatches;
                    }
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

TEST(ErrorThreads, ErrorOfOneThreadIsNotVisibleInAnother)
{
    VYN_SetError("main thread error");
    // A start value other than "" shows that the thread really stored what it read.
    std::string seen = "unset";
    std::thread other([&] {
        // The std::string copies the text, which must happen before VYN_CleanupTLS ends the
        // thread's record.
        seen = VYN_GetError();
        VYN_SetError("other thread error");
        VYN_CleanupTLS();
    });
    other.join();
    EXPECT_EQ(seen, "");
    EXPECT_STREQ(VYN_GetError(), "main thread error");
    VYN_Quit();
}

} // namespace

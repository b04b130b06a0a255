// Several threads logging at once: every message arrives whole and the output function
// never runs on two threads at the same time.
#include "log_test_support.h"

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using vyn_test::LogTest;

struct Serialised {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> delivered{0};
    std::mutex mutex;
    std::set<std::string> seen;
};

void VYNCALL CountingOutput(void *userdata, int, VYN_LogPriority, const char *message)
{
    auto *s = static_cast<Serialised *>(userdata);
    if (s->inside.fetch_add(1) != 0) {
        s->overlaps.fetch_add(1);
    }
    {
        std::lock_guard<std::mutex> guard(s->mutex);
        s->seen.insert(message);
    }
    s->delivered.fetch_add(1);
    s->inside.fetch_sub(1);
}

TEST_F(LogTest, ThreadsLogWithoutOverlapOrLoss)
{
    constexpr int kThreads = 6;
    constexpr int kMessages = 300;
    Serialised state;
    VYN_SetLogOutputFunction(CountingOutput, &state);
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_INFO);

    const std::string padding(300, 'p'); // longer than the formatting buffer
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &padding] {
            for (int i = 0; i < kMessages; ++i) {
                const int custom = VYN_LOG_CATEGORY_CUSTOM + (i % 5);
                // Threshold changes of custom categories race with reads of them.
                VYN_SetLogPriority(custom + 10 * t, VYN_LOG_PRIORITY_VERBOSE);
                VYN_LogInfo(custom, "%d:%d:%s", t, i, (i % 3 == 0) ? padding.c_str() : "");
                VYN_LogDebug(VYN_LOG_CATEGORY_AUDIO, "filtered %d", i);
                (void)VYN_GetLogPriority(custom + 10 * t);
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }

    EXPECT_EQ(state.overlaps.load(), 0);
    EXPECT_EQ(state.delivered.load(), kThreads * kMessages);
    ASSERT_EQ(state.seen.size(), static_cast<size_t>(kThreads * kMessages));
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kMessages; ++i) {
            const std::string expected = std::to_string(t) + ":" + std::to_string(i) + ":" +
                                         ((i % 3 == 0) ? padding : "");
            EXPECT_EQ(state.seen.count(expected), 1u) << expected;
        }
    }
}

// The first use of logging may happen on several threads at once.
TEST(LogStartup, ConcurrentFirstUseStartsOnce)
{
    VYN_Quit();
    Serialised state;
    VYN_SetLogOutputFunction(CountingOutput, &state);
    VYN_Quit(); // logging is down again; the output setting stays
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] { VYN_LogError(VYN_LOG_CATEGORY_ERROR, "start %d", t); });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(state.delivered.load(), 4);
    EXPECT_EQ(state.overlaps.load(), 0);
    VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
    VYN_Quit();
}

} // namespace

// The hint store under several threads: racing first use, sets, reads and callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// Threads not made by the library free their per-thread library data themselves.
template <class F>
std::thread LibraryThread(F body)
{
    return std::thread([body] {
        body();
        VYN_CleanupTLS();
    });
}

class HintsConcurrentTest : public ::testing::Test {
protected:
    void SetUp() override { VYN_Quit(); }
    void TearDown() override { VYN_Quit(); }
};

constexpr int kThreads = 4;
constexpr int kRounds = 500;

TEST_F(HintsConcurrentTest, RacingFirstUseMakesOneStore)
{
    // Every thread publishes the store at once; all must end up in the same one.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(LibraryThread([&, t] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            const std::string name = "VYN_TEST_RACE_" + std::to_string(t);
            EXPECT_TRUE(VYN_SetHint(name.c_str(), "set"));
        }));
    }
    go.store(true);
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        const std::string name = "VYN_TEST_RACE_" + std::to_string(t);
        EXPECT_STREQ(VYN_GetHint(name.c_str()), "set") << name;
    }
}

struct Counter {
    std::atomic<int> changes{0};
    static void VYNCALL Callback(void *userdata, const char *, const char *old_value, const char *new_value)
    {
        // Callbacks of one hint never run concurrently with a change: the value handed
        // over is still what the store holds.
        if (new_value) {
            EXPECT_STREQ(VYN_GetHint("VYN_TEST_SHARED"), new_value);
        }
        (void)old_value;
        static_cast<Counter *>(userdata)->changes.fetch_add(1);
    }
};

TEST_F(HintsConcurrentTest, SettersReadersAndWatchers)
{
    Counter counter;
    ASSERT_TRUE(VYN_AddHintCallback("VYN_TEST_SHARED", Counter::Callback, &counter));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(LibraryThread([t] {
            const std::string mine = "value" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_TRUE(VYN_SetHint("VYN_TEST_SHARED", (i & 1) ? mine.c_str() : nullptr));
                const char *value = VYN_GetHint("VYN_TEST_SHARED");
                if (value) {
                    EXPECT_EQ(std::string(value).rfind("value", 0), 0u) << value;
                }
                Counter local;
                EXPECT_TRUE(VYN_AddHintCallback("VYN_TEST_SHARED", Counter::Callback, &local));
                VYN_RemoveHintCallback("VYN_TEST_SHARED", Counter::Callback, &local);
            }
        }));
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    VYN_RemoveHintCallback("VYN_TEST_SHARED", Counter::Callback, &counter);
    EXPECT_GT(counter.changes.load(), 1);
}

} // namespace

// Concurrent first use of the details cache: one record per code, shared by all threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

TEST(DetailsConcurrent, EveryThreadGetsTheSameRecord)
{
    constexpr int kThreads = 8;
    // Codes nobody asked for yet, so the threads race on creation and insertion.
    std::vector<VYN_PixelFormat> codes;
    for (uint32_t order = 1; order <= 8; ++order) {
        for (uint32_t layout = 1; layout <= 8; ++layout) {
            codes.push_back(static_cast<VYN_PixelFormat>(
                VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED32, order, layout, 31, 4)));
        }
    }
    std::vector<std::vector<const VYN_PixelFormatDetails *>> seen(kThreads);
    std::atomic<int> ready{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (VYN_PixelFormat f : codes) {
                seen[t].push_back(VYN_GetPixelFormatDetails(f));
            }
            VYN_CleanupTLS();  // not a library thread: its per-thread data is ours to free
        });
    }
    for (std::thread &th : threads) {
        th.join();
    }
    for (size_t i = 0; i < codes.size(); ++i) {
        ASSERT_NE(seen[0][i], nullptr);
        EXPECT_EQ(seen[0][i]->format, codes[i]);
        for (int t = 1; t < kThreads; ++t) {
            EXPECT_EQ(seen[t][i], seen[0][i]) << "code " << i << " thread " << t;
        }
    }
}

} // namespace

// A thread-safe hash table under concurrent readers and writers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "VYN_internal.h"
#include "core/hashtable_stats.h"

namespace {

// Four writers insert and remove keys of their own while four readers look up 500 keys that no
// writer touches. The threads only count failures in atomics; the checks run after all of them
// have joined.
const void *Key(uintptr_t id) { return reinterpret_cast<const void *>(id); }

TEST(HashTableConcurrent, ReadersAlwaysSeeStableKeysWhileWritersChurn)
{
    VYN_HashTable *table = HashTable_Create(0, true, HashTable_HashPointer, HashTable_MatchPointer, nullptr, nullptr);
    ASSERT_NE(table, nullptr);
    constexpr uintptr_t kStable = 500;
    for (uintptr_t k = 1; k <= kStable; ++k) {
        ASSERT_TRUE(HashTable_Insert(table, Key(k * 16), Key(k), false));
    }

    constexpr int kWriters = 4;
    constexpr int kReaders = 4;
    constexpr uintptr_t kPerWriter = 400;
    std::atomic<int> misses{ 0 };
    std::atomic<int> writer_failures{ 0 };
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            // Writer 0 starts at id 0x100000 and writer 1 at 0x110000. With 400 ids each, the
            // ranges never meet each other or the stable ids up to 500, so each insert and remove
            // must succeed.
            const uintptr_t base = 0x100000 + static_cast<uintptr_t>(w) * 0x10000;
            for (int round = 0; round < 5; ++round) {
                for (uintptr_t i = 0; i < kPerWriter; ++i) {
                    writer_failures += !HashTable_Insert(table, Key((base + i) * 16), Key(i), false);
                }
                for (uintptr_t i = 0; i < kPerWriter; ++i) {
                    writer_failures += !HashTable_Remove(table, Key((base + i) * 16));
                }
            }
            VYN_CleanupTLS();
        });
    }
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&] {
            // A fixed number of passes: the platform lock may prefer readers, so readers that
            // spin until the writers finish could starve them.
            for (int pass = 0; pass < 40; ++pass) {
                for (uintptr_t k = 1; k <= kStable; ++k) {
                    const void *value = nullptr;
                    // The value is compared too, so finding a neighbour's entry counts as a miss.
                    if (!HashTable_Find(table, Key(k * 16), &value) || value != Key(k)) {
                        ++misses;
                    }
                }
            }
            VYN_CleanupTLS();
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(writer_failures.load(), 0);
    // Each round removes what it inserted, so only the stable keys remain.
    EXPECT_EQ(HashTable_GetCount(table), static_cast<int>(kStable));
    HashTable_Destroy(table);
}

} // namespace

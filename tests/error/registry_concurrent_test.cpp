// The object registry and the ID counter used from many threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "VYN_internal.h"

namespace {

// Runs this many threads against the object registry and the ID counter. In the first test each
// thread registers, checks and partly unregisters its own range of addresses while the others do
// the same, and the main thread checks what is left after the joins. In the second, each thread
// collects IDs in a list of its own, and the lists are merged to look for duplicates.
constexpr int kThreads = 8;

TEST(RegistryConcurrent, RacingFirstUsersShareOneRegistry)
{
    // Removes a registry left by earlier tests, so that the threads below race to create it.
    VYN_QuitObjectRegistry();
    constexpr int kPerThread = 300;
    std::vector<std::unique_ptr<char[]>> objects;
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        // Allocated before the threads start and kept until the end, so the addresses stay
        // distinct and none is reused during the test.
        objects.emplace_back(new char[16]);
    }
    std::atomic<int> failures{ 0 };
    std::atomic<bool> go{ false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Threads that are ready early wait here, so the first registrations happen close
            // together.
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kPerThread; ++i) {
                void *object = objects[t * kPerThread + i].get();
                failures += !VYN_RegisterObject(object, VYN_OBJECT_SENSOR, true);
                failures += !VYN_ObjectValid(object, VYN_OBJECT_SENSOR);
                // Not negated like the lines above: being valid as another kind is the failure.
                failures += VYN_ObjectValid(object, VYN_OBJECT_HAPTIC);
            }
            // Drop every other object again while the rest of the threads still insert.
            for (int i = 0; i < kPerThread; i += 2) {
                failures += !VYN_RegisterObject(objects[t * kPerThread + i].get(), VYN_OBJECT_SENSOR, false);
            }
            VYN_CleanupTLS();
        });
    }
    go = true;
    for (auto &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // Each thread drops its even indexes, 150 of 300, so 8 * 150 = 1200 objects remain. A null
    // array with capacity 0 asks for the count alone.
    EXPECT_EQ(VYN_ListObjects(VYN_OBJECT_SENSOR, nullptr, 0), kThreads * kPerThread / 2);
    for (int i = 0; i < kThreads * kPerThread; ++i) {
        // The remainder gives the index within the owning thread's range: object 301 is index 1 of
        // thread 1, odd and so still registered.
        EXPECT_EQ(VYN_IsObjectRegistered(objects[i].get(), VYN_OBJECT_SENSOR), (i % kPerThread) % 2 == 1) << i;
    }
    VYN_Quit();
}

TEST(RegistryConcurrent, ObjectIDsAreUniqueAcrossThreads)
{
    constexpr int kPerThread = 5000;
    // The outer vector has its full size before the threads start, and each thread appends to its
    // own inner one, so no lock is needed.
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ids[t].push_back(VYN_NextObjectID());
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    std::vector<uint32_t> all;
    for (const auto &list : ids) {
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    // Sorting puts equal IDs next to each other, so one pass over the 40000 values finds a
    // duplicate.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
}

} // namespace

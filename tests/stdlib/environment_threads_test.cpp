// Environment objects used from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// Runs six threads against one environment object, then against the first creation of the process
// environment. Workers note their results in a vector slot of their own, and the main thread
// checks the slots after joining them all. Each worker calls VYN_CleanupTLS as its last step,
// while its thread-local data can still be reached.
constexpr int kThreads = 6;
constexpr int kRounds = 300;

TEST(StdlibEnvironmentThreads, ConcurrentSetGetUnsetStayConsistent)
{
    VYN_Environment *env = VYN_CreateEnvironment(false);
    ASSERT_NE(env, nullptr);
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized later, so each thread can write its own
    // element without a lock.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([env, t, &failures] {
            // No other thread uses this name, so a read straight after the write must return
            // exactly the value written.
            const std::string own = "OWN" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                const std::string value = std::to_string(i);
                if (!VYN_SetEnvironmentVariable(env, own.c_str(), value.c_str(), true)) {
                    ++failures[t];
                }
                const char *got = VYN_GetEnvironmentVariable(env, own.c_str());
                if (!got || value != got) {
                    ++failures[t];
                }
                // A shared name every thread writes: any read must be one of the written forms.
                VYN_SetEnvironmentVariable(env, "SHARED", value.c_str(), (i & 1) != 0);
                // Null is allowed here, since another thread may just have unset the name. Any
                // text must be digits only; other characters would mean a damaged read.
                const char *shared = VYN_GetEnvironmentVariable(env, "SHARED");
                if (shared && std::string(shared).find_first_not_of("0123456789") != std::string::npos) {
                    ++failures[t];
                }
                if (i % 10 == 0) {
                    char **vars = VYN_GetEnvironmentVariables(env);
                    if (!vars) {
                        ++failures[t];
                    }
                    for (char **v = vars; v && *v; ++v) {
                        // Each listed entry needs a name and a separator even while other threads
                        // change the object. Position 0 would mean an empty name.
                        const size_t equals = std::string(*v).find('=');
                        if (equals == 0 || equals == std::string::npos) {
                            ++failures[t];
                        }
                    }
                    VYN_free(vars);
                    VYN_UnsetEnvironmentVariable(env, "SHARED");
                }
            }
            if (!VYN_UnsetEnvironmentVariable(env, own.c_str())) {
                ++failures[t];
            }
            VYN_CleanupTLS(); // the per-thread value copies
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
    char **vars = VYN_GetEnvironmentVariables(env);
    ASSERT_NE(vars, nullptr);
    for (char **v = vars; *v; ++v) {
        // The workers have removed their own names, so SHARED is the only one that may be left.
        // Searching backwards from position 0 makes this a prefix test.
        EXPECT_EQ(std::string(*v).rfind("SHARED=", 0), 0u) << *v;
    }
    VYN_free(vars);
    VYN_DestroyEnvironment(env);
    VYN_Quit();
}

TEST(StdlibEnvironmentThreads, FirstUseOfTheProcessEnvironmentRacesSafely)
{
    // Drops any existing process environment, so that the threads compete to create it.
    VYN_Quit();
    std::vector<std::thread> threads;
    std::vector<VYN_Environment *> seen(kThreads, nullptr);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            seen[t] = VYN_GetEnvironment();
            VYN_CleanupTLS();
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_NE(seen[t], nullptr);
        // One shared pointer shows that no thread was handed a second object.
        EXPECT_EQ(seen[t], seen[0]);
    }
    VYN_Quit();
}

} // namespace

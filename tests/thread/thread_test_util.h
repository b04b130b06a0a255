// Helpers shared by the thread tests.
#pragma once

#include <dirent.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <thread>

#include "VYN.h"

namespace vyn_test {

// Library calls keep global state (error strings, TLS, the registry); each case starts clean.
class LibraryTest : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// Polls a condition with a generous bound: tests must not depend on timing, only on the
// condition becoming true eventually.
inline bool Eventually(const std::function<bool()> &cond, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Number of system threads of this process (each entry of /proc/self/task).
inline int ProcessThreadCount()
{
    DIR *dir = opendir("/proc/self/task");
    if (!dir) {
        return -1;
    }
    int count = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

inline std::string LastError()
{
    return VYN_GetError();
}

} // namespace vyn_test

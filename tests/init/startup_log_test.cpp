// The metadata lines of the first start-up: once per process, so this program holds
// only this case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

// Captures the system log at info priority and compares it with the lines expected from the first
// start-up, then starts again and expects nothing new. The capture, priority and metadata must all
// be in place before the first VYN_Init.
std::vector<std::string> g_log;

void VYNCALL CaptureLog(void *, int category, VYN_LogPriority priority, const char *message)
{
    // Other log traffic is dropped, so the whole vector can be compared for equality.
    if (category == VYN_LOG_CATEGORY_SYSTEM && priority == VYN_LOG_PRIORITY_INFO) {
        g_log.emplace_back(message);
    }
}

TEST(StartupLog, MetadataIsLoggedOnceAtTheFirstStartUp)
{
    VYN_LogOutputFunction previous;
    void *previous_userdata;
    VYN_GetLogOutputFunction(&previous, &previous_userdata);
    VYN_SetLogOutputFunction(CaptureLog, nullptr);
    VYN_SetMainReady();
    VYN_SetLogPriority(VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_PRIORITY_INFO);
    VYN_SetAppMetadata("Counter", "1.2", nullptr);

    ASSERT_TRUE(VYN_Init(0));
    const std::vector<std::string> expected = {
        "App name: Counter", "App version: 1.2", "App ID: <unspecified>",
        std::string("VYN revision: ") + VYN_GetRevision(),
    };
    EXPECT_EQ(g_log, expected);

    VYN_Quit();
    // Set again after the quit so that missing lines cannot be put down to the priority filter.
    VYN_SetLogPriority(VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_PRIORITY_INFO);
    ASSERT_TRUE(VYN_Init(0));
    EXPECT_EQ(g_log, expected) << "logged once per process";
    VYN_SetLogOutputFunction(previous, previous_userdata);
    VYN_Quit();
}

} // namespace

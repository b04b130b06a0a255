// The main-ready gate. Each case needs a process in which nothing has marked main ready
// yet, so the first case checks the refusal before anything else runs.
#include <gtest/gtest.h>

#include <thread>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

const char kNotReady[] =
    "Application didn't initialize properly, did you include VYN_main.h in the file containing your main() "
    "function?";

int g_argc = -1;
const char *g_argv0 = nullptr;
const char *g_argv1 = "unset";
bool g_ready_inside = false;

int VYNCALL RecordingMain(int argc, char *argv[])
{
    g_argc = argc;
    g_argv0 = argv[0];
    g_argv1 = argv[1];
    g_ready_inside = VYN_Init(0);
    return 42;
}

TEST(MainReady, InitIsRefusedUntilMainIsReadyAndRecordsNothing)
{
    EXPECT_FALSE(VYN_Init(VYN_INIT_EVENTS));
    EXPECT_STREQ(VYN_GetError(), kNotReady);
    EXPECT_EQ(VYN_WasInit(0), 0u);
    // No main thread was recorded by the refused call: a worker that starts up first
    // becomes the main thread.
    bool worker_is_main = false;
    std::thread worker([&] {
        VYN_SetMainReady();
        worker_is_main = VYN_IsMainThread();
    });
    worker.join();
    EXPECT_TRUE(worker_is_main);
    EXPECT_FALSE(VYN_IsMainThread());
    EXPECT_TRUE(VYN_Init(0));
    VYN_Quit();
    EXPECT_TRUE(VYN_Init(0)) << "main ready survives VYN_Quit";
    VYN_Quit();
}

TEST(MainReady, RunAppMarksMainReadyAndSuppliesDefaultArguments)
{
    EXPECT_EQ(VYN_RunApp(0, nullptr, RecordingMain, nullptr), 42);
    EXPECT_TRUE(g_ready_inside);
    EXPECT_EQ(g_argc, 1);
    EXPECT_STREQ(g_argv0, "VYN_app");
    EXPECT_EQ(g_argv1, nullptr);
    VYN_Quit();

    char arg0[] = "prog", arg1[] = "--flag";
    char *argv[] = { arg0, arg1, nullptr };
    EXPECT_EQ(VYN_RunApp(2, argv, RecordingMain, nullptr), 42);
    EXPECT_EQ(g_argc, 2);
    EXPECT_STREQ(g_argv0, "prog");
    EXPECT_STREQ(g_argv1, "--flag");
    VYN_Quit();
}

} // namespace

// The main-callbacks loop: results, event delivery, the lifecycle watch and the rate hint.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "VYN.h"
#include "VYN_events.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

// What one run saw; the callbacks reach it through appstate.
struct AppRun {
    VYN_AppResult init_result = VYN_APP_CONTINUE;
    int iterations = 0;
    int iterations_to_succeed = 0;     // >0: appiter returns SUCCESS at this iteration
    VYN_AppResult final_result = VYN_APP_SUCCESS;
    std::vector<uint32_t> events;      // types delivered to appevent (user events: 0x8000 + code)
    bool quit_called = false;
    VYN_AppResult quit_result = VYN_APP_CONTINUE;
    void *quit_state = nullptr;
    VYN_AppResult (*on_iterate)(AppRun *) = nullptr;
    VYN_AppResult (*on_event)(AppRun *, VYN_Event *) = nullptr;
};

AppRun *g_run = nullptr;

VYN_AppResult VYNCALL AppInit(void **appstate, int argc, char *argv[])
{
    *appstate = g_run;
    return g_run->init_result;
}

VYN_AppResult VYNCALL AppIterate(void *appstate)
{
    AppRun *run = static_cast<AppRun *>(appstate);
    ++run->iterations;
    if (run->on_iterate) {
        return run->on_iterate(run);
    }
    return run->iterations == run->iterations_to_succeed ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
}

VYN_AppResult VYNCALL AppEvent(void *appstate, VYN_Event *event)
{
    AppRun *run = static_cast<AppRun *>(appstate);
    run->events.push_back(event->type >= VYN_EVENT_USER ? uint32_t(VYN_EVENT_USER + event->user.code) : event->type);
    return run->on_event ? run->on_event(run, event) : VYN_APP_CONTINUE;
}

void VYNCALL AppQuit(void *appstate, VYN_AppResult result)
{
    g_run->quit_called = true;
    g_run->quit_state = appstate;
    g_run->quit_result = result;
}

int Enter(AppRun &run)
{
    g_run = &run;
    char arg0[] = "test";
    char *argv[] = { arg0, nullptr };
    return VYN_EnterAppMainCallbacks(1, argv, AppInit, AppIterate, AppEvent, AppQuit);
}

void Push(uint32_t type, int32_t code = 0)
{
    VYN_Event event{};
    event.type = type;
    event.user.code = code;
    ASSERT_TRUE(VYN_PushEvent(&event)) << VYN_GetError();
}

class MainCallbacks : public ::testing::Test {
protected:
    void SetUp() override { VYN_SetMainReady(); }
    void TearDown() override { VYN_Quit(); }
};

TEST_F(MainCallbacks, InitResultEndsTheRunAtOnce)
{
    const struct {
        VYN_AppResult init;
        int exit_code;
    } cases[] = { { VYN_APP_SUCCESS, 0 }, { VYN_APP_FAILURE, 1 } };
    for (const auto &c : cases) {
        AppRun run;
        run.init_result = c.init;
        EXPECT_EQ(Enter(run), c.exit_code);
        EXPECT_EQ(run.iterations, 0);
        EXPECT_TRUE(run.quit_called);
        EXPECT_EQ(run.quit_result, c.init);
        EXPECT_EQ(run.quit_state, &run);
        EXPECT_EQ(VYN_WasInit(0), 0u);
    }
}

TEST_F(MainCallbacks, IterateRunsUntilItsResultAndQuitFollows)
{
    const struct {
        VYN_AppResult last;
        int exit_code;
    } cases[] = { { VYN_APP_SUCCESS, 0 }, { VYN_APP_FAILURE, 1 } };
    for (const auto &c : cases) {
        AppRun run;
        run.on_iterate = [](AppRun *r) -> VYN_AppResult {
            EXPECT_EQ(VYN_WasInit(VYN_INIT_EVENTS), VYN_INIT_EVENTS);
            return r->iterations < 3 ? VYN_APP_CONTINUE : r->final_result;
        };
        run.final_result = c.last;
        EXPECT_EQ(Enter(run), c.exit_code);
        EXPECT_EQ(run.iterations, 3);
        EXPECT_EQ(run.quit_result, c.last);
        EXPECT_EQ(VYN_WasInit(0), 0u) << "VYN_Quit ran";
    }
}

TEST_F(MainCallbacks, QueuedEventsReachAppEventInOrder)
{
    AppRun run;
    run.on_iterate = [](AppRun *r) -> VYN_AppResult {
        if (r->iterations == 1) {
            Push(VYN_EVENT_USER, 1);
            Push(VYN_EVENT_USER, 2);
            Push(VYN_EVENT_USER, 3);
        }
        return r->events.size() >= 3 ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
    };
    EXPECT_EQ(Enter(run), 0);
    const std::vector<uint32_t> expected = { VYN_EVENT_USER + 1, VYN_EVENT_USER + 2, VYN_EVENT_USER + 3 };
    EXPECT_EQ(run.events, expected);
    EXPECT_EQ(run.iterations, 2);
}

TEST_F(MainCallbacks, AFailingEventStopsDeliveryAndIteration)
{
    AppRun run;
    run.on_iterate = [](AppRun *r) -> VYN_AppResult {
        Push(VYN_EVENT_USER, 1);
        Push(VYN_EVENT_USER, 2);
        return VYN_APP_CONTINUE;
    };
    run.on_event = [](AppRun *, VYN_Event *) { return VYN_APP_FAILURE; };
    EXPECT_EQ(Enter(run), 1);
    EXPECT_EQ(run.iterations, 1);
    EXPECT_EQ(run.events.size(), 1u) << "no appevent after the result left continue";
    EXPECT_EQ(run.quit_result, VYN_APP_FAILURE);
}

TEST_F(MainCallbacks, LifecycleEventsArriveOnceAndInOrder)
{
    AppRun run;
    run.on_iterate = [](AppRun *r) -> VYN_AppResult {
        if (r->iterations == 1) {
            Push(VYN_EVENT_USER, 1);
            // Delivered at once by the watch, after what was queued before it.
            Push(VYN_EVENT_WILL_ENTER_BACKGROUND);
            Push(VYN_EVENT_USER, 2);
        }
        return r->iterations == 3 ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
    };
    EXPECT_EQ(Enter(run), 0);
    const std::vector<uint32_t> expected = { VYN_EVENT_USER + 1, VYN_EVENT_WILL_ENTER_BACKGROUND,
                                             VYN_EVENT_USER + 2 };
    EXPECT_EQ(run.events, expected);
}

TEST_F(MainCallbacks, TerminatingEndsTheRunWithSuccess)
{
    AppRun run;
    run.on_iterate = [](AppRun *r) -> VYN_AppResult {
        Push(VYN_EVENT_TERMINATING);
        return VYN_APP_CONTINUE;
    };
    EXPECT_EQ(Enter(run), 0);
    EXPECT_EQ(run.iterations, 1);
    EXPECT_EQ(run.quit_result, VYN_APP_SUCCESS);
    const std::vector<uint32_t> expected = { VYN_EVENT_TERMINATING };
    EXPECT_EQ(run.events, expected);
}

TEST_F(MainCallbacks, RateHintSelectsWaitModeOrPacing)
{
    const char *const rates[] = { "waitevent", "1000", "0", "not a number" };
    for (const char *rate : rates) {
        ASSERT_TRUE(VYN_SetHint("VYN_MAIN_CALLBACK_RATE", rate));
        // A waiting loop needs an event before its first iteration.
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
        Push(VYN_EVENT_USER, 0);
        AppRun run;
        // In wait mode each iteration needs an event to wake the loop.
        run.on_iterate = [](AppRun *r) -> VYN_AppResult {
            Push(VYN_EVENT_USER, r->iterations);
            return r->iterations == 4 ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
        };
        EXPECT_EQ(Enter(run), 0) << rate;
        EXPECT_EQ(run.iterations, 4) << rate;
        EXPECT_EQ(run.events.size(), 4u) << rate;
    }
}

// A lifecycle event posted from another thread must never run the application's callbacks
// alongside the main thread's, and must not deadlock against an appiter that pushes events.
std::atomic<bool> g_in_callback{ false };
std::atomic<int> g_overlaps{ 0 };
std::atomic<int> g_lifecycle_seen{ 0 };
constexpr int kLifecyclePosts = 200;

struct CallbackScope {
    CallbackScope()
    {
        if (g_in_callback.exchange(true)) {
            ++g_overlaps;
        }
    }
    ~CallbackScope() { g_in_callback.store(false); }
};

// Busy loop: the main thread holds the dispatch lock most of the time and the watch hands
// its events over. Waiting loop: the main thread sleeps and the watch delivers itself.
TEST_F(MainCallbacks, WatchOnAnotherThreadIsSerialisedWithTheLoop)
{
    static std::atomic<bool> loop_running{ false };
    static bool waiting = false;
    for (const char *rate : { "", "waitevent" }) {
        waiting = *rate != '\0';
        ASSERT_TRUE(VYN_SetHint("VYN_MAIN_CALLBACK_RATE", *rate ? rate : nullptr));
        loop_running.store(false);
        g_overlaps.store(0);
        g_lifecycle_seen.store(0);
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
        Push(VYN_EVENT_USER, 0); // lets a waiting loop run its first iteration

        AppRun run;
        run.on_iterate = [](AppRun *r) -> VYN_AppResult {
            CallbackScope scope;
            loop_running.store(true);
            if (!waiting) {
                Push(VYN_EVENT_USER, r->iterations);
            }
            return g_lifecycle_seen.load() == kLifecyclePosts ? VYN_APP_SUCCESS : VYN_APP_CONTINUE;
        };
        run.on_event = [](AppRun *, VYN_Event *event) -> VYN_AppResult {
            CallbackScope scope;
            if (event->type == VYN_EVENT_WILL_ENTER_BACKGROUND) {
                ++g_lifecycle_seen;
            }
            return VYN_APP_CONTINUE;
        };
        // Posts only while the loop runs (the events subsystem is up from then on). Each
        // post is also queued, which wakes a waiting loop.
        std::thread poster([] {
            while (!loop_running.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < kLifecyclePosts; ++i) {
                VYN_Event event{};
                event.type = VYN_EVENT_WILL_ENTER_BACKGROUND;
                VYN_PushEvent(&event);
            }
            VYN_CleanupTLS(); // a thread the library did not create cleans up itself
        });
        EXPECT_EQ(Enter(run), 0) << rate;
        poster.join();
        EXPECT_EQ(g_overlaps.load(), 0) << rate;
        EXPECT_EQ(g_lifecycle_seen.load(), kLifecyclePosts) << rate;
    }
}

} // namespace

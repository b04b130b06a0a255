// The event filter and watchers, enabled types and registered types.
#include "events_fixture.h"

#include <string>

namespace {

using EventFilter = EventsTest;

// Exercises the points where a pushed event can be stopped or observed: the single filter, the
// list of watchers, the enabled flag of its type, and the registration of new types. The callbacks
// mostly report through userdata counters or two globals, and the tests then compare those with
// the codes left in the queue. Several callbacks push events or change the watcher list while a
// dispatch is running, which is where the order of calls matters most. RejectOddCodes is the usual
// filter: it lets built-in types through, keeps user events with even codes, and counts its calls
// only when given a counter.
bool VYNCALL RejectOddCodes(void *userdata, VYN_Event *event)
{
    if (userdata) {
        ++*static_cast<int *>(userdata);
    }
    return event->type < VYN_EVENT_USER || (event->user.code % 2) == 0;
}

TEST_F(EventFilter, RejectedPushReturnsFalseWithClearedError)
{
    int calls = 0;
    VYN_SetEventFilter(RejectOddCodes, &calls);
    // The old message shows that a rejection clears the error, so a caller can tell a filtered
    // event from a failed push.
    VYN_SetError("stale");
    EXPECT_FALSE(PushUser(1));
    EXPECT_STREQ(VYN_GetError(), "");
    EXPECT_TRUE(PushUser(2));
    // The filter runs once per push, whether or not it accepts the event.
    EXPECT_EQ(calls, 2);

    VYN_EventFilter filter = nullptr;
    void *userdata = nullptr;
    EXPECT_TRUE(VYN_GetEventFilter(&filter, &userdata));
    EXPECT_EQ(filter, RejectOddCodes);
    EXPECT_EQ(userdata, &calls);
    // Both outputs may be null; the result then simply tells whether a filter is set.
    EXPECT_TRUE(VYN_GetEventFilter(nullptr, nullptr));

    VYN_SetEventFilter(nullptr, nullptr);
    EXPECT_FALSE(VYN_GetEventFilter(&filter, &userdata));
    // Without a filter the output is overwritten with null, so the pointer from the earlier call
    // doesn't linger.
    EXPECT_EQ(filter, nullptr);
    EXPECT_TRUE(PushUser(3));
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 2, 3 }));
}

TEST_F(EventFilter, SettingAFilterAppliesItToQueuedEvents)
{
    for (int i = 0; i < 6; ++i) {
        PushUser(i);
    }
    // Installing the filter runs it over the six waiting events and drops 1, 3 and 5. The null
    // userdata skips the counting.
    VYN_SetEventFilter(RejectOddCodes, nullptr);
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 0, 2, 4 }));
}

TEST_F(EventFilter, FilterEventsRemovesRejectedWithoutInstallingAFilter)
{
    for (int i = 0; i < 4; ++i) {
        PushUser(i);
    }
    VYN_FilterEvents(RejectOddCodes, nullptr);
    EXPECT_FALSE(VYN_GetEventFilter(nullptr, nullptr));
    EXPECT_TRUE(PushUser(5)); // not filtered
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 0, 2, 5 }));
}

// Answers each user event with another whose code is 10 higher. If the pass also visited the new
// ones, 1 would lead to 11, 21 and so on without end.
bool VYNCALL PushingFilter(void *userdata, VYN_Event *event)
{
    // Pushes while the queue is being filtered: the new events must not be visited again.
    ++*static_cast<int *>(userdata);
    if (event->type == VYN_EVENT_USER) {
        VYN_Event more;
        VYN_zero(more);
        more.type = VYN_EVENT_USER;
        more.user.code = event->user.code + 10;
        // This runs from VYN_FilterEvents, which installs nothing, so the push doesn't call this
        // function again.
        VYN_PushEvent(&more);
    }
    return true;
}

TEST_F(EventFilter, FilterOverQueueDoesNotVisitEventsItPushes)
{
    PushUser(1);
    PushUser(2);
    int calls = 0;
    VYN_FilterEvents(PushingFilter, &calls);
    EXPECT_EQ(calls, 2);
    // New events join the end of the queue, behind both originals.
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 1, 2, 11, 12 }));
}

struct WatchLog {
    std::vector<std::string> calls;
};

// The watchers below are registered with null userdata and reach the log through this pointer, so
// a test must set it before the first push.
WatchLog *g_log = nullptr;
bool VYNCALL WatchB(void *, VYN_Event *);

bool VYNCALL WatchA(void *, VYN_Event *)
{
    g_log->calls.push_back("A");
    VYN_RemoveEventWatch(WatchA, nullptr); // removes itself
    return true;
}

bool VYNCALL WatchB(void *, VYN_Event *)
{
    g_log->calls.push_back("B");
    return false; // a watcher's answer is ignored
}

bool VYNCALL WatchC(void *, VYN_Event *)
{
    g_log->calls.push_back("C");
    VYN_RemoveEventWatch(WatchB, nullptr); // removes one that already ran
    return true;
}

bool VYNCALL WatchRemovesLater(void *, VYN_Event *)
{
    g_log->calls.push_back("R");
    VYN_RemoveEventWatch(WatchC, nullptr); // removes one still to run in this dispatch
    return true;
}

TEST_F(EventFilter, WatchersMayRemoveThemselvesAndOthersDuringDispatch)
{
    WatchLog log;
    g_log = &log;
    ASSERT_TRUE(VYN_AddEventWatch(WatchA, nullptr));
    ASSERT_TRUE(VYN_AddEventWatch(WatchB, nullptr));
    ASSERT_TRUE(VYN_AddEventWatch(WatchC, nullptr));
    EXPECT_TRUE(PushUser(1)); // watcher results do not reject
    EXPECT_EQ(log.calls, (std::vector<std::string>{ "A", "B", "C" }));

    log.calls.clear();
    // After the first push A has removed itself and C has removed B, leaving C alone.
    EXPECT_TRUE(PushUser(2));
    EXPECT_EQ(log.calls, (std::vector<std::string>{ "C" }));

    log.calls.clear();
    ASSERT_TRUE(VYN_AddEventWatch(WatchRemovesLater, nullptr));
    // C is taken out and added again so that it comes last. The list becomes R, R, C, as the same
    // callback may be registered more than once.
    VYN_RemoveEventWatch(WatchC, nullptr);
    ASSERT_TRUE(VYN_AddEventWatch(WatchRemovesLater, nullptr));
    ASSERT_TRUE(VYN_AddEventWatch(WatchC, nullptr));
    EXPECT_TRUE(PushUser(3));
    // The first R removes C before C's turn; the second R finds nothing more to remove.
    EXPECT_EQ(log.calls, (std::vector<std::string>{ "R", "R" }));
    // Two registrations, hence two removals.
    VYN_RemoveEventWatch(WatchRemovesLater, nullptr);
    VYN_RemoveEventWatch(WatchRemovesLater, nullptr);
    g_log = nullptr;
}

int g_nested_calls = 0;
// The inner event has a different type, so it can't start another round even if it reached this
// watcher.
bool VYNCALL NestedPusher(void *, VYN_Event *event)
{
    ++g_nested_calls;
    if (event->type == VYN_EVENT_USER) {
        // A nested dispatch while the outer one runs; removal must wait for the outer one.
        VYN_RemoveEventWatch(NestedPusher, nullptr);
        VYN_Event inner;
        VYN_zero(inner);
        inner.type = VYN_EVENT_USER + 1;
        VYN_PushEvent(&inner);
    }
    return true;
}

bool VYNCALL CountingWatcher(void *userdata, VYN_Event *)
{
    ++*static_cast<int *>(userdata);
    return true;
}

TEST_F(EventFilter, NestedDispatchKeepsOuterWatchersRunning)
{
    int counted = 0;
    g_nested_calls = 0;
    ASSERT_TRUE(VYN_AddEventWatch(NestedPusher, nullptr));
    ASSERT_TRUE(VYN_AddEventWatch(CountingWatcher, &counted));
    // The outer dispatch reaches NestedPusher first. Its inner push runs a full dispatch that
    // counts once, then the outer one carries on to CountingWatcher and counts again.
    EXPECT_TRUE(PushUser(1));
    EXPECT_EQ(g_nested_calls, 1); // removed before the inner event reached it
    EXPECT_EQ(counted, 2);        // saw the inner and the outer event
    // With NestedPusher gone there is no inner event, so the second push counts once.
    counted = 0;
    EXPECT_TRUE(PushUser(2));
    EXPECT_EQ(g_nested_calls, 1);
    EXPECT_EQ(counted, 1);
    VYN_RemoveEventWatch(CountingWatcher, &counted);
}

TEST_F(EventFilter, AddEventWatchRejectsNull)
{
    EXPECT_FALSE(VYN_AddEventWatch(nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'filter' is invalid");
}

TEST_F(EventFilter, WatchersAndFilterAreGoneAfterShutdown)
{
    int calls = 0;
    ASSERT_TRUE(VYN_AddEventWatch(CountingWatcher, &calls));
    VYN_SetEventFilter(RejectOddCodes, nullptr);
    VYN_Quit();
    VYN_SetMainReady();
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    EXPECT_FALSE(VYN_GetEventFilter(nullptr, nullptr));
    // Code 1 is odd, so a surviving filter would reject it, and a surviving watcher would raise
    // calls.
    EXPECT_TRUE(PushUser(1));
    EXPECT_EQ(calls, 0);
}

TEST_F(EventFilter, DisablingATypeFlushesItAndDropsLaterPosts)
{
    VYN_Event motion;
    VYN_zero(motion);
    motion.type = VYN_EVENT_MOUSE_MOTION;
    ASSERT_TRUE(VYN_PushEvent(&motion));
    PushUser(1);
    // Disabling also removes events of that type already waiting; the user event stays.
    VYN_SetEventEnabled(VYN_EVENT_MOUSE_MOTION, false);
    EXPECT_FALSE(VYN_EventEnabled(VYN_EVENT_MOUSE_MOTION));
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_MOUSE_MOTION));
    EXPECT_TRUE(VYN_HasEvent(VYN_EVENT_USER));
    EXPECT_TRUE(VYN_EventEnabled(VYN_EVENT_MOUSE_BUTTON_DOWN)); // same block, other bit
    VYN_SetEventEnabled(VYN_EVENT_MOUSE_MOTION, true);
    EXPECT_TRUE(VYN_EventEnabled(VYN_EVENT_MOUSE_MOTION));
}

TEST_F(EventFilter, EnablingAGamepadTypeEnablesItsJoystickSources)
{
    const uint32_t joystick_inputs[] = { VYN_EVENT_JOYSTICK_AXIS_MOTION, VYN_EVENT_JOYSTICK_HAT_MOTION,
                                         VYN_EVENT_JOYSTICK_BUTTON_DOWN, VYN_EVENT_JOYSTICK_BUTTON_UP };
    // Pairs a gamepad type with the joystick types it is built from. One button or axis type needs
    // all four joystick inputs.
    struct { uint32_t gamepad; std::vector<uint32_t> joystick; } table[] = {
        { VYN_EVENT_GAMEPAD_BUTTON_DOWN, { std::begin(joystick_inputs), std::end(joystick_inputs) } },
        { VYN_EVENT_GAMEPAD_AXIS_MOTION, { std::begin(joystick_inputs), std::end(joystick_inputs) } },
        { VYN_EVENT_GAMEPAD_ADDED, { VYN_EVENT_JOYSTICK_ADDED } },
        { VYN_EVENT_GAMEPAD_REMOVED, { VYN_EVENT_JOYSTICK_REMOVED } },
        { VYN_EVENT_GAMEPAD_UPDATE_COMPLETE, { VYN_EVENT_JOYSTICK_UPDATE_COMPLETE } },
    };
    for (const auto &row : table) {
        VYN_SetEventEnabled(row.gamepad, false);
        // The sources are switched off first; if they were still on, the check after enabling the
        // gamepad type would prove nothing.
        for (uint32_t type : row.joystick) {
            VYN_SetEventEnabled(type, false);
        }
        VYN_SetEventEnabled(row.gamepad, true);
        for (uint32_t type : row.joystick) {
            EXPECT_TRUE(VYN_EventEnabled(type)) << std::hex << row.gamepad << " -> " << type;
        }
    }
    // Nothing else is switched on as a side effect.
    VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_BALL_MOTION, false);
    VYN_SetEventEnabled(VYN_EVENT_GAMEPAD_BUTTON_UP, false);
    VYN_SetEventEnabled(VYN_EVENT_GAMEPAD_BUTTON_UP, true);
    EXPECT_FALSE(VYN_EventEnabled(VYN_EVENT_JOYSTICK_BALL_MOTION));
}

TEST_F(EventFilter, DisabledTypesAreEnabledAgainAfterShutdown)
{
    VYN_SetEventEnabled(VYN_EVENT_KEY_DOWN, false);
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    EXPECT_TRUE(VYN_EventEnabled(VYN_EVENT_KEY_DOWN));
}

TEST_F(EventFilter, RegisterEventsGrantsOnlyBlocksInsideTheUserRange)
{
    // 0 is the failure result, and a count of zero or less is refused with it.
    EXPECT_EQ(VYN_RegisterEvents(0), 0u);
    EXPECT_EQ(VYN_RegisterEvents(-4), 0u);
    // Registrations are process-wide and outlive VYN_Quit: a repeated run finds them used up.
    const uint32_t first = VYN_RegisterEvents(3);
    if (first == 0) {
        GTEST_SKIP() << "this process has already used up the user range";
    }
    ASSERT_GE(first, 0x8000u);
    const uint32_t second = VYN_RegisterEvents(3);
    // Blocks are handed out back to back: if first is 0x8000, second is 0x8003.
    EXPECT_EQ(second, first + 3);

    // Too large a request is refused and leaves the counter alone.
    EXPECT_EQ(VYN_RegisterEvents(0x7FFFFFFF), 0u);
    EXPECT_EQ(VYN_RegisterEvents(0x10000), 0u);
    const uint32_t next = second + 3;
    // With first at 0x8000, next is 0x8006 and 0x7FFA codes are left. Asking for one more must
    // fail without using any up, or the exact request below would fail too.
    const int left = static_cast<int>(0x10000 - next);
    EXPECT_EQ(VYN_RegisterEvents(left + 1), 0u);
    // Exactly what is left still fits, ending at the last type; then nothing more.
    EXPECT_EQ(VYN_RegisterEvents(left), next);
    EXPECT_EQ(VYN_RegisterEvents(1), 0u);
    for (int i = 0; i < 1000; ++i) {
        // If refused requests were counted, three of this size would already overflow a 32-bit
        // counter.
        ASSERT_EQ(VYN_RegisterEvents(0x7FFFFFFF), 0u); // refusals never wrap into built-in codes
    }
    EXPECT_EQ(VYN_RegisterEvents(1), 0u);
}

} // namespace

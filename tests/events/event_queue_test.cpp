// The queue through the public interface: add, peek, get, flush, capacity, shutdown, polling.
#include "events_fixture.h"

#include <string>

namespace {

using EventQueue = EventsTest;

TEST_F(EventQueue, PushStampsTimeAndGetKeepsOrder)
{
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(PushUser(i));
    }
    VYN_Event got[8];
    ASSERT_EQ(VYN_PeepEvents(got, 8, VYN_GETEVENT, VYN_EVENT_USER, VYN_EVENT_USER), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[i].user.code, i);
        // PushUser leaves the stamp at 0, and the push fills it in; a non-zero stamp is left
        // alone, as the next test shows.
        EXPECT_NE(got[i].common.timestamp, 0u);
        if (i > 0) {
            // Not strictly greater: two quick pushes may get the same time.
            EXPECT_GE(got[i].common.timestamp, got[i - 1].common.timestamp);
        }
    }
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_USER));
}

TEST_F(EventQueue, PushKeepsGivenTimestamp)
{
    VYN_Event event = UserEvent(VYN_EVENT_USER, 1);
    event.common.timestamp = 42;
    ASSERT_TRUE(VYN_PushEvent(&event));
    VYN_Event got;
    ASSERT_EQ(VYN_PeepEvents(&got, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), 1);
    EXPECT_EQ(got.common.timestamp, 42u);
}

TEST_F(EventQueue, PeekWithoutBufferCountsAndRemovesNothing)
{
    PushUser(1, VYN_EVENT_USER);
    PushUser(2, VYN_EVENT_USER + 1);
    PushUser(3, VYN_EVENT_USER);
    EXPECT_EQ(VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, VYN_EVENT_USER, VYN_EVENT_USER), 2);
    // The range is inclusive at both ends, and the 1 does not limit the count: without a buffer
    // all three matches are counted.
    EXPECT_EQ(VYN_PeepEvents(nullptr, 1, VYN_PEEKEVENT, VYN_EVENT_USER, VYN_EVENT_LAST), 3);
    // A get without a buffer also only counts.
    EXPECT_EQ(VYN_PeepEvents(nullptr, 1, VYN_GETEVENT, VYN_EVENT_USER, VYN_EVENT_LAST), 3);

    VYN_Event got;
    ASSERT_EQ(VYN_PeepEvents(&got, 1, VYN_PEEKEVENT, VYN_EVENT_USER + 1, VYN_EVENT_USER + 1), 1);
    EXPECT_EQ(got.user.code, 2);
    EXPECT_EQ(VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), 3);
}

TEST_F(EventQueue, GetTakesOnlyTheRangeAndFlushRemovesIt)
{
    PushUser(1, VYN_EVENT_USER);
    PushUser(2, VYN_EVENT_USER + 5);
    PushUser(3, VYN_EVENT_USER);
    VYN_Event got[4];
    // Takes the event from the middle of the queue; the events with codes 1 and 3 stay, although
    // the buffer has room for four.
    ASSERT_EQ(VYN_PeepEvents(got, 4, VYN_GETEVENT, VYN_EVENT_USER + 5, VYN_EVENT_USER + 5), 1);
    EXPECT_EQ(got[0].user.code, 2);
    EXPECT_TRUE(VYN_HasEvents(VYN_EVENT_USER, VYN_EVENT_USER));
    EXPECT_FALSE(VYN_HasEvent(VYN_EVENT_USER + 5));
    VYN_FlushEvent(VYN_EVENT_USER);
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));
}

TEST_F(EventQueue, AddWithoutEventsIsInvalid)
{
    // -1 marks a failed call, apart from 0, which means that no event matched.
    EXPECT_EQ(VYN_PeepEvents(nullptr, 1, VYN_ADDEVENT, 0, 0), -1);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'events' is invalid");
}

TEST_F(EventQueue, FullQueueRefusesTheNextEventAndKeepsTheOthers)
{
    constexpr int kCapacity = 65535;
    std::vector<VYN_Event> batch(kCapacity);
    for (int i = 0; i < kCapacity; ++i) {
        batch[i] = UserEvent(VYN_EVENT_USER, i);
        batch[i].common.timestamp = 1;
    }
    ASSERT_EQ(VYN_PeepEvents(batch.data(), kCapacity, VYN_ADDEVENT, 0, 0), kCapacity);
    // The push finds 65535 events queued and fails without dropping the oldest, which is why code
    // 0 still comes out first below.
    EXPECT_FALSE(PushUser(-1));
    EXPECT_STREQ(VYN_GetError(), "Event queue is full (65535 events)");
    EXPECT_EQ(VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), kCapacity);

    // Making room lets pushes through again.
    VYN_Event one;
    ASSERT_EQ(VYN_PeepEvents(&one, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), 1);
    EXPECT_EQ(one.user.code, 0);
    EXPECT_TRUE(PushUser(kCapacity));
}

TEST_F(EventQueue, ShutDownQueueRefusesEverything)
{
    PushUser(1);
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    VYN_Event got;
    // Cleared so that the empty text after the peek is proof: a peek on a stopped queue returns -1
    // silently, while a get also sets an error.
    VYN_ClearError();
    EXPECT_EQ(VYN_PeepEvents(&got, 1, VYN_PEEKEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), -1);
    EXPECT_STREQ(VYN_GetError(), "");
    EXPECT_EQ(VYN_PeepEvents(&got, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST), -1);
    EXPECT_STREQ(VYN_GetError(), "The event system has been shut down");
    EXPECT_FALSE(PushUser(2));
    EXPECT_FALSE(VYN_PollEvent(&got));
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);

    // A restart gives an empty queue.
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    EXPECT_FALSE(VYN_HasEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST));
}

TEST_F(EventQueue, PollNeverReturnsTheSentinelAndEndsAfterOnePump)
{
    for (int i = 0; i < 3; ++i) {
        PushUser(i);
    }
    // Handling an event pushes a new one: the loop still ends after the events of one pump.
    std::vector<int32_t> first;
    VYN_Event event;
    int guard = 0;
    // The guard caps the loop at 100 rounds, so a poll that never returned false would fail the
    // test instead of hanging it.
    while (VYN_PollEvent(&event) && ++guard < 100) {
        ASSERT_NE(event.type, 0x7F00u);
        first.push_back(event.user.code);
        // The first poll put the sentinel behind 0, 1, 2, so 10, 11 and 12 land after it. The poll
        // that reaches the sentinel returns false.
        PushUser(event.user.code + 10);
    }
    EXPECT_EQ(first, (std::vector<int32_t>{ 0, 1, 2 }));
    // The events pushed meanwhile come with the next loop.
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 10, 11, 12 }));
    EXPECT_TRUE(PollAllCodes().empty());
}

bool VYNCALL EchoWatcher(void *, VYN_Event *event)
{
    // A watcher that posts a follow-up for every first-generation event it sees.
    if (event->type == VYN_EVENT_USER) {
        VYN_Event echo;
        VYN_zero(echo);
        echo.type = VYN_EVENT_USER + 1;
        echo.user.code = event->user.code + 100;
        // This push calls the watcher again, from inside itself. The echo has type VYN_EVENT_USER
        // + 1, which fails the type check above, so the nesting stops after one level.
        VYN_PushEvent(&echo);
    }
    return true;
}

TEST_F(EventQueue, PollLoopEndsWhileAWatcherKeepsPushing)
{
    ASSERT_TRUE(VYN_AddEventWatch(EchoWatcher, nullptr));
    PushUser(1); // the watcher runs before queueing: 101 is queued ahead of 1
    std::vector<int32_t> seen;
    VYN_Event event;
    int guard = 0;
    while (VYN_PollEvent(&event) && ++guard < 100) {
        seen.push_back(event.user.code);
        if (event.type == VYN_EVENT_USER) {
            // Queues 102 and then 2, both behind the sentinel of the first pump, so the loop sees
            // only 101 and 1.
            PushUser(event.user.code + 1); // and its echo
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{ 101, 1 }));
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 102, 2 }));
    VYN_RemoveEventWatch(EchoWatcher, nullptr);
}

TEST_F(EventQueue, PollWithoutEventPointerReportsPendingEvents)
{
    EXPECT_FALSE(VYN_PollEvent(nullptr));
    PushUser(7);
    EXPECT_TRUE(VYN_PollEvent(nullptr));
    EXPECT_TRUE(VYN_PollEvent(nullptr)); // nothing is taken out
    VYN_Event event;
    // The two pointer-less polls left the event queued, so code 7 is still here to take.
    ASSERT_TRUE(VYN_PollEvent(&event));
    EXPECT_EQ(event.user.code, 7);
    // A left-over sentinel is not reported as a pending event.
    EXPECT_FALSE(VYN_PollEvent(nullptr));
}

TEST_F(EventQueue, SentinelHintTurnsTheSentinelOff)
{
    // The sentinel is an event type of its own, with an enabled state that can be queried like
    // that of other types; the hint switches it.
    EXPECT_TRUE(VYN_EventEnabled(0x7F00));
    VYN_SetHint("VYN_POLL_SENTINEL", "0");
    EXPECT_FALSE(VYN_EventEnabled(0x7F00));
    VYN_PumpEvents();
    PushUser(1);
    // Without a sentinel nothing marks the end of a pump, and nothing but real events is seen.
    EXPECT_EQ(PollAllCodes(), (std::vector<int32_t>{ 1 }));
    EXPECT_EQ(VYN_PeepEvents(nullptr, 0, VYN_PEEKEVENT, 0x7F00, 0x7F00), 0);
    VYN_SetHint("VYN_POLL_SENTINEL", "1");
    EXPECT_TRUE(VYN_EventEnabled(0x7F00));
}

TEST_F(EventQueue, WaitTimeoutReturnsQueuedEventOrGivesUp)
{
    VYN_Event event;
    // The queue is empty, so this gives up after about 10 ms. The next two waits find their event
    // already queued and need not sit out a time-out.
    EXPECT_FALSE(VYN_WaitEventTimeout(&event, 10));
    PushUser(5);
    ASSERT_TRUE(VYN_WaitEventTimeout(&event, 1000));
    EXPECT_EQ(event.user.code, 5);
    PushUser(6);
    ASSERT_TRUE(VYN_WaitEvent(&event));
    EXPECT_EQ(event.user.code, 6);
    // A zero time-out is a poll; a pointer-less wait leaves the event queued.
    EXPECT_FALSE(VYN_WaitEventTimeout(&event, 0));
    PushUser(8);
    EXPECT_TRUE(VYN_WaitEvent(nullptr));
    EXPECT_TRUE(VYN_HasEvent(VYN_EVENT_USER));
}

TEST_F(EventQueue, QuitSubsystemForgetsQueuedEvents)
{
    PushUser(1);
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS));
    // Code 1 was queued before the stop; the restarted subsystem begins with an empty queue, not
    // the old one.
    EXPECT_TRUE(PollAllCodes().empty());
}

} // namespace

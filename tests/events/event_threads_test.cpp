// Several threads at once: producers against a consumer, waits woken from other threads,
// callbacks run on the main thread.
#include "events_fixture.h"

#include <atomic>
#include <thread>

namespace {

using EventThreads = EventsTest;

TEST_F(EventThreads, ProducersLoseAndReorderNothing)
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // p is captured by value, because the loop changes it while the threads run. Each producer
        // uses its own type, VYN_EVENT_USER + p, by which the consumer tells them apart.
        producers.emplace_back([p] {
            for (int i = 0; i < kPerProducer; ++i) {
                VYN_Event event;
                VYN_zero(event);
                event.type = VYN_EVENT_USER + p;
                event.user.code = i;
                while (!VYN_PushEvent(&event)) {
                    std::this_thread::yield(); // queue full: the consumer will make room
                }
            }
            VYN_CleanupTLS();
        });
    }

    std::vector<int> next(kProducers, 0);
    int received = 0;
    bool in_order = true;
    while (received < kProducers * kPerProducer) {
        VYN_Event event;
        if (!VYN_WaitEventTimeout(&event, 10000)) {
            break; // nothing for ten seconds: something was lost
        }
        const int p = static_cast<int>(event.type - VYN_EVENT_USER);
        ASSERT_GE(p, 0);
        ASSERT_LT(p, kProducers);
        // Order is checked within each producer only; how their events interleave is left open.
        // next[p] is the code expected next: after code 41 it must be 42.
        in_order &= event.user.code == next[p];
        next[p] = event.user.code + 1;
        ++received;
    }
    for (auto &t : producers) {
        t.join();
    }
    EXPECT_TRUE(in_order);
    EXPECT_EQ(received, kProducers * kPerProducer);
    for (int p = 0; p < kProducers; ++p) {
        EXPECT_EQ(next[p], kPerProducer);
    }
}

TEST_F(EventThreads, PushFromAnotherThreadWakesAWait)
{
    std::thread pusher([] {
        // The delay makes it likely that the main thread is already waiting. If it is not, the
        // event is queued and the wait still returns it.
        VYN_Delay(20);
        PushUser(77);
        VYN_CleanupTLS();
    });
    VYN_Event event;
    const bool got = VYN_WaitEvent(&event);
    // Joined before the assertion: leaving the test with a joinable std::thread would end the
    // program.
    pusher.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(event.user.code, 77);
}

TEST_F(EventThreads, WatchersAddedAndRemovedWhileOthersPush)
{
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    auto watcher = [](void *userdata, VYN_Event *) {
        static_cast<std::atomic<int> *>(userdata)->fetch_add(1);
        return true;
    };
    std::thread pusher([&] {
        while (!stop.load()) {
            PushUser(1);
            // Empties the user events each round, so that the queue does not fill up and refuse
            // the pushes.
            VYN_FlushEvents(VYN_EVENT_USER, VYN_EVENT_USER);
        }
        VYN_CleanupTLS();
    });
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(VYN_AddEventWatch(watcher, &calls));
        VYN_RemoveEventWatch(watcher, &calls);
    }
    stop.store(true);
    pusher.join();
    // Read after the join, when the pusher can no longer call the watcher, so the push below is
    // the only possible cause of a change.
    const int after = calls.load();
    PushUser(2);
    EXPECT_EQ(calls.load(), after); // every registration is gone
}

struct CallRecord {
    std::atomic<int> runs{0};
    std::atomic<bool> on_main{false};
};

void VYNCALL RecordCall(void *userdata)
{
    CallRecord *record = static_cast<CallRecord *>(userdata);
    // Stored before the run is counted, so a reader that sees runs at 1 also sees the right
    // on_main.
    record->on_main.store(VYN_IsMainThread());
    record->runs.fetch_add(1);
}

TEST_F(EventThreads, MainThreadCallbackRunsAtOnceOnTheMainThread)
{
    CallRecord record;
    // No pump follows: on the main thread the call runs the callback itself before returning.
    EXPECT_TRUE(VYN_RunOnMainThread(RecordCall, &record, true));
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_TRUE(record.on_main.load());
}

TEST_F(EventThreads, WaitedCallbackFromAnotherThreadReturnsAfterThePump)
{
    CallRecord record;
    std::atomic<bool> result{false};
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        result.store(VYN_RunOnMainThread(RecordCall, &record, true));
        returned.store(true);
        VYN_CleanupTLS();
    });
    // The queued callback wakes the wait; waiting on, the main thread pumps until it ran.
    while (!returned.load()) {
        // The caller is blocked until this thread pumps, so joining first would hang both. The
        // null event leaves queued events alone, and the 100 ms limit makes the loop look at
        // `returned` again.
        VYN_WaitEventTimeout(nullptr, 100);
    }
    caller.join();
    EXPECT_TRUE(result.load());
    EXPECT_EQ(record.runs.load(), 1);
    EXPECT_TRUE(record.on_main.load());
}

TEST_F(EventThreads, UnwaitedCallbacksRunInOrderAtTheNextPump)
{
    static std::vector<int> order;
    order.clear();
    std::thread caller([] {
        for (intptr_t i = 0; i < 5; ++i) {
            // The number itself is sent as the pointer value, so nothing has to outlive the
            // caller's loop.
            EXPECT_TRUE(VYN_RunOnMainThread([](void *v) { order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(v))); },
                                            reinterpret_cast<void *>(i), false));
        }
        VYN_CleanupTLS();
    });
    caller.join();
    EXPECT_TRUE(order.empty());
    VYN_PumpEvents();
    EXPECT_EQ(order, (std::vector<int>{ 0, 1, 2, 3, 4 }));
}

TEST_F(EventThreads, PendingWaitedCallbackIsCanceledAtShutdown)
{
    CallRecord record;
    // Starts as true, so that a false found later must come from the call.
    std::atomic<bool> result{true};
    std::atomic<bool> returned{false};
    std::string error;
    std::thread caller([&] {
        result.store(VYN_RunOnMainThread(RecordCall, &record, true));
        error = VYN_GetError();
        returned.store(true);
        VYN_CleanupTLS();
    });
    // Give the call time to be queued; shutdown cancels it whether or not it is queued yet
    // (a late call runs at once, since events are down by then).
    VYN_Delay(50);
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    caller.join();
    // Two outcomes are right: a call canceled while queued gives 0 runs and false, a call made
    // after shutdown runs at once and returns true.
    if (record.runs.load() == 0) {
        EXPECT_FALSE(result.load());
        EXPECT_EQ(error, "Callback canceled");
    } else {
        EXPECT_TRUE(result.load());
    }
}

TEST_F(EventThreads, UnwaitedCallbacksAreDroppedAtShutdown)
{
    CallRecord record;
    std::thread caller([&] {
        EXPECT_TRUE(VYN_RunOnMainThread(RecordCall, &record, false));
        VYN_CleanupTLS();
    });
    // The join makes sure the callback is queued before shutdown; true from the call only means
    // queued, not run.
    caller.join();
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
    EXPECT_EQ(record.runs.load(), 0);
}

} // namespace

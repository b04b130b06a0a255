// Callback timers on the "VYNTimer" thread. Waits are generous (sanitizers, emulation); only
// "fired at all", "in order" and "not before" are checked, never how punctual a timer is.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VYN.h"

namespace {

// Thirty seconds in nanoseconds. This only bounds a wait that would otherwise hang, so raising it
// does not slow a passing run.
constexpr uint64_t kWaitLimitNs = 30ull * 1000000000ull;

// Polls pred about once a millisecond and returns false when the limit has passed. pred is tried
// before the clock, so a condition that already holds returns at once. It runs on the test's
// thread while callbacks run on the timer thread, so it may read only atomics or data under a
// lock.
template <class Pred>
bool WaitUntil(Pred pred)
{
    const uint64_t start = VYN_GetTicksNS();
    while (!pred()) {
        if (VYN_GetTicksNS() - start > kWaitLimitNs) {
            return false;
        }
        VYN_Delay(1);
    }
    return true;
}

class TimerThread : public ::testing::Test {
protected:
    // Stops the timer thread after each test, so no timer carries over into the next one. Tests
    // that need the thread gone before their last checks call VYN_Quit themselves.
    void TearDown() override { VYN_Quit(); }
};

// Filled in by OneShot on the timer thread and read by the test. Only count may be waited on: it
// is raised last, so once it is seen as 1 the other fields are complete.
struct Shot {
    std::atomic<int> count{0};
    std::atomic<VYN_TimerID> seen_id{0};
    std::atomic<uint64_t> fired_at{0};
    std::atomic<uint32_t> seen_interval{0};
    char thread_name[32] = {};
};

uint32_t VYNCALL OneShot(void *userdata, VYN_TimerID id, uint32_t interval)
{
    Shot *shot = static_cast<Shot *>(userdata);
    shot->fired_at.store(VYN_GetTicksNS());
    shot->seen_id.store(id);
    shot->seen_interval.store(interval);
    pthread_getname_np(pthread_self(), shot->thread_name, sizeof(shot->thread_name));
    // This must stay the last write. The atomic increment publishes the plain thread_name array,
    // so a reader that has seen the new count can read the name without a data race.
    shot->count.fetch_add(1);
    // Zero ends the timer; a non-zero return would be taken as the next interval.
    return 0;
}

TEST_F(TimerThread, MissingCallbackIsInvalid)
{
    EXPECT_EQ(VYN_AddTimer(10, nullptr, nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
    EXPECT_EQ(VYN_AddTimerNS(10, nullptr, nullptr), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
}

TEST_F(TimerThread, RemovingUnknownTimers)
{
    // Zero is rejected as an argument, while a non-zero ID with no timer behind it is looked up
    // and reported as not found. The two messages keep these cases apart.
    EXPECT_FALSE(VYN_RemoveTimer(0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'id' is invalid");
    EXPECT_FALSE(VYN_RemoveTimer(0x7FFFFFF0u));
    EXPECT_STREQ(VYN_GetError(), "Timer not found");
}

TEST_F(TimerThread, OneShotFiresOnceNotEarlyOnTheTimerThread)
{
    Shot shot;
    // Read before the add, so the measured span includes the whole timer interval. A reading taken
    // after it could make a correct timer look early.
    const uint64_t added_at = VYN_GetTicksNS();
    const VYN_TimerID id = VYN_AddTimer(20, OneShot, &shot);
    ASSERT_NE(id, 0u) << VYN_GetError();
    ASSERT_TRUE(WaitUntil([&] { return shot.count.load() == 1; }));
    EXPECT_GE(shot.fired_at.load() - added_at, 20 * VYN_NS_PER_MS);
    EXPECT_EQ(shot.seen_id.load(), id);
    EXPECT_EQ(shot.seen_interval.load(), 20u);
    EXPECT_STREQ(shot.thread_name, "VYNTimer");

    // A timer added after the first one fired runs after the thread has retired the first.
    Shot later;
    ASSERT_NE(VYN_AddTimer(0, OneShot, &later), 0u);
    ASSERT_TRUE(WaitUntil([&] { return later.count.load() == 1; }));
    EXPECT_EQ(shot.count.load(), 1);
    // A one-shot timer that has run is retired, so its ID no longer names anything to remove.
    EXPECT_FALSE(VYN_RemoveTimer(id));
    EXPECT_STREQ(VYN_GetError(), "Timer not found");
}

TEST_F(TimerThread, RecycledRecordsGetFreshIdentities)
{
    Shot first;
    const VYN_TimerID first_id = VYN_AddTimer(0, OneShot, &first);
    ASSERT_TRUE(WaitUntil([&] { return first.count.load() == 1; }));
    Shot second;
    ASSERT_NE(VYN_AddTimer(0, OneShot, &second), 0u);
    ASSERT_TRUE(WaitUntil([&] { return second.count.load() == 1; }));

    // By now the first record is back on the free list and this add may reuse it.
    Shot third;
    // One minute keeps this timer pending while the stale and the real ID are tried, so the
    // removal below finds it and its callback never gets to run.
    const VYN_TimerID third_id = VYN_AddTimer(60000, OneShot, &third);
    ASSERT_NE(third_id, 0u);
    EXPECT_NE(third_id, first_id);
    EXPECT_FALSE(VYN_RemoveTimer(first_id));  // must not cancel the record's new use
    EXPECT_TRUE(VYN_RemoveTimer(third_id)) << VYN_GetError();
    // The successful removal used up the ID, so a second attempt must fail.
    EXPECT_FALSE(VYN_RemoveTimer(third_id));
    EXPECT_STREQ(VYN_GetError(), "Timer not found");
    EXPECT_EQ(third.count.load(), 0);
}

struct Periodic {
    std::atomic<int> count{0};
    // The callback that brings count to this value returns 0 and so ends the timer.
    int stop_after = 3;
    std::vector<uint64_t> intervals;  // touched only by the timer thread until done
};

// Each non-zero return becomes the interval of the next call. Adding 1 makes the calls
// distinguishable: starting at 2, the callback sees 2, 3 and 4, then returns 0 on the third call.
uint32_t VYNCALL RepeatMs(void *userdata, VYN_TimerID, uint32_t interval)
{
    Periodic *p = static_cast<Periodic *>(userdata);
    // Recorded before count is raised, so a count of 3 means three intervals are already stored.
    p->intervals.push_back(interval);
    const int n = p->count.fetch_add(1) + 1;
    return (n >= p->stop_after) ? 0 : interval + 1;
}

// The nanosecond counterpart doubles its interval, so 500000 is followed by 1000000 and 2000000.
// Passing these values through a millisecond timer would lose the half millisecond.
uint64_t VYNCALL RepeatNs(void *userdata, VYN_TimerID, uint64_t interval)
{
    Periodic *p = static_cast<Periodic *>(userdata);
    p->intervals.push_back(interval);
    const int n = p->count.fetch_add(1) + 1;
    return (n >= p->stop_after) ? 0 : interval * 2;
}

TEST_F(TimerThread, CallbacksSeeTheIntervalTheyReturned)
{
    Periodic ms;
    Periodic ns;
    ASSERT_NE(VYN_AddTimer(2, RepeatMs, &ms), 0u);
    ASSERT_NE(VYN_AddTimerNS(500000, RepeatNs, &ns), 0u);
    ASSERT_TRUE(WaitUntil([&] { return ms.count.load() == 3 && ns.count.load() == 3; }));
    VYN_Quit();  // joins the timer thread: the vectors are ours again
    EXPECT_EQ(ms.intervals, (std::vector<uint64_t>{ 2, 3, 4 }));
    EXPECT_EQ(ns.intervals, (std::vector<uint64_t>{ 500000, 1000000, 2000000 }));
}

// The test polls the size while callbacks append, so both sides must hold the lock.
struct OrderLog {
    std::mutex lock;
    std::vector<int> order;
};

// One per timer, all sharing a log. The timers keep a pointer to it, so it must outlive them.
struct Tagged {
    OrderLog *log;
    int tag;
};

uint32_t VYNCALL LogOrder(void *userdata, VYN_TimerID, uint32_t)
{
    Tagged *t = static_cast<Tagged *>(userdata);
    std::lock_guard<std::mutex> guard(t->log->lock);
    t->log->order.push_back(t->tag);
    return 0;
}

TEST_F(TimerThread, TimersFireInDeadlineOrder)
{
    OrderLog log;
    // Tags follow the order of adding. The timer added first has the longest interval, so running
    // in order of adding would put 1 at the front, whereas deadline order puts it last.
    Tagged late{ &log, 1 }, early{ &log, 2 }, same_a{ &log, 3 }, same_b{ &log, 4 }, same_c{ &log, 5 };
    ASSERT_NE(VYN_AddTimer(2000, LogOrder, &late), 0u);
    ASSERT_NE(VYN_AddTimer(0, LogOrder, &early), 0u);
    // Equal intervals: the earlier add is never due later, and they run in order of adding.
    ASSERT_NE(VYN_AddTimer(50, LogOrder, &same_a), 0u);
    ASSERT_NE(VYN_AddTimer(50, LogOrder, &same_b), 0u);
    ASSERT_NE(VYN_AddTimer(50, LogOrder, &same_c), 0u);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(log.lock);
        return log.order.size() == 5;
    }));
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_EQ(log.order, (std::vector<int>{ 2, 3, 4, 5, 1 }));
}

TEST_F(TimerThread, RemovedTimerNeverFires)
{
    Shot removed;
    Shot sentinel;
    // The 100 ms interval leaves time for the removal to happen before the timer is due.
    const VYN_TimerID id = VYN_AddTimer(100, OneShot, &removed);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(VYN_RemoveTimer(id)) << VYN_GetError();
    // Due later than the removed one: had the removal failed, that one would run first.
    ASSERT_NE(VYN_AddTimer(300, OneShot, &sentinel), 0u);
    ASSERT_TRUE(WaitUntil([&] { return sentinel.count.load() == 1; }));
    EXPECT_EQ(removed.count.load(), 0);
}

struct SelfRemoving {
    std::atomic<int> count{0};
    std::atomic<bool> removed_ok{false};
};

// Removes its own timer while that timer is running, which must succeed on the timer thread
// without waiting for the callback to finish. The non-zero return would normally bring another
// call 1 ms later.
uint32_t VYNCALL RemoveSelf(void *userdata, VYN_TimerID id, uint32_t)
{
    SelfRemoving *s = static_cast<SelfRemoving *>(userdata);
    s->count.fetch_add(1);
    s->removed_ok.store(VYN_RemoveTimer(id));
    return 1;  // asks for more, but the removal wins
}

TEST_F(TimerThread, CallbackMayRemoveItself)
{
    SelfRemoving s;
    ASSERT_NE(VYN_AddTimer(0, RemoveSelf, &s), 0u);
    // A count of 1 does not yet mean that removed_ok is set, because the callback stores it
    // afterwards. The sentinel closes that gap: it runs on the same thread, so RemoveSelf has
    // returned by then, and its 100 ms wait gives a wrongly repeated 1 ms timer time to show up.
    ASSERT_TRUE(WaitUntil([&] { return s.count.load() == 1; }));
    Shot sentinel;
    ASSERT_NE(VYN_AddTimer(100, OneShot, &sentinel), 0u);
    ASSERT_TRUE(WaitUntil([&] { return sentinel.count.load() == 1; }));
    EXPECT_TRUE(s.removed_ok.load());
    EXPECT_EQ(s.count.load(), 1);
}

// Carries the outer callback's count and the userdata of the timer it adds, so it must stay alive
// until both have run.
struct Chain {
    std::atomic<int> count{0};
    Shot inner;
};

uint32_t VYNCALL AddFromTimerThread(void *userdata, VYN_TimerID, uint32_t)
{
    Chain *c = static_cast<Chain *>(userdata);
    // Adding from inside a callback must not block on anything the timer thread holds while it
    // runs callbacks.
    VYN_AddTimer(0, OneShot, &c->inner);
    c->count.fetch_add(1);
    return 0;
}

TEST_F(TimerThread, CallbackMayAddTimers)
{
    Chain chain;
    ASSERT_NE(VYN_AddTimer(0, AddFromTimerThread, &chain), 0u);
    ASSERT_TRUE(WaitUntil([&] { return chain.inner.count.load() == 1; }));
    // Callbacks share one thread, so the inner one can start only after the outer one has
    // returned. The outer count is therefore already final here.
    EXPECT_EQ(chain.count.load(), 1);
}

TEST_F(TimerThread, QuitDropsTimersAndALaterAddRestarts)
{
    Shot pending;
    // The long interval ensures that the timer is still pending when VYN_Quit drops it.
    const VYN_TimerID id = VYN_AddTimer(60000, OneShot, &pending);
    ASSERT_NE(id, 0u);
    VYN_Quit();
    EXPECT_FALSE(VYN_RemoveTimer(id));
    EXPECT_STREQ(VYN_GetError(), "Timer not found");

    Shot after;
    // No explicit start is needed: adding a timer after the shutdown brings the thread up again.
    ASSERT_NE(VYN_AddTimer(0, OneShot, &after), 0u);
    ASSERT_TRUE(WaitUntil([&] { return after.count.load() == 1; }));
    EXPECT_EQ(pending.count.load(), 0);
}

uint32_t VYNCALL CountFiring(void *userdata, VYN_TimerID, uint32_t)
{
    static_cast<std::atomic<int> *>(userdata)->fetch_add(1);
    return 0;
}

TEST_F(TimerThread, ManyThreadsAddAndRemoveAtOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 40;
    constexpr int kTotal = kThreads * kPerThread;
    // Sized once and never resized, because the timers hold pointers to its elements.
    std::vector<std::atomic<int>> fired(kTotal);
    // char rather than bool, because std::vector<bool> packs several slots into one byte and
    // threads writing neighbouring slots would then race.
    std::vector<char> removed(kTotal, 0);  // each slot written by one thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the threads run. The rest is captured by
        // reference and stays valid until the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Gives each thread its own block of 40 slots: thread 2 at i = 5 uses slot 85.
                const int slot = t * kPerThread + i;
                // Spreads the intervals over 0 to 3 ms, so timers fall due while others are still
                // being added and removed.
                const VYN_TimerID id = VYN_AddTimer(static_cast<uint32_t>((i + t) % 4), CountFiring, &fired[slot]);
                EXPECT_NE(id, 0u);
                if (id != 0 && i % 5 == 0) {
                    // A removal can fail because the timer has already fired. The slot then stays
                    // 0 and is held to the same rule as timers nobody tried to remove.
                    removed[slot] = VYN_RemoveTimer(id) ? 1 : 0;
                }
            }
            VYN_CleanupTLS();  // not a library thread: release its error text ourselves
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    // A removal may race with a callback that has already started (removal does not wait),
    // so a removed timer may have fired once; any other timer fires exactly once.
    ASSERT_TRUE(WaitUntil([&] {
        for (int slot = 0; slot < kTotal; ++slot) {
            if (!removed[slot] && fired[slot].load() == 0) {
                return false;
            }
        }
        return true;
    }));
    // Joins the timer thread before the final counts are read, so no late callback can change them
    // or touch fired after it is destroyed.
    VYN_Quit();
    for (int slot = 0; slot < kTotal; ++slot) {
        EXPECT_LE(fired[slot].load(), 1) << slot;
    }
}

} // namespace

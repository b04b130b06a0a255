// Event queue throughput against a plain mutex-and-deque queue of the same events: one
// thread pushing and polling, and four producers with one consumer. Every run checks that
// no event was lost and that each producer's events arrive in the order it pushed them.
#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kProducers = 4;

VYN_Event UserEvent(int producer, intptr_t sequence)
{
    VYN_Event event{};
    event.type = VYN_EVENT_USER;
    event.user.code = producer;
    // The number is stored in the pointer field itself; Order casts it back and nothing
    // dereferences it.
    event.user.data1 = reinterpret_cast<void *>(sequence);
    return event;
}

// The baseline: what an application would write without the library.
class DequeQueue {
public:
    void Push(const VYN_Event &event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    bool Poll(VYN_Event *event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty()) {
            return false;
        }
        *event = events_.front();
        events_.pop_front();
        return true;
    }
private:
    std::mutex mutex_;
    std::deque<VYN_Event> events_;
};

struct VynQueue {
    // VynQueue has no state of its own: its objects all reach the library's one queue, so a case
    // should leave that queue empty for the next.
    void Push(VYN_Event event) { VYN_PushEvent(&event); }
    bool Poll(VYN_Event *event) { return VYN_PollEvent(event); }
};

class Order {
public:
    Order() : next_(kProducers, 0) {}
    void See(const VYN_Event &event, benchmark::State &state)
    {
        // The library's queue can hold other event types too; they are skipped and not counted.
        if (event.type != VYN_EVENT_USER) {
            return;
        }
        intptr_t sequence = reinterpret_cast<intptr_t>(event.user.data1);
        // The expected number advances by one even on a mismatch: if 2 arrives where 1 was due, 2
        // is expected next, so 3 fails as well. The code is used as an index unchecked and must be
        // below kProducers.
        if (sequence != next_[event.user.code]++) {
            state.SkipWithError("an event was lost or reordered");
        }
        ++seen_;
    }
    long seen() const { return seen_; }
private:
    std::vector<intptr_t> next_;
    long seen_ = 0;
};

template <class Queue>
void SingleThread(benchmark::State &state, Queue &queue)
{
    Order order;
    intptr_t sequence = 0;
    VYN_Event event;
    for (auto _ : state) {
        queue.Push(UserEvent(0, sequence++));
        while (queue.Poll(&event)) {
            order.See(event, state);
        }
    }
    // The order check can't notice a missing last event, because no later one reveals the gap; the
    // count does.
    if (order.seen() != sequence) {
        state.SkipWithError("events lost");
    }
    state.SetItemsProcessed(state.iterations());
}

template <class Queue>
void Contended(benchmark::State &state, Queue &queue)
{
    const int per_producer = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Made anew for each iteration, since the producers start again at 0. Only the consuming
        // thread touches it, so it needs no lock.
        Order order;
        std::atomic<bool> go{ false };
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            // p is copied because the loop changes it while threads are running. The rest is
            // captured by reference and stays alive until the joins below.
            producers.emplace_back([&, p] {
                // Holds the early threads back until all four have been created, so that they push
                // at the same time.
                while (!go.load()) {
                    std::this_thread::yield();
                }
                for (int i = 0; i < per_producer; ++i) {
                    queue.Push(UserEvent(p, i));
                }
                VYN_CleanupTLS();
            });
        }
        go = true;
        VYN_Event event;
        const long total = long(kProducers) * per_producer;
        // Ends only when every pushed event has been seen, so the total must fit in the queue even
        // if the consumer lags: 4 * 10,000 = 40,000 does.
        while (order.seen() < total) {
            if (queue.Poll(&event)) {
                order.See(event, state);
            }
        }
        for (std::thread &t : producers) {
            t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * kProducers * per_producer);
}

void BM_Library_SingleThread(benchmark::State &state)
{
    VynQueue queue;
    SingleThread(state, queue);
}
void BM_Deque_SingleThread(benchmark::State &state)
{
    DequeQueue queue;
    SingleThread(state, queue);
}
// The queue holds at most 65,535 events: the producers' total stays below that.
void BM_Library_FourProducers(benchmark::State &state)
{
    VynQueue queue;
    Contended(state, queue);
}
void BM_Deque_FourProducers(benchmark::State &state)
{
    DequeQueue queue;
    Contended(state, queue);
}

BENCHMARK(BM_Library_SingleThread);
BENCHMARK(BM_Deque_SingleThread);
// The work is spread over five threads, so wall-clock time is used; the main thread's CPU time
// would leave the producers out.
BENCHMARK(BM_Library_FourProducers)->Arg(10000)->UseRealTime();
BENCHMARK(BM_Deque_FourProducers)->Arg(10000)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    VYN_SetMainReady();
    if (!VYN_Init(VYN_INIT_EVENTS)) {
        std::fprintf(stderr, "VYN_Init failed: %s\n", VYN_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    VYN_Quit();
    return 0;
}

// The cost of reading the clock (every event is stamped with it) against the raw system call,
// and the overshoot of VYN_DelayPrecise against an absolute-deadline sleep.
#include <benchmark/benchmark.h>

#include <time.h>

#include "VYN.h"

namespace {

// The first cases time one clock read per iteration. The two overshoot cases sleep instead,
// measure themselves with MonotonicNs and add up the excess; their reported time is mostly the
// requested sleep, so the overshoot_us counter is the figure to read.
void BM_GetTicksNS(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(VYN_GetTicksNS());
    }
}
BENCHMARK(BM_GetTicksNS);

void BM_GetTicks(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(VYN_GetTicks());
    }
}
BENCHMARK(BM_GetTicks);

void BM_ClockGettimeMonotonic(benchmark::State &state)
{
    for (auto _ : state) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        benchmark::DoNotOptimize(now);
    }
}
BENCHMARK(BM_ClockGettimeMonotonic);

uint64_t MonotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before multiplying, so 2 s and 5 ns become 2000000005.
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Reports the mean overshoot beyond the requested time, in microseconds.
void BM_DelayPreciseOvershoot(benchmark::State &state)
{
    // The argument is in milliseconds: 4 becomes 4000000 ns.
    const uint64_t ns = static_cast<uint64_t>(state.range(0)) * 1000000ull;
    double overshoot = 0;
    for (auto _ : state) {
        const uint64_t start = MonotonicNs();
        VYN_DelayPrecise(ns);
        // An elapsed time of 4060000 ns for a 4000000 ns request adds 60000.
        overshoot += static_cast<double>(MonotonicNs() - start - ns);
    }
    // Dividing by 1000 turns nanoseconds into microseconds, and kAvgIterations then divides by the
    // iteration count: 600000 ns over 10 iterations reports 60.
    state.counters["overshoot_us"] = benchmark::Counter(overshoot / 1000.0, benchmark::Counter::kAvgIterations);
}
// A sleeping thread uses hardly any CPU time, so iterations are chosen by wall-clock time.
BENCHMARK(BM_DelayPreciseOvershoot)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

void BM_ClockNanosleepAbsoluteOvershoot(benchmark::State &state)
{
    const uint64_t ns = static_cast<uint64_t>(state.range(0)) * 1000000ull;
    double overshoot = 0;
    for (auto _ : state) {
        const uint64_t start = MonotonicNs();
        const uint64_t target = start + ns;
        struct timespec deadline;
        // Splits the deadline so that tv_nsec stays below one second: 7250000000 gives 7 s and
        // 250000000 ns.
        deadline.tv_sec = static_cast<time_t>(target / 1000000000ull);
        deadline.tv_nsec = static_cast<long>(target % 1000000000ull);
        // A signal can end the sleep early with a nonzero return. The deadline is absolute, so
        // repeating the call does not lengthen the wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
        overshoot += static_cast<double>(MonotonicNs() - target);
    }
    state.counters["overshoot_us"] = benchmark::Counter(overshoot / 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClockNanosleepAbsoluteOvershoot)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// The monotonic clock: performance counter, tick state and tick conversion.
#include "VYN_internal.h"

#include <atomic>
#include <sys/time.h>
#include <time.h>

namespace {

enum ClockSource : int { CLOCK_UNKNOWN = 0, CLOCK_MONO = 1, CLOCK_WALL = 2 };

std::atomic<int> g_clock_source{CLOCK_UNKNOWN};

// Tick state. The fractions are written before the start count is published (release), so a
// reader that sees a non-zero start count also sees matching fractions. Concurrent first
// callers compute identical values, so racing initialisations are harmless.
std::atomic<uint64_t> g_start_count{0};
std::atomic<uint32_t> g_ns_num{0};
std::atomic<uint32_t> g_ns_den{0};
std::atomic<uint32_t> g_ms_num{0};
std::atomic<uint32_t> g_ms_den{0};

ClockSource GetClockSource()
{
    int source = g_clock_source.load(std::memory_order_relaxed);
    if (source == CLOCK_UNKNOWN) {
        struct timespec now;
        source = (clock_gettime(CLOCK_MONOTONIC, &now) == 0) ? CLOCK_MONO : CLOCK_WALL;
        g_clock_source.store(source, std::memory_order_relaxed);
    }
    return static_cast<ClockSource>(source);
}

uint32_t Gcd(uint32_t a, uint32_t b)
{
    while (b != 0) {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

void ReduceFraction(uint32_t num, uint32_t den, std::atomic<uint32_t> &out_num, std::atomic<uint32_t> &out_den)
{
    const uint32_t gcd = Gcd(num, den);
    if (gcd != 0) {
        num /= gcd;
        den /= gcd;
    }
    out_num.store(num, std::memory_order_relaxed);
    out_den.store(den, std::memory_order_relaxed);
}

void VYNCALL TimerResolutionChanged(void *, const char *, const char *, const char *newValue)
{
    // The resolution cannot be tuned on this platform; the value is accepted and ignored.
    (void)newValue;
}

// Split so that (value * num) cannot overflow: value / den fits, the remainder is below den.
uint64_t ConvertTicks(uint64_t value, uint32_t num, uint32_t den)
{
    if (den == 0) {
        return 0;
    }
    if (den == 1) {
        return value * num;  // the usual case with a nanosecond clock: no division
    }
    return (value / den) * num + ((value % den) * num) / den;
}

uint64_t TicksSinceStart(const std::atomic<uint32_t> &num, const std::atomic<uint32_t> &den)
{
    uint64_t start = g_start_count.load(std::memory_order_acquire);
    if (start == 0) {
        VYN_InitTicks();
        start = g_start_count.load(std::memory_order_acquire);
    }
    const uint64_t value = VYN_GetPerformanceCounter() - start;
    return ConvertTicks(value, num.load(std::memory_order_relaxed), den.load(std::memory_order_relaxed));
}

} // namespace

uint64_t VYN_GetPerformanceCounter(void)
{
    if (GetClockSource() == CLOCK_MONO) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    }
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000ull + static_cast<uint64_t>(now.tv_usec);
}

uint64_t VYN_GetPerformanceFrequency(void)
{
    return (GetClockSource() == CLOCK_MONO) ? 1000000000ull : 1000000ull;
}

void VYN_InitTicks(void)
{
    if (g_start_count.load(std::memory_order_acquire) != 0) {
        return;
    }
    const uint32_t frequency = static_cast<uint32_t>(VYN_GetPerformanceFrequency());
    ReduceFraction(1000000000u, frequency, g_ns_num, g_ns_den);
    ReduceFraction(1000u, frequency, g_ms_num, g_ms_den);

    uint64_t start = VYN_GetPerformanceCounter();
    if (start == 0) {
        start = ~0ull;  // 0 means "not initialised"
    }
    uint64_t expected = 0;
    if (!g_start_count.compare_exchange_strong(expected, start, std::memory_order_acq_rel)) {
        return;  // another thread won the race; it registers the hint callback
    }
    // Registered after the state is published: hint code that reads the clock must not
    // re-enter the initialisation.
    VYN_AddHintCallback(VYN_HINT_TIMER_RESOLUTION, TimerResolutionChanged, nullptr);
}

void VYN_QuitTicks(void)
{
    VYN_RemoveHintCallback(VYN_HINT_TIMER_RESOLUTION, TimerResolutionChanged, nullptr);
    g_start_count.store(0, std::memory_order_release);
}

uint64_t VYN_GetTicks(void)
{
    return TicksSinceStart(g_ms_num, g_ms_den);
}

uint64_t VYN_GetTicksNS(void)
{
    return TicksSinceStart(g_ns_num, g_ns_den);
}

// Sleeping: coarse delays through the system sleep, precise delays by sleep-then-spin.
#include "VYN_internal.h"

#include <errno.h>
#include <time.h>

namespace {

constexpr uint64_t kNsPerSecond = 1000000000ull;
constexpr uint64_t kOneMs = 1000000ull;

inline void CpuPauseHint()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

} // namespace

void VYN_DelayNS(uint64_t ns)
{
    struct timespec request;
    request.tv_sec = static_cast<time_t>(ns / kNsPerSecond);
    request.tv_nsec = static_cast<long>(ns % kNsPerSecond);
    struct timespec remaining;
    // A signal cuts the sleep short: sleep again for what is left.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

void VYN_Delay(uint32_t ms)
{
    VYN_DelayNS(static_cast<uint64_t>(ms) * kOneMs);
}

void VYN_DelayPrecise(uint64_t ns)
{
    uint64_t now = VYN_GetTicksNS();
    if (ns == 0) {
        return;
    }
    // Saturate: an enormous request means "practically forever", not a wrapped short wait.
    const uint64_t target = (ns > ~0ull - now) ? ~0ull : now + ns;

    // Sleep in 1 ms steps while the longest 1 ms sleep seen so far still fits.
    uint64_t max_delay = kOneMs;
    while (now + max_delay < target) {
        VYN_DelayNS(kOneMs);
        const uint64_t next = VYN_GetTicksNS();
        const uint64_t took = next - now;
        if (took > max_delay) {
            max_delay = took;
        }
        now = next;
    }

    // One shorter sleep for the rest, keeping the observed oversleep as margin.
    const uint64_t margin = max_delay - kOneMs;
    if (now < target && margin < target - now) {
        VYN_DelayNS(target - now - margin);
        now = VYN_GetTicksNS();
    }

    while (now + kOneMs < target) {
        VYN_DelayNS(kOneMs);
        now = VYN_GetTicksNS();
    }

    // Spin the last stretch.
    while (now < target) {
        CpuPauseHint();
        now = VYN_GetTicksNS();
    }
}

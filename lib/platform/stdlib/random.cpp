// A small 64-bit linear congruential generator (not for cryptography).
#include "VYN_internal.h"
#include "platform/stdlib/stdlib_internal.h"

namespace {

// Plain process-wide state: concurrent unseeded use may lose steps, which is acceptable.
uint64_t g_state;
// Separate from g_state, because zero is also a state that the generator can reach.
bool g_seeded;

inline uint32_t Step(uint64_t *state)
{
    *state = *state * 0xFF1CD035ULL + 5;
    // Returns the upper half, since the low bits of such a generator repeat after short periods.
    return static_cast<uint32_t>(*state >> 32);
}

inline int32_t Scale(uint32_t bits, int32_t n)
{
    // Maps 32 bits onto 0..n-1 without a division: n = 6 and bits = 0x80000000 give 3. For n = 0
    // the result is 0.
    return static_cast<int32_t>((static_cast<uint64_t>(n) * bits) >> 32);
}

inline float ToUnit(uint64_t state)
{
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(state >> 40) * (1.0f / 16777216.0f);
}

uint64_t *GlobalState()
{
    if (!g_seeded) {
        VYN_srand(0);
    }
    return &g_state;
}

} // namespace

void VYN_srand(uint64_t seed)
{
    // Seed 0 asks for a varying start taken from the performance counter.
    if (!seed) {
        seed = VYN_GetPerformanceCounter();
    }
    g_state = seed;
    g_seeded = true;
}

uint32_t VYN_rand_bits(void)
{
    return Step(GlobalState());
}

int32_t VYN_rand(int32_t n)
{
    if (n < 0) {
        return 0;
    }
    return Scale(VYN_rand_bits(), n);
}

float VYN_randf(void)
{
    uint64_t *state = GlobalState();
    Step(state);
    return ToUnit(*state);
}

uint32_t VYN_rand_bits_r(uint64_t *state)
{
    return state ? Step(state) : 0;
}

int32_t VYN_rand_r(uint64_t *state, int32_t n)
{
    if (!state || n < 0) {
        return 0;
    }
    return Scale(Step(state), n);
}

float VYN_randf_r(uint64_t *state)
{
    if (!state) {
        return 0.0f;
    }
    Step(state);
    return ToUnit(*state);
}

// Atomic integers and pointers: every operation sequentially consistent.
#include "VYN_internal.h"

// Wraps the compiler's atomic built-ins for ints, unsigned 32-bit values and pointers. Exchanges
// and additions return the value held before the call, while compare-and-swap returns only whether
// it stored. On a mismatch the built-in writes the current value into the local oldval, so the
// caller must load again before retrying. The swaps are the strong form, which does not fail while
// the values match.
bool VYN_CompareAndSwapAtomicInt(VYN_AtomicInt *a, int oldval, int newval)
{
    return __atomic_compare_exchange_n(&a->value, &oldval, newval, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

int VYN_SetAtomicInt(VYN_AtomicInt *a, int v)
{
    return __atomic_exchange_n(&a->value, v, __ATOMIC_SEQ_CST);
}

int VYN_GetAtomicInt(VYN_AtomicInt *a)
{
    return __atomic_load_n(&a->value, __ATOMIC_SEQ_CST);
}

// Returns the value before the addition: adding 3 to 5 stores 8 and returns 5.
int VYN_AddAtomicInt(VYN_AtomicInt *a, int v)
{
    return __atomic_fetch_add(&a->value, v, __ATOMIC_SEQ_CST);
}

bool VYN_CompareAndSwapAtomicU32(VYN_AtomicU32 *a, uint32_t oldval, uint32_t newval)
{
    return __atomic_compare_exchange_n(&a->value, &oldval, newval, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

uint32_t VYN_SetAtomicU32(VYN_AtomicU32 *a, uint32_t v)
{
    return __atomic_exchange_n(&a->value, v, __ATOMIC_SEQ_CST);
}

uint32_t VYN_GetAtomicU32(VYN_AtomicU32 *a)
{
    return __atomic_load_n(&a->value, __ATOMIC_SEQ_CST);
}

uint32_t VYN_AddAtomicU32(VYN_AtomicU32 *a, int v)
{
    // Wraps modulo 2^32, so a negative amount subtracts.
    return __atomic_fetch_add(&a->value, static_cast<uint32_t>(v), __ATOMIC_SEQ_CST);
}

// Only the address is compared, so a pointer that was changed and then changed back still matches.
bool VYN_CompareAndSwapAtomicPointer(void **a, void *oldval, void *newval)
{
    return __atomic_compare_exchange_n(a, &oldval, newval, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

void *VYN_SetAtomicPointer(void **a, void *v)
{
    return __atomic_exchange_n(a, v, __ATOMIC_SEQ_CST);
}

void *VYN_GetAtomicPointer(void **a)
{
    return __atomic_load_n(a, __ATOMIC_SEQ_CST);
}

// Issues a full fence, stronger than release ordering alone and identical to the acquire version.
void VYN_MemoryBarrierReleaseFunction(void)
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

void VYN_MemoryBarrierAcquireFunction(void)
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

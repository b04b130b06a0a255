// The guard that lets exactly one thread start up or shut down a service.
#include "VYN_internal.h"

bool VYN_ShouldInit(VYN_InitState *state)
{
    while (VYN_GetAtomicInt(&state->status) != VYN_INIT_STATUS_INITIALIZED) {
        if (VYN_CompareAndSwapAtomicInt(&state->status, VYN_INIT_STATUS_UNINITIALIZED, VYN_INIT_STATUS_INITIALIZING)) {
            // Read by other threads (the logging layer), hence atomic.
            __atomic_store_n(&state->thread, VYN_GetCurrentThreadID(), __ATOMIC_SEQ_CST);
            return true;
        }
        // Someone else is starting up or shutting down: wait for the outcome.
        VYN_Delay(1);
    }
    return false;
}

bool VYN_ShouldQuit(VYN_InitState *state)
{
    while (VYN_GetAtomicInt(&state->status) != VYN_INIT_STATUS_UNINITIALIZED) {
        if (VYN_CompareAndSwapAtomicInt(&state->status, VYN_INIT_STATUS_INITIALIZED, VYN_INIT_STATUS_UNINITIALIZING)) {
            __atomic_store_n(&state->thread, VYN_GetCurrentThreadID(), __ATOMIC_SEQ_CST);
            return true;
        }
        VYN_Delay(1);
    }
    return false;
}

void VYN_SetInitialized(VYN_InitState *state, bool initialized)
{
    // A failed start-up lands back in UNINITIALIZED, so it can be retried.
    VYN_SetAtomicInt(&state->status, initialized ? VYN_INIT_STATUS_INITIALIZED : VYN_INIT_STATUS_UNINITIALIZED);
}

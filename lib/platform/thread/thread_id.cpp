// The calling thread's platform handle.
#include "VYN_internal.h"

#include <pthread.h>

VYN_ThreadID VYN_GetCurrentThreadID(void)
{
    return static_cast<VYN_ThreadID>(pthread_self());
}

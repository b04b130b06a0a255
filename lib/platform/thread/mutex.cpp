// Recursive mutexes.
#include "VYN_internal.h"
#include "platform/thread/sync_internal.h"

// Wraps a pthread mutex in a heap object that its owner may lock repeatedly. Each successful lock
// or try-lock needs its own unlock before another thread can get in. Lock, unlock and destroy do
// nothing for a null handle, so code can run without a mutex.
VYN_Mutex *VYN_CreateMutex(void)
{
    VYN_Mutex *mutex = static_cast<VYN_Mutex *>(VYN_calloc(1, sizeof(VYN_Mutex)));
    if (!mutex) {
        return nullptr;
    }
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    const int rc = pthread_mutex_init(&mutex->id, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        VYN_SetError("pthread_mutex_init() failed");
        // The pthread object was never initialised, so only the memory is released.
        VYN_free(mutex);
        return nullptr;
    }
    return mutex;
}

void VYN_DestroyMutex(VYN_Mutex *mutex)
{
    if (mutex) {
        pthread_mutex_destroy(&mutex->id);
        VYN_free(mutex);
    }
}

void VYN_LockMutex(VYN_Mutex *mutex)
{
    if (mutex) {
        pthread_mutex_lock(&mutex->id);
    }
}

// Also succeeds when the calling thread already holds the mutex, adding one more level to unlock.
bool VYN_TryLockMutex(VYN_Mutex *mutex)
{
    // No mutex, nothing to contend for.
    if (!mutex) {
        return true;
    }
    return pthread_mutex_trylock(&mutex->id) == 0;
}

void VYN_UnlockMutex(VYN_Mutex *mutex)
{
    if (mutex) {
        pthread_mutex_unlock(&mutex->id);
    }
}

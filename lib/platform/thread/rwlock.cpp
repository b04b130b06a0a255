// Reader/writer locks.
#include "VYN_internal.h"
#include "platform/thread/sync_internal.h"

// Wraps a pthread reader/writer lock, which admits many readers or a single writer. One unlock
// call ends either kind of hold. A null handle makes locking a no-op and the try variants succeed,
// so callers may treat the lock as optional.
VYN_RWLock *VYN_CreateRWLock(void)
{
    VYN_RWLock *rwlock = static_cast<VYN_RWLock *>(VYN_calloc(1, sizeof(VYN_RWLock)));
    if (!rwlock) {
        return nullptr;
    }
    if (pthread_rwlock_init(&rwlock->id, nullptr) != 0) {
        VYN_SetError("pthread_rwlock_init() failed");
        VYN_free(rwlock);
        return nullptr;
    }
    return rwlock;
}

void VYN_DestroyRWLock(VYN_RWLock *rwlock)
{
    if (rwlock) {
        pthread_rwlock_destroy(&rwlock->id);
        VYN_free(rwlock);
    }
}

void VYN_LockRWLockForReading(VYN_RWLock *rwlock)
{
    if (rwlock) {
        pthread_rwlock_rdlock(&rwlock->id);
    }
}

// Unlike VYN_Mutex this is not recursive: a thread already holding the lock must release it before
// asking for write access.
void VYN_LockRWLockForWriting(VYN_RWLock *rwlock)
{
    if (rwlock) {
        pthread_rwlock_wrlock(&rwlock->id);
    }
}

bool VYN_TryLockRWLockForReading(VYN_RWLock *rwlock)
{
    if (!rwlock) {
        return true;
    }
    return pthread_rwlock_tryrdlock(&rwlock->id) == 0;
}

// Fails at once if any reader or writer holds the lock.
bool VYN_TryLockRWLockForWriting(VYN_RWLock *rwlock)
{
    if (!rwlock) {
        return true;
    }
    return pthread_rwlock_trywrlock(&rwlock->id) == 0;
}

void VYN_UnlockRWLock(VYN_RWLock *rwlock)
{
    if (rwlock) {
        pthread_rwlock_unlock(&rwlock->id);
    }
}

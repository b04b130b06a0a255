/* Mutexes, reader/writer locks, conditions, semaphores and the init guard. */
#ifndef VYN_mutex_h_
#define VYN_mutex_h_

#include "VYN_stdinc.h"
#include "VYN_atomic.h"
#include "VYN_thread.h"

#include "VYN_begin_code.h"

/* Always recursive: the owner may lock again and must unlock as often. */
typedef struct VYN_Mutex VYN_Mutex;

extern VYN_DECLSPEC VYN_Mutex *VYNCALL VYN_CreateMutex(void);
extern VYN_DECLSPEC void VYNCALL VYN_LockMutex(VYN_Mutex *mutex);
/* A NULL mutex counts as taken. */
extern VYN_DECLSPEC bool VYNCALL VYN_TryLockMutex(VYN_Mutex *mutex);
extern VYN_DECLSPEC void VYNCALL VYN_UnlockMutex(VYN_Mutex *mutex);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyMutex(VYN_Mutex *mutex);

typedef struct VYN_RWLock VYN_RWLock;

extern VYN_DECLSPEC VYN_RWLock *VYNCALL VYN_CreateRWLock(void);
extern VYN_DECLSPEC void VYNCALL VYN_LockRWLockForReading(VYN_RWLock *rwlock);
extern VYN_DECLSPEC void VYNCALL VYN_LockRWLockForWriting(VYN_RWLock *rwlock);
extern VYN_DECLSPEC bool VYNCALL VYN_TryLockRWLockForReading(VYN_RWLock *rwlock);
extern VYN_DECLSPEC bool VYNCALL VYN_TryLockRWLockForWriting(VYN_RWLock *rwlock);
extern VYN_DECLSPEC void VYNCALL VYN_UnlockRWLock(VYN_RWLock *rwlock);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyRWLock(VYN_RWLock *rwlock);

typedef struct VYN_Semaphore VYN_Semaphore;

extern VYN_DECLSPEC VYN_Semaphore *VYNCALL VYN_CreateSemaphore(uint32_t initial_value);
extern VYN_DECLSPEC void VYNCALL VYN_DestroySemaphore(VYN_Semaphore *sem);
extern VYN_DECLSPEC bool VYNCALL VYN_WaitSemaphore(VYN_Semaphore *sem);
extern VYN_DECLSPEC bool VYNCALL VYN_TryWaitSemaphore(VYN_Semaphore *sem);
/* timeoutMS < 0 waits without limit, 0 tries once; true when the semaphore was taken. */
extern VYN_DECLSPEC bool VYNCALL VYN_WaitSemaphoreTimeout(VYN_Semaphore *sem, int32_t timeoutMS);
extern VYN_DECLSPEC void VYNCALL VYN_SignalSemaphore(VYN_Semaphore *sem);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_GetSemaphoreValue(VYN_Semaphore *sem);

typedef struct VYN_Condition VYN_Condition;

extern VYN_DECLSPEC VYN_Condition *VYNCALL VYN_CreateCondition(void);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyCondition(VYN_Condition *cond);
extern VYN_DECLSPEC void VYNCALL VYN_SignalCondition(VYN_Condition *cond);
extern VYN_DECLSPEC void VYNCALL VYN_BroadcastCondition(VYN_Condition *cond);
extern VYN_DECLSPEC bool VYNCALL VYN_WaitCondition(VYN_Condition *cond, VYN_Mutex *mutex);
/* False only when the time-out passed; timeoutMS < 0 waits without limit. */
extern VYN_DECLSPEC bool VYNCALL VYN_WaitConditionTimeout(VYN_Condition *cond, VYN_Mutex *mutex, int32_t timeoutMS);

typedef enum VYN_InitStatus {
    VYN_INIT_STATUS_UNINITIALIZED = 0,
    VYN_INIT_STATUS_INITIALIZING = 1,
    VYN_INIT_STATUS_INITIALIZED = 2,
    VYN_INIT_STATUS_UNINITIALIZING = 3
} VYN_InitStatus;

/* Zero-initialise; guards one-time start-up and shutdown of a service. */
typedef struct VYN_InitState {
    VYN_AtomicInt status;
    VYN_ThreadID thread;
    void *reserved;
} VYN_InitState;

/* True for exactly one caller, which must then initialise and call VYN_SetInitialized. */
extern VYN_DECLSPEC bool VYNCALL VYN_ShouldInit(VYN_InitState *state);
/* True for exactly one caller, which must then shut down and call VYN_SetInitialized(false). */
extern VYN_DECLSPEC bool VYNCALL VYN_ShouldQuit(VYN_InitState *state);
extern VYN_DECLSPEC void VYNCALL VYN_SetInitialized(VYN_InitState *state, bool initialized);

#include "VYN_end_code.h"

#endif /* VYN_mutex_h_ */

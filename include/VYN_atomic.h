/* Atomic integers and pointers, spinlocks and barriers. */
#ifndef VYN_atomic_h_
#define VYN_atomic_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* A spinlock: 0 = free, 1 = held. */
typedef int VYN_SpinLock;

extern VYN_DECLSPEC bool VYNCALL VYN_TryLockSpinlock(VYN_SpinLock *lock);
extern VYN_DECLSPEC void VYNCALL VYN_LockSpinlock(VYN_SpinLock *lock);
extern VYN_DECLSPEC void VYNCALL VYN_UnlockSpinlock(VYN_SpinLock *lock);

/* Full memory fences. */
extern VYN_DECLSPEC void VYNCALL VYN_MemoryBarrierReleaseFunction(void);
extern VYN_DECLSPEC void VYNCALL VYN_MemoryBarrierAcquireFunction(void);
#define VYN_MemoryBarrierRelease() VYN_MemoryBarrierReleaseFunction()
#define VYN_MemoryBarrierAcquire() VYN_MemoryBarrierAcquireFunction()

/* Only ever touch these through the functions below. */
typedef struct VYN_AtomicInt { int value; } VYN_AtomicInt;
typedef struct VYN_AtomicU32 { uint32_t value; } VYN_AtomicU32;

/* Every operation is sequentially consistent. Set and Add return the previous value. */
extern VYN_DECLSPEC bool VYNCALL VYN_CompareAndSwapAtomicInt(VYN_AtomicInt *a, int oldval, int newval);
extern VYN_DECLSPEC int VYNCALL VYN_SetAtomicInt(VYN_AtomicInt *a, int v);
extern VYN_DECLSPEC int VYNCALL VYN_GetAtomicInt(VYN_AtomicInt *a);
extern VYN_DECLSPEC int VYNCALL VYN_AddAtomicInt(VYN_AtomicInt *a, int v);

#define VYN_AtomicIncRef(a) VYN_AddAtomicInt(a, 1)
/* True when the count drops to zero. */
#define VYN_AtomicDecRef(a) (VYN_AddAtomicInt(a, -1) == 1)

extern VYN_DECLSPEC bool VYNCALL VYN_CompareAndSwapAtomicU32(VYN_AtomicU32 *a, uint32_t oldval, uint32_t newval);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_SetAtomicU32(VYN_AtomicU32 *a, uint32_t v);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_GetAtomicU32(VYN_AtomicU32 *a);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_AddAtomicU32(VYN_AtomicU32 *a, int v);

extern VYN_DECLSPEC bool VYNCALL VYN_CompareAndSwapAtomicPointer(void **a, void *oldval, void *newval);
extern VYN_DECLSPEC void *VYNCALL VYN_SetAtomicPointer(void **a, void *v);
extern VYN_DECLSPEC void *VYNCALL VYN_GetAtomicPointer(void **a);

#include "VYN_end_code.h"

#endif /* VYN_atomic_h_ */

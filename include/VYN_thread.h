/* Threads and thread-local storage. */
#ifndef VYN_thread_h_
#define VYN_thread_h_

#include "VYN_stdinc.h"
#include "VYN_atomic.h"
#include "VYN_loadso.h"
#include "VYN_properties.h"

#include "VYN_begin_code.h"

typedef struct VYN_Thread VYN_Thread;

/* The platform handle of a thread. */
typedef uint64_t VYN_ThreadID;

/* A thread-local storage slot: zero-initialise it; the slot number is taken on first set. */
typedef VYN_AtomicInt VYN_TLSID;

typedef enum VYN_ThreadPriority {
    VYN_THREAD_PRIORITY_LOW = 0,
    VYN_THREAD_PRIORITY_NORMAL = 1,
    VYN_THREAD_PRIORITY_HIGH = 2,
    VYN_THREAD_PRIORITY_TIME_CRITICAL = 3
} VYN_ThreadPriority;

typedef enum VYN_ThreadState {
    VYN_THREAD_UNKNOWN = 0,   /* also the answer for an invalid handle */
    VYN_THREAD_ALIVE = 1,
    VYN_THREAD_DETACHED = 2,
    VYN_THREAD_COMPLETE = 3
} VYN_ThreadState;

typedef int (VYNCALL *VYN_ThreadFunction)(void *data);
typedef void (VYNCALL *VYN_TLSDestructorCallback)(void *value);

#define VYN_PROP_THREAD_CREATE_ENTRY_FUNCTION_POINTER "VYN.thread.create.entry_function"
#define VYN_PROP_THREAD_CREATE_NAME_STRING "VYN.thread.create.name"
#define VYN_PROP_THREAD_CREATE_USERDATA_POINTER "VYN.thread.create.userdata"
#define VYN_PROP_THREAD_CREATE_STACKSIZE_NUMBER "VYN.thread.create.stacksize"

/* The begin/end functions exist for other platforms' C runtimes; here they must be NULL. */
extern VYN_DECLSPEC VYN_Thread *VYNCALL VYN_CreateThreadRuntime(VYN_ThreadFunction fn, const char *name, void *data,
                                                               VYN_FunctionPointer pfnBeginThread,
                                                               VYN_FunctionPointer pfnEndThread);
extern VYN_DECLSPEC VYN_Thread *VYNCALL VYN_CreateThreadWithPropertiesRuntime(VYN_PropertiesID props,
                                                                             VYN_FunctionPointer pfnBeginThread,
                                                                             VYN_FunctionPointer pfnEndThread);

#define VYN_CreateThread(fn, name, data) \
    VYN_CreateThreadRuntime((fn), (name), (data), (VYN_FunctionPointer)NULL, (VYN_FunctionPointer)NULL)
#define VYN_CreateThreadWithProperties(props) \
    VYN_CreateThreadWithPropertiesRuntime((props), (VYN_FunctionPointer)NULL, (VYN_FunctionPointer)NULL)

extern VYN_DECLSPEC const char *VYNCALL VYN_GetThreadName(VYN_Thread *thread);
extern VYN_DECLSPEC VYN_ThreadID VYNCALL VYN_GetCurrentThreadID(void);
/* NULL gives the calling thread's ID; an invalid handle gives 0. */
extern VYN_DECLSPEC VYN_ThreadID VYNCALL VYN_GetThreadID(VYN_Thread *thread);
extern VYN_DECLSPEC bool VYNCALL VYN_SetCurrentThreadPriority(VYN_ThreadPriority priority);
/* Joins the thread and frees it; status receives its return value (-1 for an invalid handle). */
extern VYN_DECLSPEC void VYNCALL VYN_WaitThread(VYN_Thread *thread, int *status);
extern VYN_DECLSPEC VYN_ThreadState VYNCALL VYN_GetThreadState(VYN_Thread *thread);
/* The thread frees itself when it ends; the handle must not be used afterwards. */
extern VYN_DECLSPEC void VYNCALL VYN_DetachThread(VYN_Thread *thread);

extern VYN_DECLSPEC void *VYNCALL VYN_GetTLS(VYN_TLSID *id);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTLS(VYN_TLSID *id, const void *value, VYN_TLSDestructorCallback destructor);
/* Runs the calling thread's TLS destructors and frees its storage. */
extern VYN_DECLSPEC void VYNCALL VYN_CleanupTLS(void);

#include "VYN_end_code.h"

#endif /* VYN_thread_h_ */

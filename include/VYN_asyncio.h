/* Asynchronous file I/O: reads and writes at explicit offsets, collected from completion queues. */
#ifndef VYN_asyncio_h_
#define VYN_asyncio_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* An open file whose transfers run on the library's worker threads. */
typedef struct VYN_AsyncIO VYN_AsyncIO;

/* Where finished tasks wait until the application collects them. */
typedef struct VYN_AsyncIOQueue VYN_AsyncIOQueue;

typedef enum VYN_AsyncIOTaskType {
    VYN_ASYNCIO_TASK_READ = 0,
    VYN_ASYNCIO_TASK_WRITE = 1,
    VYN_ASYNCIO_TASK_CLOSE = 2
} VYN_AsyncIOTaskType;

typedef enum VYN_AsyncIOResult {
    VYN_ASYNCIO_COMPLETE = 0,
    VYN_ASYNCIO_FAILURE = 1,
    VYN_ASYNCIO_CANCELED = 2
} VYN_AsyncIOResult;

/* The outcome of one finished task. asyncio is NULL for the read of VYN_LoadFileAsync, whose
   buffer then belongs to the application (free it with VYN_free). A read that reaches the end
   of the file completes with fewer bytes transferred than requested. */
typedef struct VYN_AsyncIOOutcome {
    VYN_AsyncIO *asyncio;
    VYN_AsyncIOTaskType type;
    VYN_AsyncIOResult result;
    void *buffer;
    uint64_t offset;
    uint64_t bytes_requested;
    uint64_t bytes_transferred;
    void *userdata;
} VYN_AsyncIOOutcome;

/* mode is exactly "r", "w", "r+" or "w+" (always binary). */
extern VYN_DECLSPEC VYN_AsyncIO *VYNCALL VYN_AsyncIOFromFile(const char *file, const char *mode);
extern VYN_DECLSPEC int64_t VYNCALL VYN_GetAsyncIOSize(VYN_AsyncIO *asyncio);
/* The buffer must stay valid until the task's outcome has been collected. */
extern VYN_DECLSPEC bool VYNCALL VYN_ReadAsyncIO(VYN_AsyncIO *asyncio, void *ptr, uint64_t offset, uint64_t size,
                                                 VYN_AsyncIOQueue *queue, void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_WriteAsyncIO(VYN_AsyncIO *asyncio, void *ptr, uint64_t offset, uint64_t size,
                                                  VYN_AsyncIOQueue *queue, void *userdata);
/* Refuses new tasks at once; the file is freed when the close outcome is collected. */
extern VYN_DECLSPEC bool VYNCALL VYN_CloseAsyncIO(VYN_AsyncIO *asyncio, bool flush, VYN_AsyncIOQueue *queue,
                                                  void *userdata);

extern VYN_DECLSPEC VYN_AsyncIOQueue *VYNCALL VYN_CreateAsyncIOQueue(void);
/* Blocks until every task issued to the queue has finished, then frees it. */
extern VYN_DECLSPEC void VYNCALL VYN_DestroyAsyncIOQueue(VYN_AsyncIOQueue *queue);
/* Non-blocking: false when no outcome is ready. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome);
/* Waits once, up to timeoutMS (negative: without limit), for an outcome. It may return false
   before the timeout (after VYN_SignalAsyncIOQueue, or when the outcome that arrived was consumed
   internally); callers that need an outcome loop. */
extern VYN_DECLSPEC bool VYNCALL VYN_WaitAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome,
                                                       int32_t timeoutMS);
/* Wakes one thread waiting in VYN_WaitAsyncIOResult. */
extern VYN_DECLSPEC void VYNCALL VYN_SignalAsyncIOQueue(VYN_AsyncIOQueue *queue);

/* Loads a whole file in the background. One read outcome arrives on the queue; its buffer holds
   the data followed by a zero byte and is the application's to VYN_free. */
extern VYN_DECLSPEC bool VYNCALL VYN_LoadFileAsync(const char *file, VYN_AsyncIOQueue *queue, void *userdata);

#include "VYN_end_code.h"

#endif /* VYN_asyncio_h_ */

// Asynchronous I/O internals: the file, task and queue records, their backend operation
// tables, and the process-wide worker pool that runs the transfers.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_asyncio.h"
#include "VYN_atomic.h"
#include "VYN_mutex.h"

struct VYN_AsyncIOTask;

// Operations of an async file's backend. read, write and close take ownership of a task
// and must see it completed on its queue (now or later); false means the task was refused
// and is still the caller's.
struct VYN_AsyncIOInterface {
    int64_t (*size)(void *userdata);
    bool (*read)(void *userdata, VYN_AsyncIOTask *task);
    bool (*write)(void *userdata, VYN_AsyncIOTask *task);
    bool (*close)(void *userdata, VYN_AsyncIOTask *task);
    void (*destroy)(void *userdata);
};

// Operations of a completion queue's backend; queue_task and cancel_task may be null.
struct VYN_AsyncIOQueueInterface {
    bool (*queue_task)(void *userdata, VYN_AsyncIOTask *task);
    void (*cancel_task)(void *userdata, VYN_AsyncIOTask *task);
    VYN_AsyncIOTask *(*get_results)(void *userdata);
    VYN_AsyncIOTask *(*wait_results)(void *userdata, int32_t timeoutMS);
    void (*signal)(void *userdata);
    void (*destroy)(void *userdata);
};

struct VYN_AsyncIOTask {
    VYN_AsyncIO *asyncio;
    VYN_AsyncIOTaskType type;
    VYN_AsyncIOQueue *queue;
    uint64_t offset;
    bool flush;                 // close only
    void *buffer;
    VYN_AsyncIOResult result;
    uint64_t requested_size;
    uint64_t result_size;
    void *app_userdata;
    // The file's issued-and-not-collected list (doubly linked: collection unlinks anywhere).
    VYN_AsyncIOTask *file_prev;
    VYN_AsyncIOTask *file_next;
    // The pool's waiting list and the queue's completed list (both used as stacks).
    VYN_AsyncIOTask *pool_next;
    VYN_AsyncIOTask *queue_next;
};

struct VYN_AsyncIO {
    VYN_AsyncIOInterface iface;
    void *userdata;
    VYN_Mutex *lock;            // guards the issued list and the close state
    VYN_AsyncIOTask *issued;    // head of the issued list
    VYN_AsyncIOTask *closing;   // the pending close, or null
    bool oneshot;               // opened by VYN_LoadFileAsync: outcomes name no file
};

struct VYN_AsyncIOQueue {
    VYN_AsyncIOQueueInterface iface;
    void *userdata;
    VYN_AtomicInt tasks_inflight; // issued to this queue and not yet collected
};

#include "VYN_begin_code.h"

// Worker pool. Start is idempotent; false with the error set when no worker can be started.
bool VYN_StartAsyncIOPool(void);
// Hands a task to the pool. While the pool shuts down the task is completed as canceled at
// once; false (error set) only when the pool cannot be started.
bool VYN_QueueAsyncIOPoolTask(VYN_AsyncIOTask *task);
// Worker limit for a core count: 2 x cores + 1, at most 8; 1 when the count is unknown (<= 0).
int VYN_AsyncIOMaxThreadsForCores(int cores);
// A snapshot of the pool (all zero when it is not running), for tests of its life.
typedef struct VYN_AsyncIOPoolStats {
    int threads;
    int idle;
    int max_threads;
    int waiting;
} VYN_AsyncIOPoolStats;
void VYN_GetAsyncIOPoolStats(VYN_AsyncIOPoolStats *stats);
// Library shutdown: cancels waiting tasks, stops every worker and waits for them to exit.
// The pool starts again on next use. Must be called by VYN_Quit.
void VYN_QuitAsyncIO(void);

// Runs one task on its file's stream (worker side of the thread-pool file backend); sets
// result and result_size but does not complete the task.
void VYN_ExecuteAsyncIOTask(VYN_AsyncIOTask *task);

// The lock a worker holds while it uses the file's stream; a test that holds it keeps the
// file's tasks from running.
VYN_Mutex *VYN_GetGenericAsyncIOFileLock(VYN_AsyncIO *asyncio);

// Pushes a finished task onto its queue's completed list and wakes one waiter.
void VYN_CompleteAsyncIOTask(VYN_AsyncIOTask *task);

// The thread-pool backends of files and queues.
bool VYN_CreateGenericAsyncIOFile(VYN_AsyncIO *asyncio, const char *file, const char *mode);
bool VYN_CreateGenericAsyncIOQueue(VYN_AsyncIOQueue *queue);

// Frees a file with nothing outstanding: its backend, its lock and the record.
void VYN_DestroyAsyncIOFile(VYN_AsyncIO *asyncio);

// Collects one finished task as the application-facing Get/Wait do; timeoutMS 0 is a
// non-blocking poll. Buffers of whole-file loads are the outcome's to free.
bool VYN_CollectAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome, bool wait, int32_t timeoutMS);

#include "VYN_end_code.h"

// The thread-pool backend of completion queues: a locked stack of finished tasks.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

namespace {

// The lock guards the `completed` stack, whose tasks are linked through queue_next. The condition
// is signalled when a task is pushed.
struct GenericQueue {
    VYN_Mutex *lock;
    VYN_Condition *cond;
    VYN_AsyncIOTask *completed; // newest first
};

// Called with the queue locked.
VYN_AsyncIOTask *PopLocked(GenericQueue *data)
{
    // Tasks come off in reverse order: if A finishes before B and both are waiting, B is returned
    // first. Null means the stack is empty.
    VYN_AsyncIOTask *task = data->completed;
    if (task) {
        data->completed = task->queue_next;
        task->queue_next = nullptr;
    }
    return task;
}

VYN_AsyncIOTask *GetResults(void *userdata)
{
    GenericQueue *data = static_cast<GenericQueue *>(userdata);
    VYN_LockMutex(data->lock);
    VYN_AsyncIOTask *task = PopLocked(data);
    VYN_UnlockMutex(data->lock);
    return task;
}

VYN_AsyncIOTask *WaitResults(void *userdata, int32_t timeoutMS)
{
    GenericQueue *data = static_cast<GenericQueue *>(userdata);
    VYN_LockMutex(data->lock);
    // Tested under the lock that completion also takes, so a task pushed just before is seen here
    // and not waited for.
    if (!data->completed) {
        // One wait only: a signal or a timeout ends it even when nothing arrived.
        VYN_WaitConditionTimeout(data->cond, data->lock, timeoutMS);
    }
    VYN_AsyncIOTask *task = PopLocked(data);
    VYN_UnlockMutex(data->lock);
    return task;
}

// Wakes every waiter without adding a task; those that find the stack empty return null. Nothing
// is recorded, so a signal sent while nobody waits has no later effect.
void Signal(void *userdata)
{
    GenericQueue *data = static_cast<GenericQueue *>(userdata);
    VYN_LockMutex(data->lock);
    VYN_BroadcastCondition(data->cond);
    VYN_UnlockMutex(data->lock);
}

// Also cleans up a half-built queue, where either handle may be null. Tasks are not freed here, so
// the stack must have been emptied before.
void Destroy(void *userdata)
{
    GenericQueue *data = static_cast<GenericQueue *>(userdata);
    VYN_DestroyCondition(data->cond);
    VYN_DestroyMutex(data->lock);
    VYN_free(data);
}

} // namespace

bool VYN_CreateGenericAsyncIOQueue(VYN_AsyncIOQueue *queue)
{
    GenericQueue *data = static_cast<GenericQueue *>(VYN_calloc(1, sizeof(GenericQueue)));
    if (!data) {
        return false;
    }
    data->lock = VYN_CreateMutex();
    data->cond = VYN_CreateCondition();
    if (!data->lock || !data->cond) {
        Destroy(data);
        return false;
    }
    // No hooks for queueing or cancelling: tasks reach the pool through the file's backend, and
    // this queue only gathers finished ones.
    queue->iface.queue_task = nullptr;
    queue->iface.cancel_task = nullptr;
    queue->iface.get_results = GetResults;
    queue->iface.wait_results = WaitResults;
    queue->iface.signal = Signal;
    queue->iface.destroy = Destroy;
    queue->userdata = data;
    return true;
}

// The result fields must be set before this call. Once the lock is released another thread may
// collect the task, so the caller must not touch it afterwards.
void VYN_CompleteAsyncIOTask(VYN_AsyncIOTask *task)
{
    GenericQueue *data = static_cast<GenericQueue *>(task->queue->userdata);
    VYN_LockMutex(data->lock);
    task->queue_next = data->completed;
    data->completed = task;
    VYN_SignalCondition(data->cond);
    VYN_UnlockMutex(data->lock);
}

// Completion queues: creation, collection of outcomes and destruction.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

namespace {

// Unlinks a collected task from its file; hands a pending close over once the file has
// nothing else outstanding. Returns true when the task was the file's close.
bool RetireFromFile(VYN_AsyncIOTask *task)
{
    VYN_AsyncIO *asyncio = task->asyncio;
    const bool is_close = (task->type == VYN_ASYNCIO_TASK_CLOSE);

    VYN_LockMutex(asyncio->lock);
    if (!is_close) {
        if (task->file_prev) {
            task->file_prev->file_next = task->file_next;
        } else {
            asyncio->issued = task->file_next;
        }
        if (task->file_next) {
            task->file_next->file_prev = task->file_prev;
        }
        task->file_prev = task->file_next = nullptr;

        VYN_AsyncIOTask *close = asyncio->closing;
        if (close && !asyncio->issued) {
            if (!asyncio->iface.close(asyncio->userdata, close)) {
                // The close is already counted on its queue, so it must arrive there; the
                // backend's destroy releases what the close could not.
                close->result = VYN_ASYNCIO_FAILURE;
                VYN_CompleteAsyncIOTask(close);
            }
        }
    }
    VYN_UnlockMutex(asyncio->lock);
    return is_close;
}

} // namespace

void VYN_DestroyAsyncIOFile(VYN_AsyncIO *asyncio)
{
    asyncio->iface.destroy(asyncio->userdata);
    VYN_DestroyMutex(asyncio->lock);
    VYN_free(asyncio);
}

bool VYN_CollectAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome, bool wait, int32_t timeoutMS)
{
    VYN_AsyncIOTask *task = wait ? queue->iface.wait_results(queue->userdata, timeoutMS)
                                 : queue->iface.get_results(queue->userdata);
    if (!task) {
        return false;
    }
    VYN_AsyncIO *asyncio = task->asyncio;
    const bool oneshot = asyncio->oneshot;

    VYN_zerop(outcome);
    outcome->asyncio = oneshot ? nullptr : asyncio;
    outcome->type = task->type;
    outcome->result = task->result;
    outcome->buffer = task->buffer;
    outcome->offset = task->offset;
    outcome->bytes_requested = task->requested_size;
    outcome->bytes_transferred = task->result_size;
    outcome->userdata = task->app_userdata;

    const bool was_close = RetireFromFile(task);
    if (was_close) {
        VYN_DestroyAsyncIOFile(asyncio);
    }
    VYN_AddAtomicInt(&queue->tasks_inflight, -1);
    VYN_free(task);

    if (was_close && oneshot) {
        // The close of a whole-file load is the library's own business.
        VYN_zerop(outcome);
        return false;
    }
    return true;
}

VYN_AsyncIOQueue *VYN_CreateAsyncIOQueue(void)
{
    VYN_AsyncIOQueue *queue = static_cast<VYN_AsyncIOQueue *>(VYN_calloc(1, sizeof(VYN_AsyncIOQueue)));
    if (!queue) {
        return nullptr;
    }
    if (!VYN_CreateGenericAsyncIOQueue(queue)) {
        VYN_free(queue);
        return nullptr;
    }
    return queue;
}

bool VYN_GetAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome)
{
    if (!queue) {
        return VYN_SetInvalidParamError("queue");
    }
    if (!outcome) {
        return VYN_SetInvalidParamError("outcome");
    }
    return VYN_CollectAsyncIOResult(queue, outcome, false, 0);
}

bool VYN_WaitAsyncIOResult(VYN_AsyncIOQueue *queue, VYN_AsyncIOOutcome *outcome, int32_t timeoutMS)
{
    if (!queue) {
        return VYN_SetInvalidParamError("queue");
    }
    if (!outcome) {
        return VYN_SetInvalidParamError("outcome");
    }
    return VYN_CollectAsyncIOResult(queue, outcome, true, timeoutMS);
}

void VYN_SignalAsyncIOQueue(VYN_AsyncIOQueue *queue)
{
    if (queue) {
        queue->iface.signal(queue->userdata);
    }
}

void VYN_DestroyAsyncIOQueue(VYN_AsyncIOQueue *queue)
{
    if (!queue) {
        return;
    }
    // Outstanding tasks hold pointers to the queue: collect every one before freeing it.
    while (VYN_GetAtomicInt(&queue->tasks_inflight) > 0) {
        VYN_AsyncIOOutcome outcome;
        if (VYN_CollectAsyncIOResult(queue, &outcome, true, -1)) {
            if (!outcome.asyncio && outcome.type == VYN_ASYNCIO_TASK_READ) {
                VYN_free(outcome.buffer); // a whole-file load nobody will collect
            }
        }
    }
    queue->iface.destroy(queue->userdata);
    VYN_free(queue);
}

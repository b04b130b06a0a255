// Async files: opening, size, issuing reads and writes, and closing.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

namespace {

// Async files are always binary; the text modes of stdio have no meaning at explicit offsets.
const char *StreamModeFor(const char *mode)
{
    // Only exact matches count: "r+" gives "r+b", while "a" or an already binary "rb" gives null,
    // which the opener reports as unsupported.
    static const char *const kModes[][2] = {
        { "r", "rb" }, { "w", "wb" }, { "r+", "r+b" }, { "w+", "w+b" },
    };
    for (const auto &entry : kModes) {
        if (VYN_strcmp(mode, entry[0]) == 0) {
            return entry[1];
        }
    }
    return nullptr;
}

// The record is zeroed, so links, offset, flush and result size start out empty. It is neither
// linked nor counted yet; the caller does both.
VYN_AsyncIOTask *NewTask(VYN_AsyncIO *asyncio, VYN_AsyncIOTaskType type, VYN_AsyncIOQueue *queue, void *userdata)
{
    VYN_AsyncIOTask *task = static_cast<VYN_AsyncIOTask *>(VYN_calloc(1, sizeof(VYN_AsyncIOTask)));
    if (task) {
        task->asyncio = asyncio;
        task->type = type;
        task->queue = queue;
        task->app_userdata = userdata;
    }
    return task;
}

// Called with the file's lock held. A task without file_prev is the head: removing C from C-B-A
// makes B the head, while removing B joins C to A and leaves the head alone.
void UnlinkIssuedLocked(VYN_AsyncIO *asyncio, VYN_AsyncIOTask *task)
{
    if (task->file_prev) {
        task->file_prev->file_next = task->file_next;
    } else {
        asyncio->issued = task->file_next;
    }
    if (task->file_next) {
        task->file_next->file_prev = task->file_prev;
    }
    task->file_prev = task->file_next = nullptr;
}

// Common path of reads and writes. True means the task was accepted and its outcome will arrive on
// `queue`; false means nothing was started and no outcome will come.
bool IssueTransfer(VYN_AsyncIO *asyncio, VYN_AsyncIOTaskType type, void *ptr, uint64_t offset, uint64_t size,
                   VYN_AsyncIOQueue *queue, void *userdata)
{
    if (!asyncio) {
        return VYN_SetInvalidParamError("asyncio");
    }
    if (!ptr) {
        return VYN_SetInvalidParamError("ptr");
    }
    if (!queue) {
        return VYN_SetInvalidParamError("queue");
    }
    VYN_AsyncIOTask *task = NewTask(asyncio, type, queue, userdata);
    if (!task) {
        return false;
    }
    task->offset = offset;
    task->buffer = ptr;
    task->requested_size = size;

    VYN_LockMutex(asyncio->lock);
    // Checked under the same lock that a close takes to set `closing`, so no transfer can slip in
    // behind an accepted close.
    if (asyncio->closing) {
        VYN_UnlockMutex(asyncio->lock);
        VYN_free(task);
        return VYN_SetError("VYN_AsyncIO is closing, can't start new tasks");
    }
    // Linked and counted before the hand-over, because a worker may finish the task as soon as the
    // backend has it.
    task->file_next = asyncio->issued;
    if (asyncio->issued) {
        asyncio->issued->file_prev = task;
    }
    asyncio->issued = task;
    VYN_AddAtomicInt(&queue->tasks_inflight, 1);

    auto op = (type == VYN_ASYNCIO_TASK_READ) ? asyncio->iface.read : asyncio->iface.write;
    // A refused task still belongs to this function, so the link and the count are undone before
    // the lock is released, and then the record is freed.
    if (!op(asyncio->userdata, task)) {
        UnlinkIssuedLocked(asyncio, task);
        VYN_AddAtomicInt(&queue->tasks_inflight, -1);
        VYN_UnlockMutex(asyncio->lock);
        VYN_free(task);
        return false;
    }
    VYN_UnlockMutex(asyncio->lock);
    return true;
}

} // namespace

// Arguments and mode are checked and the pool started before anything is allocated, so those
// failures have nothing to undo. Each later failure releases what was acquired up to that point.
VYN_AsyncIO *VYN_AsyncIOFromFile(const char *file, const char *mode)
{
    if (!file) {
        VYN_SetInvalidParamError("file");
        return nullptr;
    }
    if (!mode) {
        VYN_SetInvalidParamError("mode");
        return nullptr;
    }
    const char *stream_mode = StreamModeFor(mode);
    if (!stream_mode) {
        VYN_SetError("Unsupported file mode");
        return nullptr;
    }
    if (!VYN_StartAsyncIOPool()) {
        return nullptr;
    }
    VYN_AsyncIO *asyncio = static_cast<VYN_AsyncIO *>(VYN_calloc(1, sizeof(VYN_AsyncIO)));
    if (!asyncio) {
        return nullptr;
    }
    asyncio->lock = VYN_CreateMutex();
    if (!asyncio->lock) {
        VYN_free(asyncio);
        return nullptr;
    }
    if (!VYN_CreateGenericAsyncIOFile(asyncio, file, stream_mode)) {
        VYN_DestroyMutex(asyncio->lock);
        VYN_free(asyncio);
        return nullptr;
    }
    return asyncio;
}

// Returns -1 on failure. With the thread-pool backend this waits for the transfer currently
// running on the file, since both take the stream's lock.
int64_t VYN_GetAsyncIOSize(VYN_AsyncIO *asyncio)
{
    if (!asyncio) {
        VYN_SetInvalidParamError("asyncio");
        return -1;
    }
    return asyncio->iface.size(asyncio->userdata);
}

// Returns before the data is there. The task keeps `ptr` itself, so the buffer must stay valid
// until the read has finished.
bool VYN_ReadAsyncIO(VYN_AsyncIO *asyncio, void *ptr, uint64_t offset, uint64_t size, VYN_AsyncIOQueue *queue,
                     void *userdata)
{
    return IssueTransfer(asyncio, VYN_ASYNCIO_TASK_READ, ptr, offset, size, queue, userdata);
}

// The data is not copied at issue time, so the buffer must stay valid and unchanged until the
// write has finished.
bool VYN_WriteAsyncIO(VYN_AsyncIO *asyncio, void *ptr, uint64_t offset, uint64_t size, VYN_AsyncIOQueue *queue,
                      void *userdata)
{
    return IssueTransfer(asyncio, VYN_ASYNCIO_TASK_WRITE, ptr, offset, size, queue, userdata);
}

// With nothing issued, the close goes to the backend now. Otherwise it is only recorded in
// `closing`, to be handed over after the file's other tasks are collected.
bool VYN_CloseAsyncIO(VYN_AsyncIO *asyncio, bool flush, VYN_AsyncIOQueue *queue, void *userdata)
{
    if (!asyncio) {
        return VYN_SetInvalidParamError("asyncio");
    }
    if (!queue) {
        return VYN_SetInvalidParamError("queue");
    }
    VYN_LockMutex(asyncio->lock);
    if (asyncio->closing) {
        VYN_UnlockMutex(asyncio->lock);
        return VYN_SetError("Already closing");
    }
    // Allocated under the lock, after the check, so two closes running together cannot both be
    // accepted.
    VYN_AsyncIOTask *task = NewTask(asyncio, VYN_ASYNCIO_TASK_CLOSE, queue, userdata);
    if (!task) {
        VYN_UnlockMutex(asyncio->lock);
        return false;
    }
    task->flush = flush;
    // From here on new transfers are refused, even while the close itself is still waiting.
    asyncio->closing = task;
    // Counted from acceptance, not hand-over: the queue must outlive a close still waiting
    // for the file's other tasks to be collected.
    VYN_AddAtomicInt(&queue->tasks_inflight, 1);
    // With two reads outstanding, the first test already ends the condition, so the backend is not
    // called and the function returns true. Only a refused hand-over enters the block, which
    // clears `closing` so that the file accepts transfers and another close again.
    if (!asyncio->issued && !asyncio->iface.close(asyncio->userdata, task)) {
        asyncio->closing = nullptr;
        VYN_AddAtomicInt(&queue->tasks_inflight, -1);
        VYN_UnlockMutex(asyncio->lock);
        VYN_free(task);
        return false;
    }
    VYN_UnlockMutex(asyncio->lock);
    return true;
}

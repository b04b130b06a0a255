// The thread-pool backend of async files: an I/O stream that the pool's workers use one
// task at a time.
#include "VYN_internal.h"
#include "io/async/asyncio_internal.h"

namespace {

// Outlives its stream: a close task ends the stream, while the record and its lock stay until
// Destroy.
struct GenericFile {
    VYN_Mutex *lock;        // serialises the workers' use of the stream
    VYN_IOStream *stream;   // null once a close task has run
};

int64_t Size(void *userdata)
{
    GenericFile *data = static_cast<GenericFile *>(userdata);
    VYN_LockMutex(data->lock);
    // Once a close task has run there is no stream to ask, and the answer is -1.
    const int64_t size = data->stream ? VYN_GetIOSize(data->stream) : -1;
    VYN_UnlockMutex(data->lock);
    return size;
}

// Serves read, write and close alike, because the task carries its own type. The file record is
// not needed here: the worker reaches it through the task's asyncio.
bool QueueTask(void *userdata, VYN_AsyncIOTask *task)
{
    (void)userdata;
    return VYN_QueueAsyncIOPoolTask(task);
}

// No task may still be running or waiting on the file, since the lock those tasks take is
// destroyed here.
void Destroy(void *userdata)
{
    GenericFile *data = static_cast<GenericFile *>(userdata);
    // Only reached without a successful close task when its hand-over failed.
    if (data->stream) {
        VYN_CloseIO(data->stream);
    }
    VYN_DestroyMutex(data->lock);
    VYN_free(data);
}

// Runs with the stream's lock held. A failed flush does not prevent the close, but either failure
// makes the result a failure.
void RunClose(GenericFile *data, VYN_AsyncIOTask *task)
{
    bool ok = true;
    if (task->flush && !VYN_FlushIO(data->stream)) {
        ok = false;
    }
    if (!VYN_CloseIO(data->stream)) {
        ok = false;
    }
    // Cleared even when closing failed, so that Destroy does not close the stream a second time
    // and later tasks find it gone.
    data->stream = nullptr;
    task->result = ok ? VYN_ASYNCIO_COMPLETE : VYN_ASYNCIO_FAILURE;
}

void RunTransfer(GenericFile *data, VYN_AsyncIOTask *task)
{
    // Failure is the starting value, so the early return below needs to set nothing more.
    task->result = VYN_ASYNCIO_FAILURE;
    task->result_size = 0;
    // Seeking takes a signed offset. Without the first test, an offset of 2^63 would turn negative
    // in the cast.
    if (task->offset > static_cast<uint64_t>(INT64_MAX) ||
        VYN_SeekIO(data->stream, static_cast<int64_t>(task->offset), VYN_IO_SEEK_SET) < 0) {
        return;
    }
    const size_t size = static_cast<size_t>(task->requested_size);
    if (task->type == VYN_ASYNCIO_TASK_WRITE) {
        const size_t written = VYN_WriteIO(data->stream, task->buffer, size);
        // The count is kept on failure too: 60 bytes written of 100 gives a failure with a result
        // size of 60.
        task->result_size = written;
        if (written == size) {
            task->result = VYN_ASYNCIO_COMPLETE;
        }
    } else {
        const size_t got = VYN_ReadIO(data->stream, task->buffer, size);
        task->result_size = got;
        // A short read at the end of the file is a complete read of what there is.
        if (got == size || VYN_GetIOStatus(data->stream) == VYN_IO_STATUS_EOF) {
            task->result = VYN_ASYNCIO_COMPLETE;
        }
    }
}

} // namespace

// One lock spans both seek and transfer, because the stream has a single position that another
// worker could otherwise move in between.
void VYN_ExecuteAsyncIOTask(VYN_AsyncIOTask *task)
{
    GenericFile *data = static_cast<GenericFile *>(task->asyncio->userdata);
    VYN_LockMutex(data->lock);
    if (!data->stream) {
        task->result = VYN_ASYNCIO_FAILURE;
    } else if (task->type == VYN_ASYNCIO_TASK_CLOSE) {
        RunClose(data, task);
    } else {
        RunTransfer(data, task);
    }
    VYN_UnlockMutex(data->lock);
}

bool VYN_CreateGenericAsyncIOFile(VYN_AsyncIO *asyncio, const char *file, const char *mode)
{
    GenericFile *data = static_cast<GenericFile *>(VYN_calloc(1, sizeof(GenericFile)));
    if (!data) {
        return false;
    }
    data->lock = VYN_CreateMutex();
    if (!data->lock) {
        VYN_free(data);
        return false;
    }
    data->stream = VYN_IOFromFile(file, mode);
    if (!data->stream) {
        VYN_DestroyMutex(data->lock);
        VYN_free(data);
        return false;
    }
    // The record is filled in only after every step has succeeded, so on failure the caller has
    // just its own lock and memory to release.
    asyncio->iface.size = Size;
    asyncio->iface.read = QueueTask;
    asyncio->iface.write = QueueTask;
    asyncio->iface.close = QueueTask;
    asyncio->iface.destroy = Destroy;
    asyncio->userdata = data;
    return true;
}

VYN_Mutex *VYN_GetGenericAsyncIOFileLock(VYN_AsyncIO *asyncio)
{
    return static_cast<GenericFile *>(asyncio->userdata)->lock;
}

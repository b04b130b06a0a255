// Waiting for and detaching threads, and the queries on a thread handle.
#include "VYN_internal.h"
#include "platform/thread/thread_internal.h"

namespace vyn::thread {

int JoinAndFree(VYN_Thread *thread)
{
    pthread_join(thread->handle, nullptr);
    const int status = thread->status;
    FreeObject(thread);
    return status;
}

} // namespace vyn::thread

void VYN_WaitThread(VYN_Thread *thread, int *status)
{
    if (!VYN_ObjectValid(thread, VYN_OBJECT_THREAD)) {
        if (status) {
            *status = -1;
        }
        return;
    }
    VYN_RegisterObject(thread, VYN_OBJECT_THREAD, false);
    const int result = vyn::thread::JoinAndFree(thread);
    if (status) {
        *status = result;
    }
}

void VYN_DetachThread(VYN_Thread *thread)
{
    if (!VYN_ObjectValid(thread, VYN_OBJECT_THREAD)) {
        return;
    }
    // Once the state says DETACHED the thread may free the object at any moment, so take
    // everything needed from it first.
    const pthread_t handle = thread->handle;
    VYN_RegisterObject(thread, VYN_OBJECT_THREAD, false);
    if (VYN_CompareAndSwapAtomicInt(&thread->state, VYN_THREAD_ALIVE, VYN_THREAD_DETACHED)) {
        pthread_detach(handle);
        return;
    }
    if (VYN_GetAtomicInt(&thread->state) == VYN_THREAD_COMPLETE) {
        // Already finished: nobody else will free it.
        vyn::thread::JoinAndFree(thread);
    }
}

VYN_ThreadID VYN_GetThreadID(VYN_Thread *thread)
{
    if (!thread) {
        return VYN_GetCurrentThreadID();
    }
    if (!VYN_ObjectValid(thread, VYN_OBJECT_THREAD)) {
        return 0;
    }
    return thread->threadid;
}

const char *VYN_GetThreadName(VYN_Thread *thread)
{
    if (!VYN_ObjectValid(thread, VYN_OBJECT_THREAD) || !thread->name) {
        return nullptr;
    }
    return VYN_InternThreadString(thread->name);
}

VYN_ThreadState VYN_GetThreadState(VYN_Thread *thread)
{
    if (!VYN_ObjectValid(thread, VYN_OBJECT_THREAD)) {
        return VYN_THREAD_UNKNOWN;
    }
    return static_cast<VYN_ThreadState>(VYN_GetAtomicInt(&thread->state));
}

// The thread object shared by the creation, start, wait and detach code.
#pragma once

#include "VYN_internal.h"

#include <pthread.h>

struct VYN_Thread {
    VYN_ThreadID threadid;      // set by the creator once the system thread exists
    pthread_t handle;           // for join or detach
    int status;                 // the entry function's result; -1 until it returns
    VYN_AtomicInt state;        // VYN_ThreadState: the only hand-over between thread and creator
    char *name;                 // owned copy, or nullptr
    size_t stacksize;           // 0 = system default
    VYN_ThreadFunction entry;
    void *userdata;
};

namespace vyn::thread {

// Starts the system thread for an initialised object; sets the error on failure.
bool StartSystemThread(VYN_Thread *thread);
// Joins a thread that may no longer be registered and frees it; returns its status.
int JoinAndFree(VYN_Thread *thread);
// Frees the object's memory (name and record).
void FreeObject(VYN_Thread *thread);

} // namespace vyn::thread

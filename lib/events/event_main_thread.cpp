// Callbacks queued for the main thread, run by every pump.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

namespace {

// A waiting caller reads this after its semaphore wakes it, to tell a callback that ran from one
// dropped at shutdown.
enum CallState { kPending = 0, kCompleted = 1, kCanceled = 2 };

struct MainThreadCall {
    VYN_MainThreadCallback callback;
    void *userdata;
    std::atomic<int> state{kPending};
    VYN_Semaphore *done; // set when the caller waits; the waiter frees the record
    MainThreadCall *next;
};

VYN_Mutex *calls_lock = nullptr;
// Cleared under calls_lock and checked again under it before a record is linked, so nothing can
// join the list once MainThread_Stop has cleared it.
std::atomic<bool> calls_active{false};
MainThreadCall *calls_head = nullptr;
MainThreadCall *calls_tail = nullptr;

void FreeCall(MainThreadCall *call)
{
    VYN_DestroySemaphore(call->done);
    vyn::Delete(call);
}

// Empties the list in one locked step, so callbacks run without calls_lock held and other threads
// can keep queueing; what they add waits for the next pump.
MainThreadCall *DetachAll()
{
    MutexLock guard(calls_lock);
    MainThreadCall *list = calls_head;
    calls_head = calls_tail = nullptr;
    return list;
}

} // namespace

bool MainThread_Start(void)
{
    calls_lock = VYN_CreateMutex();
    if (!calls_lock) {
        return false;
    }
    calls_active.store(true);
    return true;
}

void MainThread_Stop(void)
{
    {
        MutexLock guard(calls_lock);
        calls_active.store(false);
    }
    MainThreadCall *call = DetachAll();
    while (call) {
        MainThreadCall *next = call->next; // the waiter may free `call` once signalled
        if (call->done) {
            call->state.store(kCanceled);
            VYN_SignalSemaphore(call->done);
        } else {
            FreeCall(call);
        }
        call = next;
    }
    VYN_DestroyMutex(calls_lock);
    calls_lock = nullptr;
}

} // namespace vyn::events

using namespace vyn::events;

void VYN_RunMainThreadCallbacks(void)
{
    if (!calls_active.load()) {
        return;
    }
    MainThreadCall *call = DetachAll();
    while (call) {
        MainThreadCall *next = call->next; // the waiter may free `call` once signalled
        call->callback(call->userdata);
        if (call->done) {
            // The state has to be stored before the signal, because the waiter may read it and
            // free the record as soon as it wakes.
            call->state.store(kCompleted);
            VYN_SignalSemaphore(call->done);
        } else {
            FreeCall(call);
        }
        call = next;
    }
}

// With wait_complete false, a true result for a queued call only means it was queued; shutdown may
// still drop it without running it.
bool VYN_RunOnMainThread(VYN_MainThreadCallback callback, void *userdata, bool wait_complete)
{
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    // A waiting call queued from the main thread would block the thread that has to pump it, so it
    // runs inline there.
    if (VYN_IsMainThread() || !calls_active.load()) {
        callback(userdata);
        return true;
    }

    MainThreadCall *call = vyn::New<MainThreadCall>();
    if (!call) {
        return false;
    }
    call->callback = callback;
    call->userdata = userdata;
    call->done = nullptr;
    call->next = nullptr;
    if (wait_complete) {
        call->done = VYN_CreateSemaphore(0);
        if (!call->done) {
            vyn::Delete(call);
            return false;
        }
    }

    {
        MutexLock guard(calls_lock);
        if (!calls_active.load()) {
            // Shut down meanwhile: nobody will pump any more.
            FreeCall(call);
            callback(userdata);
            return true;
        }
        // Appending at the tail keeps calls in the order they were queued.
        if (calls_tail) {
            calls_tail->next = call;
        } else {
            calls_head = call;
        }
        calls_tail = call;
    }
    Queue_Wake();

    // Tests the parameter and not call->done: without a waiter the pump owns the record and may
    // already have freed it.
    if (!wait_complete) {
        return true;
    }
    VYN_WaitSemaphore(call->done);
    const int state = call->state.load();
    FreeCall(call);
    if (state == kCompleted) {
        return true;
    }
    if (state == kCanceled) {
        return VYN_SetError("Callback canceled");
    }
    return VYN_SetError("Callback timed out");
}

#include "VYN_internal.h"

#include <atomic>
#include <stdlib.h>
#include <string.h>

#include "VYN_main.h"

// The main-callbacks model: the library runs the loop and calls the application back.
//
// Application callbacks never run on two threads at once: every dispatch (draining the
// queue, appevent, appiter) happens under one recursive mutex. The lifecycle watch runs
// on whatever thread posts the event, while holding the event system's watcher lock; it
// must therefore never block on the dispatch mutex (the main thread may hold it and be
// waiting for the watcher lock inside an appiter that pushes an event). When the mutex is
// busy the watch hands the event to the dispatching thread, which delivers it before it
// lets go of the mutex.

namespace {

bool IsLifecycleEvent(uint32_t type)
{
    return type >= VYN_EVENT_TERMINATING && type <= VYN_EVENT_DID_ENTER_FOREGROUND;
}

struct MainCallbacks {
    std::atomic<int> result{ VYN_APP_CONTINUE };
    void *appstate = nullptr;
    VYN_AppIterate_func appiter = nullptr;
    VYN_AppEvent_func appevent = nullptr;
    VYN_AppQuit_func appquit = nullptr;

    // Set by the "VYN_MAIN_CALLBACK_RATE" callback, which may run on any thread.
    std::atomic<uint64_t> interval_ns{ 0 };
    std::atomic<bool> wait_mode{ false };

    VYN_Mutex *dispatch_lock = nullptr; // held while any application callback runs
    VYN_Mutex *handoff_lock = nullptr;  // guards the handed-off events; never held across calls
    VYN_Event *handoff = nullptr;
    int handoff_count = 0;
    int handoff_capacity = 0;
    bool dispatching = false;           // guarded by dispatch_lock: the watch may deliver
};

MainCallbacks g_app;

void UpdateResult(VYN_AppResult value)
{
    int expected = VYN_APP_CONTINUE;
    g_app.result.compare_exchange_strong(expected, int(value));
}

bool Continuing()
{
    return g_app.result.load() == VYN_APP_CONTINUE;
}

// The callers below hold dispatch_lock.
void DeliverEvent(VYN_Event *event)
{
    if (Continuing()) {
        UpdateResult(g_app.appevent(g_app.appstate, event));
    }
}

void DeliverLifecycleEvent(VYN_Event *event)
{
    DeliverEvent(event);
    if (event->type == VYN_EVENT_TERMINATING) {
        UpdateResult(VYN_APP_SUCCESS);
    }
}

void DeliverHandedOff()
{
    for (;;) {
        VYN_Event event;
        VYN_LockMutex(g_app.handoff_lock);
        const bool have = g_app.handoff_count > 0;
        if (have) {
            event = g_app.handoff[0];
            --g_app.handoff_count;
            memmove(g_app.handoff, g_app.handoff + 1, size_t(g_app.handoff_count) * sizeof(VYN_Event));
        }
        VYN_UnlockMutex(g_app.handoff_lock);
        if (!have) {
            return;
        }
        DeliverLifecycleEvent(&event);
    }
}

void DrainQueue()
{
    VYN_Event events[16];
    int count;
    while ((count = VYN_PeepEvents(events, 16, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST)) > 0) {
        for (int i = 0; i < count; ++i) {
            // Lifecycle events already reached the application through the watch.
            if (!IsLifecycleEvent(events[i].type)) {
                DeliverEvent(&events[i]);
            }
            DeliverHandedOff();
        }
    }
}

bool HasHandedOff()
{
    VYN_LockMutex(g_app.handoff_lock);
    const bool have = g_app.handoff_count > 0;
    VYN_UnlockMutex(g_app.handoff_lock);
    return have;
}

// Releases the dispatch mutex; an event handed off while this thread was finishing is
// delivered here unless another thread has taken the mutex (that thread delivers it).
void EndDispatch()
{
    VYN_UnlockMutex(g_app.dispatch_lock);
    while (HasHandedOff() && VYN_TryLockMutex(g_app.dispatch_lock)) {
        if (g_app.dispatching) {
            DeliverHandedOff();
        }
        VYN_UnlockMutex(g_app.dispatch_lock);
    }
}

bool HandOff(const VYN_Event *event)
{
    VYN_LockMutex(g_app.handoff_lock);
    bool ok = true;
    if (g_app.handoff_count == g_app.handoff_capacity) {
        const int capacity = g_app.handoff_capacity ? g_app.handoff_capacity * 2 : 8;
        void *grown = VYN_realloc(g_app.handoff, size_t(capacity) * sizeof(VYN_Event));
        if (grown) {
            g_app.handoff = static_cast<VYN_Event *>(grown);
            g_app.handoff_capacity = capacity;
        } else {
            ok = false;
        }
    }
    if (ok) {
        g_app.handoff[g_app.handoff_count++] = *event;
    }
    VYN_UnlockMutex(g_app.handoff_lock);
    return ok;
}

bool VYNCALL LifecycleWatch(void *userdata, VYN_Event *event)
{
    (void)userdata;
    if (!IsLifecycleEvent(event->type)) {
        return true;
    }
    if (VYN_TryLockMutex(g_app.dispatch_lock)) {
        if (g_app.dispatching) {
            // Deliver what the application would have seen first, in order.
            DeliverHandedOff();
            DrainQueue();
            DeliverLifecycleEvent(event);
        }
        EndDispatch();
    } else if (HandOff(event)) {
        // The mutex may have been released between the attempt and the hand-off.
        if (VYN_TryLockMutex(g_app.dispatch_lock)) {
            if (g_app.dispatching) {
                DeliverHandedOff();
            }
            EndDispatch();
        }
    }
    return true;
}

void VYNCALL MainCallbackRateChanged(void *userdata, const char *name, const char *oldValue, const char *newValue)
{
    (void)userdata;
    (void)name;
    (void)oldValue;
    if (!newValue) {
        g_app.wait_mode.store(false);
        g_app.interval_ns.store(0);
    } else if (strcmp(newValue, "waitevent") == 0) {
        g_app.wait_mode.store(true);
        g_app.interval_ns.store(0);
    } else {
        const double rate = strtod(newValue, nullptr);
        g_app.wait_mode.store(false);
        g_app.interval_ns.store(rate > 0.0 ? uint64_t(1e9 / rate) : 0);
    }
}

void RunLoop()
{
    uint64_t interval = g_app.interval_ns.load();
    uint64_t deadline = interval ? VYN_GetTicksNS() + interval : 0;
    for (;;) {
        if (g_app.wait_mode.load()) {
            VYN_WaitEvent(nullptr);
        } else {
            VYN_PumpEvents();
        }

        VYN_LockMutex(g_app.dispatch_lock);
        DeliverHandedOff();
        DrainQueue();
        if (Continuing()) {
            UpdateResult(g_app.appiter(g_app.appstate));
        }
        DeliverHandedOff();
        EndDispatch();

        if (!Continuing()) {
            break;
        }

        interval = g_app.interval_ns.load();
        if (interval) {
            uint64_t now = VYN_GetTicksNS();
            if (now < deadline) {
                VYN_DelayPrecise(deadline - now);
                now = deadline;
            }
            deadline = now + interval;
        } else {
            deadline = 0;
        }
    }
}

void DestroyLocks()
{
    VYN_DestroyMutex(g_app.dispatch_lock);
    VYN_DestroyMutex(g_app.handoff_lock);
    g_app.dispatch_lock = nullptr;
    g_app.handoff_lock = nullptr;
    VYN_free(g_app.handoff);
    g_app.handoff = nullptr;
    g_app.handoff_count = 0;
    g_app.handoff_capacity = 0;
}

} // namespace

int VYN_EnterAppMainCallbacks(int argc, char *argv[], VYN_AppInit_func appinit, VYN_AppIterate_func appiter,
                              VYN_AppEvent_func appevent, VYN_AppQuit_func appquit)
{
    g_app.appiter = appiter;
    g_app.appevent = appevent;
    g_app.appquit = appquit;
    g_app.appstate = nullptr;
    g_app.interval_ns.store(0);
    g_app.wait_mode.store(false);
    g_app.result.store(VYN_APP_CONTINUE);
    UpdateResult(appinit(&g_app.appstate, argc, argv));

    bool watching = false;
    if (Continuing()) {
        g_app.dispatch_lock = VYN_CreateMutex();
        g_app.handoff_lock = VYN_CreateMutex();
        g_app.dispatching = true;
        if (!g_app.dispatch_lock || !g_app.handoff_lock || !VYN_InitSubSystem(VYN_INIT_EVENTS) ||
            !(watching = VYN_AddEventWatch(LifecycleWatch, nullptr))) {
            UpdateResult(VYN_APP_FAILURE);
        } else {
            VYN_AddHintCallback("VYN_MAIN_CALLBACK_RATE", MainCallbackRateChanged, nullptr);
            RunLoop();
            VYN_RemoveHintCallback("VYN_MAIN_CALLBACK_RATE", MainCallbackRateChanged, nullptr);
        }
    }

    if (watching) {
        VYN_RemoveEventWatch(LifecycleWatch, nullptr);
    }
    const VYN_AppResult result = VYN_AppResult(g_app.result.load());
    if (g_app.dispatch_lock) {
        // A watch still running on another thread finishes before appquit, and does
        // nothing afterwards.
        VYN_LockMutex(g_app.dispatch_lock);
        g_app.dispatching = false;
        VYN_UnlockMutex(g_app.dispatch_lock);
    }
    if (appquit) {
        appquit(g_app.appstate, result);
    }
    g_app.appstate = nullptr;
    VYN_Quit();
    DestroyLocks();
    g_app.dispatching = false;
    return result == VYN_APP_FAILURE ? 1 : 0;
}

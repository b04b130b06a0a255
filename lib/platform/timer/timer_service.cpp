// Callback timers, all run on one "VYNTimer" thread.
//
// Hand-over between callers and the thread: new records go onto the pending list and
// finished ones come back on the free list, both guarded by a spinlock held only for list
// splicing. The list sorted by deadline belongs to the timer thread alone. The ID map lets
// VYN_RemoveTimer find a record; cancellation is an atomic flag the thread checks before it
// calls the callback, so removal never waits for a running callback.
#include "VYN_internal.h"

#include <atomic>

namespace {

constexpr uint64_t kNsPerMs = 1000000ull;

struct TimerRecord {
    VYN_TimerID id = 0;
    VYN_TimerCallback callback_ms = nullptr;
    VYN_NSTimerCallback callback_ns = nullptr;
    void *userdata = nullptr;
    uint64_t interval = 0;   // ns
    uint64_t scheduled = 0;  // absolute ns ticks of the next firing
    std::atomic<int> canceled{0};
    TimerRecord *next = nullptr;
};

struct TimerMapNode {
    VYN_TimerID id;
    TimerRecord *timer;
    TimerMapNode *next;
};

struct TimerService {
    VYN_InitState init;
    VYN_Thread *thread;
    std::atomic<VYN_Mutex *> map_lock;  // guards map; read by VYN_RemoveTimer before any start
    TimerMapNode *map;    // newest first
    VYN_SpinLock list_lock;  // guards pending and free_list
    VYN_Semaphore *wakeup;
    TimerRecord *pending;    // newest first
    TimerRecord *free_list;
    std::atomic<int> active;
    TimerRecord *timers;     // sorted by scheduled; timer thread only
};

TimerService g_service{};

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    return (b > ~0ull - a) ? ~0ull : a + b;
}

// Keeps the list sorted and stable: the record goes after every record due no later.
void InsertSorted(TimerRecord *timer)
{
    TimerRecord **link = &g_service.timers;
    while (*link && (*link)->scheduled <= timer->scheduled) {
        link = &(*link)->next;
    }
    timer->next = *link;
    *link = timer;
}

TimerRecord *ReverseList(TimerRecord *list)
{
    TimerRecord *reversed = nullptr;
    while (list) {
        TimerRecord *next = list->next;
        list->next = reversed;
        reversed = list;
        list = next;
    }
    return reversed;
}

// Runs every due timer; returns the wait until the next deadline, or ~0 when idle.
uint64_t RunDueTimers(TimerRecord **finished)
{
    const uint64_t now = VYN_GetTicksNS();
    while (TimerRecord *timer = g_service.timers) {
        if (now < timer->scheduled) {
            return timer->scheduled - now;
        }
        g_service.timers = timer->next;

        uint64_t interval = 0;
        if (!timer->canceled.load()) {
            if (timer->callback_ms) {
                const uint32_t ms = static_cast<uint32_t>(timer->interval / kNsPerMs);
                interval = static_cast<uint64_t>(timer->callback_ms(timer->userdata, timer->id, ms)) * kNsPerMs;
            } else {
                interval = timer->callback_ns(timer->userdata, timer->id, timer->interval);
            }
        }
        if (interval > 0) {
            timer->interval = interval;
            timer->scheduled = SaturatingAdd(now, interval);
            InsertSorted(timer);
        } else {
            timer->canceled.store(1);
            timer->next = *finished;
            *finished = timer;
        }
    }
    return ~0ull;
}

int VYNCALL TimerThread(void *)
{
    TimerRecord *finished = nullptr;
    for (;;) {
        VYN_LockSpinlock(&g_service.list_lock);
        TimerRecord *arrived = g_service.pending;
        g_service.pending = nullptr;
        if (finished) {
            TimerRecord *tail = finished;
            while (tail->next) {
                tail = tail->next;
            }
            tail->next = g_service.free_list;
            g_service.free_list = finished;
            finished = nullptr;
        }
        VYN_UnlockSpinlock(&g_service.list_lock);

        // The pending list is newest first; insert oldest first so equal deadlines keep
        // the order in which the timers were added.
        arrived = ReverseList(arrived);
        while (arrived) {
            TimerRecord *next = arrived->next;
            InsertSorted(arrived);
            arrived = next;
        }

        if (!g_service.active.load()) {
            break;
        }

        const uint64_t started = VYN_GetTicksNS();
        uint64_t wait = RunDueTimers(&finished);
        if (wait != ~0ull) {
            const uint64_t spent = VYN_GetTicksNS() - started;
            wait = (wait > spent) ? wait - spent : 0;
        }

        int32_t timeout_ms = -1;
        if (wait != ~0ull) {
            // The semaphore counts in milliseconds: round up so a wake-up is never early
            // (an early one would only spin on try-waits until the deadline).
            const uint64_t ms = (wait + kNsPerMs - 1) / kNsPerMs;
            timeout_ms = (ms > 0x7FFFFFFFull) ? 0x7FFFFFFF : static_cast<int32_t>(ms);
        }
        VYN_WaitSemaphoreTimeout(g_service.wakeup, timeout_ms);
    }
    return 0;
}

void FreeRecords(TimerRecord *list)
{
    while (list) {
        TimerRecord *next = list->next;
        vyn::Delete(list);
        list = next;
    }
}

void DestroyServiceObjects()
{
    if (g_service.wakeup) {
        VYN_DestroySemaphore(g_service.wakeup);
        g_service.wakeup = nullptr;
    }
    if (VYN_Mutex *lock = g_service.map_lock.exchange(nullptr)) {
        VYN_DestroyMutex(lock);
    }
}

bool StartTimerService()
{
    if (!VYN_ShouldInit(&g_service.init)) {
        return true;  // already running
    }
    g_service.map_lock.store(VYN_CreateMutex());
    if (g_service.map_lock.load()) {
        g_service.wakeup = VYN_CreateSemaphore(0);
    }
    if (g_service.wakeup) {
        g_service.active.store(1);
        g_service.thread = VYN_CreateThread(TimerThread, "VYNTimer", nullptr);
    }
    if (!g_service.thread) {
        g_service.active.store(0);
        DestroyServiceObjects();
        VYN_SetInitialized(&g_service.init, false);
        return false;
    }
    VYN_SetInitialized(&g_service.init, true);
    return true;
}

// Drops the map node of a recycled record, so its old ID no longer finds it.
void DropMapEntry(VYN_TimerID id)
{
    VYN_Mutex *lock = g_service.map_lock.load();
    VYN_LockMutex(lock);
    for (TimerMapNode **link = &g_service.map; *link; link = &(*link)->next) {
        if ((*link)->id == id) {
            TimerMapNode *node = *link;
            *link = node->next;
            VYN_free(node);
            break;
        }
    }
    VYN_UnlockMutex(lock);
}

VYN_TimerID AddTimerInternal(uint64_t interval, VYN_TimerCallback callback_ms, VYN_NSTimerCallback callback_ns,
                             void *userdata)
{
    if (!StartTimerService()) {
        return 0;
    }

    VYN_LockSpinlock(&g_service.list_lock);
    TimerRecord *timer = g_service.free_list;
    if (timer) {
        g_service.free_list = timer->next;
    }
    VYN_UnlockSpinlock(&g_service.list_lock);

    if (timer) {
        DropMapEntry(timer->id);
    } else {
        timer = vyn::New<TimerRecord>();
        if (!timer) {
            return 0;
        }
    }

    timer->id = VYN_NextObjectID();
    timer->callback_ms = callback_ms;
    timer->callback_ns = callback_ns;
    timer->userdata = userdata;
    timer->interval = interval;
    timer->scheduled = SaturatingAdd(VYN_GetTicksNS(), interval);
    timer->canceled.store(0);
    timer->next = nullptr;

    TimerMapNode *node = static_cast<TimerMapNode *>(VYN_malloc(sizeof(TimerMapNode)));
    if (!node) {
        vyn::Delete(timer);
        return 0;
    }
    node->id = timer->id;
    node->timer = timer;

    VYN_Mutex *lock = g_service.map_lock.load();
    VYN_LockMutex(lock);
    node->next = g_service.map;
    g_service.map = node;
    VYN_UnlockMutex(lock);

    const VYN_TimerID id = timer->id;  // the thread may finish and recycle the record at once
    VYN_LockSpinlock(&g_service.list_lock);
    timer->next = g_service.pending;
    g_service.pending = timer;
    VYN_UnlockSpinlock(&g_service.list_lock);

    VYN_SignalSemaphore(g_service.wakeup);
    return id;
}

} // namespace

VYN_TimerID VYN_AddTimer(uint32_t interval, VYN_TimerCallback callback, void *userdata)
{
    if (!callback) {
        VYN_SetInvalidParamError("callback");
        return 0;
    }
    return AddTimerInternal(static_cast<uint64_t>(interval) * kNsPerMs, callback, nullptr, userdata);
}

VYN_TimerID VYN_AddTimerNS(uint64_t interval, VYN_NSTimerCallback callback, void *userdata)
{
    if (!callback) {
        VYN_SetInvalidParamError("callback");
        return 0;
    }
    return AddTimerInternal(interval, nullptr, callback, userdata);
}

bool VYN_RemoveTimer(VYN_TimerID id)
{
    if (id == 0) {
        return VYN_SetInvalidParamError("id");
    }
    VYN_Mutex *lock = g_service.map_lock.load();
    if (!lock) {
        return VYN_SetError("Timer not found");  // the service is not running: no timers exist
    }

    TimerMapNode *found = nullptr;
    bool canceled_now = false;
    VYN_LockMutex(lock);
    for (TimerMapNode **link = &g_service.map; *link; link = &(*link)->next) {
        if ((*link)->id == id) {
            found = *link;
            *link = found->next;
            break;
        }
    }
    if (found) {
        int expected = 0;
        canceled_now = found->timer->canceled.compare_exchange_strong(expected, 1);
    }
    VYN_UnlockMutex(lock);
    VYN_free(found);

    if (!canceled_now) {
        return VYN_SetError("Timer not found");
    }
    return true;
}

void VYN_QuitTimers(void)
{
    if (!VYN_ShouldQuit(&g_service.init)) {
        return;
    }
    g_service.active.store(0);
    VYN_SignalSemaphore(g_service.wakeup);
    VYN_WaitThread(g_service.thread, nullptr);
    g_service.thread = nullptr;

    // The thread's last pass moved everything into the sorted list and the free list;
    // a pending record can remain only if an add raced with shutdown.
    FreeRecords(g_service.timers);
    g_service.timers = nullptr;
    FreeRecords(g_service.free_list);
    g_service.free_list = nullptr;
    FreeRecords(g_service.pending);
    g_service.pending = nullptr;
    while (TimerMapNode *node = g_service.map) {
        g_service.map = node->next;
        VYN_free(node);
    }
    DestroyServiceObjects();
    VYN_SetInitialized(&g_service.init, false);
}

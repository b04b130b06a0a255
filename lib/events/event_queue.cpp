// The process-wide event queue: a linked list of recycled entries under one mutex.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

namespace {

// Stores events in a doubly linked list and lets threads add, peek, take, filter and flush them
// under one lock. Adding moves an event's temporary strings from the posting thread into the
// entry, and cutting moves them on to the thread that removes it. Cut entries go to a spare list
// for reuse and are freed when the queue stops. Adding a real event also wakes a waiting thread,
// through the platform hook if one is set and otherwise through a semaphore. Sentinels are counted
// separately so that pollers can find the end of a batch.
constexpr int kMaxQueuedEvents = 65535;

struct Entry {
    VYN_Event event;
    TempList memory; // temporary blocks carried by this event
    Entry *prev;
    Entry *next;
};

struct Queue {
    // Guards the list, the spare list and the counters; created by Queue_Start and destroyed by
    // Queue_Stop.
    VYN_Mutex *lock = nullptr;
    std::atomic<bool> active{false};
    std::atomic<int> count{0};
    int max_count = 0;
    // Must match the number of sentinel entries in the list; Queue_Peep relies on it to recognise
    // the last one.
    std::atomic<int> sentinels{0};
    Entry *head = nullptr;
    Entry *tail = nullptr;
    // Recycled entries, linked through next only.
    Entry *spare = nullptr;
};

Queue queue;

// Semaphore of the default wait (no platform wait installed); a wake is coalesced while one
// is already outstanding so the count stays small however many events are pushed.
std::atomic<VYN_Semaphore *> wake_sem{nullptr};
std::atomic<bool> wake_pending{false};

void SignalDefaultWake()
{
    // Checked first: the flag stays set between waits, and a plain load is far cheaper than
    // the exchange on every push.
    if (!wake_pending.load(std::memory_order_relaxed) && !wake_pending.exchange(true)) {
        VYN_SignalSemaphore(wake_sem.load());
    }
}

// The counters change only under the queue lock and are read without it: a load and a store
// keep them exact without a locked read-modify-write per event.
int Bump(std::atomic<int> &counter, int delta)
{
    const int value = counter.load(std::memory_order_relaxed) + delta;
    counter.store(value, std::memory_order_release);
    return value;
}

// Unlinks an entry and recycles it; its temporary blocks go to the calling thread.
void CutEntry(Entry *entry)
{
    if (entry->prev) {
        entry->prev->next = entry->next;
    } else {
        queue.head = entry->next;
    }
    if (entry->next) {
        entry->next->prev = entry->prev;
    } else {
        queue.tail = entry->prev;
    }
    // Must run while the entry still holds its event, since the type decides whether the sentinel
    // count drops.
    if (entry->event.type == VYN_EVENT_POLL_SENTINEL) {
        Bump(queue.sentinels, -1);
    }
    TempMemory_GiveToThread(&entry->memory);
    entry->prev = nullptr;
    entry->next = queue.spare;
    queue.spare = entry;
    Bump(queue.count, -1);
}

// The caller holds the queue lock. On failure nothing is claimed, so the event's temporary blocks
// still belong to the posting thread.
bool AddOne(const VYN_Event *event)
{
    const int count = queue.count.load();
    if (count >= kMaxQueuedEvents) {
        VYN_SetError("Event queue is full (%d events)", count);
        return false;
    }
    Entry *entry = queue.spare;
    if (entry) {
        queue.spare = entry->next;
    } else {
        entry = static_cast<Entry *>(VYN_malloc(sizeof(Entry)));
        if (!entry) {
            return false;
        }
    }
    if (log_level.load(std::memory_order_relaxed) > 0) {
        Log_Event(event);
    }
    entry->event = *event;
    // The entry comes from malloc or the spare list, so no constructor has set this up.
    entry->memory = TempList{};
    if (event->type == VYN_EVENT_POLL_SENTINEL) {
        Bump(queue.sentinels, 1);
    }
    const void *fields[2];
    const int n = TempMemory_EventPointers(&entry->event, fields);
    for (int i = 0; i < n; ++i) {
        // Only the ownership moves, not the address, so the pointers copied into the entry stay
        // valid after the poster pumps again.
        TempMemory_Claim(&entry->memory, fields[i]);
    }
    entry->next = nullptr;
    entry->prev = queue.tail;
    if (queue.tail) {
        queue.tail->next = entry;
    } else {
        queue.head = entry;
    }
    queue.tail = entry;
    const int now = Bump(queue.count, 1);
    // High-water mark, reported by Queue_Stop when statistics are requested.
    if (now > queue.max_count) {
        queue.max_count = now;
    }
    return true;
}

void FreeEntryList(Entry *entry)
{
    while (entry) {
        Entry *next = entry->next;
        VYN_free(entry);
        entry = next;
    }
}

} // namespace

bool Queue_Start(void)
{
    if (!queue.lock) {
        queue.lock = VYN_CreateMutex();
        if (!queue.lock) {
            return false;
        }
    }
    if (!wake_sem.load()) {
        VYN_Semaphore *sem = VYN_CreateSemaphore(0);
        if (!sem) {
            // Undone so that a failed start leaves no lock, which makes a later Queue_Stop return
            // at once.
            VYN_DestroyMutex(queue.lock);
            queue.lock = nullptr;
            return false;
        }
        wake_sem.store(sem);
    }
    wake_pending.store(false);
    queue.active.store(true);
    return true;
}

void Queue_Stop(void)
{
    if (!queue.lock) {
        return;
    }
    // Read before locking: hint callbacks run under the hint lock and may reach the queue.
    const char *stats = VYN_GetHint("VYN_EVENT_QUEUE_STATISTICS");
    const bool log_stats = stats && VYN_atoi(stats) != 0;
    {
        MutexLock guard(queue.lock);
        queue.active.store(false);
        if (log_stats) {
            VYN_Log("VYN EVENT QUEUE: Maximum events in-flight: %d", queue.max_count);
        }
        // Pending strings pass to the stopping thread before their entries are freed, or they
        // would leak. Spare entries need no such pass, as CutEntry has already emptied them.
        for (Entry *entry = queue.head; entry; entry = entry->next) {
            TempMemory_GiveToThread(&entry->memory);
        }
        FreeEntryList(queue.head);
        FreeEntryList(queue.spare);
        queue.head = queue.tail = queue.spare = nullptr;
        queue.count.store(0);
        queue.sentinels.store(0);
        queue.max_count = 0;
        // Destroyed under the lock, so an adder that still holds it cannot signal a freed semaphore.
        VYN_DestroySemaphore(wake_sem.exchange(nullptr));
    }
    VYN_DestroyMutex(queue.lock);
    queue.lock = nullptr;
}

bool Queue_IsActive(void)
{
    return queue.active.load();
}

int Queue_SentinelsPending(void)
{
    return queue.sentinels.load();
}

// Returns how many events were added, copied or counted, or -1 if the queue is stopped or an add
// has no array. With null events the other actions only count matches and remove nothing, even for
// VYN_GETEVENT.
int Queue_Peep(VYN_Event *events, int numevents, VYN_EventAction action, uint32_t minType,
               uint32_t maxType, bool include_last_sentinel)
{
    int used = 0;
    bool wake = false;
    {
        MutexLock guard(queue.lock);
        if (!queue.active.load()) {
            if (action == VYN_GETEVENT) {
                VYN_SetError("The event system has been shut down");
            }
            return -1;
        }

        if (action == VYN_ADDEVENT) {
            if (!events) {
                VYN_SetInvalidParamError("events");
                return -1;
            }
            for (int i = 0; i < numevents; ++i) {
                if (AddOne(&events[i])) {
                    ++used;
                    // The wait loop pushes sentinels itself; waking for them would spin.
                    wake |= events[i].type != VYN_EVENT_POLL_SENTINEL;
                }
            }
            // The default semaphore is signalled while the lock is held, since Queue_Stop destroys
            // it under that lock.
            if (wake && !VYN_event_hooks.platform_wake.load()) {
                SignalDefaultWake();
            }
        } else {
            // The loop below stores an event before it checks the limit, so an empty array must be
            // turned away first.
            if (events && numevents <= 0) {
                return 0;
            }
            Entry *next = nullptr;
            for (Entry *entry = queue.head; entry; entry = next) {
                next = entry->next;
                const uint32_t type = entry->event.type;
                if (type < minType || type > maxType) {
                    continue;
                }
                if (type == VYN_EVENT_POLL_SENTINEL) {
                    // Decided before CutEntry lowers the count. Take one event from sentinel, key,
                    // sentinel: the first sentinel is cut without counting because two are queued,
                    // the key then overwrites its slot, and 1 is returned. The next call finds one
                    // sentinel left and counts it if asked to.
                    const bool counts = include_last_sentinel && queue.sentinels.load() == 1;
                    if (events) {
                        events[used] = entry->event;
                        if (action == VYN_GETEVENT) {
                            CutEntry(entry);
                        }
                    }
                    if (counts) {
                        ++used;
                        if (events && used >= numevents) {
                            break;
                        }
                    }
                    continue;
                }
                if (events) {
                    // Copied out before the cut, which puts the entry on the spare list and hands
                    // its strings to this thread.
                    events[used] = entry->event;
                    if (action == VYN_GETEVENT) {
                        CutEntry(entry);
                    }
                    if (++used >= numevents) {
                        break;
                    }
                } else {
                    ++used;
                }
            }
        }
    }
    // The platform hook runs once per call, however many events were added, and after this call
    // has released its guard.
    if (wake) {
        if (auto platform_wake = VYN_event_hooks.platform_wake.load()) {
            platform_wake();
        }
    }
    return used;
}

// Moves the end-of-batch mark behind everything queued so far. It adds directly and wakes nobody.
void Queue_RequeueSentinel(void)
{
    MutexLock guard(queue.lock);
    if (!queue.active.load()) {
        return;
    }
    if (queue.sentinels.load(std::memory_order_relaxed) != 0) {
        for (Entry *entry = queue.head; entry; entry = entry->next) {
            if (entry->event.type == VYN_EVENT_POLL_SENTINEL) {
                // Cutting first frees a place: with 65535 entries queued the count drops to 65534,
                // and AddOne reuses this same entry without allocating.
                CutEntry(entry);
                break;
            }
        }
    }
    VYN_Event sentinel;
    VYN_zero(sentinel);
    sentinel.type = VYN_EVENT_POLL_SENTINEL;
    sentinel.common.timestamp = VYN_GetTicksNS();
    AddOne(&sentinel);
}

// Lets a poll with a null event consume the end-of-batch mark; a sentinel behind a real event is
// left alone.
bool Queue_RemoveHeadSentinel(void)
{
    MutexLock guard(queue.lock);
    if (queue.active.load() && queue.head && queue.head->event.type == VYN_EVENT_POLL_SENTINEL) {
        CutEntry(queue.head);
        return true;
    }
    return false;
}

// Runs the filter with the queue lock held and cuts the events it refuses. Sentinels are not shown
// to it, and edits it makes to an event stay in the queue.
void Queue_Filter(VYN_EventFilter filter, void *userdata)
{
    MutexLock guard(queue.lock);
    if (!queue.active.load()) {
        return;
    }
    // Stop at the entry that was last when we started: the filter may push.
    Entry *last = queue.tail;
    Entry *next = nullptr;
    for (Entry *entry = queue.head; entry; entry = next) {
        const bool was_last = entry == last;
        next = entry->next;
        if (entry->event.type != VYN_EVENT_POLL_SENTINEL && !filter(userdata, &entry->event)) {
            CutEntry(entry);
        }
        if (was_last) {
            break;
        }
    }
}

void Queue_RemoveWindowEvents(uint32_t type, uint32_t windowID)
{
    MutexLock guard(queue.lock);
    if (!queue.active.load()) {
        return;
    }
    Entry *next = nullptr;
    for (Entry *entry = queue.head; entry; entry = next) {
        next = entry->next;
        // The type is compared first because the window fields mean something only for window
        // events, so callers must pass such a type.
        if (entry->event.type == type && entry->event.window.windowID == windowID) {
            CutEntry(entry);
        }
    }
}

// Wakes a waiter without queueing anything. The lock keeps Queue_Stop from destroying the
// semaphore between the check and the signal.
void Queue_Wake(void)
{
    if (auto wake = VYN_event_hooks.platform_wake.load()) {
        wake();
        return;
    }
    MutexLock guard(queue.lock);
    if (wake_sem.load()) {
        SignalDefaultWake();
    }
}

void Queue_WaitForActivity(int64_t timeoutNS)
{
    if (auto wait = VYN_event_hooks.platform_wait.load()) {
        wait(timeoutNS);
        return;
    }
    VYN_Semaphore *sem = wake_sem.load();
    if (!sem) {
        return;
    }
    int32_t ms = -1;
    if (timeoutNS >= 0) {
        // Round up so a short remainder still sleeps instead of spinning.
        const int64_t rounded = (timeoutNS + VYN_NS_PER_MS - 1) / VYN_NS_PER_MS;
        ms = rounded > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rounded);
    }
    VYN_WaitSemaphoreTimeout(sem, ms);
    // Cleared before the caller looks at the queue again. A push that skipped its signal because
    // the flag was still set had already linked its event, so the next peep finds it.
    wake_pending.store(false);
}

} // namespace vyn::events

using namespace vyn::events;

// Null until Queue_Start has run, so Signals_Install has to come after it.
VYN_Semaphore *VYN_GetEventWakeSemaphore(void)
{
    return wake_sem.load();
}

int VYN_PeepEvents(VYN_Event *events, int numevents, VYN_EventAction action, uint32_t minType,
                   uint32_t maxType)
{
    // Sentinels are not counted here, but a get still removes those it passes and may leave one in
    // a slot beyond the returned count.
    return Queue_Peep(events, numevents, action, minType, maxType, false);
}

bool VYN_HasEvent(uint32_t type)
{
    return VYN_HasEvents(type, type);
}

bool VYN_HasEvents(uint32_t minType, uint32_t maxType)
{
    return Queue_Peep(nullptr, 0, VYN_PEEKEVENT, minType, maxType, false) > 0;
}

void VYN_FlushEvent(uint32_t type)
{
    VYN_FlushEvents(type, type);
}

// Unlike a peep, this treats sentinels as ordinary entries. Disabling the sentinel type therefore
// clears pending ones, and the next poll pumps again.
void VYN_FlushEvents(uint32_t minType, uint32_t maxType)
{
    MutexLock guard(queue.lock);
    if (!queue.active.load()) {
        return;
    }
    Entry *next = nullptr;
    for (Entry *entry = queue.head; entry; entry = next) {
        next = entry->next;
        const uint32_t type = entry->event.type;
        if (type >= minType && type <= maxType) {
            CutEntry(entry);
        }
    }
}

// Stamps the event, offers it to the filter and watchers, then queues a copy. The filter and
// watchers get the caller's own event, so their changes are queued too.
bool VYN_PushEvent(VYN_Event *event)
{
    if (!event) {
        return VYN_SetInvalidParamError("event");
    }
    if (event->common.timestamp == 0) {
        event->common.timestamp = VYN_GetTicksNS();
    }
    if (event->type != VYN_EVENT_POLL_SENTINEL && !Watchers_Dispatch(event)) {
        // Dropped: its temporary strings would otherwise wait for a pump that may never come
        // on this thread.
        TempMemory_FreeEventBlocks(event);
        // A filtered event is not an error; clearing the message lets callers tell this false from
        // a failed add.
        VYN_ClearError();
        return false;
    }
    if (Queue_Peep(event, 1, VYN_ADDEVENT, 0, 0, false) != 1) {
        // AddOne claims blocks only on success, so after a failure they are still in this thread's
        // list.
        TempMemory_FreeEventBlocks(event);
        return false;
    }
    return true;
}

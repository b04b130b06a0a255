// The event filter and watchers, and the two internal window-event watch lists.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

namespace {

// Lets callbacks see each pushed event before it is queued, and lets one filter refuse it. Each
// list holds its lock for the whole dispatch, so changes from other threads wait until the
// callbacks return. Watchers may add or remove entries during a dispatch, and removals are then
// only marked and cleaned up afterwards. Setting the filter also applies it to events already
// queued, taking the filter lock before the queue lock.
struct Watcher {
    VYN_EventFilter callback;
    void *userdata;
    bool removed;
};

// One record: an optional filter plus watchers. Removal while dispatching only marks the
// entry; the array is compacted when the outermost dispatch ends (dispatch may nest when a
// watcher pushes), so indices stay valid for every running dispatch.
class WatchList {
public:
    bool Start()
    {
        if (!lock_) {
            lock_ = VYN_CreateMutex();
        }
        return lock_ != nullptr;
    }

    void Stop()
    {
        {
            // Scoped so that the guard releases the mutex before it is destroyed below.
            MutexLock guard(lock_);
            VYN_free(watchers_);
            watchers_ = nullptr;
            count_.store(0);
            filter_.store(nullptr);
            filter_userdata_ = nullptr;
            dispatching_ = 0;
            removals_pending_ = false;
        }
        VYN_DestroyMutex(lock_);
        lock_ = nullptr;
    }

    // Lets callers hold the record across several steps, such as setting a filter and then running
    // it over the queue.
    VYN_Mutex *Lock() const { return lock_; }

    // Returns false only when the filter refuses the event, and then no watcher sees it. What the
    // watchers return is ignored.
    bool Dispatch(VYN_Event *event)
    {
        if (!filter_.load() && count_.load() == 0) {
            return true;
        }
        MutexLock guard(lock_);
        const VYN_EventFilter filter = filter_.load();
        if (filter && !filter(filter_userdata_, event)) {
            return false;
        }
        // Fixed at the start: if one of three watchers adds a fourth, the loop still ends after
        // three and the new one first sees the next event.
        const int count = count_.load();
        ++dispatching_;
        for (int i = 0; i < count; ++i) {
            // Re-read each time: a watcher may add (reallocating) or remove entries.
            const Watcher watcher = watchers_[i];
            if (!watcher.removed) {
                watcher.callback(watcher.userdata, event);
            }
        }
        // A nested dispatch only brings the depth down to 1, so entries never move under the outer
        // loop.
        if (--dispatching_ == 0 && removals_pending_) {
            Compact();
        }
        return true;
    }

    void SetFilter(VYN_EventFilter filter, void *userdata)
    {
        MutexLock guard(lock_);
        // Both values change under the lock, and Dispatch reads them under it, so a filter is not
        // called with another filter's userdata.
        filter_userdata_ = userdata;
        filter_.store(filter);
    }

    bool GetFilter(VYN_EventFilter *filter, void **userdata)
    {
        MutexLock guard(lock_);
        const VYN_EventFilter current = filter_.load();
        if (filter) {
            *filter = current;
        }
        if (userdata) {
            *userdata = current ? filter_userdata_ : nullptr;
        }
        return current != nullptr;
    }

    // The same pair may be added more than once; each copy is called and needs its own removal.
    bool Add(VYN_EventFilter callback, void *userdata)
    {
        MutexLock guard(lock_);
        const int count = count_.load();
        // Kept in a separate pointer, since a failed realloc leaves the old array valid and still
        // in use.
        Watcher *grown = static_cast<Watcher *>(VYN_realloc(watchers_, (count + 1) * sizeof(Watcher)));
        if (!grown) {
            return false;
        }
        watchers_ = grown;
        watchers_[count] = Watcher{callback, userdata, false};
        count_.store(count + 1);
        return true;
    }

    // Removes the first live entry matching both callback and userdata; no match is not reported.
    void Remove(VYN_EventFilter callback, void *userdata)
    {
        MutexLock guard(lock_);
        const int count = count_.load();
        for (int i = 0; i < count; ++i) {
            Watcher &watcher = watchers_[i];
            if (watcher.removed || watcher.callback != callback || watcher.userdata != userdata) {
                continue;
            }
            if (dispatching_ > 0) {
                watcher.removed = true;
                removals_pending_ = true;
            } else {
                // Closes the gap: removing index 1 of 4 moves the 2 entries behind it.
                VYN_memmove(&watchers_[i], &watchers_[i + 1], (count - i - 1) * sizeof(Watcher));
                count_.store(count - 1);
            }
            return;
        }
    }

private:
    void Compact()
    {
        int count = count_.load();
        // Goes from the end so a move never shifts entries still to be checked. With A, B, C, D
        // and both B and D marked, D goes first, then C moves into B's place, leaving A and C.
        for (int i = count - 1; i >= 0; --i) {
            if (watchers_[i].removed) {
                VYN_memmove(&watchers_[i], &watchers_[i + 1], (count - i - 1) * sizeof(Watcher));
                --count;
            }
        }
        count_.store(count);
        removals_pending_ = false;
    }

    VYN_Mutex *lock_ = nullptr;
    std::atomic<VYN_EventFilter> filter_{nullptr};
    void *filter_userdata_ = nullptr;
    Watcher *watchers_ = nullptr;
    std::atomic<int> count_{0}; // read without the lock for the "nobody listens" fast path
    // Depth of running dispatches, changed only under lock_; above zero, Remove marks entries
    // instead of moving them.
    int dispatching_ = 0;
    bool removals_pending_ = false;
};

WatchList event_watchers;
// Chosen by list number 0 or 1. No filter is set on these, so their dispatch result carries
// nothing.
WatchList window_watchers[2];

} // namespace

bool Watchers_Start(void)
{
    if (!event_watchers.Start() || !window_watchers[0].Start() || !window_watchers[1].Start()) {
        // Stops all three lists, so a partial start leaves none of them holding a lock.
        Watchers_Stop();
        return false;
    }
    return true;
}

void Watchers_Stop(void)
{
    event_watchers.Stop();
    window_watchers[0].Stop();
    window_watchers[1].Stop();
}

bool Watchers_Dispatch(VYN_Event *event)
{
    return event_watchers.Dispatch(event);
}

void Watchers_DispatchWindowList(int list, VYN_Event *event)
{
    if (list == 0 || list == 1) {
        window_watchers[list].Dispatch(event);
    }
}

VYN_Mutex *Watchers_Lock(void)
{
    return event_watchers.Lock();
}

} // namespace vyn::events

using namespace vyn::events;

void VYN_SetEventFilter(VYN_EventFilter filter, void *userdata)
{
    // Filter record before queue, the same order as a watcher that pushes.
    MutexLock guard(Watchers_Lock());
    event_watchers.SetFilter(filter, userdata);
    // Clearing the filter leaves the queue untouched; there is nothing to test the events against.
    if (filter) {
        Queue_Filter(filter, userdata);
    }
}

bool VYN_GetEventFilter(VYN_EventFilter *filter, void **userdata)
{
    return event_watchers.GetFilter(filter, userdata);
}

bool VYN_AddEventWatch(VYN_EventFilter filter, void *userdata)
{
    if (!filter) {
        return VYN_SetInvalidParamError("filter");
    }
    return event_watchers.Add(filter, userdata);
}

void VYN_RemoveEventWatch(VYN_EventFilter filter, void *userdata)
{
    event_watchers.Remove(filter, userdata);
}

// A single pass over the queue; the filter is not stored and later events do not go through it. It
// takes the locks in the same order as VYN_SetEventFilter.
void VYN_FilterEvents(VYN_EventFilter filter, void *userdata)
{
    if (!filter) {
        return;
    }
    MutexLock guard(Watchers_Lock());
    Queue_Filter(filter, userdata);
}

bool VYN_AddWindowEventWatch(int list, VYN_EventFilter callback, void *userdata)
{
    // The number indexes a two-element array, so it is checked before use.
    if (list != 0 && list != 1) {
        return VYN_SetInvalidParamError("list");
    }
    if (!callback) {
        return VYN_SetInvalidParamError("callback");
    }
    return window_watchers[list].Add(callback, userdata);
}

void VYN_RemoveWindowEventWatch(int list, VYN_EventFilter callback, void *userdata)
{
    if (list == 0 || list == 1) {
        window_watchers[list].Remove(callback, userdata);
    }
}

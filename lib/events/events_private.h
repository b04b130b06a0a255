// Pieces of the event subsystem shared between its own files only.
#pragma once

#include <atomic>

#include "events_internal.h"

namespace vyn::events {

// Scoped lock of a library mutex (a NULL mutex is a no-op, as for VYN_LockMutex).
class MutexLock {
public:
    explicit MutexLock(VYN_Mutex *mutex) : mutex_(mutex) { VYN_LockMutex(mutex_); }
    ~MutexLock() { VYN_UnlockMutex(mutex_); }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;
private:
    VYN_Mutex *mutex_;
};

// ---- temporary memory (event_temp_memory.cpp)

struct TempBlock;
// A doubly linked list of temporary blocks: one per thread, one per queued event.
struct TempList {
    TempBlock *head = nullptr;
    TempBlock *tail = nullptr;
};

// Moves the block holding `ptr` from the calling thread's list to `dst` when it is there.
void TempMemory_Claim(TempList *dst, const void *ptr);
// Appends every block of `src` to the calling thread's list; `src` is left empty.
void TempMemory_GiveToThread(TempList *src);
// Frees the blocks of the event's carried pointers that are in the calling thread's list.
void TempMemory_FreeEventBlocks(const VYN_Event *event);
// The pointers an event of this type carries that may be temporary blocks (at most 2).
int TempMemory_EventPointers(const VYN_Event *event, const void *out[2]);

// ---- queue (event_queue.cpp)

bool Queue_Start(void);
void Queue_Stop(void);
bool Queue_IsActive(void);
// Add, peek or get. With include_last_sentinel, a sentinel counts as an event when it is the
// last one queued (the poll form); otherwise sentinels are taken out but never counted.
int Queue_Peep(VYN_Event *events, int numevents, VYN_EventAction action, uint32_t minType,
               uint32_t maxType, bool include_last_sentinel);
int Queue_SentinelsPending(void);
// Moves the poll sentinel to the tail: removes the first queued one, if any, and adds a new one.
void Queue_RequeueSentinel(void);
// Removes the head of the queue when it is a sentinel; true when it did.
bool Queue_RemoveHeadSentinel(void);
// Runs `filter` over the queued events (sentinels excepted) under the queue mutex and
// removes those it rejects. Events pushed by the filter itself are not visited.
void Queue_Filter(VYN_EventFilter filter, void *userdata);
// Removes queued events of this type for this window (window-event coalescing).
void Queue_RemoveWindowEvents(uint32_t type, uint32_t windowID);
// Interrupts the event wait (after events were added or a callback was queued).
void Queue_Wake(void);
// Sleeps until woken or timeoutNS passed (< 0: without limit).
void Queue_WaitForActivity(int64_t timeoutNS);

// ---- filter and watchers (event_watchers.cpp)

bool Watchers_Start(void);
void Watchers_Stop(void);
// Runs the filter and the watchers over one event; false when the filter rejects it.
bool Watchers_Dispatch(VYN_Event *event);
// Dispatch to an internal window-event watch list (results ignored).
void Watchers_DispatchWindowList(int list, VYN_Event *event);
// Locks the filter record (for SetEventFilter / FilterEvents: filter record before queue).
VYN_Mutex *Watchers_Lock(void);

// ---- types (event_types.cpp)

void Types_Quit(void);

// ---- logging and descriptions (event_description.cpp)

extern std::atomic<int> log_level;
void Log_Event(const VYN_Event *event);

// ---- main-thread callbacks (event_main_thread.cpp)

bool MainThread_Start(void);
void MainThread_Stop(void);

// ---- signals (event_signals.cpp)

void Signals_Install(void);
void Signals_Remove(void);
// True once per caught SIGINT/SIGTERM (the flag is cleared).
bool Signals_TakePending(void);
void Signals_ClearPending(void);

// ---- posting state (event_posting.cpp)

bool Posting_Start(void);
void Posting_Stop(void);

// ---- pump settings (event_pump.cpp)

extern std::atomic<bool> auto_update_joysticks;
extern std::atomic<bool> auto_update_sensors;

} // namespace vyn::events

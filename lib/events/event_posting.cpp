// Posting helpers: application lifecycle, quit, window, display, drop, clipboard and pinch events.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

namespace {

// Drag and drop in progress, per window (and one for drops without a window). Only drops
// in flight have a record; it goes at DROP_COMPLETE or when the window is destroyed.
struct DropState {
    VYN_Window *window;
    // Last position reported by DROP_POSITION; the drop's other events carry it too.
    float x;
    float y;
    DropState *next;
};

VYN_Mutex *drop_lock = nullptr;
DropState *drops = nullptr;

// Call with drop_lock held, and use the result only while holding it, since ForgetDrop may delete
// the record. A null window matches the record for drops without a window.
DropState *FindDrop(VYN_Window *window)
{
    for (DropState *state = drops; state; state = state->next) {
        if (state->window == window) {
            return state;
        }
    }
    return nullptr;
}

void ForgetDrop(VYN_Window *window)
{
    MutexLock guard(drop_lock);
    // Walking the links instead of the records lets the head be unlinked like any other entry.
    // Stopping at the first match is enough, as a record is added only after FindDrop found none.
    for (DropState **link = &drops; *link; link = &(*link)->next) {
        if ((*link)->window == window) {
            DropState *state = *link;
            *link = state->next;
            vyn::Delete(state);
            return;
        }
    }
}

// Gives 0 when there is no window or no video hook to ask.
uint32_t WindowID(VYN_Window *window)
{
    auto id = VYN_event_hooks.window_id.load();
    return (window && id) ? id(window) : 0;
}

// A missing hook counts as accepting, so only a hook that answers false holds events back.
bool VideoAccepting()
{
    auto accepting = VYN_event_hooks.video_accepting_events.load();
    return !accepting || accepting();
}

bool IsLifecycleType(uint32_t type)
{
    // A range test, so it depends on the numbering of the event constants: any type numbered
    // between these two is delivered synchronously.
    return type >= VYN_EVENT_TERMINATING && type <= VYN_EVENT_DID_ENTER_FOREGROUND;
}

// Only the newest of these matters, so older queued ones of the same window are dropped.
bool IsCoalescedWindowType(uint32_t type)
{
    switch (type) {
    case VYN_EVENT_WINDOW_EXPOSED:
    case VYN_EVENT_WINDOW_MOVED:
    case VYN_EVENT_WINDOW_RESIZED:
    case VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case VYN_EVENT_WINDOW_SAFE_AREA_CHANGED:
    case VYN_EVENT_WINDOW_OCCLUDED:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Posting_Start(void)
{
    drop_lock = VYN_CreateMutex();
    return drop_lock != nullptr;
}

void Posting_Stop(void)
{
    {
        MutexLock guard(drop_lock);
        while (drops) {
            DropState *next = drops->next;
            vyn::Delete(drops);
            drops = next;
        }
    }
    VYN_DestroyMutex(drop_lock);
    drop_lock = nullptr;
}

} // namespace vyn::events

using namespace vyn::events;

// Lifecycle events go straight to the watchers and never enter the queue, and then the result is
// true whatever the watchers did. Other types return the result of the push. A disabled type
// reaches neither.
bool VYN_PostAppEvent(uint32_t type)
{
    if (!VYN_EventEnabled(type)) {
        return false;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    if (IsLifecycleType(type)) {
        // Delivered synchronously: the application must react before the platform proceeds.
        if (log_level.load(std::memory_order_relaxed) > 0) {
            Log_Event(&event);
        }
        Watchers_Dispatch(&event);
        return true;
    }
    return VYN_PushEvent(&event);
}

bool VYN_PostQuitEvent(void)
{
    // Runs before the enabled check in VYN_PostAppEvent, so pending signals are cleared even when
    // quit events are disabled.
    Signals_ClearPending();
    return VYN_PostAppEvent(VYN_EVENT_QUIT);
}

void VYN_OnApplicationWillTerminate(void)
{
    VYN_PostAppEvent(VYN_EVENT_TERMINATING);
}

void VYN_OnApplicationDidReceiveMemoryWarning(void)
{
    VYN_PostAppEvent(VYN_EVENT_LOW_MEMORY);
}

void VYN_OnApplicationWillEnterBackground(void)
{
    // The hook runs before the event, so watchers see windows already updated. Returning to the
    // foreground uses the opposite order: event first, then windows.
    if (auto windows = VYN_event_hooks.app_will_enter_background.load()) {
        windows(); // every window minimised, keyboard focus released
    }
    VYN_PostAppEvent(VYN_EVENT_WILL_ENTER_BACKGROUND);
}

void VYN_OnApplicationDidEnterBackground(void)
{
    VYN_PostAppEvent(VYN_EVENT_DID_ENTER_BACKGROUND);
}

void VYN_OnApplicationWillEnterForeground(void)
{
    VYN_PostAppEvent(VYN_EVENT_WILL_ENTER_FOREGROUND);
}

void VYN_OnApplicationDidEnterForeground(void)
{
    VYN_PostAppEvent(VYN_EVENT_DID_ENTER_FOREGROUND);
    if (auto windows = VYN_event_hooks.app_did_enter_foreground.load()) {
        windows(); // focus given back, every window restored
    }
}

// Runs in a fixed order: the update hook, both watcher lists, the queue, then the react hook. The
// result covers only the queue push, so false can also mean that the event was disabled or not
// accepted while watchers and react still ran.
bool VYN_PostWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)
{
    if (!window) {
        return false;
    }
    auto id_of = VYN_event_hooks.window_id.load();
    if (!id_of) {
        return false; // no video layer, so this cannot be one of our windows
    }
    if (auto update = VYN_event_hooks.window_event_update.load()) {
        // A false answer from the hook ends everything here: no watcher, queue entry or reaction
        // follows.
        if (!update(window, type, data1, data2)) {
            return false;
        }
    }

    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    // Set here because the watchers below receive the event before it is pushed.
    event.common.timestamp = VYN_GetTicksNS();
    event.window.windowID = id_of(window);
    event.window.data1 = data1;
    event.window.data2 = data2;
    Watchers_DispatchWindowList(0, &event);
    Watchers_DispatchWindowList(1, &event);

    bool posted = false;
    if (VideoAccepting() && VYN_EventEnabled(type)) {
        if (IsCoalescedWindowType(type)) {
            // Older entries go before the new one is pushed, or it would be removed too. With
            // moves to 10,10 and then 20,20 waiting to be read, only 20,20 stays queued. Entries
            // of other windows are kept, as the window ID is part of the match.
            Queue_RemoveWindowEvents(type, event.window.windowID);
        }
        posted = VYN_PushEvent(&event);
    }

    if (auto react = VYN_event_hooks.window_event_react.load()) {
        react(window, type, data1, data2);
    }
    if (type == VYN_EVENT_WINDOW_DESTROYED) {
        // The record is keyed by the window pointer, so one left behind could match a later window
        // created at the same address.
        ForgetDrop(window);
    }
    if (type == VYN_EVENT_WINDOW_CLOSE_REQUESTED) {
        auto quits = VYN_event_hooks.window_close_quits.load();
        // Quits only if the hook is present and agrees; the hint is on unless it is set otherwise.
        if (quits && quits(window) && VYN_GetHintBoolean("VYN_QUIT_ON_LAST_WINDOW_CLOSE", true)) {
            VYN_PostQuitEvent();
        }
    }
    return posted;
}

// Follows the window path without the watcher lists and the coalescing: update may stop the event,
// and react runs whether or not anything was queued.
bool VYN_PostDisplayEvent(VideoDisplay *display, uint32_t type, int32_t data1, int32_t data2)
{
    if (!display) {
        return false;
    }
    auto id_of = VYN_event_hooks.display_id.load();
    if (!id_of) {
        return false;
    }
    if (auto update = VYN_event_hooks.display_event_update.load()) {
        if (!update(display, type, data1)) {
            return false;
        }
    }
    bool posted = false;
    if (VideoAccepting() && VYN_EventEnabled(type)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = type;
        event.display.displayID = id_of(display);
        event.display.data1 = data1;
        event.display.data2 = data2;
        posted = VYN_PushEvent(&event);
    }
    if (auto react = VYN_event_hooks.display_event_react.load()) {
        react(display, type);
    }
    return posted;
}

// The first event of a drop creates its record and pushes DROP_BEGIN ahead of itself, so a caller
// may start directly with a position or a file. drop_lock is held throughout, which keeps two
// threads from both starting a drop for the same window.
bool VYN_PostDropEvent(VYN_Window *window, uint32_t type, const char *source, const char *data, float x,
                       float y)
{
    if (!VYN_EventEnabled(type)) {
        return false;
    }
    const uint32_t windowID = WindowID(window);
    MutexLock guard(drop_lock);

    DropState *state = FindDrop(window);
    if (!state) {
        state = vyn::New<DropState>();
        if (!state) {
            return false;
        }
        *state = DropState{window, 0.0f, 0.0f, nullptr};
        VYN_Event begin;
        VYN_zero(begin);
        begin.type = VYN_EVENT_DROP_BEGIN;
        begin.drop.windowID = windowID;
        // The record is linked only once DROP_BEGIN has been pushed; after a failure the next
        // event for this window tries to begin again.
        if (!VYN_PushEvent(&begin)) {
            vyn::Delete(state);
            return false;
        }
        state->next = drops;
        drops = state;
        if (type == VYN_EVENT_DROP_BEGIN) {
            return true; // that was the event asked for
        }
    }

    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.drop.windowID = windowID;
    if (source) {
        event.drop.source = VYN_CreateTemporaryString(source);
        if (!event.drop.source) {
            return false;
        }
    }
    if (data) {
        event.drop.data = VYN_CreateTemporaryString(data);
        if (!event.drop.data) {
            // The source string was already allocated for this event, which will not be pushed, so
            // it is released here.
            TempMemory_FreeEventBlocks(&event);
            return false;
        }
    }
    // Only DROP_POSITION updates the record; x and y passed with other types are ignored. After a
    // position of 10,20, a later event passing 0,0 still reports 10,20.
    if (type == VYN_EVENT_DROP_POSITION) {
        state->x = x;
        state->y = y;
    }
    event.drop.x = state->x;
    event.drop.y = state->y;
    const bool posted = VYN_PushEvent(&event);
    // The record goes only after a successful push, so a DROP_COMPLETE that failed can be posted
    // again without a second DROP_BEGIN.
    if (posted && type == VYN_EVENT_DROP_COMPLETE) {
        ForgetDrop(window);
    }
    return posted;
}

bool VYN_PostClipboardUpdate(bool owner, char **mime_types, int num_mime_types)
{
    // A null list or a negative count is treated as an empty list, and the event is still posted,
    // with no types.
    if (!mime_types || num_mime_types < 0) {
        num_mime_types = 0;
    }
    // The hook hears of changes made by others even when the event itself is disabled.
    if (!owner) {
        if (auto changed = VYN_event_hooks.clipboard_mime_types_changed.load()) {
            changed(mime_types, num_mime_types);
        }
    }
    if (!VYN_EventEnabled(VYN_EVENT_CLIPBOARD_UPDATE)) {
        return false;
    }

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_CLIPBOARD_UPDATE;
    event.clipboard.owner = owner;
    if (num_mime_types > 0) {
        // One block: the pointer array followed by the strings.
        size_t size = sizeof(char *) * static_cast<size_t>(num_mime_types);
        for (int i = 0; i < num_mime_types; ++i) {
            // A null entry takes one byte and is copied as an empty string. With 8-byte pointers,
            // "text/plain" and "text/html" need 16 + 11 + 10 = 37 bytes.
            size += (mime_types[i] ? VYN_strlen(mime_types[i]) : 0) + 1;
        }
        char **copy = static_cast<char **>(VYN_AllocateTemporaryMemory(size));
        if (!copy) {
            return false;
        }
        // The pointers come first so that they are aligned; the strings need no alignment and
        // follow directly after the last pointer.
        char *text = reinterpret_cast<char *>(copy + num_mime_types);
        for (int i = 0; i < num_mime_types; ++i) {
            const char *src = mime_types[i] ? mime_types[i] : "";
            const size_t len = VYN_strlen(src) + 1;
            VYN_memcpy(text, src, len);
            copy[i] = text;
            text += len;
        }
        event.clipboard.mime_types = const_cast<const char **>(copy);
        event.clipboard.num_mime_types = num_mime_types;
    }
    return VYN_PushEvent(&event);
}

bool VYN_PostPinchEvent(uint32_t type, uint64_t timestamp, VYN_Window *window, float scale)
{
    if (!VYN_EventEnabled(type)) {
        return false;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    // Uses the caller's timestamp, not the current time.
    event.common.timestamp = timestamp;
    event.pinch.scale = scale;
    event.pinch.windowID = WindowID(window);
    return VYN_PushEvent(&event);
}

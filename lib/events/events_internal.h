// Event queue internals shared with the subsystems that post events.
#pragma once

#include <atomic>

#include "VYN_stdinc.h"
#include "VYN_events.h"
#include "VYN_mutex.h"
#include "core/subsystems.h" // VYN_InitEvents / VYN_QuitEvents

// Internal type of the poll sentinel: marks the end of what one pump queued. Never returned
// to the application.
#define VYN_EVENT_POLL_SENTINEL 0x7F00u

// Displays are the video core's records; only pointers pass through here.
struct VideoDisplay;

#include "VYN_begin_code.h"

// Application-lifecycle and quit events. Types 0x101-0x106 are not queued: they go
// synchronously to the filter and watchers on the posting thread.
bool VYN_PostAppEvent(uint32_t type);
// Clears the pending-signal flag, then posts QUIT.
bool VYN_PostQuitEvent(void);

// Window events: the video layer updates the window record through the hooks below; an event
// that changes nothing is not posted. True when the event was queued.
bool VYN_PostWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2);
// Internal window-event watch lists (0: the video core, 1: renderers and GPU swapchains).
bool VYN_AddWindowEventWatch(int list, VYN_EventFilter callback, void *userdata);
void VYN_RemoveWindowEventWatch(int list, VYN_EventFilter callback, void *userdata);

bool VYN_PostDisplayEvent(VideoDisplay *display, uint32_t type, int32_t data1, int32_t data2);
// source and data are copied; a missing window means the drop goes to the process.
bool VYN_PostDropEvent(VYN_Window *window, uint32_t type, const char *source, const char *data,
                       float x, float y);
// The MIME list is copied into the event.
bool VYN_PostClipboardUpdate(bool owner, char **mime_types, int num_mime_types);
bool VYN_PostPinchEvent(uint32_t type, uint64_t timestamp, VYN_Window *window, float scale);

// Heap blocks registered in the calling thread's temporary list. They follow the event they
// are attached to (text, candidates, MIME list, drop source and data) into the queue and to
// the thread that takes it out, which frees them at its next pump. NULL on failure.
void *VYN_AllocateTemporaryMemory(size_t size);
char *VYN_CreateTemporaryString(const char *text); // NULL text gives NULL
// Frees every block in the calling thread's temporary list.
void VYN_FreeTemporaryMemory(void);

// Runs the main-thread callbacks queued so far (every pump does this).
void VYN_RunMainThreadCallbacks(void);

// The semaphore the event wait sleeps on when no platform wait is installed: signalled by
// every added event and main-thread callback. Exists while the events subsystem is up.
VYN_Semaphore *VYN_GetEventWakeSemaphore(void);

#include "VYN_end_code.h"

// Steps of the event pump, the wait, and the window-side effects of posted events that belong
// to other subsystems. Each owner stores its entries when it starts and clears them when it
// stops; a null entry is skipped (and the default behaviour noted beside it applies):
//   pump step 1: keyboard_auto_release      keys held by the auto-release source (keyboard)
//   pump step 3: platform_pump              video driver / Android lifecycle commands, no waiting
//   pump step 4: audio_device_notifications, camera_notifications, update_sensors (when
//                "VYN_AUTO_UPDATE_SENSORS"), update_joysticks (when "VYN_AUTO_UPDATE_JOYSTICKS"),
//                pen_pending_work, mouse_pending_work, update_trays
//   wait:        platform_wait / platform_wake  (Android lifecycle queue); when null the wait
//                sleeps on VYN_GetEventWakeSemaphore()
//   video:       window_id, window_from_id, window_event_update (state change before queueing,
//                false drops the event, also for windows being destroyed), window_event_react
//                (handlers after queueing), video_accepting_events (video up and not quitting),
//                window_close_quits (CLOSE_REQUESTED of the last visible top-level window
//                while no tray is active), display_id, display_event_update,
//                display_event_react, drop_types_changed, clipboard_mime_types_changed,
//                app_will_enter_background, app_did_enter_foreground
struct VYN_EventHooks {
    std::atomic<void (*)(void)> keyboard_auto_release{nullptr};
    std::atomic<void (*)(void)> platform_pump{nullptr};
    std::atomic<void (*)(void)> audio_device_notifications{nullptr};
    std::atomic<void (*)(void)> camera_notifications{nullptr};
    std::atomic<void (*)(void)> update_sensors{nullptr};
    std::atomic<void (*)(void)> update_joysticks{nullptr};
    std::atomic<void (*)(void)> pen_pending_work{nullptr};
    std::atomic<void (*)(void)> mouse_pending_work{nullptr};
    std::atomic<void (*)(void)> update_trays{nullptr};

    // Waits up to timeoutNS (< 0: without limit) for platform activity or an added event.
    std::atomic<void (*)(int64_t timeoutNS)> platform_wait{nullptr};
    // Interrupts platform_wait from any thread.
    std::atomic<void (*)(void)> platform_wake{nullptr};

    std::atomic<uint32_t (*)(VYN_Window *window)> window_id{nullptr};
    std::atomic<VYN_Window *(*)(uint32_t windowID)> window_from_id{nullptr};
    std::atomic<bool (*)(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)>
        window_event_update{nullptr};
    std::atomic<void (*)(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)>
        window_event_react{nullptr};
    std::atomic<bool (*)(void)> video_accepting_events{nullptr};
    std::atomic<bool (*)(VYN_Window *window)> window_close_quits{nullptr};
    std::atomic<uint32_t (*)(VideoDisplay *display)> display_id{nullptr};
    std::atomic<bool (*)(VideoDisplay *display, uint32_t type, int32_t data1)> display_event_update{nullptr};
    std::atomic<void (*)(VideoDisplay *display, uint32_t type)> display_event_react{nullptr};
    std::atomic<void (*)(void)> drop_types_changed{nullptr};
    std::atomic<void (*)(char **mime_types, int num_mime_types)> clipboard_mime_types_changed{nullptr};
    std::atomic<void (*)(void)> app_will_enter_background{nullptr};
    std::atomic<void (*)(void)> app_did_enter_foreground{nullptr};
};

extern VYN_EventHooks VYN_event_hooks;

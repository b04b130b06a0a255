// Video start-up and shut-down: the driver choice, the input state video brings up, and the
// hooks through which the event queue reaches windows and displays.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "video/clipboard_internal.h"
#include "video/video_hooks.h"
#include "video/video_internal.h"

namespace {

// The one video device, null while video is down. VYN_VideoInit sets it before the driver starts,
// and VYN_VideoQuit clears it before the device is freed.
VideoDevice *g_video = nullptr;

// Keeps the current error text across calls that may overwrite it.
class SavedError {
public:
    SavedError() : text_(VYN_strdup(VYN_GetError())) {}
    SavedError(const SavedError &) = delete;
    SavedError &operator=(const SavedError &) = delete;
    ~SavedError() { VYN_free(text_); }
    // Goes through "%s" so that a percent sign in the text is not read as a format.
    void Restore() const { VYN_SetError("%s", text_ ? text_ : ""); }

private:
    char *text_;
};

void VYNCALL OnSyncHint(void *, const char *, const char *, const char *value)
{
    if (g_video) {
        g_video->sync_window_operations = VYN_GetStringBoolean(value, false);
    }
}

// ---- Event-queue hooks ----

uint32_t HookWindowID(VYN_Window *window) { return window->id; }

// Turns false as soon as VYN_VideoQuit sets is_quitting, while the device itself still exists.
bool HookVideoAccepting(void) { return g_video && !g_video->is_quitting; }

uint32_t HookDisplayID(VideoDisplay *display) { return display->id; }

// Returning false drops the event. An unknown or unchanged orientation is dropped, and a new one
// is stored on the display first.
bool HookDisplayEventUpdate(VideoDisplay *display, uint32_t type, int32_t data1)
{
    if (display->id == 0) {
        return false;
    }
    if (type == VYN_EVENT_DISPLAY_ORIENTATION) {
        const auto orientation = static_cast<VYN_DisplayOrientation>(data1);
        if (orientation == VYN_ORIENTATION_UNKNOWN || orientation == display->current_orientation) {
            return false;
        }
        display->current_orientation = orientation;
    }
    return true;
}

void HookDisplayEventReact(VideoDisplay *, uint32_t type)
{
    if (!g_video) {
        return;
    }
    // An added display needs no new desktop area here, because VYN_AddVideoDisplay has already
    // updated it; the windows are checked instead, since the new display may change which one they
    // belong to.
    if (type == VYN_EVENT_DISPLAY_MOVED) {
        VYN_UpdateDesktopBounds();
    } else if (type == VYN_EVENT_DISPLAY_ADDED) {
        for (VYN_Window *window = g_video->windows; window; window = window->next) {
            VYN_CheckWindowDisplayChanged(window);
        }
    }
}

void HookDropTypesChanged(void)
{
    if (!g_video || !g_video->AcceptDragAndDrop) {
        return;
    }
    // The driver has one switch for both kinds, so dropping stays on while either files or text
    // are enabled.
    const bool accept = VYN_EventEnabled(VYN_EVENT_DROP_FILE) || VYN_EventEnabled(VYN_EVENT_DROP_TEXT);
    for (VYN_Window *window = g_video->windows; window; window = window->next) {
        g_video->AcceptDragAndDrop(g_video, window, accept);
    }
}

void PumpVideoDriver(void)
{
    if (g_video && g_video->PumpEvents) {
        g_video->PumpEvents(g_video);
    }
}

void InstallEventHooks()
{
    VYN_EventHooks &hooks = VYN_event_hooks;
    hooks.window_id.store(HookWindowID);
    hooks.window_from_id.store(VYN_FindWindowByID);
    hooks.window_event_update.store(VYN_WindowEventUpdate);
    hooks.window_event_react.store(VYN_WindowEventReact);
    hooks.video_accepting_events.store(HookVideoAccepting);
    hooks.window_close_quits.store(VYN_WindowCloseQuits);
    hooks.display_id.store(HookDisplayID);
    hooks.display_event_update.store(HookDisplayEventUpdate);
    hooks.display_event_react.store(HookDisplayEventReact);
    hooks.drop_types_changed.store(HookDropTypesChanged);
    // A change reported by the platform cancels the application's clipboard data.
    hooks.clipboard_mime_types_changed.store(VYN_ClipboardChangedElsewhere);
    hooks.app_will_enter_background.store(VYN_OnApplicationWillEnterBackgroundWindows);
    hooks.app_did_enter_foreground.store(VYN_OnApplicationDidEnterForegroundWindows);
    // The slot is shared with the Android lifecycle pump: take it only when it is free.
    void (*expected)(void) = nullptr;
    hooks.platform_pump.compare_exchange_strong(expected, PumpVideoDriver);
}

void RemoveEventHooks()
{
    VYN_EventHooks &hooks = VYN_event_hooks;
    // The exchange clears the slot only if it still holds this pump; one installed by another
    // owner stays in place.
    void (*mine)(void) = PumpVideoDriver;
    hooks.platform_pump.compare_exchange_strong(mine, nullptr);
    hooks.app_did_enter_foreground.store(nullptr);
    hooks.app_will_enter_background.store(nullptr);
    hooks.clipboard_mime_types_changed.store(nullptr);
    hooks.drop_types_changed.store(nullptr);
    hooks.display_event_react.store(nullptr);
    hooks.display_event_update.store(nullptr);
    hooks.display_id.store(nullptr);
    hooks.window_close_quits.store(nullptr);
    hooks.video_accepting_events.store(nullptr);
    hooks.window_event_react.store(nullptr);
    hooks.window_event_update.store(nullptr);
    hooks.window_from_id.store(nullptr);
    hooks.window_id.store(nullptr);
}

// ---- Input state brought up with video ----

struct InputStep {
    bool (*init)(void);
    void (*quit)(void);
};

// Must equal the number of steps in InputStepAt, where any index past the listed cases yields the
// last step.
int NumInputSteps() { return 4; }

InputStep InputStepAt(int i)
{
    const VYN_VideoHooks &h = VYN_video_hooks;
    switch (i) {
    case 0: return { h.init_keyboard, h.quit_keyboard };
    case 1: return { h.init_mouse, h.quit_mouse };
    case 2: return { h.init_touch, h.quit_touch };
    default: return { h.init_pen, h.quit_pen };
    }
}

// Undoes the first `count` steps in reverse order, then the events reference.
void UndoPrerequisites(int count)
{
    // The count is the number of steps that succeeded: 2 quits step 1 and then step 0.
    for (int i = count - 1; i >= 0; --i) {
        if (auto quit = InputStepAt(i).quit) {
            quit();
        }
    }
    VYN_QuitSubSystem(VYN_INIT_EVENTS);
}

bool StartPrerequisites()
{
    VYN_InitTicks();
    // Through the lifecycle, so the queue is counted rather than started a second time.
    if (!VYN_InitSubSystem(VYN_INIT_EVENTS)) {
        return false;
    }
    for (int i = 0; i < NumInputSteps(); ++i) {
        auto init = InputStepAt(i).init;
        if (init && !init()) {
            // Step i did not start, so only the steps before it are undone: if step 2 fails, steps
            // 1 and 0 are quit. Their quit functions may set errors of their own, so the text of
            // the real failure is kept and put back.
            SavedError saved;
            UndoPrerequisites(i);
            saved.Restore();
            return false;
        }
    }
    return true;
}

bool NameMatches(const char *bootstrap_name, const char *element, size_t len)
{
    // The element points into a longer list and does not end at len. Comparing the lengths first
    // keeps a mere prefix of a driver name from matching.
    return VYN_strlen(bootstrap_name) == len && VYN_strncasecmp(bootstrap_name, element, len) == 0;
}

VideoDevice *CreateDevice(const char *name, const VideoBootstrap **chosen)
{
    const VideoBootstrap *const *bootstraps = VYN_GetVideoBootstraps();
    // A given name is a comma-separated list, tried from left to right. Elements are compared as
    // written, including spaces but ignoring case.
    if (name && *name) {
        const char *element = name;
        while (element && *element) {
            const char *comma = VYN_strchr(element, ',');
            const size_t len = comma ? size_t(comma - element) : VYN_strlen(element);
            for (int i = 0; bootstraps[i]; ++i) {
                const VideoBootstrap *bootstrap = bootstraps[i];
                if (bootstrap->not_selectable_by_name || !NameMatches(bootstrap->name, element, len)) {
                    continue;
                }
                // A matching driver that cannot create a device does not end the search: another
                // bootstrap of the same name, and then the next element, still get their turn.
                if (VideoDevice *device = bootstrap->create()) {
                    *chosen = bootstrap;
                    return device;
                }
            }
            // After the last element the pointer becomes null and ends the loop; a trailing comma
            // leaves an empty rest, which ends it too.
            element = comma ? comma + 1 : nullptr;
        }
        VYN_SetError("%s not available", name);
        return nullptr;
    }
    // With no name to go by, the table order decides, and bootstraps marked not_selectable_by_name
    // take part as well.
    for (int i = 0; bootstraps[i]; ++i) {
        if (VideoDevice *device = bootstraps[i]->create()) {
            *chosen = bootstraps[i];
            return device;
        }
    }
    if (name) {
        VYN_SetError("%s not available", name);
    } else {
        VYN_SetError("No available video device");
    }
    return nullptr;
}

} // namespace

VideoDevice *VYN_GetVideoDevice(void)
{
    return g_video;
}

bool VYN_UninitializedVideo(void)
{
    return VYN_SetError("Video subsystem has not been initialized");
}

bool VYN_VideoInit(const char *driver_name)
{
    // Starting again while video is up is a full restart: the old device goes first, along with
    // its windows and displays.
    if (g_video) {
        VYN_VideoQuit();
    }
    if (!StartPrerequisites()) {
        return false;
    }

    // An explicit argument takes precedence over the hint.
    const char *name = driver_name ? driver_name : VYN_GetHint(VYN_HINT_VIDEO_DRIVER);
    const VideoBootstrap *chosen = nullptr;
    VideoDevice *device = CreateDevice(name, &chosen);
    // g_video is still null, so VYN_VideoQuit would do nothing here, and the prerequisites are
    // undone directly.
    if (!device) {
        SavedError saved;
        UndoPrerequisites(NumInputSteps());
        saved.Restore();
        return false;
    }

    VYN_LogBackendChoice("video", chosen->name);
    // Has to be set before the driver's VideoInit, since registering displays there goes through
    // VYN_GetVideoDevice.
    g_video = device;
    device->name = chosen->name;
    device->thread = VYN_GetCurrentThreadID();
    device->gl_config.driver_loaded = 0;
    device->current_gl_window = nullptr;
    device->current_gl_context = nullptr;
    InstallEventHooks();
    if (auto reset = VYN_video_hooks.gl_reset_attributes) {
        reset();
    }

    // From here on a failure is cleaned up by VYN_VideoQuit, which also removes the hooks and any
    // displays already added. A driver without VideoInit counts as failing.
    if (!device->VideoInit || !device->VideoInit(device)) {
        SavedError saved;
        VYN_VideoQuit();
        saved.Restore();
        return false;
    }
    if (device->num_displays == 0) {
        VYN_VideoQuit();
        // Set after the shut-down, which could otherwise overwrite it.
        return VYN_SetError("The video driver did not add any displays");
    }

    VYN_AddHintCallback(VYN_HINT_VIDEO_SYNC_WINDOW_OPERATIONS, OnSyncHint, nullptr);
    if (!VYN_GetHintBoolean(VYN_HINT_VIDEO_ALLOW_SCREENSAVER, false)) {
        VYN_DisableScreenSaver();
    }
    if (auto post_init = VYN_video_hooks.mouse_post_init) {
        post_init();
    }
    // Drivers that were tried and turned down may have left an error, which means nothing after a
    // successful start.
    VYN_ClearError();
    return true;
}

void VYN_VideoQuit(void)
{
    VideoDevice *device = g_video;
    if (!device) {
        return;
    }
    // From here on no display or window event is queued.
    device->is_quitting = true;
    // Also reached from a start that failed before the callback was added.
    VYN_RemoveHintCallback(VYN_HINT_VIDEO_SYNC_WINDOW_OPERATIONS, OnSyncHint, nullptr);
    VYN_EnableScreenSaver();

    // Windows go before the input state: their destruction hands back focus and capture.
    while (device->windows) {
        // Relies on each call taking the window out of the list; the loop would not end otherwise.
        VYN_DestroyWindow(device->windows);
    }
    VYN_ForceUnloadGraphicsLibraries(device);

    if (device->VideoQuit) {
        device->VideoQuit(device);
    }
    // Removed after the driver's VideoQuit, which can still use the records, and while g_video is
    // set, because VYN_DelVideoDisplay looks the device up. Going from the end avoids shifting the
    // rest.
    for (int i = device->num_displays - 1; i >= 0; --i) {
        VYN_DelVideoDisplay(device->displays[i]->id, false);
    }
    VYN_free(device->displays);
    device->displays = nullptr;
    device->num_displays = 0;

    // Takes the device, so it has to run before the device is freed.
    if (auto quit_clipboard = VYN_video_hooks.quit_clipboard) {
        quit_clipboard(device);
    }
    VYN_free(device->primary_selection_text);
    device->primary_selection_text = nullptr;

    // The event queue must stop calling into windows and displays before the device goes away, and
    // VYN_GetVideoDevice must no longer hand it out.
    RemoveEventHooks();
    g_video = nullptr;
    if (device->Free) {
        device->Free(device);
    }
    // Comes last, because the window and driver shut-down above may still use the input state and
    // the event queue.
    UndoPrerequisites(NumInputSteps());
}

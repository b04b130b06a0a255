// The event pump, poll and wait, and the start and stop routines of the events subsystem.
#include "VYN_internal.h"

#include "android/jni_bridge.h"

#include "events_private.h"

// Pumps platform and device work into the event queue and hands queued events to the application
// by polling or waiting. One internal wait routine serves the poll, wait and timed wait calls; it
// pumps, peeps the queue and sleeps until activity. A sentinel queued at the end of a pump marks
// where that batch ends, so polling stops there instead of pumping forever. Start brings up the
// queue, watchers and posting in a fixed order and unwinds on failure.
VYN_EventHooks VYN_event_hooks;

namespace vyn::events {

std::atomic<bool> auto_update_joysticks{true};
std::atomic<bool> auto_update_sensors{true};

namespace {

void RunHook(const std::atomic<void (*)(void)> &hook)
{
    // Loaded once, so the test and the call use the same pointer even if another thread swaps the
    // hook between them.
    if (auto fn = hook.load()) {
        fn();
    }
}

void PumpInternal(bool push_sentinel)
{
    // Strings of events this thread took earlier die here, so callers must copy what they need
    // before pumping again.
    VYN_FreeTemporaryMemory();
    RunHook(VYN_event_hooks.keyboard_auto_release);

    VYN_RunMainThreadCallbacks();

    RunHook(VYN_event_hooks.platform_pump);

    RunHook(VYN_event_hooks.audio_device_notifications);
    RunHook(VYN_event_hooks.camera_notifications);
    if (auto_update_sensors.load()) {
        RunHook(VYN_event_hooks.update_sensors);
    }
    if (auto_update_joysticks.load()) {
        RunHook(VYN_event_hooks.update_joysticks);
    }
    RunHook(VYN_event_hooks.pen_pending_work);
    RunHook(VYN_event_hooks.mouse_pending_work);
    RunHook(VYN_event_hooks.update_trays);

    if (Signals_TakePending()) {
        VYN_PostQuitEvent();
    }

    // Comes last, so events the hooks queued above sit ahead of the sentinel.
    if (push_sentinel && VYN_EventEnabled(VYN_EVENT_POLL_SENTINEL)) {
        Queue_RequeueSentinel();
    }
}

// A timeout of 0 polls, a negative one waits without limit, and a positive one waits until a
// deadline.
bool WaitEventTimeoutNS(VYN_Event *event, int64_t timeoutNS)
{
    uint64_t deadline = 0;
    if (timeoutNS > 0) {
        deadline = VYN_GetTicksNS() + static_cast<uint64_t>(timeoutNS);
    }

    // A pending sentinel means an earlier batch is still being drained; pumping now could keep a
    // poll loop from ending.
    if (Queue_SentinelsPending() == 0) {
        PumpInternal(true);
    }

    const bool poll = timeoutNS == 0;
    const int got = Queue_Peep(event, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST, poll);
    if (got < 0) {
        return false;
    }
    if (poll) {
        if (event) {
            return got > 0 && event->type != VYN_EVENT_POLL_SENTINEL;
        }
        // With a null event the peep removed nothing, so a sentinel at the head must be dropped
        // here or the next poll would skip its pump.
        if (Queue_RemoveHeadSentinel() || got == 0) {
            return false;
        }
        VYN_RunMainThreadCallbacks();
        return true;
    }

    if (got == 0) {
        for (;;) {
            PumpInternal(true);
            const int n = Queue_Peep(event, 1, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST, false);
            if (n < 0) {
                return false;
            }
            if (n > 0) {
                break;
            }
            if (timeoutNS > 0) {
                const uint64_t now = VYN_GetTicksNS();
                if (now >= deadline) {
                    return false;
                }
                // Waits only for the remainder: with a 10 ms timeout, a fruitless wake after 4 ms
                // leaves 6 ms.
                Queue_WaitForActivity(static_cast<int64_t>(deadline - now));
            } else {
                Queue_WaitForActivity(-1);
            }
        }
    }
    if (!event) {
        VYN_RunMainThreadCallbacks();
    }
    return true;
}

// Hint callbacks.

void VYNCALL OnLoggingHint(void *, const char *, const char *, const char *value)
{
    int level = (value && *value) ? VYN_atoi(value) : 0;
    if (level < 0) {
        level = 0;
    } else if (level > 3) {
        level = 3;
    }
    log_level.store(level);
}

void VYNCALL OnPollSentinelHint(void *, const char *, const char *, const char *value)
{
    VYN_SetEventEnabled(VYN_EVENT_POLL_SENTINEL, VYN_GetStringBoolean(value, true));
}

void VYNCALL OnAutoUpdateJoysticksHint(void *, const char *, const char *, const char *value)
{
    auto_update_joysticks.store(VYN_GetStringBoolean(value, true));
}

void VYNCALL OnAutoUpdateSensorsHint(void *, const char *, const char *, const char *value)
{
    auto_update_sensors.store(VYN_GetStringBoolean(value, true));
}

struct HintWatch {
    const char *name;
    VYN_HintCallback callback;
};

constexpr HintWatch kHintWatches[] = {
    { "VYN_AUTO_UPDATE_JOYSTICKS", OnAutoUpdateJoysticksHint },
    { "VYN_AUTO_UPDATE_SENSORS", OnAutoUpdateSensorsHint },
    { "VYN_EVENT_LOGGING", OnLoggingHint },
    { "VYN_POLL_SENTINEL", OnPollSentinelHint },
};

void RemoveHintWatches()
{
    for (const HintWatch &watch : kHintWatches) {
        VYN_RemoveHintCallback(watch.name, watch.callback, nullptr);
    }
    // The last hint value would otherwise outlive its callback.
    log_level.store(0);
}

} // namespace

} // namespace vyn::events

using namespace vyn::events;

void VYN_PumpEvents(void)
{
    PumpInternal(false);
}

bool VYN_PollEvent(VYN_Event *event)
{
    return WaitEventTimeoutNS(event, 0);
}

bool VYN_WaitEvent(VYN_Event *event)
{
    return WaitEventTimeoutNS(event, -1);
}

bool VYN_WaitEventTimeout(VYN_Event *event, int32_t timeoutMS)
{
    // Widened before multiplying, since 5000 ms is already too many nanoseconds for 32 bits. Zero
    // and negative values pass through and keep their meaning.
    const int64_t timeoutNS = timeoutMS > 0 ? static_cast<int64_t>(timeoutMS) * VYN_NS_PER_MS : timeoutMS;
    return WaitEventTimeoutNS(event, timeoutNS);
}

bool VYN_InitEvents(void)
{
    for (const HintWatch &watch : kHintWatches) {
        VYN_AddHintCallback(watch.name, watch.callback, nullptr);
    }
    if (!MainThread_Start()) {
        RemoveHintWatches();
        return false;
    }
    if (!Queue_Start()) {
        MainThread_Stop();
        RemoveHintWatches();
        return false;
    }
    if (!Watchers_Start() || !Posting_Start()) {
        Posting_Stop();
        Watchers_Stop();
        Queue_Stop();
        MainThread_Stop();
        RemoveHintWatches();
        return false;
    }
    // Needs the started queue, because it picks up the wake semaphore.
    Signals_Install();
    Android_InitLifecyclePump();  // re-reads "VYN_ANDROID_BLOCK_ON_PAUSE" at each start
    return true;
}

void VYN_QuitEvents(void)
{
    Android_QuitLifecyclePump();
    // Must precede Queue_Stop, which destroys the semaphore the signal handler posts.
    Signals_Remove();
    Queue_Stop();
    Types_Quit();
    Watchers_Stop();
    Posting_Stop();
    MainThread_Stop();
    RemoveHintWatches();
}

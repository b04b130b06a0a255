#include "VYN_internal.h"

#include <atomic>

#include "android/jni_bridge.h"
#include "android/native_hooks.h"
#include "events/events_internal.h"
#include "video/video_internal.h"

// The lifecycle pump: turns the queued lifecycle commands into application events on the
// application thread. The window's GL context and the audio backends take part through
// Android_lifecycle_hooks.
//
// With a Java host the pump holds the event core's one platform-pump slot, which the video
// core would otherwise take for its driver's pump step: the lifecycle pump then runs that step
// itself, so both run on every poll whichever came first.

Android_LifecycleHooks Android_lifecycle_hooks;

namespace {

constexpr int64_t kPausedPollNS = 100 * VYN_NS_PER_MS;

// Only the application thread pumps; the flags are atomic because the video driver reads
// them from window and context creation.
std::atomic<bool> g_initialized{ false };
std::atomic<bool> g_paused{ false };
std::atomic<bool> g_destroyed{ false };
bool g_block_on_pause = true;
bool g_audio_paused_by_us = false;

void RunHook(const Android_Hook<void(void)> &hook)
{
    if (auto fn = hook.load()) {
        fn();
    }
}

void ResumeAudioIfPaused()
{
    if (g_audio_paused_by_us) {
        RunHook(Android_lifecycle_hooks.resume_audio);
        g_audio_paused_by_us = false;
    }
}

void HandlePause()
{
    VYN_OnApplicationWillEnterBackground();
    VYN_OnApplicationDidEnterBackground();
    RunHook(Android_lifecycle_hooks.window_pause);
    if (g_block_on_pause) {
        RunHook(Android_lifecycle_hooks.pause_audio);
        g_audio_paused_by_us = true;
    }
    g_paused.store(true);
}

void HandleResume()
{
    g_paused.store(false);
    VYN_OnApplicationWillEnterForeground();
    ResumeAudioIfPaused();
    RunHook(Android_lifecycle_hooks.window_resume);
    VYN_OnApplicationDidEnterForeground();
}

void HandleDestroy()
{
    ResumeAudioIfPaused();
    VYN_FlushEvents(VYN_EVENT_FIRST, VYN_EVENT_LAST);
    VYN_PostQuitEvent();
    VYN_OnApplicationWillTerminate();
    g_destroyed.store(true);
}

void RunVideoPump(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device && device->PumpEvents) {
        device->PumpEvents(device);
    }
}

void PumpCommands(int64_t timeoutNS);

} // namespace

void Android_InitLifecyclePump(void)
{
    g_block_on_pause = VYN_GetHintBoolean("VYN_ANDROID_BLOCK_ON_PAUSE", true);
    g_paused.store(false);
    g_destroyed.store(false);
    g_audio_paused_by_us = false;
    g_initialized.store(true);
}

void Android_QuitLifecyclePump(void)
{
    g_initialized.store(false);
}

bool Android_IsLifecycleDestroyed(void)
{
    return g_destroyed.load();
}

bool Android_IsLifecyclePaused(void)
{
    return g_paused.load();
}

void Android_PumpLifecycle(int64_t timeoutNS)
{
    if (!g_initialized.load()) {
        Android_InitLifecyclePump();
    }
    // The wait (timeout other than 0) follows a pump step that already ran the driver's.
    const bool pump_step = timeoutNS == 0;
    PumpCommands(timeoutNS);
    if (pump_step) {
        RunVideoPump();
    }
}

namespace {

void PumpCommands(int64_t timeoutNS)
{
    while (!g_destroyed.load()) {
        int64_t wait = timeoutNS;
        if (g_paused.load()) {
            wait = g_block_on_pause ? -1 : (timeoutNS == 0 ? kPausedPollNS : timeoutNS);
        }
        uint32_t command = 0;
        if (!Android_TakeLifecycleCommand(&command, wait)) {
            return;
        }
        switch (command) {
        case VYN_ANDROID_LIFECYCLE_WAKE:
            // Something was queued: what else is pending is taken without waiting.
            timeoutNS = 0;
            break;
        case VYN_ANDROID_LIFECYCLE_PAUSE:
            HandlePause();
            break;
        case VYN_ANDROID_LIFECYCLE_RESUME:
            HandleResume();
            break;
        case VYN_ANDROID_LIFECYCLE_LOWMEMORY:
            VYN_OnApplicationDidReceiveMemoryWarning();
            break;
        case VYN_ANDROID_LIFECYCLE_DESTROY:
            HandleDestroy();
            break;
        default:
            break;
        }
    }
}

} // namespace

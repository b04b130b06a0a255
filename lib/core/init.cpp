/*
 * Starts and stops subsystems by reference count, one counter per flag bit. VYN_InitSubSystem
 * passes the main-ready gate, runs the start-up steps and walks a fixed start order, where
 * StartSubsystem first secures the dependency. VYN_QuitSubSystem walks its own stop order, and the
 * last reference runs the stop routine and releases the dependency. VYN_Quit forces this
 * regardless of counts and then closes the core services. The counters are plain bytes, unlike the
 * atomic flags and thread ids, so calls that start or stop subsystems must not overlap between
 * threads.
 */
#include "VYN_internal.h"

#include <atomic>
#include <string.h>

#include "VYN_main.h"
#include "android/jni_bridge.h"
#include "core/subsystems.h"

// Reference-counted start and stop of the subsystems, the main-ready gate and the
// thread identities behind VYN_IsMainThread.

namespace {

// Bit numbers, not masks: they index g_refcount, and Flag turns them into flags, so kVideo = 5
// becomes 0x20.
constexpr int kEvents = 14, kVideo = 5, kAudio = 4, kJoystick = 9, kGamepad = 13,
              kHaptic = 12, kSensor = 15, kCamera = 16;
// Dependencies stand before their dependents: events first, joystick before gamepad.
constexpr int kStartOrder[] = { kEvents, kVideo, kAudio, kJoystick, kGamepad, kHaptic, kSensor, kCamera };
// Dependents stop before what they use, with events last. This is not the start order reversed:
// haptic stops after joystick.
constexpr int kStopOrder[] = { kCamera, kSensor, kGamepad, kJoystick, kHaptic, kAudio, kVideo, kEvents };

// One counter per bit number. Eight bits is the data model: more than 255 outstanding
// references to one subsystem are refused instead of wrapping to "down".
uint8_t g_refcount[32];
constexpr uint8_t kMaxReferences = 255;

// The flags and thread identities may be read from any thread (VYN_IsMainThread,
// VYN_IsQuitting); relaxed atomics keep those reads well defined.
std::atomic<bool> g_main_ready{ false };
// 0 means not recorded. The first thread to claim it keeps it, and VYN_Quit does not clear it.
std::atomic<VYN_ThreadID> g_main_thread{ 0 };
std::atomic<VYN_ThreadID> g_events_thread{ 0 };
std::atomic<VYN_ThreadID> g_video_thread{ 0 };
std::atomic<bool> g_quitting{ false };
// Not reset by VYN_Quit, so the metadata is logged once per process even if the library is started
// again.
bool g_metadata_logged = false;

// Gives the direct dependency only, or -1. Gamepad reaches events through joystick, because
// starting joystick takes its own reference.
int Dependency(int bit)
{
    switch (bit) {
    case kVideo:
    case kAudio:
    case kJoystick:
    case kCamera:
        return kEvents;
    case kGamepad:
        return kJoystick;
    default:
        return -1;
    }
}

constexpr VYN_InitFlags Flag(int bit) { return VYN_InitFlags(1) << bit; }

// Keeps the current error text across calls that may overwrite it.
class SavedError {
public:
    SavedError()
    {
        const char *text = VYN_GetError();
        size_t len = text ? strlen(text) : 0;
        // The strict comparison leaves room for the terminator: 255 characters fit in small_, 256
        // go to the heap.
        if (len < sizeof(small_)) {
            memcpy(small_, text ? text : "", len + 1);
            text_ = small_;
        } else {
            heap_ = static_cast<char *>(VYN_malloc(len + 1));
            if (heap_) {
                memcpy(heap_, text, len + 1);
                text_ = heap_;
            } else {
                // Without heap memory the message is cut to 255 characters rather than lost.
                memcpy(small_, text, sizeof(small_) - 1);
                small_[sizeof(small_) - 1] = '\0';
                text_ = small_;
            }
        }
    }
    // Copying is barred because text_ may point into the object's own buffer and heap_ would be
    // freed twice.
    SavedError(const SavedError &) = delete;
    SavedError &operator=(const SavedError &) = delete;
    ~SavedError() { VYN_free(heap_); }
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    void Restore() const { VYN_SetError("%s", text_); }

private:
    char small_[256];
    char *heap_ = nullptr;
    const char *text_ = small_;
};

// Used on failure paths: stop routines may set errors of their own, and the caller should see the
// one that caused the failure.
void QuitPreservingError(VYN_InitFlags flags)
{
    SavedError saved;
    VYN_QuitSubSystem(flags);
    saved.Restore();
}

bool AddReference(int bit)
{
    // Checked before the increment: one more on 255 would wrap the byte to 0 and make a running
    // subsystem look stopped.
    if (g_refcount[bit] >= kMaxReferences) {
        const VYN_SubsystemRoutines *routines = VYN_GetSubsystemRoutines(bit);
        return VYN_SetError("%s subsystem has too many references (%d)", routines ? routines->name : "Unknown",
                            int(kMaxReferences));
    }
    ++g_refcount[bit];
    return true;
}

// A missing start routine is an error, whereas RunStop treats a missing stop routine as nothing to
// do.
bool RunStart(int bit)
{
    const VYN_SubsystemRoutines *routines = VYN_GetSubsystemRoutines(bit);
    if (!routines || !routines->start) {
        return VYN_SetError("%s subsystem is not available", routines ? routines->name : "Unknown");
    }
    return routines->start();
}

void RunStop(int bit)
{
    const VYN_SubsystemRoutines *routines = VYN_GetSubsystemRoutines(bit);
    if (routines && routines->stop) {
        routines->stop();
    }
}

// Brings one subsystem up (or takes one more reference); false with the error set.
bool StartSubsystem(int bit)
{
    // A running subsystem holds one reference on its dependency however often it is started, so
    // only its own counter grows here. VYN_QuitSubSystem matches this by releasing the dependency
    // only at the last reference.
    if (g_refcount[bit] > 0) {
        return AddReference(bit);
    }
    const int dep = Dependency(bit);
    if (dep >= 0) {
        if (g_refcount[dep] > 0) {
            if (!AddReference(dep)) {
                return false;
            }
        } else if (!VYN_InitSubSystem(Flag(dep))) {
            return false;
        }
    }
    const VYN_ThreadID self = VYN_GetCurrentThreadID();
    // Recorded before the start routine runs, so VYN_IsMainThread already answers for this thread
    // inside it.
    if (bit == kEvents) {
        g_events_thread.store(self, std::memory_order_relaxed);
    } else if (bit == kVideo) {
        g_video_thread.store(self, std::memory_order_relaxed);
    }
    // Counted as up before the start routine runs, so a nested request for the same subsystem adds
    // a reference instead of starting it again.
    g_refcount[bit] = 1;
    if (RunStart(bit)) {
        return true;
    }
    if (g_quitting.load(std::memory_order_relaxed)) {
        g_refcount[bit] = 0;
    } else {
        // Takes back only this call's reference; those added during the start routine and not yet
        // released remain.
        --g_refcount[bit];
    }
    // A subsystem that never came up must not decide which thread is "main".
    if (g_refcount[bit] == 0) {
        if (bit == kEvents) {
            g_events_thread.store(0, std::memory_order_relaxed);
        } else if (bit == kVideo) {
            g_video_thread.store(0, std::memory_order_relaxed);
        }
    }
    if (dep >= 0) {
        QuitPreservingError(Flag(dep));
    }
    return false;
}

void LogMetadataOnce()
{
    if (g_metadata_logged) {
        return;
    }
    const char *name = VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_NAME_STRING);
    const char *version = VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_VERSION_STRING);
    const char *identifier = VYN_GetAppMetadataProperty(VYN_PROP_APP_METADATA_IDENTIFIER_STRING);
    VYN_LogInfo(VYN_LOG_CATEGORY_SYSTEM, "App name: %s", name ? name : "<unspecified>");
    VYN_LogInfo(VYN_LOG_CATEGORY_SYSTEM, "App version: %s", version ? version : "<unspecified>");
    VYN_LogInfo(VYN_LOG_CATEGORY_SYSTEM, "App ID: %s", identifier ? identifier : "<unspecified>");
    VYN_LogInfo(VYN_LOG_CATEGORY_SYSTEM, "VYN revision: %s", VYN_GetRevision());
    g_metadata_logged = true;
}

} // namespace

// Runs on every VYN_InitSubSystem call, so each step must bear being repeated. The exchange
// changes g_main_thread only while it is 0.
void VYN_RunStartupSteps(void)
{
    VYN_ThreadID expected = 0;
    g_main_thread.compare_exchange_strong(expected, VYN_GetCurrentThreadID(), std::memory_order_relaxed);
    VYN_InitTLSData();
    VYN_GetEnvironment();
    VYN_InitTicks();
    // The filesystem cache needs no start-up on this platform.
    LogMetadataOnce();
}

bool VYN_IsQuitting(void)
{
    return g_quitting.load(std::memory_order_relaxed);
}

// Opens the gate that VYN_InitSubSystem tests, and claims the calling thread as main if no thread
// is recorded yet.
void VYN_SetMainReady(void)
{
    g_main_ready.store(true, std::memory_order_relaxed);
    VYN_ThreadID expected = 0;
    g_main_thread.compare_exchange_strong(expected, VYN_GetCurrentThreadID(), std::memory_order_relaxed);
}

// The video thread decides first, then the events thread, then the recorded main thread. With
// events started on thread 7 and video on 9, only 9 counts as main until video stops, then 7 does.
// With nothing recorded, any thread passes.
bool VYN_IsMainThread(void)
{
    const VYN_ThreadID self = VYN_GetCurrentThreadID();
    if (VYN_ThreadID video = g_video_thread.load(std::memory_order_relaxed)) {
        return self == video;
    }
    if (VYN_ThreadID events = g_events_thread.load(std::memory_order_relaxed)) {
        return self == events;
    }
    if (VYN_ThreadID main = g_main_thread.load(std::memory_order_relaxed)) {
        return self == main;
    }
    return true;
}

bool VYN_Init(VYN_InitFlags flags)
{
    return VYN_InitSubSystem(flags);
}

// Takes effect as a whole or not at all. Bits missing from the start order are ignored, so flags
// of 0 just run the start-up steps and succeed.
bool VYN_InitSubSystem(VYN_InitFlags flags)
{
    if (!g_main_ready.load(std::memory_order_relaxed)) {
        return VYN_SetError("Application didn't initialize properly, did you include VYN_main.h in the file "
                            "containing your main() function?");
    }
    VYN_RunStartupSteps();

    VYN_InitFlags brought_up = 0;
    for (int bit : kStartOrder) {
        if (!(flags & Flag(bit))) {
            continue;
        }
        if (!StartSubsystem(bit)) {
            // Give back every reference this call added; the caller sees the failing
            // routine's message.
            QuitPreservingError(brought_up);
            return false;
        }
        // Only explicitly requested bits are noted; dependency references are released along with
        // their dependents. Asking for events and video leaves events at 2: one for the caller,
        // one for video.
        brought_up |= Flag(bit);
    }
    // Steps that succeeded may have left an error text behind, which must not outlive a successful
    // call.
    VYN_ClearError();
    return true;
}

void VYN_QuitSubSystem(VYN_InitFlags flags)
{
    for (int bit : kStopOrder) {
        // A stopped subsystem is skipped, so a surplus quit does nothing and the counter cannot go
        // below 0.
        if (!(flags & Flag(bit)) || g_refcount[bit] == 0) {
            continue;
        }
        // Outside VYN_Quit only the last reference stops the subsystem; while quitting,
        // outstanding references are disregarded.
        if (g_refcount[bit] == 1 || g_quitting.load(std::memory_order_relaxed)) {
            RunStop(bit);
            // While quitting, every subsystem is stopped in order by the outer call; releasing
            // a dependency here would stop EVENTS before VIDEO and AUDIO, which still post to it.
            const int dep = Dependency(bit);
            if (dep >= 0 && !g_quitting.load(std::memory_order_relaxed)) {
                VYN_QuitSubSystem(Flag(dep));
            }
            g_refcount[bit] = 0;
            if (bit == kVideo) {
                g_video_thread.store(0, std::memory_order_relaxed);
            } else if (bit == kEvents) {
                g_events_thread.store(0, std::memory_order_relaxed);
            }
        } else {
            --g_refcount[bit];
        }
    }
}

VYN_InitFlags VYN_WasInit(VYN_InitFlags flags)
{
    // A value with one bit set shares no bit with itself minus one: 0x20 & 0x1F is 0. The bit
    // number, here 5, then indexes the counter directly.
    if (flags != 0 && (flags & (flags - 1)) == 0) {
        int bit = __builtin_ctz(flags);
        return g_refcount[bit] ? flags : 0;
    }
    // 0 asks about every subsystem.
    if (flags == 0) {
        flags = ~VYN_InitFlags(0);
    }
    VYN_InitFlags result = 0;
    for (int bit = 0; bit < 32 && (flags >> bit) != 0; ++bit) {
        if ((flags & Flag(bit)) && g_refcount[bit]) {
            result |= Flag(bit);
        }
    }
    return result;
}

void VYN_Quit(void)
{
    // Must be set before the stop pass, which reads it to ignore counts and to leave dependencies
    // to the outer loop.
    g_quitting.store(true, std::memory_order_relaxed);

    VYN_QuitSubSystem(~VYN_InitFlags(0));
    // The hooks are optional, so each is tested before its call.
    if (VYN_quit_hooks.destroy_trays) {
        VYN_quit_hooks.destroy_trays();
    }
    VYN_QuitTimers();
    if (VYN_quit_hooks.quit_async_io) {
        VYN_quit_hooks.quit_async_io();
    }
    if (VYN_quit_hooks.quit_render) {
        VYN_quit_hooks.quit_render();
    }
    VYN_QuitObjectRegistry();
    VYN_AssertionsQuit();
    if (VYN_quit_hooks.free_pixel_format_cache) {
        VYN_quit_hooks.free_pixel_format_cache();
    }
    VYN_QuitCPUInfo();
    // Clears the whole array, including bits that the stop order does not visit.
    memset(g_refcount, 0, sizeof(g_refcount));
    // The order counts: VYN_QuitLog removes its watch from the hint store, and that store is
    // itself a property group, so log goes before hints and hints before properties.
    VYN_QuitLog();
    VYN_QuitHints();
    VYN_QuitProperties();
    if (VYN_quit_hooks.free_filesystem_caches) {
        VYN_quit_hooks.free_filesystem_caches();
    }
    VYN_QuitMetadata();
    VYN_QuitTicks();
    VYN_QuitEnvironment();
    VYN_QuitTLSData();

    // Cleared last, so that a later start counts references normally again.
    g_quitting.store(false, std::memory_order_relaxed);
}

int VYN_RunApp(int argc, char *argv[], VYN_main_func mainFunction, void *reserved)
{
    (void)reserved;
    // A writable array, since argv strings are not const and the application may change them.
    static char app_name[] = "VYN_app";
    // Ends with a null pointer, as C promises for argv[argc].
    char *default_argv[] = { app_name, nullptr };
    if (!argv) {
        argc = 1;
        argv = default_argv;
    }
    // Must come before mainFunction, or the application's first VYN_Init would be refused.
    VYN_SetMainReady();
    return mainFunction(argc, argv);
}

VYN_Sandbox VYN_GetSandbox(void)
{
    return VYN_SANDBOX_NONE;
}

bool VYN_IsTablet(void)
{
    return Android_JNI_IsTablet();
}

bool VYN_IsTV(void)
{
    return Android_JNI_IsAndroidTV();
}

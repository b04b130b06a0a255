/*
 * Starts and stops the audio subsystem and picks its driver, all around the shared g_audio state.
 * Initialisation creates the lock and device tables, tries drivers by name or in table order, and
 * then lets the chosen one find devices and settles the defaults. A non-null driver name in
 * g_audio is what marks the subsystem as running. Shutdown detaches the tables under the lock
 * before destroying the devices, and clears the state last.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"
#include "audio/stream/stream_internal.h"
#include "events/events_internal.h"

AudioSubsystem g_audio;

namespace {

// Order matters: the automatic choice takes the first entry that initialises and is not
// demand_only.
const AudioBootstrap *const kBootstrap[] = {
    &AAUDIO_bootstrap,
    &OPENSLES_bootstrap,
    &DISKAUDIO_bootstrap,
    &DUMMYAUDIO_bootstrap,
};
constexpr int kNumBootstrap = static_cast<int>(sizeof(kBootstrap) / sizeof(kBootstrap[0]));

// An optional additional driver. It is reached only by name; the automatic choice and the driver
// listing do not look at it.
std::atomic<const AudioBootstrap *> g_extra_bootstrap{nullptr};

// Serial numbers of devices; set once per process and never reset, so identifiers keep
// growing across restarts of the subsystem.
std::atomic<uint32_t> g_last_device_serial{0};

// Caches the count of distinct driver names; -1 means not counted yet.
std::atomic<int> g_num_drivers{-1};

// Drops the two low flag bits that AssignAudioDeviceInstanceID sets, so neighbouring serials get
// neighbouring hashes: identifiers 12 to 15 all hash to 3, and 16 to 19 to 4.
uint32_t HashDeviceID(void *, const void *key)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)) >> 2;
}

// Everything back to zero except the lock and the tables.
void ResetState(VYN_RWLock *lock, VYN_HashTable *physical, VYN_HashTable *logical)
{
    g_audio.name.store(nullptr);
    g_audio.desc = nullptr;
    g_audio.impl = AudioDriverImpl{};
    g_audio.device_hash_lock = lock;
    g_audio.physical_devices = physical;
    g_audio.logical_devices = logical;
    g_audio.pending_events = nullptr;
    g_audio.pending_events_tail = nullptr;
    g_audio.default_playback_id = 0;
    g_audio.default_recording_id = 0;
    g_audio.playback_count.store(0);
    g_audio.recording_count.store(0);
    g_audio.shutting_down.store(0);
}

// Names compare without letter case; two legacy aliases are read as their full names.
const char *AliasedDriverName(const char *name)
{
    if (VYN_strcasecmp(name, "dsound") == 0) {
        return "directsound";
    }
    if (VYN_strcasecmp(name, "pulse") == 0) {
        return "pulseaudio";
    }
    return name;
}

// Each attempt starts from a reset state, so fields written by a driver that failed do not leak
// into the next one. The name is stored only after init succeeds.
bool TryBootstrap(const AudioBootstrap *bootstrap, VYN_RWLock *lock, VYN_HashTable *physical,
                  VYN_HashTable *logical)
{
    ResetState(lock, physical, logical);
    // A driver that refuses silently must not leave an older message behind.
    VYN_ClearError();
    if (bootstrap->init(&g_audio.impl)) {
        g_audio.name.store(bootstrap->name);
        g_audio.desc = bootstrap->desc;
        return true;
    }
    return false;
}

// Walks a comma-separated list and stops at the first entry that initialises. The list is split in
// a copy, which leaves hint whole for the error message. Spaces are not trimmed, so a name after
// ", " would not match.
bool ChooseNamedDriver(const char *hint, VYN_RWLock *lock, VYN_HashTable *physical, VYN_HashTable *logical)
{
    char *names = VYN_strdup(hint);
    if (!names) {
        return false;
    }
    bool matched = false;
    bool initialized = false;
    char *cursor = names;
    while (cursor && !initialized) {
        char *comma = VYN_strchr(cursor, ',');
        if (comma) {
            *comma = '\0';
        }
        const char *name = AliasedDriverName(cursor);
        // The loop runs one step past the table; that last index stands for the extra driver,
        // which may be null.
        for (int i = 0; i <= kNumBootstrap && !initialized; ++i) {
            const AudioBootstrap *bootstrap = i < kNumBootstrap ? kBootstrap[i] : g_extra_bootstrap.load();
            if (bootstrap && VYN_strcasecmp(bootstrap->name, name) == 0) {
                matched = true;
                initialized = TryBootstrap(bootstrap, lock, physical, logical);
            }
        }
        cursor = comma ? comma + 1 : nullptr;
    }
    VYN_free(names);
    // A message left by a driver that was tried is kept; the general one is used only when no name
    // matched or the driver gave no reason.
    if (!matched || (!initialized && !*VYN_GetError())) {
        VYN_SetError("Audio target '%s' not available", hint);
    }
    return initialized;
}

bool ChooseAutomaticDriver(const char *hint, VYN_RWLock *lock, VYN_HashTable *physical, VYN_HashTable *logical)
{
    bool tried = false;
    for (int i = 0; i < kNumBootstrap; ++i) {
        if (kBootstrap[i]->demand_only) {
            continue;
        }
        tried = true;
        if (TryBootstrap(kBootstrap[i], lock, physical, logical)) {
            return true;
        }
    }
    if (!tried && hint) {
        VYN_SetError("Audio target '%s' not available", hint);
    } else if (!tried || !*VYN_GetError()) {
        VYN_SetError("No available audio device");
    }
    return false;
}

// Keeps the lowest identifier seen in the wanted direction. It returns true even after a match,
// because the table has no useful order and a lower one may still follow.
bool LowestDevice(void *userdata, const VYN_HashTable *, const void *key, const void *value)
{
    auto *state = static_cast<std::pair<bool, PhysicalAudioDevice *> *>(userdata);
    PhysicalAudioDevice *device = static_cast<PhysicalAudioDevice *>(const_cast<void *>(value));
    (void)key;
    if (device->recording == state->first &&
        (!state->second || device->instance_id < state->second->instance_id)) {
        state->second = device;
    }
    return true;
}

// Takes the read lock itself, so it must not be called with the write lock held. Returns null when
// no device has that direction.
PhysicalAudioDevice *LowestDeviceOfDirection(bool recording)
{
    std::pair<bool, PhysicalAudioDevice *> state(recording, nullptr);
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    HashTable_Iterate(g_audio.physical_devices, LowestDevice, &state);
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    return state.second;
}

bool DestroyEach(void *, const VYN_HashTable *, const void *, const void *value)
{
    DestroyPhysicalDevice(static_cast<PhysicalAudioDevice *>(const_cast<void *>(value)));
    return true;
}

} // namespace

void SetExtraAudioBootstrap(const AudioBootstrap *bootstrap)
{
    g_extra_bootstrap.store(bootstrap);
}

bool CheckAudioInitialized(void)
{
    if (!g_audio.name.load()) {
        return VYN_SetError("Audio subsystem is not initialized");
    }
    return true;
}

// The low two bits carry flags: bit 0 is set for playback, bit 1 for a physical device. With
// serial 2, physical playback gives (8 | 1) + 6 = 15, physical recording 14, logical playback 13
// and logical recording 12.
VYN_AudioDeviceID AssignAudioDeviceInstanceID(bool recording, bool physical)
{
    const uint32_t n = g_last_device_serial.fetch_add(1);
    const uint32_t playback = recording ? 0u : 1u;
    return ((n << 2) | playback) + (physical ? 6u : 4u);
}

VYN_HashTable *CreateAudioDeviceTable(void)
{
    return HashTable_Create(8, false, HashDeviceID, HashTable_MatchID, nullptr, nullptr);
}

// Starting again while running shuts the old instance down first. An explicit driver_name takes
// precedence over the hint, and on failure everything created here is released.
bool VYN_InitAudio(const char *driver_name)
{
    if (g_audio.name.load()) {
        VYN_QuitAudio();
    }

    uint32_t unset = 0;
    // Succeeds only while the serial is still zero, so a restart carries on from the last value
    // and does not reuse identifiers.
    g_last_device_serial.compare_exchange_strong(unset, 2);
    SelectAudioConverters();
    SetupAudioResampler();

    VYN_RWLock *lock = VYN_CreateRWLock();
    VYN_HashTable *physical = lock ? CreateAudioDeviceTable() : nullptr;
    VYN_HashTable *logical = physical ? CreateAudioDeviceTable() : nullptr;
    if (!logical) {
        HashTable_Destroy(physical);
        if (lock) {
            VYN_DestroyRWLock(lock);
        }
        return false;
    }

    const char *hint = driver_name ? driver_name : VYN_GetHint(VYN_HINT_AUDIO_DRIVER);
    const bool initialized = (hint && *hint) ? ChooseNamedDriver(hint, lock, physical, logical)
                                             : ChooseAutomaticDriver(hint, lock, physical, logical);
    if (!initialized) {
        // g_audio is cleared before the tables and lock are destroyed, so it never points at freed
        // objects.
        ResetState(nullptr, nullptr, nullptr);
        HashTable_Destroy(logical);
        HashTable_Destroy(physical);
        VYN_DestroyRWLock(lock);
        return false;
    }

    VYN_LogBackendChoice("audio", g_audio.name.load());
    // Runs after the driver's init has filled in the table and before the first call through it,
    // FindDevices.
    FillDefaultAudioOps(&g_audio.impl);
    InstallAudioStreamDeviceInterface(true);
    VYN_event_hooks.audio_device_notifications.store(FlushDeviceEvents);

    PhysicalAudioDevice *default_playback = nullptr;
    PhysicalAudioDevice *default_recording = nullptr;
    g_audio.impl.FindDevices(&default_playback, &default_recording);
    if (!default_playback) {
        // The driver may leave a default unset; the lowest identifier of that direction then
        // stands in. This lookup must come before the write lock is taken below.
        default_playback = LowestDeviceOfDirection(false);
    }
    if (!default_recording) {
        default_recording = LowestDeviceOfDirection(true);
    }
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    if (default_playback) {
        g_audio.default_playback_id = default_playback->instance_id;
        // The default role holds a reference of its own on the device.
        RefPhysicalDevice(default_playback);
    }
    if (default_recording) {
        g_audio.default_recording_id = default_recording->instance_id;
        RefPhysicalDevice(default_recording);
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    return true;
}

// Does nothing when not running. The driver name stays set until the final reset, so the subsystem
// counts as initialised during teardown.
void VYN_QuitAudio(void)
{
    if (!g_audio.name.load()) {
        return;
    }
    g_audio.impl.ShutdownBegin();

    // Streams go first: destroying one may close the device it opened.
    ShutdownAudioStreams();

    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    g_audio.shutting_down.store(1);
    // The tables and pending events are moved into locals under the lock, so anyone who takes the
    // lock later finds them empty, and the devices can be destroyed without holding it.
    VYN_HashTable *physical = g_audio.physical_devices;
    VYN_HashTable *logical = g_audio.logical_devices;
    PendingAudioDeviceEvent *pending = g_audio.pending_events;
    g_audio.physical_devices = nullptr;
    g_audio.logical_devices = nullptr;
    g_audio.pending_events = nullptr;
    g_audio.pending_events_tail = nullptr;
    g_audio.playback_count.store(0);
    g_audio.recording_count.store(0);
    VYN_UnlockRWLock(g_audio.device_hash_lock);

    FreePendingDeviceEvents(pending);
    // Every device goes, whoever still holds references.
    HashTable_Iterate(physical, DestroyEach, nullptr);
    // The driver shuts down only after its devices are gone, and the lock goes last, once g_audio
    // no longer refers to it.
    g_audio.impl.Shutdown();

    VYN_event_hooks.audio_device_notifications.store(nullptr);
    InstallAudioStreamDeviceInterface(false);
    HashTable_Destroy(physical);
    HashTable_Destroy(logical);
    VYN_RWLock *lock = g_audio.device_hash_lock;
    ResetState(nullptr, nullptr, nullptr);
    VYN_DestroyRWLock(lock);
}

// Counts each name once, comparing it with the entries before it. Threads that race here compute
// the same value from the constant table, so a double store does no harm.
int VYN_GetNumAudioDrivers(void)
{
    int count = g_num_drivers.load();
    if (count < 0) {
        count = 0;
        for (int i = 0; i < kNumBootstrap; ++i) {
            bool seen = false;
            for (int j = 0; j < i; ++j) {
                seen = seen || VYN_strcmp(kBootstrap[i]->name, kBootstrap[j]->name) == 0;
            }
            count += seen ? 0 : 1;
        }
        g_num_drivers.store(count);
    }
    return count;
}

const char *VYN_GetAudioDriver(int index)
{
    if (index >= 0) {
        int distinct = 0;
        for (int i = 0; i < kNumBootstrap; ++i) {
            bool seen = false;
            for (int j = 0; j < i; ++j) {
                seen = seen || VYN_strcmp(kBootstrap[i]->name, kBootstrap[j]->name) == 0;
            }
            // distinct advances only for names not seen before, so the index matches
            // VYN_GetNumAudioDrivers: for names A, B, A, C, index 2 gives C and index 3 is an
            // error.
            if (!seen && distinct++ == index) {
                return kBootstrap[i]->name;
            }
        }
    }
    VYN_SetInvalidParamError("index");
    return nullptr;
}

const char *VYN_GetCurrentAudioDriver(void)
{
    const char *name = g_audio.name.load();
    if (!name) {
        VYN_SetError("Audio subsystem is not initialized");
    }
    return name;
}

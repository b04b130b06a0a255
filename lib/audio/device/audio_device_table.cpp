/*
 * Maps ids to physical and logical devices and hands devices out referenced and locked. A lookup
 * takes the reference under the table's read lock, leaves that lock and only then takes the
 * device's mutex; ReleaseDevice undoes both. The table lock may be taken inside a device mutex, so
 * a device mutex must not be waited for while the table lock is held. When the last reference
 * goes, the device leaves the table and is destroyed.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"

namespace {

// The id itself becomes the pointer value, so keys need no storage and must not be dereferenced.
const void *Key(VYN_AudioDeviceID id)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(id));
}

// Looks a physical device up and references it, under the read lock; null if it is not
// listed or already on its way out.
PhysicalAudioDevice *FindAndRefPhysical(VYN_AudioDeviceID devid)
{
    PhysicalAudioDevice *device = nullptr;
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    const void *value = nullptr;
    if (g_audio.physical_devices && HashTable_Find(g_audio.physical_devices, Key(devid), &value)) {
        device = static_cast<PhysicalAudioDevice *>(const_cast<void *>(value));
        // An entry can still be listed after its count has reached zero, because
        // UnrefPhysicalDevice takes the write lock only after the decrement. Such a device must
        // not be revived.
        if (!TryRefPhysicalDevice(device)) {
            device = nullptr;
        }
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    return device;
}

// Finds a logical device and references its current owner, under the read lock.
LogicalAudioDevice *FindLogical(VYN_AudioDeviceID devid, PhysicalAudioDevice **owner)
{
    // Only the owner is referenced, not the logical device. The result may be freed by a close
    // until the caller holds the owner's lock and has looked the id up again.
    LogicalAudioDevice *logical = nullptr;
    *owner = nullptr;
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    const void *value = nullptr;
    if (g_audio.logical_devices && HashTable_Find(g_audio.logical_devices, Key(devid), &value)) {
        logical = static_cast<LogicalAudioDevice *>(const_cast<void *>(value));
        PhysicalAudioDevice *physical = logical->physical_device.load();
        if (physical && TryRefPhysicalDevice(physical)) {
            *owner = physical;
        } else {
            logical = nullptr;
        }
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    return logical;
}

VYN_AudioDeviceID CurrentDefault(bool recording)
{
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    const VYN_AudioDeviceID id = recording ? g_audio.default_recording_id : g_audio.default_playback_id;
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    return id;
}

bool IsDefaultID(VYN_AudioDeviceID devid)
{
    return devid == VYN_AUDIO_DEFAULT_PLAYBACK_ID || devid == VYN_AUDIO_DEFAULT_RECORDING_ID;
}

// Carries one listing pass through HashTable_Iterate; ids has room for capacity entries plus the
// terminator.
struct DeviceList {
    bool recording;
    VYN_AudioDeviceID *ids;
    int capacity;
    int count;
};

bool CollectDevice(void *userdata, const VYN_HashTable *, const void *, const void *value)
{
    DeviceList *list = static_cast<DeviceList *>(userdata);
    const PhysicalAudioDevice *device = static_cast<const PhysicalAudioDevice *>(value);
    // A lost device can stay in the table while references remain, so it is filtered out here and
    // count may end below capacity.
    if (device->recording == list->recording && device->lost.load() == 0 && list->count < list->capacity) {
        list->ids[list->count++] = device->instance_id;
    }
    return true;
}

int CompareIDs(const void *a, const void *b)
{
    const VYN_AudioDeviceID x = *static_cast<const VYN_AudioDeviceID *>(a);
    const VYN_AudioDeviceID y = *static_cast<const VYN_AudioDeviceID *>(b);
    // Compared rather than subtracted, since a difference of two ids could wrap and give the wrong
    // sign.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Returns an array ended by 0 that the caller owns. Having no devices gives an array holding just
// the 0, while null means failure.
VYN_AudioDeviceID *ListDevices(bool recording, int *count)
{
    if (count) {
        *count = 0;
    }
    if (!CheckAudioInitialized()) {
        return nullptr;
    }
    VYN_AudioDeviceID *ids = nullptr;
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    // Registration raises these counts under the write lock, so with the read lock held the
    // capacity covers the devices in the table.
    const int capacity = recording ? g_audio.recording_count.load() : g_audio.playback_count.load();
    ids = static_cast<VYN_AudioDeviceID *>(VYN_malloc(sizeof(VYN_AudioDeviceID) * static_cast<size_t>(capacity + 1)));
    int listed = 0;
    if (ids) {
        DeviceList list = { recording, ids, capacity, 0 };
        HashTable_Iterate(g_audio.physical_devices, CollectDevice, &list);
        listed = list.count;
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    if (!ids) {
        return nullptr;
    }
    // Registration order: identifiers only grow.
    VYN_qsort(ids, static_cast<size_t>(listed), sizeof(VYN_AudioDeviceID), CompareIDs);
    ids[listed] = 0;
    if (count) {
        *count = listed;
    }
    return ids;
}

struct FindState {
    bool (*predicate)(PhysicalAudioDevice *device, void *userdata);
    void *userdata;
    PhysicalAudioDevice *found;
};

bool VisitForFind(void *userdata, const VYN_HashTable *, const void *, const void *value)
{
    FindState *state = static_cast<FindState *>(userdata);
    PhysicalAudioDevice *device = static_cast<PhysicalAudioDevice *>(const_cast<void *>(value));
    if (state->predicate(device, state->userdata)) {
        state->found = device;
        // Ends the iteration at the first match.
        return false;
    }
    return true;
}

} // namespace

// Only for a device whose count is known to be above zero, such as one the caller has already
// referenced; otherwise use TryRefPhysicalDevice.
void RefPhysicalDevice(PhysicalAudioDevice *device)
{
    device->refcount.fetch_add(1);
}

bool TryRefPhysicalDevice(PhysicalAudioDevice *device)
{
    int count = device->refcount.load();
    while (count > 0) {
        // A failed exchange reloads count, so the loop goes on with the current value and gives up
        // once that is zero.
        if (device->refcount.compare_exchange_weak(count, count + 1)) {
            return true;
        }
    }
    return false;
}

// Dropping the last reference takes the table's write lock, joins the device's thread and destroys
// its mutex, so neither lock may be held by a caller whose reference could be the last.
void UnrefPhysicalDevice(PhysicalAudioDevice *device)
{
    if (device->refcount.fetch_sub(1) != 1) {
        return;
    }
    bool owned = false;
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    if (g_audio.physical_devices) {
        owned = true; // shutdown destroys what it took from the table itself
        // The counter falls only if the entry was really there, so a device is not counted off
        // twice.
        if (HashTable_Remove(g_audio.physical_devices, Key(device->instance_id))) {
            (device->recording ? g_audio.recording_count : g_audio.playback_count).fetch_sub(1);
        }
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    if (owned) {
        DestroyPhysicalDevice(device);
    }
}

void DestroyPhysicalDevice(PhysicalAudioDevice *device)
{
    VYN_LockMutex(device->lock);
    // DestroyLogicalDevice unlinks the head each time, which moves the loop on. Logical devices
    // hold references, so the list is already empty when the count ran out; the loop serves a
    // device destroyed while still in use.
    while (device->logical_devices) {
        DestroyLogicalDevice(device->logical_devices);
    }
    // Joins the device's thread, so nothing in it still needs the mutex, buffers or handle that go
    // next.
    ClosePhysicalDevice(device);
    VYN_UnlockMutex(device->lock);
    if (g_audio.impl.ReleaseHandle) {
        g_audio.impl.ReleaseHandle(device);
    }
    VYN_DestroyMutex(device->lock);
    VYN_DestroyCondition(device->close_cond);
    VYN_free(device->chmap);
    FreeDeviceBuffers(device);
    VYN_free(device->name);
    vyn::Delete(device);
}

// The returned pointer carries no reference for the caller: the count of 1 stands for the listing.
// On failure the result is null and ReleaseHandle is not called, so the handle stays with the
// caller.
PhysicalAudioDevice *RegisterPhysicalDevice(bool recording, const char *name, const VYN_AudioSpec *spec, void *handle)
{
    if (g_audio.shutting_down.load() || !g_audio.device_hash_lock) {
        return nullptr;
    }
    PhysicalAudioDevice *device = vyn::New<PhysicalAudioDevice>();
    if (!device) {
        return nullptr;
    }
    device->name = VYN_strdup(name ? name : "");
    device->lock = VYN_CreateMutex();
    device->close_cond = VYN_CreateCondition();
    if (!device->name || !device->lock || !device->close_cond) {
        VYN_free(device->name);
        if (device->lock) {
            VYN_DestroyMutex(device->lock);
        }
        if (device->close_cond) {
            VYN_DestroyCondition(device->close_cond);
        }
        vyn::Delete(device);
        return nullptr;
    }
    device->recording = recording;
    // Zero fields of spec keep these defaults one by one: a playback spec giving only 48000 Hz
    // becomes S16LE, 2 channels, 48000 Hz.
    VYN_AudioSpec s = { VYN_AUDIO_S16LE, recording ? 1 : 2, 44100 };
    if (spec) {
        if (spec->format) s.format = spec->format;
        if (spec->channels) s.channels = spec->channels;
        if (spec->freq) s.freq = spec->freq;
    }
    device->spec = s;
    device->default_spec = s;
    device->sample_frames = DefaultSampleFrames(s.freq);
    device->silence_value = AudioSilenceByte(s.format);
    device->handle = handle;
    device->instance_id = AssignAudioDeviceInstanceID(recording, true);
    device->refcount.store(1); // for being listed

    bool inserted = false;
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    // Tested again under the write lock, as shutdown may have begun since the first test.
    if (!g_audio.shutting_down.load() && g_audio.physical_devices) {
        inserted = HashTable_Insert(g_audio.physical_devices, Key(device->instance_id), device, false);
        if (inserted) {
            (recording ? g_audio.recording_count : g_audio.playback_count).fetch_add(1);
        }
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    if (!inserted) {
        VYN_DestroyMutex(device->lock);
        VYN_DestroyCondition(device->close_cond);
        VYN_free(device->name);
        vyn::Delete(device);
        return nullptr;
    }
    // Comes after the unlock, because QueueDeviceEvent takes the same lock for writing.
    QueueDeviceEvent(VYN_EVENT_AUDIO_DEVICE_ADDED, device->instance_id);
    return device;
}

// Returns the device locked and referenced, to be given back with ReleaseDevice, or null with the
// error set. A default id is resolved to the device that is the default at this moment.
PhysicalAudioDevice *ObtainPhysicalDevice(VYN_AudioDeviceID devid)
{
    if (!CheckAudioInitialized()) {
        return nullptr;
    }
    if (IsDefaultID(devid)) {
        const bool recording = devid == VYN_AUDIO_DEFAULT_RECORDING_ID;
        for (;;) {
            const VYN_AudioDeviceID current = CurrentDefault(recording);
            if (current == 0) {
                VYN_SetError("No default audio device available");
                return nullptr;
            }
            PhysicalAudioDevice *device = FindAndRefPhysical(current);
            if (!device) {
                VYN_SetError("No default audio device available");
                return nullptr;
            }
            VYN_LockMutex(device->lock);
            // The default may move between the lookup and the lock. Testing again with the lock
            // held avoids handing out the former default.
            if (CurrentDefault(recording) == current) {
                return device;
            }
            ReleaseDevice(device); // the default moved meanwhile
        }
    }
    PhysicalAudioDevice *device = nullptr;
    if (VYN_IsAudioDevicePhysical(devid)) {
        device = FindAndRefPhysical(devid);
    }
    if (!device) {
        VYN_SetError("Invalid audio device instance ID");
        return nullptr;
    }
    VYN_LockMutex(device->lock);
    return device;
}

// On success *physical is the owner, locked and referenced, and the logical device stays valid
// until ReleaseDevice is called on it. On failure *physical is null and nothing is held.
LogicalAudioDevice *ObtainLogicalDevice(VYN_AudioDeviceID devid, PhysicalAudioDevice **physical)
{
    *physical = nullptr;
    if (!CheckAudioInitialized()) {
        return nullptr;
    }
    if (!VYN_IsAudioDevicePhysical(devid)) {
        for (;;) {
            PhysicalAudioDevice *owner = nullptr;
            LogicalAudioDevice *logical = FindLogical(devid, &owner);
            if (!logical) {
                break;
            }
            VYN_LockMutex(owner->lock);
            // Closing a logical device happens under its owner's lock: looking it up again
            // now tells whether it still exists and still belongs here.
            PhysicalAudioDevice *again = nullptr;
            LogicalAudioDevice *current = FindLogical(devid, &again);
            if (again) {
                // The second lookup took a reference of its own; the one on owner is enough from
                // here on.
                UnrefPhysicalDevice(again);
            }
            if (current == logical && again == owner) {
                *physical = owner;
                return logical;
            }
            ReleaseDevice(owner);
            // If the id is gone the search ends with the error below. If it is listed under
            // another owner, the loop tries again with that one.
            if (!current) {
                break;
            }
        }
    }
    VYN_SetError("Invalid audio device instance ID");
    return nullptr;
}

PhysicalAudioDevice *ObtainAnyDevice(VYN_AudioDeviceID devid)
{
    if (VYN_IsAudioDevicePhysical(devid)) {
        return ObtainPhysicalDevice(devid);
    }
    PhysicalAudioDevice *physical = nullptr;
    // The result can be ignored, since physical stays null when the lookup fails.
    ObtainLogicalDevice(devid, &physical);
    return physical;
}

void ReleaseDevice(PhysicalAudioDevice *device)
{
    if (device) {
        // Unlocks first, because dropping the last reference destroys the mutex.
        VYN_UnlockMutex(device->lock);
        UnrefPhysicalDevice(device);
    }
}

// The predicate runs under the table's read lock, so it must not call anything that takes that
// lock for writing, such as QueueDeviceEvent. The device comes back neither locked nor referenced.
PhysicalAudioDevice *FindPhysicalDevice(bool (*predicate)(PhysicalAudioDevice *device, void *userdata), void *userdata)
{
    if (!CheckAudioInitialized()) {
        return nullptr;
    }
    FindState state = { predicate, userdata, nullptr };
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    if (predicate && g_audio.physical_devices) {
        HashTable_Iterate(g_audio.physical_devices, VisitForFind, &state);
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    if (!state.found) {
        VYN_SetError("Device not found");
    }
    return state.found;
}

VYN_AudioDeviceID *VYN_GetAudioPlaybackDevices(int *count)
{
    return ListDevices(false, count);
}

VYN_AudioDeviceID *VYN_GetAudioRecordingDevices(int *count)
{
    return ListDevices(true, count);
}

const char *VYN_GetAudioDeviceName(VYN_AudioDeviceID devid)
{
    PhysicalAudioDevice *device = ObtainAnyDevice(devid);
    if (!device) {
        return nullptr;
    }
    // Done before the release, because device->name is freed together with the device.
    const char *name = VYN_InternThreadString(device->name);
    ReleaseDevice(device);
    return name;
}

// A logical id reports the spec and frame count of its physical device. The frame count is
// optional, spec is not.
bool VYN_GetAudioDeviceFormat(VYN_AudioDeviceID devid, VYN_AudioSpec *spec, int *sample_frames)
{
    if (!CheckAudioInitialized()) {
        return false;
    }
    if (!spec) {
        return VYN_SetInvalidParamError("spec");
    }
    PhysicalAudioDevice *device = ObtainAnyDevice(devid);
    if (!device) {
        return false;
    }
    *spec = device->spec;
    if (sample_frames) {
        *sample_frames = device->sample_frames;
    }
    ReleaseDevice(device);
    return true;
}

int *VYN_GetAudioDeviceChannelMap(VYN_AudioDeviceID devid, int *count)
{
    if (count) {
        *count = 0;
    }
    PhysicalAudioDevice *device = ObtainAnyDevice(devid);
    if (!device) {
        return nullptr;
    }
    int *copy = nullptr;
    const int channels = device->spec.channels;
    if (device->chmap && channels > 0) {
        copy = static_cast<int *>(VYN_malloc(sizeof(int) * static_cast<size_t>(channels)));
        if (copy) {
            VYN_memcpy(copy, device->chmap, sizeof(int) * static_cast<size_t>(channels));
        }
    }
    // Without a channel map the result is null but *count still gives the channels. If only the
    // copy could not be allocated, *count stays 0, which tells the two cases apart.
    if (count && (copy || !device->chmap)) {
        *count = channels;
    }
    ReleaseDevice(device);
    return copy;
}

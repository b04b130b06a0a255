/*
 * Opens and closes devices and changes the state of open logical ones: pause, gain and postmix.
 * The first logical device opens the physical one, the last to go closes it, and each holds a
 * reference on it. The device lock guards this state, and the shutdown flag with close_cond makes
 * others wait while a close has to drop that lock. Buffer sizes follow from spec and
 * sample_frames, so RecomputeDeviceSizes must run after either changes and before buffers are
 * allocated.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"
#include "audio/stream/stream_internal.h"

namespace {

const void *Key(VYN_AudioDeviceID id)
{
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(id));
}

// Clamps to 0..INT32_MAX. The top value doubles as the sign of an overflow, which
// AllocateDeviceBuffers refuses.
int SaturatedInt(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : (value < 0 ? 0 : static_cast<int>(value));
}

// The memory is zeroed and must go back through VYN_aligned_free, as FreeBuffer does.
uint8_t *AllocateBuffer(int size)
{
    uint8_t *buffer = static_cast<uint8_t *>(VYN_aligned_alloc(VYN_GetSIMDAlignment(), static_cast<size_t>(size)));
    if (buffer) {
        VYN_memset(buffer, 0, static_cast<size_t>(size));
    }
    return buffer;
}

void FreeBuffer(uint8_t **buffer)
{
    if (*buffer) {
        VYN_aligned_free(*buffer);
        *buffer = nullptr;
    }
}

} // namespace

void RecomputeDeviceSizes(PhysicalAudioDevice *device)
{
    const int64_t frames = device->sample_frames;
    const int64_t channels = device->spec.channels;
    device->silence_value = AudioSilenceByte(device->spec.format);
    const int64_t buffer_size = frames * channels * VYN_AUDIO_BYTESIZE(device->spec.format);
    const int64_t f32_size = frames * channels * 4;
    device->buffer_size = SaturatedInt(buffer_size);
    // The work buffer has to hold the same frames in the device's format or as F32, so the larger
    // size wins. For 1024 frames of S16 stereo, buffer_size is 1024 * 2 * 2 = 4096 and
    // work_buffer_size 1024 * 2 * 4 = 8192.
    device->work_buffer_size = SaturatedInt(buffer_size > f32_size ? buffer_size : f32_size);
}

// All three buffers exist whenever the device is open: the recording gain and reorder steps
// and the final conversion of a format change need scratch space whatever the format is.
bool AllocateDeviceBuffers(PhysicalAudioDevice *device)
{
    const int size = device->work_buffer_size;
    if (size <= 0 || size == INT32_MAX) {
        return VYN_OutOfMemory();
    }
    // The new set is complete before the old one is freed, so a failure leaves the device's
    // buffers untouched; ReportDeviceFormatChange counts on that when it restores the old sizes.
    // Each step needs the one before, so a null postmix stands for a failure of any of the three.
    uint8_t *work = AllocateBuffer(size);
    uint8_t *mix = work ? AllocateBuffer(size) : nullptr;
    uint8_t *postmix = mix ? AllocateBuffer(size) : nullptr;
    if (!postmix) {
        FreeBuffer(&work);
        FreeBuffer(&mix);
        return false;
    }
    FreeDeviceBuffers(device);
    device->work_buffer = work;
    device->mix_buffer = mix;
    device->postmix_buffer = postmix;
    return true;
}

void FreeDeviceBuffers(PhysicalAudioDevice *device)
{
    FreeBuffer(&device->work_buffer);
    FreeBuffer(&device->mix_buffer);
    FreeBuffer(&device->postmix_buffer);
}

// Needs the device lock held. If another logical device has the hardware open already, this
// succeeds at once and the requested spec has no effect.
bool OpenPhysicalDevice(PhysicalAudioDevice *device, const VYN_AudioSpec *spec)
{
    while (device->shutdown.load()) {
        VYN_WaitCondition(device->close_cond, device->lock);
    }
    if (device->currently_opened) {
        return true;
    }
    // A lost device that is not running has no thread to serve a new logical device.
    if (device->lost.load() != 0) {
        return VYN_SetError("Device was already lost and can't accept new opens");
    }

    CopyDeviceOps(device, &g_audio.impl);
    device->spec = RequestedOpenSpec(device, spec);
    device->sample_frames = DefaultSampleFrames(device->spec.freq);
    // Set before the driver is called, so that ClosePhysicalDevice also runs CloseHardware after
    // an open that failed halfway.
    device->currently_opened = true;
    RecomputeDeviceSizes(device);

    if (!g_audio.impl.OpenHardware(device)) {
        ClosePhysicalDevice(device);
        return false;
    }
    // OpenHardware receives the device itself and may settle on another format or frame count, so
    // the sizes are worked out again before the buffers are made.
    RecomputeDeviceSizes(device);

    if (!AllocateDeviceBuffers(device)) {
        ClosePhysicalDevice(device);
        return false;
    }
    if (g_audio.impl.ProvidesOwnThread) {
        return true;
    }

    char threadname[64];
    VYN_snprintf(threadname, sizeof(threadname), "VYNAudio%c%d", device->recording ? 'C' : 'P',
                 static_cast<int>(device->instance_id));
    device->thread = VYN_CreateThread(device->recording ? RecordingThread : PlaybackThread, threadname, device);
    if (!device->thread) {
        ClosePhysicalDevice(device);
        // The error is set after the cleanup, so that nothing in the cleanup can replace it.
        return VYN_SetError("Couldn't create audio thread");
    }
    return true;
}

// Enter with the device lock held; it is held again on return but dropped in between, while
// shutdown stays 1 to keep other opens and closes waiting. A device that is not open just gets its
// state reset and its buffers freed.
void ClosePhysicalDevice(PhysicalAudioDevice *device)
{
    while (device->shutdown.load()) {
        VYN_WaitCondition(device->close_cond, device->lock);
    }
    device->shutdown.store(1);

    // The thread needs the lock to see the flag and finish its iteration.
    VYN_UnlockMutex(device->lock);
    if (device->thread) {
        VYN_WaitThread(device->thread, nullptr);
        device->thread = nullptr;
    }
    // The thread has been joined by now, so it cannot use the hardware while the driver closes it.
    if (device->currently_opened) {
        if (g_audio.impl.CloseHardware) {
            g_audio.impl.CloseHardware(device);
        }
        device->currently_opened = false;
        device->hidden = nullptr;
    }
    VYN_LockMutex(device->lock);

    device->shutdown.store(0);
    // Wakes every waiter; each rechecks the flag in its loop, since another of them may have
    // started a new close.
    VYN_BroadcastCondition(device->close_cond);
    FreeDeviceBuffers(device);
    device->spec = device->default_spec;
    device->sample_frames = 0;
    device->silence_value = AudioSilenceByte(device->default_spec.format);
    device->simple_copy = false;
}

// Needs the device lock held. The streams outlive the logical device and are only unbound. Table
// entry and reference are left to the caller.
void DestroyLogicalDevice(LogicalAudioDevice *logical)
{
    PhysicalAudioDevice *device = logical->physical_device.load();
    if (logical->prev) {
        logical->prev->next = logical->next;
    } else if (device->logical_devices == logical) {
        device->logical_devices = logical->next;
    }
    if (logical->next) {
        logical->next->prev = logical->prev;
    }
    for (VYN_AudioStream *stream = logical->bound_streams; stream;) {
        VYN_LockMutex(stream->lock);
        // Read before the links are cleared, or the walk would end after one stream.
        VYN_AudioStream *next = stream->next_binding;
        stream->bound_device = nullptr;
        stream->next_binding = nullptr;
        stream->prev_binding = nullptr;
        VYN_UnlockMutex(stream->lock);
        stream = next;
    }
    logical->bound_streams = nullptr;
    RefreshBoundStreamFormats(device);
    vyn::Delete(logical);
}

// Accepts a physical id, a default id or an existing logical id. With a logical id the new device
// joins the same physical one and inherits opened_as_default. Returns 0 on failure.
VYN_AudioDeviceID VYN_OpenAudioDevice(VYN_AudioDeviceID devid, const VYN_AudioSpec *spec)
{
    if (!CheckAudioInitialized()) {
        return 0;
    }
    bool as_default = devid == VYN_AUDIO_DEFAULT_PLAYBACK_ID || devid == VYN_AUDIO_DEFAULT_RECORDING_ID;
    PhysicalAudioDevice *device = nullptr;
    if (VYN_IsAudioDevicePhysical(devid)) {
        device = ObtainPhysicalDevice(devid);
    } else {
        LogicalAudioDevice *source = ObtainLogicalDevice(devid, &device);
        if (source) {
            as_default = source->opened_as_default;
        }
    }
    if (!device) {
        return 0;
    }
    if (device->lost.load() != 0 && !as_default) {
        ReleaseDevice(device);
        VYN_SetError("Device was already lost and can't accept new opens");
        return 0;
    }
    if (!OpenPhysicalDevice(device, spec)) {
        ReleaseDevice(device);
        return 0;
    }

    LogicalAudioDevice *logical = vyn::New<LogicalAudioDevice>();
    const VYN_AudioDeviceID id = logical ? AssignAudioDeviceInstanceID(device->recording, false) : 0;
    bool inserted = false;
    if (id != 0) {
        logical->instance_id = id;
        logical->physical_device.store(device);
        logical->gain = 1.0f;
        logical->opened_as_default = as_default;
        // Listed before anyone else can see the device lock released.
        VYN_LockRWLockForWriting(g_audio.device_hash_lock);
        inserted = g_audio.logical_devices && HashTable_Insert(g_audio.logical_devices, Key(id), logical, false);
        VYN_UnlockRWLock(g_audio.device_hash_lock);
    }
    if (!inserted) {
        if (logical && id == 0) {
            VYN_SetError("Couldn't allocate an audio device identifier");
        }
        vyn::Delete(logical);
        // An empty list means no other logical device uses the hardware, so it is closed again.
        if (!device->logical_devices) {
            ClosePhysicalDevice(device);
        }
        ReleaseDevice(device);
        return 0;
    }
    // This reference belongs to the new logical device and lasts until VYN_CloseAudioDevice; the
    // one dropped below is this call's own.
    RefPhysicalDevice(device);
    logical->next = device->logical_devices;
    if (device->logical_devices) {
        device->logical_devices->prev = logical;
    }
    device->logical_devices = logical;
    RefreshBoundStreamFormats(device);
    ReleaseDevice(device);
    return id;
}

void VYN_CloseAudioDevice(VYN_AudioDeviceID devid)
{
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return;
    }
    // The entry goes while the device lock is held and before the memory is freed. A thread that
    // found the pointer earlier is waiting for that lock in ObtainLogicalDevice, and its second
    // lookup then fails.
    VYN_LockRWLockForWriting(g_audio.device_hash_lock);
    if (g_audio.logical_devices) {
        HashTable_Remove(g_audio.logical_devices, Key(devid));
    }
    VYN_UnlockRWLock(g_audio.device_hash_lock);
    DestroyLogicalDevice(logical);
    if (!device->logical_devices) {
        ClosePhysicalDevice(device);
    }
    device->refcount.fetch_sub(1); // the logical device's; ours keeps the device alive
    ReleaseDevice(device);
}

namespace {

bool SetPaused(VYN_AudioDeviceID devid, int value)
{
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return false;
    }
    logical->paused.store(value);
    ReleaseDevice(device);
    return true;
}

} // namespace

bool VYN_PauseAudioDevice(VYN_AudioDeviceID devid)
{
    return SetPaused(devid, 1);
}

bool VYN_ResumeAudioDevice(VYN_AudioDeviceID devid)
{
    return SetPaused(devid, 0);
}

bool VYN_AudioDevicePaused(VYN_AudioDeviceID devid)
{
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return false;
    }
    const bool paused = logical->paused.load() != 0;
    ReleaseDevice(device);
    return paused;
}

float VYN_GetAudioDeviceGain(VYN_AudioDeviceID devid)
{
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        // Negative, because a valid gain is at least 0.
        return -1.0f;
    }
    const float gain = logical->gain;
    ReleaseDevice(device);
    return gain;
}

bool VYN_SetAudioDeviceGain(VYN_AudioDeviceID devid, float gain)
{
    if (!CheckAudioInitialized()) {
        return false;
    }
    // NaN and infinity would poison every mixed sample.
    if (!(gain >= 0.0f) || VYN_isinff(gain)) {
        // The negated test also catches NaN, for which gain >= 0.0f is false. Gains above 1 are
        // accepted.
        return VYN_SetInvalidParamError("gain");
    }
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return false;
    }
    logical->gain = gain;
    // On a recording device, moving the gain away from 1.0 switches the bound streams to F32, and
    // moving it back can restore the device's format.
    RefreshBoundStreamFormats(device);
    ReleaseDevice(device);
    return true;
}

bool VYN_SetAudioPostmixCallback(VYN_AudioDeviceID devid, VYN_AudioPostmixCallback callback, void *userdata)
{
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return false;
    }
    if (callback && !device->postmix_buffer && device->work_buffer_size > 0) {
        device->postmix_buffer = AllocateBuffer(device->work_buffer_size);
        if (!device->postmix_buffer) {
            ReleaseDevice(device);
            return false;
        }
    }
    logical->postmix = callback;
    logical->postmix_userdata = callback ? userdata : nullptr;
    // A playback device with a postmix cannot use simple_copy, so setting or clearing the callback
    // can change the streams' format.
    RefreshBoundStreamFormats(device);
    ReleaseDevice(device);
    return true;
}

#include "VYN_internal.h"

#include "audio/device/device_internal.h"

// Device loss and format changes reported by drivers and device threads.

namespace {

// Runs on the main thread: announces the loss once and lets the device go from the lists.
void VYNCALL LostDeviceHandler(void *userdata)
{
    const VYN_AudioDeviceID devid = static_cast<VYN_AudioDeviceID>(reinterpret_cast<uintptr_t>(userdata));
    if (!g_audio.name.load()) {
        return; // shut down meanwhile: the device is gone
    }
    PhysicalAudioDevice *device = ObtainPhysicalDevice(devid);
    if (!device) {
        return;
    }
    VYN_LockRWLockForReading(g_audio.device_hash_lock);
    const bool is_default = devid == g_audio.default_playback_id || devid == g_audio.default_recording_id;
    VYN_UnlockRWLock(g_audio.device_hash_lock);

    if (device->lost.exchange(2) != 2) {
        InstallLostDeviceOps(device);
        for (LogicalAudioDevice *logical = device->logical_devices; logical; logical = logical->next) {
            // Opened as "the default": the application hears about the default device itself.
            if (!(is_default && logical->opened_as_default)) {
                QueueDeviceEvent(VYN_EVENT_AUDIO_DEVICE_REMOVED, logical->instance_id);
            }
        }
        QueueDeviceEvent(VYN_EVENT_AUDIO_DEVICE_REMOVED, devid);
        device->refcount.fetch_sub(1); // no longer listed; ours keeps it alive here
    }
    ReleaseDevice(device);
    UnrefPhysicalDevice(device); // the one ReportDeviceLost took
}

bool SpecsEqual(const VYN_AudioSpec &a, const VYN_AudioSpec &b)
{
    return a.format == b.format && a.channels == b.channels && a.freq == b.freq;
}

} // namespace

void ReportDeviceLost(PhysicalAudioDevice *device)
{
    if (!device) {
        return;
    }
    RefPhysicalDevice(device);
    int alive = 0;
    if (!device->lost.compare_exchange_strong(alive, 1)) {
        UnrefPhysicalDevice(device); // someone else is already handling it
        return;
    }
    if (!VYN_RunOnMainThread(LostDeviceHandler, reinterpret_cast<void *>(static_cast<uintptr_t>(device->instance_id)),
                             false)) {
        UnrefPhysicalDevice(device);
    }
}

bool ReportDeviceFormatChange(PhysicalAudioDevice *device, const VYN_AudioSpec *spec, int sample_frames)
{
    if (SpecsEqual(device->spec, *spec) && device->sample_frames == sample_frames) {
        return true;
    }
    const VYN_AudioSpec old_spec = device->spec;
    const int old_frames = device->sample_frames;
    const int old_work_size = device->work_buffer_size;

    device->spec = *spec;
    RefreshBoundStreamFormats(device);
    device->sample_frames = sample_frames;
    RecomputeDeviceSizes(device);
    if (device->work_buffer && device->work_buffer_size > old_work_size && !AllocateDeviceBuffers(device)) {
        // The old buffers stay; so must the sizes they were made for.
        device->spec = old_spec;
        device->sample_frames = old_frames;
        RecomputeDeviceSizes(device);
        RefreshBoundStreamFormats(device);
        return false;
    }

    QueueDeviceEvent(VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED, device->instance_id);
    for (LogicalAudioDevice *logical = device->logical_devices; logical; logical = logical->next) {
        QueueDeviceEvent(VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED, logical->instance_id);
    }
    return true;
}

/*
 * Links application streams into a logical device's doubly linked list, unlinks them again, and
 * derives each bound stream's device-side format from the state of the physical device. The lock
 * order is physical device first, stream second; code that starts from a stream has to drop the
 * stream's lock, take the device's and then check the binding again. The list links are guarded by
 * the device lock, while bound_device changes under both locks. The stream code reaches these
 * functions through a table of function pointers that is installed or cleared as a whole.
 */
#include "VYN_internal.h"

#include "audio/device/device_internal.h"
#include "audio/stream/stream_internal.h"

// Binding streams to logical devices, and the stream formats that follow from the bindings.

namespace {

// Binds all the streams or none of them. A count of 0 succeeds before the other arguments are
// looked at, so null streams with a count of 0 return true.
bool BindStreams(VYN_AudioDeviceID devid, VYN_AudioStream *const *streams, int num_streams)
{
    if (num_streams == 0) {
        return true;
    }
    if (num_streams < 0) {
        return VYN_SetInvalidParamError("num_streams");
    }
    if (!streams) {
        return VYN_SetInvalidParamError("streams");
    }
    if (VYN_IsAudioDevicePhysical(devid)) {
        return VYN_SetError("Audio streams are bound to device ids from VYN_OpenAudioDevice, not raw physical devices");
    }
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(devid, &device);
    if (!logical) {
        return false;
    }
    if (logical->simplified) {
        ReleaseDevice(device);
        return VYN_SetError("Cannot change stream bindings on device opened with VYN_OpenAudioDeviceStream");
    }

    // Each stream stays locked until all have passed. Marking a checked stream as bound at
    // once makes a stream listed twice fail instead of being linked twice.
    int locked = 0;
    bool ok = true;
    // Here locked counts the streams that passed and are still held. If streams[2] fails, its own
    // lock is dropped at once and the loop ends with locked == 2, so the rollback undoes exactly
    // streams 0 and 1.
    for (; locked < num_streams; ++locked) {
        VYN_AudioStream *stream = streams[locked];
        if (!stream) {
            ok = VYN_SetError("Stream #%d is NULL", locked);
            break;
        }
        VYN_LockMutex(stream->lock);
        if (stream->bound_device) {
            ok = VYN_SetError("Stream #%d is already bound to a device", locked);
        } else if (stream->simplified) {
            ok = VYN_SetError("Cannot change binding on a stream created with VYN_OpenAudioDeviceStream");
        }
        if (!ok) {
            VYN_UnlockMutex(stream->lock);
            break;
        }
        stream->bound_device = logical;
    }
    if (!ok) {
        for (int i = 0; i < locked; ++i) {
            streams[i]->bound_device = nullptr;
            VYN_UnlockMutex(streams[i]->lock);
        }
        ReleaseDevice(device);
        return false;
    }

    for (int i = 0; i < num_streams; ++i) {
        VYN_AudioStream *stream = streams[i];
        // The application's end is the output of a recording stream and the input of a playback
        // stream. A format of 0 counts as unset and takes over the device's whole spec.
        VYN_AudioSpec &app_side = device->recording ? stream->dst_spec : stream->src_spec;
        if (app_side.format == 0) {
            app_side = device->spec;
        }
        stream->prev_binding = nullptr;
        // Each stream goes in at the head, so binding A, B, C in one call leaves C, B, A in front
        // of the older ones. The former head's prev_binding is written without that stream's own
        // lock; the device lock covers it.
        stream->next_binding = logical->bound_streams;
        if (logical->bound_streams) {
            logical->bound_streams->prev_binding = stream;
        }
        logical->bound_streams = stream;
        VYN_UnlockMutex(stream->lock);
    }
    // Runs once all links are made, because a second playback stream ends simple_copy for the
    // first one too.
    RefreshBoundStreamFormats(device);
    ReleaseDevice(device);
    return true;
}

// Locks the physical device a stream is bound to, then the stream (that order); null when
// the stream is not bound. Retries if the binding changes while no lock is held.
PhysicalAudioDevice *LockStreamAndDevice(VYN_AudioStream *stream, LogicalAudioDevice **logical_out)
{
    for (;;) {
        VYN_LockMutex(stream->lock);
        LogicalAudioDevice *logical = stream->bound_device;
        PhysicalAudioDevice *device = logical ? logical->physical_device.load() : nullptr;
        // While the stream is bound its logical device, and so the physical one, exist.
        if (device) {
            // The reference has to be taken before the stream's lock goes: it keeps the device
            // from being destroyed while this thread waits for the device lock. ReleaseDevice
            // gives it back, here before a retry or later in the caller.
            RefPhysicalDevice(device);
        }
        VYN_UnlockMutex(stream->lock);
        if (!device) {
            return nullptr;
        }
        VYN_LockMutex(device->lock);
        VYN_LockMutex(stream->lock);
        // The order of the two tests matters: logical may be dereferenced only once the stream is
        // known to be still bound to it.
        if (stream->bound_device == logical && logical->physical_device.load() == device) {
            *logical_out = logical;
            return device;
        }
        VYN_UnlockMutex(stream->lock);
        ReleaseDevice(device);
    }
}

// Each stream is handled on its own, so one call may name streams of different devices. Null
// entries and unbound streams are skipped without an error.
void UnbindStreams(VYN_AudioStream *const *streams, int num_streams)
{
    if (!streams || num_streams <= 0) {
        return;
    }
    for (int i = 0; i < num_streams; ++i) {
        VYN_AudioStream *stream = streams[i];
        if (!stream) {
            continue;
        }
        LogicalAudioDevice *logical = nullptr;
        PhysicalAudioDevice *device = LockStreamAndDevice(stream, &logical);
        if (!device) {
            continue;
        }
        // A device opened with its own stream keeps it.
        const bool unbind = !logical->simplified;
        if (unbind) {
            if (stream->prev_binding) {
                stream->prev_binding->next_binding = stream->next_binding;
            } else {
                logical->bound_streams = stream->next_binding;
            }
            if (stream->next_binding) {
                stream->next_binding->prev_binding = stream->prev_binding;
            }
            stream->bound_device = nullptr;
            stream->next_binding = nullptr;
            stream->prev_binding = nullptr;
        }
        VYN_UnlockMutex(stream->lock);
        if (unbind) {
            // The remaining streams may change format: when two playback streams become one,
            // simple_copy can come back.
            RefreshBoundStreamFormats(device);
        }
        ReleaseDevice(device);
    }
}

// Opens a logical device together with the one stream that belongs to it. The simplified flag on
// both makes BindStreams refuse them and UnbindStreams leave them linked.
VYN_AudioStream *OpenDeviceStream(VYN_AudioDeviceID devid, const VYN_AudioSpec *spec, VYN_AudioStreamCallback callback,
                                  void *userdata)
{
    const VYN_AudioDeviceID logical_id = VYN_OpenAudioDevice(devid, spec);
    if (!logical_id) {
        return nullptr;
    }
    PhysicalAudioDevice *device = nullptr;
    LogicalAudioDevice *logical = ObtainLogicalDevice(logical_id, &device);
    if (!logical) {
        VYN_CloseAudioDevice(logical_id);
        return nullptr;
    }
    logical->paused.store(1); // the application resumes it when it is ready

    const VYN_AudioSpec app_spec = spec ? *spec : device->spec;
    VYN_AudioStream *stream = device->recording ? VYN_CreateAudioStream(&device->spec, &app_spec)
                                                : VYN_CreateAudioStream(&app_spec, &device->spec);
    if (!stream) {
        // VYN_CloseAudioDevice looks the device up and locks it itself, so the lock and reference
        // held here go first.
        ReleaseDevice(device);
        VYN_CloseAudioDevice(logical_id);
        return nullptr;
    }
    VYN_LockMutex(stream->lock);
    stream->bound_device = logical;
    stream->simplified = true;
    stream->next_binding = nullptr;
    stream->prev_binding = nullptr;
    VYN_UnlockMutex(stream->lock);
    logical->bound_streams = stream;
    logical->simplified = true;
    RefreshBoundStreamFormats(device);
    if (callback) {
        if (device->recording) {
            VYN_SetAudioStreamPutCallback(stream, callback, userdata);
        } else {
            VYN_SetAudioStreamGetCallback(stream, callback, userdata);
        }
    }
    ReleaseDevice(device);
    return stream;
}

VYN_AudioDeviceID LogicalDeviceID(LogicalAudioDevice *logical)
{
    return logical ? logical->instance_id : 0;
}

// Only the id is carried out of the stream's lock. Closing takes the device lock and then the
// locks of the bound streams, so calling it with this lock held would reverse the order.
void CloseStreamDevice(VYN_AudioStream *stream)
{
    VYN_LockMutex(stream->lock);
    const VYN_AudioDeviceID devid = stream->bound_device ? stream->bound_device->instance_id : 0;
    VYN_UnlockMutex(stream->lock);
    if (devid) {
        VYN_CloseAudioDevice(devid);
    }
}

// The entries are positional and must follow the field order of AudioStreamDeviceInterface.
const AudioStreamDeviceInterface kStreamDeviceInterface = {
    BindStreams,
    UnbindStreams,
    OpenDeviceStream,
    LogicalDeviceID,
    VYN_PauseAudioDevice,
    VYN_ResumeAudioDevice,
    VYN_AudioDevicePaused,
    CloseStreamDevice,
};

} // namespace

// Call with the device lock held after a change to bindings, logical devices, gain, postmix or
// spec. Playback keeps the device's format only with one logical device, no postmix and exactly
// one stream; an S16 device with two streams asks both for F32. Recording decides per logical
// device, by its postmix and gain.
void RefreshBoundStreamFormats(PhysicalAudioDevice *device)
{
    const bool recording = device->recording;
    if (!recording) {
        const LogicalAudioDevice *only = device->logical_devices;
        device->simple_copy = only && !only->next && !only->postmix && only->bound_streams &&
                              !only->bound_streams->next_binding;
    }
    for (LogicalAudioDevice *logical = device->logical_devices; logical; logical = logical->next) {
        VYN_AudioSpec spec = device->spec;
        if (recording ? (logical->postmix || logical->gain != 1.0f) : !device->simple_copy) {
            spec.format = VYN_AUDIO_F32; // the device thread mixes or scales in F32
        }
        for (VYN_AudioStream *stream = logical->bound_streams; stream; stream = stream->next_binding) {
            SetAudioStreamDeviceSide(stream, !recording, &spec, device->chmap, device->spec.channels);
        }
    }
}

void InstallAudioStreamDeviceInterface(bool install)
{
    SetAudioStreamDeviceInterface(install ? &kStreamDeviceInterface : nullptr);
}

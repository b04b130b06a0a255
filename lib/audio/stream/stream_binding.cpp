/*
 * Forwards binding, opening and pausing requests for streams to the function table that the device
 * layer installs. Each entry is checked before use, so a missing table or function makes a request
 * fail or, for unbinding, do nothing. The pause group first turns a stream into its logical device
 * identifier and then acts on that device.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

// The public binding functions of streams. Devices do the work through the interface of
// stream_device.h; until the audio subsystem installs it nothing can be bound.

namespace {

// For calls that must report missing devices; unbinding and the identifier lookup fetch the table
// directly, because there its absence is not this error.
const AudioStreamDeviceInterface *RequireDevices(void)
{
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    if (!iface) {
        VYN_SetError("Audio subsystem is not initialized");
    }
    return iface;
}

// The logical device a stream is bound to, or 0 with the error set.
VYN_AudioDeviceID BoundDeviceID(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return 0;
    }
    VYN_AudioDeviceID id = 0;
    // The lock keeps bound_device from changing while its identifier is read. It is released
    // before a caller acts on the device, since a device lock has to be taken before a stream
    // lock, not after.
    VYN_LockMutex(stream->lock);
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    if (stream->bound_device && iface && iface->logical_device_id) {
        id = iface->logical_device_id(stream->bound_device);
    }
    VYN_UnlockMutex(stream->lock);
    if (!id) {
        VYN_SetError("Audio stream not bound to an audio device");
    }
    return id;
}

} // namespace

// The count and the array are passed on unchecked, so their validation belongs to the installed
// function.
bool VYN_BindAudioStreams(VYN_AudioDeviceID devid, VYN_AudioStream *const *streams, int num_streams)
{
    const AudioStreamDeviceInterface *iface = RequireDevices();
    return iface && iface->bind_streams && iface->bind_streams(devid, streams, num_streams);
}

bool VYN_BindAudioStream(VYN_AudioDeviceID devid, VYN_AudioStream *stream)
{
    VYN_AudioStream *one[1] = { stream };
    return VYN_BindAudioStreams(devid, one, 1);
}

// Null or empty input is accepted silently, as there is no result to report it through.
void VYN_UnbindAudioStreams(VYN_AudioStream *const *streams, int num_streams)
{
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    // Without devices no stream can be bound: nothing to do.
    if (iface && iface->unbind_streams && streams && num_streams > 0) {
        iface->unbind_streams(streams, num_streams);
    }
}

void VYN_UnbindAudioStream(VYN_AudioStream *stream)
{
    VYN_AudioStream *one[1] = { stream };
    VYN_UnbindAudioStreams(one, 1);
}

VYN_AudioDeviceID VYN_GetAudioStreamDevice(VYN_AudioStream *stream)
{
    return BoundDeviceID(stream);
}

VYN_AudioStream *VYN_OpenAudioDeviceStream(VYN_AudioDeviceID devid, const VYN_AudioSpec *spec,
                                           VYN_AudioStreamCallback callback, void *userdata)
{
    const AudioStreamDeviceInterface *iface = RequireDevices();
    if (!iface || !iface->open_device_stream) {
        return nullptr;
    }
    return iface->open_device_stream(devid, spec, callback, userdata);
}

// Acts on the whole logical device, so other streams bound to it are affected too. The identifier
// is a snapshot: the stream may be unbound before the device call, which then still goes to the
// old device.
bool VYN_PauseAudioStreamDevice(VYN_AudioStream *stream)
{
    const VYN_AudioDeviceID id = BoundDeviceID(stream);
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    return id && iface && iface->pause_device && iface->pause_device(id);
}

bool VYN_ResumeAudioStreamDevice(VYN_AudioStream *stream)
{
    const VYN_AudioDeviceID id = BoundDeviceID(stream);
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    return id && iface && iface->resume_device && iface->resume_device(id);
}

// False also covers an unbound or null stream, so it does not by itself prove that a device is
// running.
bool VYN_AudioStreamDevicePaused(VYN_AudioStream *stream)
{
    const VYN_AudioDeviceID id = BoundDeviceID(stream);
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    return id && iface && iface->device_paused && iface->device_paused(id);
}

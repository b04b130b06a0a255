// The seam between audio streams and the audio devices. Streams know nothing of devices
// beyond these fields and operations; the device code installs its operations while the
// audio subsystem runs and removes them (null) at shutdown. Without them the binding
// functions fail with "Audio subsystem is not initialized".
#pragma once

#include "VYN_internal.h"

struct LogicalAudioDevice; // owned by the device code

struct AudioStreamDeviceInterface {
    // VYN_BindAudioStreams / VYN_UnbindAudioStreams, argument checks included.
    bool (*bind_streams)(VYN_AudioDeviceID devid, VYN_AudioStream *const *streams, int num_streams);
    void (*unbind_streams)(VYN_AudioStream *const *streams, int num_streams);
    // VYN_OpenAudioDeviceStream, argument checks included.
    VYN_AudioStream *(*open_device_stream)(VYN_AudioDeviceID devid, const VYN_AudioSpec *spec,
                                           VYN_AudioStreamCallback callback, void *userdata);
    // Identifier of a logical device a stream is bound to (called with the stream locked).
    VYN_AudioDeviceID (*logical_device_id)(LogicalAudioDevice *device);
    // Pause operations on a logical device identifier.
    bool (*pause_device)(VYN_AudioDeviceID devid);
    bool (*resume_device)(VYN_AudioDeviceID devid);
    bool (*device_paused)(VYN_AudioDeviceID devid);
    // Destroying a stream made by VYN_OpenAudioDeviceStream closes its logical device.
    void (*close_stream_device)(VYN_AudioStream *stream);
};

// Installed at audio init, null at shutdown. While installed, new streams join the list of
// all streams walked by ShutdownAudioStreams.
void SetAudioStreamDeviceInterface(const AudioStreamDeviceInterface *iface);
const AudioStreamDeviceInterface *GetAudioStreamDeviceInterface(void);

// Audio shutdown: destroys every stream that is stream-opened or whose
// "VYN.audiostream.auto_cleanup" property is true (default) and detaches the others from
// the list. The device code must clear `bound_device` of the streams it keeps bound and
// destroys, so that a surviving stream stays usable.
void ShutdownAudioStreams(void);

// Device-side access to a stream (stream fields are in stream_internal.h: `bound_device`,
// `next_binding`, `prev_binding`, `simplified`, `src_spec`, `dst_spec`, `lock`).
// Reads up to `len` bytes of converted output with an extra gain factor; -1 on failure.
int GetStreamDataWithGain(VYN_AudioStream *stream, void *buf, int len, float extra_gain);
// Sets one side's spec and channel map for the device (under the stream lock, which is
// recursive): `playback_side` true sets the destination side, false the source side.
bool SetAudioStreamDeviceSide(VYN_AudioStream *stream, bool playback_side, const VYN_AudioSpec *spec,
                              const int *chmap, int map_channels);

/*
 * Manages the life and settings of audio streams: creation, formats, channel maps, gain,
 * callbacks, and teardown. Each stream's own mutex guards its settings, while one spinlock guards
 * the global stream list and the device interface pointer. A non-null interface also means that
 * the audio subsystem runs, and only then are new streams listed. Shutdown empties that list and
 * destroys the streams marked for cleanup, which goes through the interface to detach them from
 * devices.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

namespace {

// List of all streams, kept while the audio subsystem runs (for its shutdown).
VYN_SpinLock g_list_lock;
// Head of a doubly linked list threaded through the streams' prev and next; the head's prev is
// null.
VYN_AudioStream *g_streams;
// Guarded by g_list_lock as well, so LinkStream sees the pointer and the list in a consistent
// state.
const AudioStreamDeviceInterface *g_device_iface;

// A stream created while no interface is installed stays off the list, so ShutdownAudioStreams
// will not find it and its creator must destroy it.
void LinkStream(VYN_AudioStream *stream)
{
    VYN_LockSpinlock(&g_list_lock);
    if (g_device_iface) {
        stream->next = g_streams;
        if (g_streams) {
            g_streams->prev = stream;
        }
        g_streams = stream;
    }
    VYN_UnlockSpinlock(&g_list_lock);
}

// Harmless for a stream that is not listed: its links are null and it is not the head, so neither
// the head nor a neighbour changes. ShutdownAudioStreams relies on this, having removed the stream
// before destroying it.
void UnlinkStream(VYN_AudioStream *stream)
{
    VYN_LockSpinlock(&g_list_lock);
    if (stream->prev) {
        stream->prev->next = stream->next;
    } else if (g_streams == stream) {
        g_streams = stream->next;
    }
    if (stream->next) {
        stream->next->prev = stream->prev;
    }
    stream->prev = stream->next = nullptr;
    VYN_UnlockSpinlock(&g_list_lock);
}

// The src flag only selects which parameter the error names; both sides have the same limits.
bool ValidateSpec(const VYN_AudioSpec *spec, bool src)
{
    if (!IsSupportedAudioFormat(spec->format)) {
        return VYN_SetInvalidParamError(src ? "src_spec->format" : "dst_spec->format");
    }
    if (spec->channels < 1 || spec->channels > kAudioMaxChannels) {
        return VYN_SetInvalidParamError(src ? "src_spec->channels" : "dst_spec->channels");
    }
    if (spec->freq <= 0) {
        return VYN_SetInvalidParamError(src ? "src_spec->freq" : "dst_spec->freq");
    }
    return true;
}

// Stores a side's new spec; a changed channel count drops that side's map.
void StoreSpec(VYN_AudioSpec *side, int **map, const VYN_AudioSpec *spec)
{
    // A map has one entry per channel, so one made for 2 channels would be read past its end at 6.
    // With an equal count the map survives a change of format or rate.
    if (side->channels != spec->channels) {
        VYN_free(*map);
        *map = nullptr;
    }
    *side = *spec;
}

// Replaces one side's map with a private copy. The slot holds null for the identity order, so a
// null chmap and an identity chmap end in the same state. A rejected map leaves the old one in
// place.
bool SetChannelMap(VYN_AudioStream *stream, bool input, const int *chmap, int count)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    // Chosen under the lock, because the expected count is the side's current channel count and a
    // format change could alter it.
    const VYN_AudioSpec &spec = input ? stream->src_spec : stream->dst_spec;
    int **slot = input ? &stream->src_map : &stream->dst_map;
    bool ok = true;
    if (!chmap) {
        VYN_free(*slot);
        *slot = nullptr;
    } else if (count != spec.channels) {
        ok = VYN_SetError("Wrong number of channels");
    } else {
        for (int i = 0; i < count; ++i) {
            // Entries run from -1 to count - 1; for stereo, {1, 0} and {-1, 1} pass while {0, 2}
            // is refused.
            if (chmap[i] < -1 || chmap[i] >= count) {
                ok = VYN_SetError("Invalid channel mapping");
                break;
            }
        }
        // An equal map is left alone, keeping the stored pointer unchanged.
        if (ok && !AudioChannelMapsEqual(count, *slot, chmap)) {
            if (AudioChannelMapIsIdentity(count, chmap)) {
                VYN_free(*slot);
                *slot = nullptr;
            } else {
                int *copy = static_cast<int *>(VYN_malloc(sizeof(int) * static_cast<size_t>(count)));
                if (!copy) {
                    ok = VYN_SetError("Invalid channel mapping");
                } else {
                    // The copy is complete before the old map is freed, so a failed allocation
                    // cannot lose the current map.
                    VYN_memcpy(copy, chmap, sizeof(int) * static_cast<size_t>(count));
                    VYN_free(*slot);
                    *slot = copy;
                }
            }
        }
    }
    VYN_UnlockMutex(stream->lock);
    return ok;
}

// Returns a copy that the caller must free, so it stays valid if the stream's map changes later.
// Null can mean the default order, a null stream or a failed allocation.
int *GetChannelMap(VYN_AudioStream *stream, bool input, int *count)
{
    if (count) {
        *count = 0;
    }
    if (!stream) {
        return nullptr;
    }
    VYN_LockMutex(stream->lock);
    const VYN_AudioSpec &spec = input ? stream->src_spec : stream->dst_spec;
    const int *map = input ? stream->src_map : stream->dst_map;
    int *copy = nullptr;
    if (map) {
        copy = static_cast<int *>(VYN_malloc(sizeof(int) * static_cast<size_t>(spec.channels)));
        if (copy) {
            VYN_memcpy(copy, map, sizeof(int) * static_cast<size_t>(spec.channels));
        }
    }
    // Set even when there is no map, so the caller still learns the channel count of the default
    // order.
    if (count) {
        *count = spec.channels;
    }
    VYN_UnlockMutex(stream->lock);
    return copy;
}

// Reads the direction from the lowest bit of the logical identifier, where 1 means playback.
// Returns false and leaves *playback alone when the stream is unbound; the caller holds the stream
// lock so the binding stays put.
bool BoundToPlayback(const VYN_AudioStream *stream, bool *playback)
{
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    if (!stream->bound_device || !iface || !iface->logical_device_id) {
        return false;
    }
    *playback = (iface->logical_device_id(stream->bound_device) & 1u) != 0;
    return true;
}

} // namespace

// Installing or removing the interface also switches the listing of new streams on or off; streams
// already listed stay listed.
void SetAudioStreamDeviceInterface(const AudioStreamDeviceInterface *iface)
{
    VYN_LockSpinlock(&g_list_lock);
    g_device_iface = iface;
    VYN_UnlockSpinlock(&g_list_lock);
}

// The lock covers only the pointer read, so the table itself has to outlive the callers that go on
// using it.
const AudioStreamDeviceInterface *GetAudioStreamDeviceInterface(void)
{
    VYN_LockSpinlock(&g_list_lock);
    const AudioStreamDeviceInterface *iface = g_device_iface;
    VYN_UnlockSpinlock(&g_list_lock);
    return iface;
}

// Takes streams off one at a time until the list is empty. It has to run while the interface is
// still installed, or the destroyed streams would not be detached from their devices.
void ShutdownAudioStreams(void)
{
    for (;;) {
        VYN_LockSpinlock(&g_list_lock);
        VYN_AudioStream *stream = g_streams;
        if (stream) {
            // Taken off the list here so the walk always makes progress.
            g_streams = stream->next;
            if (g_streams) {
                g_streams->prev = nullptr;
            }
            stream->prev = stream->next = nullptr;
        }
        // Released before the destroy call, which takes the same spinlock itself in UnlinkStream
        // and when it fetches the interface.
        VYN_UnlockSpinlock(&g_list_lock);
        if (!stream) {
            break;
        }
        // Simplified streams go regardless of properties, and without a property set the default
        // is to clean up. Only an explicit false keeps a stream alive, now off the list and owned
        // by the application.
        const bool destroy = stream->simplified ||
                             !stream->props ||
                             VYN_GetBooleanProperty(stream->props, VYN_PROP_AUDIOSTREAM_AUTO_CLEANUP_BOOLEAN, true);
        if (destroy) {
            VYN_DestroyAudioStream(stream);
        }
    }
}

// Format 0 marks a side that was never set, which is how the zeroed allocation of a new stream
// starts out.
bool CheckAudioStreamFormatsSet(const VYN_AudioStream *stream)
{
    if (stream->src_spec.format == 0) {
        return VYN_SetError("Stream has no source format");
    }
    if (stream->dst_spec.format == 0) {
        return VYN_SetError("Stream has no destination format");
    }
    return true;
}

// Either spec may be null; that side then stays unset until a later format call or a device
// binding supplies it.
VYN_AudioStream *VYN_CreateAudioStream(const VYN_AudioSpec *src_spec, const VYN_AudioSpec *dst_spec)
{
    // Both run before any stream exists, so the conversion and resampling code is ready for the
    // first data.
    SelectAudioConverters();
    SetupAudioResampler();

    VYN_AudioStream *stream = static_cast<VYN_AudioStream *>(VYN_calloc(1, sizeof(VYN_AudioStream)));
    if (!stream) {
        return nullptr;
    }
    // The zeroed allocation suits the other fields, but a ratio or gain of 0 would not be neutral.
    stream->freq_ratio = 1.0f;
    stream->gain = 1.0f;
    if (!InitAudioQueue(&stream->queue, kAudioChunkSize)) {
        VYN_free(stream);
        return nullptr;
    }
    stream->lock = VYN_CreateMutex();
    if (!stream->lock) {
        DestroyAudioQueue(&stream->queue);
        VYN_free(stream);
        return nullptr;
    }
    // From here on the stream is complete enough for VYN_DestroyAudioStream, which is why the
    // failure below uses it instead of freeing by hand.
    LinkStream(stream);
    if (!VYN_SetAudioStreamFormat(stream, src_spec, dst_spec)) {
        VYN_DestroyAudioStream(stream);
        return nullptr;
    }
    return stream;
}

// Creates the set on first use; the lock keeps two threads from each creating one. The stream owns
// it and destroys it with itself.
VYN_PropertiesID VYN_GetAudioStreamProperties(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return 0;
    }
    VYN_LockMutex(stream->lock);
    if (!stream->props) {
        stream->props = VYN_CreateProperties();
    }
    const VYN_PropertiesID props = stream->props;
    VYN_UnlockMutex(stream->lock);
    return props;
}

// A null spec leaves its side as it is. Both specs are checked before either is stored, so an
// invalid destination does not leave a half-applied change.
bool VYN_SetAudioStreamFormat(VYN_AudioStream *stream, const VYN_AudioSpec *src_spec, const VYN_AudioSpec *dst_spec)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    if (src_spec && !ValidateSpec(src_spec, true)) {
        return false;
    }
    if (dst_spec && !ValidateSpec(dst_spec, false)) {
        return false;
    }
    VYN_LockMutex(stream->lock);
    // The device owns the side it is bound on.
    bool playback = false;
    // For a stream bound to playback the destination is dropped, and for recording the source. The
    // call still succeeds, so a caller can set its own side without knowing about the binding.
    if (BoundToPlayback(stream, &playback)) {
        if (playback) {
            dst_spec = nullptr;
        } else {
            src_spec = nullptr;
        }
    }
    if (src_spec) {
        StoreSpec(&stream->src_spec, &stream->src_map, src_spec);
    }
    if (dst_spec) {
        StoreSpec(&stream->dst_spec, &stream->dst_map, dst_spec);
    }
    VYN_UnlockMutex(stream->lock);
    return true;
}

// Lets the device layer set the side that VYN_SetAudioStreamFormat protects on a bound stream: the
// destination for playback, the source for recording. The spec is stored without validation, so it
// must already be valid.
bool SetAudioStreamDeviceSide(VYN_AudioStream *stream, bool playback_side, const VYN_AudioSpec *spec,
                              const int *chmap, int map_channels)
{
    VYN_LockMutex(stream->lock);
    if (playback_side) {
        StoreSpec(&stream->dst_spec, &stream->dst_map, spec);
    } else {
        StoreSpec(&stream->src_spec, &stream->src_map, spec);
    }
    // The spec has to be stored first, because the map is checked against the new channel count.
    // This call locks the stream again, so the mutex must be recursive; the outer lock keeps
    // others from seeing the new spec with the old map.
    const bool ok = SetChannelMap(stream, !playback_side, chmap, map_channels);
    VYN_UnlockMutex(stream->lock);
    return ok;
}

// Only the sides asked for are copied and checked. A side without a format is still copied out,
// but the call then returns false, naming the source first if both are missing.
bool VYN_GetAudioStreamFormat(VYN_AudioStream *stream, VYN_AudioSpec *src_spec, VYN_AudioSpec *dst_spec)
{
    if (!stream) {
        if (src_spec) {
            VYN_zerop(src_spec);
        }
        if (dst_spec) {
            VYN_zerop(dst_spec);
        }
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    if (src_spec) {
        *src_spec = stream->src_spec;
    }
    if (dst_spec) {
        *dst_spec = stream->dst_spec;
    }
    const bool src_missing = src_spec && stream->src_spec.format == 0;
    const bool dst_missing = dst_spec && stream->dst_spec.format == 0;
    VYN_UnlockMutex(stream->lock);
    if (src_missing) {
        return VYN_SetError("Stream has no source format");
    }
    if (dst_missing) {
        return VYN_SetError("Stream has no destination format");
    }
    return true;
}

// The error value 0 cannot be mistaken for a setting, since accepted ratios run from 0.01 to 100.
float VYN_GetAudioStreamFrequencyRatio(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return 0.0f;
    }
    VYN_LockMutex(stream->lock);
    const float ratio = stream->freq_ratio;
    VYN_UnlockMutex(stream->lock);
    return ratio;
}

bool VYN_SetAudioStreamFrequencyRatio(VYN_AudioStream *stream, float ratio)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    // Compared in float (0.01 itself is accepted); NaN is refused rather than reaching the
    // step arithmetic.
    if (ratio != ratio) {
        return VYN_SetInvalidParamError("ratio");
    }
    if (ratio < 0.01f) {
        return VYN_SetError("Frequency ratio is too low");
    }
    if (ratio > 100.0f) {
        return VYN_SetError("Frequency ratio is too high");
    }
    VYN_LockMutex(stream->lock);
    stream->freq_ratio = ratio;
    VYN_UnlockMutex(stream->lock);
    return true;
}

// Fails with -1 rather than 0, because 0 is a valid gain.
float VYN_GetAudioStreamGain(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return -1.0f;
    }
    VYN_LockMutex(stream->lock);
    const float gain = stream->gain;
    VYN_UnlockMutex(stream->lock);
    return gain;
}

// Accepts finite values from 0 up. The negated comparison refuses negatives and NaN together, as
// every ordered comparison with NaN is false.
bool VYN_SetAudioStreamGain(VYN_AudioStream *stream, float gain)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    // NaN and infinity would poison every sample.
    if (!(gain >= 0.0f) || VYN_isinff(gain)) {
        return VYN_SetInvalidParamError("gain");
    }
    VYN_LockMutex(stream->lock);
    stream->gain = gain;
    VYN_UnlockMutex(stream->lock);
    return true;
}

int *VYN_GetAudioStreamInputChannelMap(VYN_AudioStream *stream, int *count)
{
    return GetChannelMap(stream, true, count);
}

int *VYN_GetAudioStreamOutputChannelMap(VYN_AudioStream *stream, int *count)
{
    return GetChannelMap(stream, false, count);
}

bool VYN_SetAudioStreamInputChannelMap(VYN_AudioStream *stream, const int *chmap, int count)
{
    return SetChannelMap(stream, true, chmap, count);
}

bool VYN_SetAudioStreamOutputChannelMap(VYN_AudioStream *stream, const int *chmap, int count)
{
    return SetChannelMap(stream, false, chmap, count);
}

// Holds the same mutex that the setters and getters take, so a caller can group several calls into
// one step. Each successful lock needs its own unlock from the same thread.
bool VYN_LockAudioStream(VYN_AudioStream *stream)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    return true;
}

bool VYN_UnlockAudioStream(VYN_AudioStream *stream)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_UnlockMutex(stream->lock);
    return true;
}

// Both fields change under one lock, so a reader holding it never pairs a callback with another's
// userdata. Removing the callback drops the userdata too.
bool VYN_SetAudioStreamGetCallback(VYN_AudioStream *stream, VYN_AudioStreamCallback callback, void *userdata)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    stream->get_callback = callback;
    stream->get_userdata = callback ? userdata : nullptr;
    VYN_UnlockMutex(stream->lock);
    return true;
}

bool VYN_SetAudioStreamPutCallback(VYN_AudioStream *stream, VYN_AudioStreamCallback callback, void *userdata)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    stream->put_callback = callback;
    stream->put_userdata = callback ? userdata : nullptr;
    VYN_UnlockMutex(stream->lock);
    return true;
}

bool VYN_FlushAudioStream(VYN_AudioStream *stream)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    AudioQueueFlush(&stream->queue);
    VYN_UnlockMutex(stream->lock);
    return true;
}

// Drops the queued data and the position within it but keeps the formats, channel maps, gain and
// callbacks.
bool VYN_ClearAudioStream(VYN_AudioStream *stream)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    VYN_LockMutex(stream->lock);
    ClearAudioQueue(&stream->queue);
    // Forgets the format, map and fractional position of the input being read, so the next data
    // starts afresh instead of continuing the old track.
    stream->input_spec.format = VYN_AUDIO_UNKNOWN;
    stream->input_map = nullptr;
    stream->resample_offset = 0;
    VYN_UnlockMutex(stream->lock);
    return true;
}

int VYN_GetAudioStreamQueued(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return -1;
    }
    VYN_LockMutex(stream->lock);
    const int64_t queued = AudioQueueQueuedBytes(&stream->queue);
    VYN_UnlockMutex(stream->lock);
    return static_cast<int>(queued);
}

// Tears down in dependency order: off the list, away from the device, then the memory. The caller
// must make sure no other thread still uses the stream, as its mutex is destroyed too.
void VYN_DestroyAudioStream(VYN_AudioStream *stream)
{
    if (!stream) {
        return;
    }
    if (stream->props) {
        VYN_DestroyProperties(stream->props);
        stream->props = 0;
    }
    UnlinkStream(stream);
    const AudioStreamDeviceInterface *iface = GetAudioStreamDeviceInterface();
    if (iface) {
        // A simplified stream brought its own device, so that is closed with it; other streams are
        // only unbound. This comes before the buffers are freed, so a device thread cannot read
        // them afterwards.
        if (stream->simplified) {
            if (iface->close_stream_device) {
                iface->close_stream_device(stream);
            }
        } else if (iface->unbind_streams) {
            VYN_AudioStream *one[1] = { stream };
            iface->unbind_streams(one, 1);
        }
    }
    FreeAudioWorkBuffer(&stream->gather);
    FreeAudioWorkBuffer(&stream->resample_in);
    FreeAudioWorkBuffer(&stream->resample_out);
    FreeAudioWorkBuffer(&stream->scratch);
    DestroyAudioQueue(&stream->queue);
    VYN_free(stream->src_map);
    VYN_free(stream->dst_map);
    VYN_DestroyMutex(stream->lock);
    VYN_free(stream);
}

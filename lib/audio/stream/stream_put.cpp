/*
 * Adds input to a stream's queue from interleaved, caller-kept or planar memory. Arguments are
 * checked before locking, the formats under the stream lock, and the data then reaches one
 * queueing step that either copies it or takes the memory over. That step also measures the
 * available output before and after, so the put callback learns what the data added. Planar data
 * is interleaved between two locked sections, using a copy of the source spec and map.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

namespace {

bool CheckPutArgs(VYN_AudioStream *stream, const void *buf, int len)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    if (!buf) {
        return VYN_SetInvalidParamError("buf");
    }
    if (len < 0) {
        return VYN_SetInvalidParamError("len");
    }
    return true;
}

// Runs the put callback with the growth of the available output (stream locked).
void NotifyPut(VYN_AudioStream *stream, int available_before)
{
    if (stream->put_callback) {
        // Counts output bytes, not the bytes put: with resampling, 5 frames put into an empty
        // queue add 0, as they are held back as look-ahead.
        const int added = AudioStreamAvailableBytes(stream) - available_before;
        stream->put_callback(stream->put_userdata, stream, added, added);
    }
}

// Queues `len` bytes in `spec`/`map`, copying (chunks, or one block from 64 KiB on) or
// taking the memory over. Stream locked; `len` is a whole number of frames.
bool QueueData(VYN_AudioStream *stream, const VYN_AudioSpec *spec, const int *map, const void *buf, int len,
               bool copy, bool owned, VYN_AudioStreamDataCompleteCallback release, void *userdata)
{
    // Has to be taken before the append. Without a callback the walk over the tracks is skipped.
    const int before = stream->put_callback ? AudioStreamAvailableBytes(stream) : 0;
    bool ok;
    if (!copy) {
        ok = AudioQueueAppendBlock(&stream->queue, spec, map, buf, static_cast<size_t>(len), owned, release, userdata);
    } else if (len < kAudioLargePut) {
        ok = AudioQueueAppendCopy(&stream->queue, spec, map, buf, static_cast<size_t>(len));
    } else {
        void *block = VYN_malloc(static_cast<size_t>(len));
        ok = block != nullptr;
        if (ok) {
            VYN_memcpy(block, buf, static_cast<size_t>(len));
            // An accepted block is owned and freed by the queue; a refused one still belongs to
            // this function.
            ok = AudioQueueAppendBlock(&stream->queue, spec, map, block, static_cast<size_t>(len), true, nullptr, nullptr);
            if (!ok) {
                VYN_free(block);
            }
        }
    }
    if (ok) {
        NotifyPut(stream, before);
    }
    return ok;
}

bool PutChecked(VYN_AudioStream *stream, const void *buf, int len, bool copy,
                VYN_AudioStreamDataCompleteCallback release, void *userdata)
{
    VYN_LockMutex(stream->lock);
    bool ok = CheckAudioStreamFormatsSet(stream);
    // The frame size depends on the source format, so it is checked under the same lock as the
    // append: 10 bytes of 16-bit stereo leave 10 % 4 = 2 and are refused.
    if (ok && len % VYN_AUDIO_FRAMESIZE(stream->src_spec) != 0) {
        ok = VYN_SetError("Can't add partial sample frames");
    }
    if (ok) {
        ok = QueueData(stream, &stream->src_spec, stream->src_map, buf, len, copy, false, release, userdata);
    }
    VYN_UnlockMutex(stream->lock);
    return ok;
}

} // namespace

bool VYN_PutAudioStreamData(VYN_AudioStream *stream, const void *buf, int len)
{
    if (!CheckPutArgs(stream, buf, len)) {
        return false;
    }
    if (len == 0) {
        return true;
    }
    return PutChecked(stream, buf, len, true, nullptr, nullptr);
}

bool VYN_PutAudioStreamDataNoCopy(VYN_AudioStream *stream, const void *buf, int len,
                                  VYN_AudioStreamDataCompleteCallback callback, void *userdata)
{
    if (!CheckPutArgs(stream, buf, len)) {
        return false;
    }
    if (len == 0) {
        // Nothing is queued that could trigger the callback later, so it runs at once and the
        // caller can release its buffer.
        if (callback) {
            callback(userdata, buf, len);
        }
        return true;
    }
    return PutChecked(stream, buf, len, false, callback, userdata);
}

bool VYN_PutAudioStreamPlanarData(VYN_AudioStream *stream, const void *const *channel_buffers, int num_channels,
                                  int num_samples)
{
    if (!stream) {
        return VYN_SetInvalidParamError("stream");
    }
    if (!channel_buffers) {
        return VYN_SetInvalidParamError("channel_buffers");
    }
    if (num_samples < 0) {
        return VYN_SetInvalidParamError("num_samples");
    }
    if (num_samples == 0) {
        return true;
    }

    VYN_LockMutex(stream->lock);
    if (!CheckAudioStreamFormatsSet(stream)) {
        VYN_UnlockMutex(stream->lock);
        return false;
    }
    const VYN_AudioSpec spec = stream->src_spec;
    int map_storage[kAudioMaxChannels];
    const int *map = nullptr;
    if (stream->src_map) {
        // The stream's map can change once the lock is released, so the data is queued with this
        // copy.
        VYN_memcpy(map_storage, stream->src_map, sizeof(int) * static_cast<size_t>(spec.channels));
        map = map_storage;
    }
    VYN_UnlockMutex(stream->lock);

    const int channels = spec.channels;
    const int sample_bytes = VYN_AUDIO_BYTESIZE(spec.format);
    if (channels == 1 && channel_buffers[0]) {
        if (static_cast<int64_t>(num_samples) * sample_bytes > INT32_MAX) {
            return VYN_SetInvalidParamError("num_samples");
        }
        return VYN_PutAudioStreamData(stream, channel_buffers[0], num_samples * sample_bytes);
    }
    // Channels from `given` on become silence: for a stereo stream, 1 silences the second channel,
    // while -1 or 5 reads two buffers.
    const int given = (num_channels < 0 || num_channels >= channels) ? channels : num_channels;
    const int64_t total64 = static_cast<int64_t>(num_samples) * channels * sample_bytes;
    if (total64 > INT32_MAX) {
        return VYN_SetInvalidParamError("num_samples");
    }
    const int total = static_cast<int>(total64);

    // Interleaved outside the lock.
    uint8_t stack_buf[1024];
    // Up to 1024 bytes, such as 128 frames of float stereo, need no allocation. Larger buffers
    // come from VYN_malloc because the queue frees owned blocks with VYN_free.
    uint8_t *data = total <= static_cast<int>(sizeof(stack_buf)) ? stack_buf
                                                                  : static_cast<uint8_t *>(VYN_malloc(static_cast<size_t>(total)));
    if (!data) {
        return false;
    }
    const uint8_t silence = AudioSilenceByte(spec.format);
    const size_t frame_bytes = static_cast<size_t>(channels) * sample_bytes;
    // Each channel is written with a stride of one frame: in 16-bit stereo, frame 3 of channel 1
    // lands at 3 * 4 + 2 = 14. A null channel pointer gives silence too.
    for (int c = 0; c < channels; ++c) {
        const uint8_t *src = c < given ? static_cast<const uint8_t *>(channel_buffers[c]) : nullptr;
        uint8_t *dst = data + static_cast<size_t>(c) * sample_bytes;
        for (int f = 0; f < num_samples; ++f, dst += frame_bytes) {
            if (src) {
                VYN_memcpy(dst, src + static_cast<size_t>(f) * sample_bytes, static_cast<size_t>(sample_bytes));
            } else {
                VYN_memset(dst, silence, static_cast<size_t>(sample_bytes));
            }
        }
    }

    VYN_LockMutex(stream->lock);
    bool ok;
    // The stack buffer ends with this call and must be copied; a heap buffer is handed over, and
    // freed here only if the queue refuses it.
    if (data == stack_buf) {
        ok = QueueData(stream, &spec, map, data, total, true, false, nullptr, nullptr);
    } else {
        ok = QueueData(stream, &spec, map, data, total, false, true, nullptr, nullptr);
        if (!ok) {
            VYN_free(data);
        }
    }
    VYN_UnlockMutex(stream->lock);
    return ok;
}

/*
 * Each thread function runs a loop around its iteration function. Playback mixes the bound streams
 * into the driver's buffer, plays it and then waits; recording waits first, then reads one block
 * and hands it to the bound streams. An iteration returns false only when it sees the shutdown
 * flag, while stream or driver failures go back through a flag. Losses are reported with the
 * device lock released, and the next iteration that finds the device marked lost swaps in the
 * replacement operations. The work, mix and postmix buffers belong to the device and change roles
 * within an iteration, so the order of steps matters.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"
#include "audio/stream/stream_internal.h"

// The device threads: one iteration per device buffer, the device lock held throughout
// (stream reads and writes, post-mix callbacks and the driver's play/read included).

namespace {

// Reads from a stream and puts the frames in the device's channel order when the stream's
// device-side map is not the device's own.
int ReadStreamForDevice(PhysicalAudioDevice *device, VYN_AudioStream *stream, uint8_t *buffer, int len,
                        float gain, VYN_AudioFormat format)
{
    // The stream lock is taken inside the device lock, which the caller already holds. It covers
    // both the read and the look at the stream's map, so the map tested belongs to the data just
    // read.
    VYN_LockMutex(stream->lock);
    const int got = GetStreamDataWithGain(stream, buffer, len, gain);
    const int channels = device->spec.channels;
    if (got > 0 && device->chmap && !AudioChannelMapsEqual(channels, stream->dst_map, device->chmap)) {
        const int sample_bytes = VYN_AUDIO_BYTESIZE(format);
        // got is in bytes of the requested format: 4096 bytes of stereo F32 are 4096 / (4 * 2) =
        // 512 frames.
        const int frames = got / (sample_bytes * channels);
        SwizzleAudioFrames(frames, buffer, buffer, channels, device->chmap, sample_bytes,
                           AudioSilenceByte(format));
    }
    VYN_UnlockMutex(stream->lock);
    return got;
}

// Returns false once the device is closing; *failed reports a stream that could not deliver.
bool PlaybackIteration(PhysicalAudioDevice *device, bool *failed)
{
    VYN_LockMutex(device->lock);
    if (device->shutdown.load()) {
        VYN_UnlockMutex(device->lock);
        return false;
    }
    // The swap happens under the device lock and before any operation is loaded, so the rest of
    // this iteration runs on the replacements. Operations are loaded afresh at each call for the
    // same reason.
    if (device->lost.load() == 1) {
        InstallLostDeviceOps(device);
    }

    int count = device->buffer_size;
    uint8_t *buffer = device->ops.GetPlaybackBuffer.load()(device, &count);
    // The size is tested before the pointer, so a null buffer with a zero count means there is
    // nothing to fill yet and is not treated as a lost device.
    if (count <= 0) {
        VYN_UnlockMutex(device->lock);
        return true;
    }
    if (!buffer) {
        VYN_UnlockMutex(device->lock);
        ReportDeviceLost(device);
        return true;
    }
    // The driver may change count. A smaller value is kept, but a larger one is cut back to one
    // device buffer, and PlayBuffer is later given the same reduced count.
    if (count > device->buffer_size) {
        count = device->buffer_size;
    }

    const VYN_AudioSpec &spec = device->spec;
    const int sample_bytes = VYN_AUDIO_BYTESIZE(spec.format);
    LogicalAudioDevice *only = device->logical_devices;

    // The short path reads one stream in the device's own format, straight into the driver's
    // buffer, with no F32 mixing. It looks only at the first logical device and its first stream,
    // so simple_copy must hold only when nothing else needs mixing.
    if (device->simple_copy && only && only->bound_streams) {
        int got = 0;
        if (!only->paused.load()) {
            got = ReadStreamForDevice(device, only->bound_streams, buffer, count, only->gain, spec.format);
            if (got < 0) {
                *failed = true;
                got = 0;
            }
        }
        // A pause, a failed read or a short read leaves a tail to be silenced. With count 4096 and
        // got 3000, the last 1096 bytes are filled, so the driver's old buffer content is not
        // replayed.
        if (got < count) {
            VYN_memset(buffer + got, device->silence_value, static_cast<size_t>(count - got));
        }
    } else {
        // An F32 device is mixed in place in the driver's buffer; other formats gather in the mix
        // buffer and are converted at the end.
        const bool direct = spec.format == VYN_AUDIO_F32;
        float *target = reinterpret_cast<float *>(direct ? buffer : device->mix_buffer);
        // The length is rescaled from device samples to 4-byte floats: 4096 bytes of S16 are 2048
        // samples, hence 8192 bytes of F32.
        const int f32_len = (count / sample_bytes) * 4;
        VYN_memset(target, 0, static_cast<size_t>(f32_len));

        for (LogicalAudioDevice *logical = device->logical_devices; logical; logical = logical->next) {
            if (logical->paused.load()) {
                continue;
            }
            float *accumulator = target;
            // With a callback set, this logical device is summed apart, so the callback sees its
            // streams alone and not what other logical devices have already added to the target.
            if (logical->postmix) {
                accumulator = reinterpret_cast<float *>(device->postmix_buffer);
                VYN_memset(accumulator, 0, static_cast<size_t>(f32_len));
            }
            for (VYN_AudioStream *stream = logical->bound_streams; stream; stream = stream->next_binding) {
                const int got = ReadStreamForDevice(device, stream, device->work_buffer, f32_len, logical->gain,
                                                    VYN_AUDIO_F32);
                if (got < 0) {
                    *failed = true;
                    // Only this logical device's remaining streams are skipped. What was already
                    // mixed is still played, and the loss is reported after the iteration.
                    break;
                }
                if (got > 0) {
                    VYN_MixAudio(reinterpret_cast<uint8_t *>(accumulator), device->work_buffer, VYN_AUDIO_F32,
                                 static_cast<uint32_t>(got), 1.0f);
                }
            }
            if (logical->postmix) {
                const VYN_AudioSpec f32_spec = { VYN_AUDIO_F32, spec.channels, spec.freq };
                // The callback gets the full block even when the streams delivered less or
                // nothing, because the accumulator was zeroed first.
                logical->postmix(logical->postmix_userdata, &f32_spec, accumulator, f32_len);
                VYN_MixAudio(reinterpret_cast<uint8_t *>(target), reinterpret_cast<uint8_t *>(accumulator),
                             VYN_AUDIO_F32, static_cast<uint32_t>(f32_len), 1.0f);
            }
        }

        // By now every stream and postmix sum is in target, so the work and postmix buffers are
        // free to be overwritten by the conversion.
        if (!direct) {
            const int frames = count / (sample_bytes * spec.channels);
            ConvertAudioBlock(frames, target, VYN_AUDIO_F32, spec.channels, nullptr, device->work_buffer,
                              spec.format, spec.channels, 1.0f, nullptr, device->postmix_buffer);
            // A lost device plays straight out of the work buffer.
            if (buffer != device->work_buffer) {
                VYN_memcpy(buffer, device->work_buffer, static_cast<size_t>(count));
            }
        }
    }

    const bool played = device->ops.PlayBuffer.load()(device, buffer, count);
    VYN_UnlockMutex(device->lock);
    if (!played) {
        *failed = true;
    }
    return true;
}

// Reads one block and offers it to every logical device that is not paused. The raw block stays in
// the work buffer throughout, because each logical device starts again from it.
bool RecordingIteration(PhysicalAudioDevice *device, bool *failed)
{
    VYN_LockMutex(device->lock);
    if (device->shutdown.load()) {
        VYN_UnlockMutex(device->lock);
        return false;
    }
    if (device->lost.load() == 1) {
        InstallLostDeviceOps(device);
    }
    // With nobody listening, the captured data is thrown away instead of being read.
    if (!device->logical_devices) {
        device->ops.DiscardRecording.load()(device);
        VYN_UnlockMutex(device->lock);
        return true;
    }

    const int got = device->ops.ReadRecording.load()(device, device->work_buffer, device->buffer_size);
    if (got < 0) {
        VYN_UnlockMutex(device->lock);
        ReportDeviceLost(device);
        return true;
    }
    if (got == 0) {
        VYN_UnlockMutex(device->lock);
        return true;
    }

    const VYN_AudioSpec &spec = device->spec;
    const int device_frame = VYN_AUDIO_BYTESIZE(spec.format) * spec.channels;
    const int frames = got / device_frame;

    for (LogicalAudioDevice *logical = device->logical_devices; logical; logical = logical->next) {
        if (logical->paused.load()) {
            continue;
        }
        const uint8_t *block = device->work_buffer;
        int block_len = got;
        VYN_AudioFormat block_format = spec.format;
        // Gain or a callback calls for a separate F32 copy; otherwise the streams get the raw
        // block. For 1920 bytes of stereo S16, a frame is 4 bytes, so there are 480 frames and the
        // F32 block is 480 * 2 * 4 = 3840 bytes.
        if (logical->postmix || logical->gain != 1.0f) {
            float *converted = reinterpret_cast<float *>(device->postmix_buffer);
            ConvertAudioBlock(frames, device->work_buffer, spec.format, spec.channels, nullptr, converted,
                              VYN_AUDIO_F32, spec.channels, logical->gain, nullptr, device->mix_buffer);
            block = device->postmix_buffer;
            block_len = frames * spec.channels * 4;
            block_format = VYN_AUDIO_F32;
            if (logical->postmix) {
                const VYN_AudioSpec f32_spec = { VYN_AUDIO_F32, spec.channels, spec.freq };
                logical->postmix(logical->postmix_userdata, &f32_spec, converted, block_len);
            }
        }
        for (VYN_AudioStream *stream = logical->bound_streams; stream; stream = stream->next_binding) {
            VYN_LockMutex(stream->lock);
            const uint8_t *data = block;
            if (stream->src_map && !AudioChannelMapsEqual(spec.channels, stream->src_map, device->chmap)) {
                const int sample_bytes = VYN_AUDIO_BYTESIZE(block_format);
                // The reordered frames go to the mix buffer and not back into block, which the
                // streams after this one still have to read.
                SwizzleAudioFrames(frames, device->mix_buffer, block, spec.channels, stream->src_map, sample_bytes,
                                   AudioSilenceByte(block_format));
                data = device->mix_buffer;
            }
            const bool put = VYN_PutAudioStreamData(stream, data, block_len);
            VYN_UnlockMutex(stream->lock);
            if (!put) {
                *failed = true;
                break;
            }
        }
    }
    VYN_UnlockMutex(device->lock);
    return true;
}

} // namespace

int VYNCALL PlaybackThread(void *data)
{
    PhysicalAudioDevice *device = static_cast<PhysicalAudioDevice *>(data);
    g_audio.impl.ThreadStart(device);
    for (;;) {
        bool failed = false;
        if (!PlaybackIteration(device, &failed)) {
            break;
        }
        if (failed) {
            ReportDeviceLost(device);
        }
        // The wait also follows iterations that played nothing, which keeps the loop from spinning
        // when the driver has no room.
        if (!device->ops.WaitForPlayback.load()(device)) {
            ReportDeviceLost(device);
        }
    }
    if (device->lost.load() == 0) {
        // Let the last buffer drain.
        const int ms = DeviceBufferMS(device) * 2;
        // Twice the buffer's duration, at most 100 ms: a 21 ms buffer waits 42 ms, a 60 ms buffer
        // waits 100 ms. A lost device skips the wait.
        VYN_Delay(static_cast<uint32_t>(ms < 100 ? ms : 100));
    }
    g_audio.impl.ThreadEnd(device);
    return 0;
}

int VYNCALL RecordingThread(void *data)
{
    PhysicalAudioDevice *device = static_cast<PhysicalAudioDevice *>(data);
    g_audio.impl.ThreadStart(device);
    for (;;) {
        // A failed wait does not end the loop. The iteration still runs, since it is the one that
        // checks for shutdown and installs the replacement operations.
        if (!device->ops.WaitForRecording.load()(device)) {
            ReportDeviceLost(device);
        }
        bool failed = false;
        if (!RecordingIteration(device, &failed)) {
            break;
        }
        if (failed) {
            ReportDeviceLost(device);
        }
    }
    device->ops.DiscardRecording.load()(device);
    g_audio.impl.ThreadEnd(device);
    return 0;
}

/*
 * Pulls converted audio out of a stream's queue. A get locks the stream, lets the get callback add
 * input, then works through the head track: it computes how many output frames the track can
 * yield, prepares the remembered input spec, map and history, and converts or resamples one piece
 * at a time into the caller's buffer. The availability queries share the same per-track
 * arithmetic. The resample offset links the pieces: a resampled piece leaves it where the next one
 * starts, and it returns to zero when a finished track is dropped.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

namespace {

bool SpecsEqual(const VYN_AudioSpec &a, const VYN_AudioSpec &b)
{
    // Channel maps are no part of a spec, so a caller that depends on channel order has to compare
    // them as well.
    return a.format == b.format && a.channels == b.channels && a.freq == b.freq;
}

int64_t TrackInputFrames(const AudioTrackInfo &track)
{
    const int64_t frames = track.bytes / VYN_AUDIO_FRAMESIZE(track.first->spec);
    return frames > INT32_MAX ? INT32_MAX : frames;
}

// Output frames a track yields starting at `*position` (updated).
int64_t TrackOutputFrames(const VYN_AudioStream *stream, const AudioTrackInfo &track, int64_t *position)
{
    int64_t frames = TrackInputFrames(track);
    const int64_t step = ComputeResampleStep(stream->freq_ratio, track.first->spec.freq, stream->dst_spec.freq);
    // Without resampling, input and output frames match one to one and `*position` stays as it
    // was.
    if (!ResamplingNeeded(step, *position)) {
        return frames;
    }
    // An incomplete track keeps its last frames back as look-ahead for later data.
    if (!track.flushed) {
        // With 100 frames queued 93 count as input, and with 5 none do until more data or a flush
        // arrives.
        frames = frames > kResamplerPadding ? frames - kResamplerPadding : 0;
    }
    return ResampledFrames(frames, step, position);
}

size_t AlignUp(size_t n)
{
    const size_t a = VYN_GetSIMDAlignment();
    return (n + a - 1) / a * a;
}

// Produces `n` output frames of the head track (whose spec and map are the remembered
// input spec and map) into `out`.
bool ReadPiece(VYN_AudioStream *stream, uint8_t *out, int n, float gain)
{
    AudioQueue *queue = &stream->queue;
    // The remembered copy: reading may retire the entries the track started with.
    const VYN_AudioSpec src = stream->input_spec;
    const int *src_map = stream->input_map;
    const VYN_AudioSpec &dst = stream->dst_spec;
    const int *dst_map = stream->dst_map;
    const int src_fs = VYN_AUDIO_FRAMESIZE(src);
    const int src_bytes = VYN_AUDIO_BYTESIZE(src.format);
    const int dst_bytes = VYN_AUDIO_BYTESIZE(dst.format);
    const uint8_t silence = AudioSilenceByte(src.format);
    const int64_t step = ComputeResampleStep(stream->freq_ratio, src.freq, dst.freq);

    if (!ResamplingNeeded(step, stream->resample_offset)) {
        // Straight copy only when nothing would change the data, the channel maps included.
        const bool copy = src.format == dst.format && src.channels == dst.channels && gain == 1.0f &&
                          AudioChannelMapsEqual(src.channels, src_map, dst_map);
        if (!copy) {
            // Each sample gets at least 4 bytes whatever the formats, at the larger channel count:
            // 16-bit stereo to 8-bit mono takes n * 4 * 2 bytes.
            const size_t scratch = static_cast<size_t>(n) * VYN_max(VYN_max(src_bytes, dst_bytes), 4) *
                                   VYN_max(src.channels, dst.channels);
            if (!ReserveAudioWorkBuffer(&stream->scratch, scratch)) {
                return VYN_OutOfMemory();
            }
        }
        // Every conversion works frame by frame, so each queued run is converted where it
        // lies, straight into the output, without assembling the piece first.
        const int dst_fs = VYN_AUDIO_FRAMESIZE(dst);
        int done = 0;
        while (done < n) {
            int run = 0;
            // A run lies within one queue entry, so it may be shorter than asked and the loop
            // fetches the next.
            const uint8_t *in = AudioQueueReadRun(queue, src_fs, n - done, &run);
            if (!in) {
                return false;
            }
            uint8_t *to = out + static_cast<size_t>(done) * dst_fs;
            if (copy) {
                VYN_memcpy(to, in, static_cast<size_t>(run) * src_fs);
            } else {
                ConvertAudioBlock(run, in, src.format, src.channels, src_map, to, dst.format, dst.channels, gain,
                                  dst_map, stream->scratch.data);
            }
            AudioQueueFinishRead(queue, src_fs);
            done += run;
        }
        return true;
    }

    // Resampling runs at the smaller channel count.
    const int channels = VYN_min(src.channels, dst.channels);
    const int64_t needed = ResamplerInputFrames(n, step, stream->resample_offset);
    const int64_t total64 = needed + 2 * kResamplerPadding;
    const size_t in_bytes = static_cast<size_t>(total64) * channels * sizeof(float);
    const size_t out_bytes = static_cast<size_t>(n) * channels * sizeof(float);
    const size_t scratch_bytes = static_cast<size_t>(VYN_max(total64, static_cast<int64_t>(n))) *
                                 VYN_max(VYN_max(src_bytes, dst_bytes), 4) * VYN_max(src.channels, dst.channels);
    if (!ReserveAudioWorkBuffer(&stream->resample_in, AlignUp(in_bytes)) ||
        !ReserveAudioWorkBuffer(&stream->resample_out, AlignUp(out_bytes)) ||
        !ReserveAudioWorkBuffer(&stream->scratch, scratch_bytes)) {
        return VYN_OutOfMemory();
    }
    // Only the middle `needed` frames are consumed. The 7 after them are look-ahead and stay
    // queued, to be read as present frames later.
    const uint8_t *in = AudioQueueRead(queue, &stream->gather, src_fs, kResamplerPadding, static_cast<int>(needed),
                                       kResamplerPadding, silence);
    if (!in) {
        return VYN_SetError("Not enough data in queue (resample)");
    }
    // Equal maps on equal channel counts keep the data in order, as without resampling.
    const bool cancel_maps = src.channels == dst.channels && AudioChannelMapsEqual(src.channels, src_map, dst_map);
    const int *in_map = cancel_maps ? nullptr : src_map;
    const int *out_map = cancel_maps ? nullptr : dst_map;
    // Gain goes on the side with fewer frames.
    const bool gain_after = n < needed;
    float *resample_in = reinterpret_cast<float *>(stream->resample_in.data);
    ConvertAudioBlock(static_cast<int>(total64), in, src.format, src.channels, in_map, resample_in, VYN_AUDIO_F32,
                      channels, gain_after ? 1.0f : gain, nullptr, stream->scratch.data);
    // `in` may point into the queue itself, so this has to follow the conversion to float.
    AudioQueueFinishRead(queue, src_fs);

    // Float output that needs no added channels already has its final size after resampling, so it
    // goes straight to `out` and the last conversion works in place.
    const bool direct = VYN_AUDIO_ISFLOAT(dst.format) && src.channels >= dst.channels;
    float *resample_out = direct ? reinterpret_cast<float *>(out) : reinterpret_cast<float *>(stream->resample_out.data);
    ResampleAudio(channels, resample_in + kResamplerPadding * channels, resample_out, n, stream->resample_offset, step);
    // Carries the rest over, relative to the first unread frame. Three output frames at a step of
    // 1.5 from offset 0 end at 4.5; if 4 input frames were consumed, 0.5 remains.
    stream->resample_offset += static_cast<int64_t>(n) * step - (needed << 32);
    ConvertAudioBlock(n, resample_out, VYN_AUDIO_F32, channels, nullptr, out, dst.format, dst.channels,
                      gain_after ? gain : 1.0f, out_map, stream->scratch.data);
    return true;
}

} // namespace

int64_t AudioStreamAvailableFrames(const VYN_AudioStream *stream)
{
    // The stored offset belongs to the head track alone. Working on a copy keeps a query from
    // moving the stream's position.
    int64_t position = stream->resample_offset;
    int64_t total = 0;
    const AudioQueueEntry *e = stream->queue.head;
    while (e) {
        AudioTrackInfo track;
        e = AudioQueueDescribeTrack(e, &track);
        total += TrackOutputFrames(stream, track, &position);
        if (total >= INT32_MAX) {
            return INT32_MAX;
        }
        // Each later track starts afresh.
        position = 0;
    }
    return total;
}

int AudioStreamAvailableBytes(const VYN_AudioStream *stream)
{
    if (stream->src_spec.format == 0 || stream->dst_spec.format == 0) {
        return 0;
    }
    const int64_t bytes = AudioStreamAvailableFrames(stream) * VYN_AUDIO_FRAMESIZE(stream->dst_spec);
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes);
}

int VYN_GetAudioStreamAvailable(VYN_AudioStream *stream)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return -1;
    }
    VYN_LockMutex(stream->lock);
    int result = 0;
    if (CheckAudioStreamFormatsSet(stream)) {
        result = AudioStreamAvailableBytes(stream);
    }
    VYN_UnlockMutex(stream->lock);
    return result;
}

int GetStreamDataWithGain(VYN_AudioStream *stream, void *buf, int len, float extra_gain)
{
    if (!stream) {
        VYN_SetInvalidParamError("stream");
        return -1;
    }
    if (!buf) {
        VYN_SetInvalidParamError("buf");
        return -1;
    }
    if (len < 0) {
        VYN_SetInvalidParamError("len");
        return -1;
    }
    if (len == 0) {
        return 0;
    }
    VYN_LockMutex(stream->lock);
    if (!CheckAudioStreamFormatsSet(stream)) {
        VYN_UnlockMutex(stream->lock);
        return -1;
    }
    const float gain = stream->gain * extra_gain;
    const int dst_fs = VYN_AUDIO_FRAMESIZE(stream->dst_spec);
    // Only whole frames are delivered: 10 bytes at 4 bytes a frame give 2 frames, and the last 2
    // bytes stay untouched.
    const int64_t wanted = len / dst_fs;

    // The callback runs before the queue is read, so input it puts now can be served by this same
    // call; the recursive lock permits that. It is called even when nothing is missing. Without
    // resampling, 1000 wanted and 600 available frames of 16-bit stereo input give it 1600 and
    // 4000 bytes.
    if (stream->get_callback) {
        int64_t available = AudioStreamAvailableFrames(stream);
        int64_t missing = wanted > available ? wanted - available : 0;
        int64_t total = wanted;
        const int64_t step = ComputeResampleStep(stream->freq_ratio, stream->src_spec.freq, stream->dst_spec.freq);
        if (ResamplingNeeded(step, stream->resample_offset)) {
            missing = ResamplerInputFrames(missing, step, stream->resample_offset);
            total = ResamplerInputFrames(total, step, stream->resample_offset);
        }
        const int src_fs = VYN_AUDIO_FRAMESIZE(stream->src_spec);
        missing = VYN_min(missing * src_fs, static_cast<int64_t>(INT32_MAX));
        total = VYN_min(total * src_fs, static_cast<int64_t>(INT32_MAX));
        stream->get_callback(stream->get_userdata, stream, static_cast<int>(missing), static_cast<int>(total));
    }

    uint8_t *out = static_cast<uint8_t *>(buf);
    int64_t produced = 0;
    bool failed = false;
    while (produced < wanted) {
        AudioQueue *queue = &stream->queue;
        if (!queue->head) {
            break;
        }
        AudioTrackInfo track;
        AudioQueueDescribeTrack(queue->head, &track);
        int64_t position = stream->resample_offset;
        const int64_t available = TrackOutputFrames(stream, track, &position);
        if (available == 0) {
            // An open track may still grow, so it stays queued with its held-back frames and the
            // get returns what it has.
            if (!track.flushed) {
                break;
            }
            // A finished track: its leftovers go and the next track starts afresh.
            AudioQueueReleaseHeadTrack(queue);
            // An unset format forces spec, map and history to be set up again below, even if the
            // next track has the same format.
            stream->input_spec.format = VYN_AUDIO_UNKNOWN;
            stream->input_map = nullptr;
            stream->resample_offset = 0;
            continue;
        }
        const VYN_AudioSpec &spec = track.first->spec;
        const int *map = track.first->map;
        // The history holds raw frames of earlier input, which can't serve as padding for another
        // format or channel order. The map is copied because its entry may retire while the track
        // is still being read.
        if (stream->input_spec.format == 0 || !SpecsEqual(stream->input_spec, spec) ||
            !AudioChannelMapsEqual(spec.channels, stream->input_map, map)) {
            AudioQueueResetHistory(queue, &spec);
            stream->input_spec = spec;
            if (map) {
                VYN_memcpy(stream->input_map_storage, map, sizeof(int) * static_cast<size_t>(spec.channels));
                stream->input_map = stream->input_map_storage;
            } else {
                stream->input_map = nullptr;
            }
        }
        // Capping the piece keeps the work buffers small: 10000 wanted frames, all available, come
        // as 4096, 4096 and 1808.
        const int n = static_cast<int>(VYN_min(VYN_min(wanted - produced, static_cast<int64_t>(kAudioGetPieceFrames)),
                                               available));
        if (!ReadPiece(stream, out, n, gain)) {
            failed = true;
            break;
        }
        produced += n;
        out += static_cast<size_t>(n) * dst_fs;
    }
    VYN_UnlockMutex(stream->lock);
    // A failure after some output ends in a short read without the failed piece; -1 here means
    // that nothing was produced.
    if (failed && produced == 0) {
        return -1;
    }
    return static_cast<int>(produced * dst_fs);
}

int VYN_GetAudioStreamData(VYN_AudioStream *stream, void *buf, int len)
{
    return GetStreamDataWithGain(stream, buf, len, 1.0f);
}

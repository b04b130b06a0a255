/*
 * Converts a block of interleaved frames between sample formats, channel counts and channel
 * orders, with a gain. The general path applies the source map, widens to native F32, scales,
 * remixes channels, writes the target format and applies the target map last. Blocks that keep
 * their channel count and gain, and differ at most in byte order, skip the float stage.
 * Intermediate data lives in dst when it fits there and otherwise in scratch.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"

namespace {

bool IsF32(VYN_AudioFormat f)
{
    return f == VYN_AUDIO_F32LE || f == VYN_AUDIO_F32BE;
}

// src (any format) to native F32 in dst; dst may equal src.
void ToF32(float *dst, const void *src, VYN_AudioFormat format, int num_samples)
{
    const AudioSampleConverters &cv = GetAudioSampleConverters();
    const int bytes = VYN_AUDIO_BYTESIZE(format);
    const void *in = src;
    // The source is const, so the swap happens in dst. It must come before the switch, whose
    // converters take native order for both byte orders.
    if (VYN_AUDIO_ISBIGENDIAN(format) && bytes > 1) {
        // Swapped in the destination first (same or larger width, so it fits).
        if (dst != src) {
            VYN_memmove(dst, src, static_cast<size_t>(num_samples) * bytes);
        }
        SwapAudioSamples(dst, num_samples, bytes);
        in = dst;
    }
    switch (format) {
    case VYN_AUDIO_S8: cv.s8_to_f32(dst, in, num_samples); break;
    case VYN_AUDIO_U8: cv.u8_to_f32(dst, in, num_samples); break;
    case VYN_AUDIO_S16LE: case VYN_AUDIO_S16BE: cv.s16_to_f32(dst, in, num_samples); break;
    case VYN_AUDIO_S32LE: case VYN_AUDIO_S32BE: cv.s32_to_f32(dst, in, num_samples); break;
    default:
        // F32BE was already swapped into dst, so in equals dst and nothing is copied.
        if (dst != in) {
            VYN_memmove(dst, in, static_cast<size_t>(num_samples) * sizeof(float));
        }
        break;
    }
}

// Native F32 in src to any format in dst; dst may equal src.
void FromF32(void *dst, const float *src, VYN_AudioFormat format, int num_samples)
{
    const AudioSampleConverters &cv = GetAudioSampleConverters();
    switch (format) {
    case VYN_AUDIO_S8: cv.f32_to_s8(dst, src, num_samples); break;
    case VYN_AUDIO_U8: cv.f32_to_u8(dst, src, num_samples); break;
    case VYN_AUDIO_S16LE: case VYN_AUDIO_S16BE: cv.f32_to_s16(dst, src, num_samples); break;
    case VYN_AUDIO_S32LE: case VYN_AUDIO_S32BE: cv.f32_to_s32(dst, src, num_samples); break;
    default:
        if (dst != src) {
            VYN_memmove(dst, src, static_cast<size_t>(num_samples) * sizeof(float));
        }
        break;
    }
    const int bytes = VYN_AUDIO_BYTESIZE(format);
    // The converters write native order, so the swap comes last; single-byte samples have no order
    // to change.
    if (VYN_AUDIO_ISBIGENDIAN(format) && bytes > 1) {
        SwapAudioSamples(dst, num_samples, bytes);
    }
}

} // namespace

void ConvertAudioBlock(int frames, const void *src, VYN_AudioFormat src_format, int src_channels,
                       const int *src_map, void *dst, VYN_AudioFormat dst_format, int dst_channels,
                       float gain, const int *dst_map, void *scratch)
{
    // Also keeps a negative count from becoming a huge size_t below.
    if (frames <= 0) {
        return;
    }
    const int src_bytes = VYN_AUDIO_BYTESIZE(src_format);
    const int dst_bytes = VYN_AUDIO_BYTESIZE(dst_format);
    const size_t n = static_cast<size_t>(frames);

    // Equal maps cancel out, so clearing both skips two reorderings.
    if (src_channels == dst_channels && AudioChannelMapsEqual(src_channels, src_map, dst_map)) {
        src_map = nullptr;
        dst_map = nullptr;
    } else if (src_map) {
        // Runs before any conversion, hence the source's sample width and silence byte. From here
        // src == scratch, which later steps test to know they may overwrite it.
        SwizzleAudioFrames(frames, scratch, src, src_channels, src_map, src_bytes, AudioSilenceByte(src_format));
        src = scratch;
    }

    if (src_channels == dst_channels && gain == 1.0f) {
        const bool same = src_format == dst_format;
        // XOR leaves just the endian bit when the formats differ in byte order alone, as with
        // S16LE and S16BE.
        const bool swapped = (src_format ^ dst_format) == VYN_AUDIO_MASK_BIG_ENDIAN;
        if (same || swapped) {
            if (dst_map) {
                SwizzleAudioFrames(frames, dst, src, dst_channels, dst_map, src_bytes, AudioSilenceByte(src_format));
            } else if (dst != src) {
                VYN_memmove(dst, src, n * src_channels * src_bytes);
            }
            if (swapped) {
                SwapAudioSamples(dst, frames * dst_channels, src_bytes);
            }
            return;
        }
    }

    // Sizes in bytes decide where each stage works. For 100 frames of S16 stereo to S16 with six
    // channels, dst_size is 1200, f32_in_size 800 and f32_out_size 2400: widening fits in dst, but
    // the remix goes to scratch. Scratch must therefore hold the larger float size whenever dst
    // cannot.
    const size_t dst_size = n * dst_channels * dst_bytes;
    const size_t f32_in_size = n * src_channels * sizeof(float);
    const size_t f32_out_size = n * dst_channels * sizeof(float);

    // `cur` is the F32 data so far; it is the caller's const source only when that already
    // is native F32 and nothing had to be written yet.
    const float *cur;
    // Stays null while cur is the caller's read-only source, which makes the gain step pick
    // another buffer.
    float *writable = nullptr;
    if (src_format == VYN_AUDIO_F32LE) {
        cur = static_cast<const float *>(src);
        if (src == scratch || src == dst) {
            writable = static_cast<float *>(const_cast<void *>(src));
        }
    } else {
        float *target = (src == scratch) ? static_cast<float *>(scratch)
                        : (dst_size >= f32_in_size) ? static_cast<float *>(dst)
                                                    : static_cast<float *>(scratch);
        ToF32(target, src, src_format, frames * src_channels);
        cur = writable = target;
    }

    if (gain != 1.0f) {
        float *target = writable ? writable
                        : (dst_size >= f32_in_size) ? static_cast<float *>(dst)
                                                    : static_cast<float *>(scratch);
        // Gain is applied before the remix, so the count uses source channels.
        const int count = frames * src_channels;
        for (int i = 0; i < count; ++i) {
            target[i] = cur[i] * gain;
        }
        cur = writable = target;
    }

    if (src_channels != dst_channels) {
        float *target;
        if (dst_size >= f32_out_size) {
            target = static_cast<float *>(dst);
        } else {
            target = static_cast<float *>(scratch);
        }
        // An upmix into scratch reads `cur`; in place is fine, as is any other pairing.
        ConvertAudioChannels(target, cur, frames, src_channels, dst_channels);
        cur = writable = target;
    }

    if (IsF32(dst_format)) {
        if (cur != dst) {
            // Needed when a source map left the samples in scratch and no remix moved them to dst.
            VYN_memmove(dst, cur, f32_out_size);
        }
        if (dst_format == VYN_AUDIO_F32BE) {
            SwapAudioSamples(dst, frames * dst_channels, 4);
        }
    } else {
        FromF32(dst, cur, dst_format, frames * dst_channels);
    }

    // Reorders finished samples in place, so it uses the target's width and silence byte.
    if (dst_map) {
        SwizzleAudioFrames(frames, dst, dst, dst_channels, dst_map, dst_bytes, AudioSilenceByte(dst_format));
    }
}

/*
 * Supplies the choices made before a device is opened: which formats to try in which order, how
 * many frames a buffer holds, and which spec to ask for. Hints fill in values the caller left
 * open, and fixed limits are then applied to the result. The functions keep no state, so a changed
 * hint takes effect at the next call.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"
#include "audio/device/device_internal.h"

namespace {

// In these lists the wanted format comes first, then the other seven in falling preference, with
// VYN_AUDIO_UNKNOWN as the end mark. Integer formats fall back to the two float formats before any
// other integer format.
constexpr VYN_AudioFormat kU8[] = { VYN_AUDIO_U8, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S8, VYN_AUDIO_S16LE,
                                    VYN_AUDIO_S16BE, VYN_AUDIO_S32LE, VYN_AUDIO_S32BE, VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kS8[] = { VYN_AUDIO_S8, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_U8, VYN_AUDIO_S16LE,
                                    VYN_AUDIO_S16BE, VYN_AUDIO_S32LE, VYN_AUDIO_S32BE, VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kS16LE[] = { VYN_AUDIO_S16LE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S16BE,
                                       VYN_AUDIO_S32LE, VYN_AUDIO_S32BE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kS16BE[] = { VYN_AUDIO_S16BE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S16LE,
                                       VYN_AUDIO_S32BE, VYN_AUDIO_S32LE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kS32LE[] = { VYN_AUDIO_S32LE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S32BE,
                                       VYN_AUDIO_S16LE, VYN_AUDIO_S16BE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kS32BE[] = { VYN_AUDIO_S32BE, VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S32LE,
                                       VYN_AUDIO_S16BE, VYN_AUDIO_S16LE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kF32LE[] = { VYN_AUDIO_F32LE, VYN_AUDIO_F32BE, VYN_AUDIO_S32LE, VYN_AUDIO_S32BE,
                                       VYN_AUDIO_S16LE, VYN_AUDIO_S16BE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
constexpr VYN_AudioFormat kF32BE[] = { VYN_AUDIO_F32BE, VYN_AUDIO_F32LE, VYN_AUDIO_S32BE, VYN_AUDIO_S32LE,
                                       VYN_AUDIO_S16BE, VYN_AUDIO_S16LE, VYN_AUDIO_U8, VYN_AUDIO_S8,
                                       VYN_AUDIO_UNKNOWN };
// Holds just the end mark, so a caller walking the list for an unrecognised format stops at once
// and needs no null check.
constexpr VYN_AudioFormat kNone[] = { VYN_AUDIO_UNKNOWN };

struct FormatName {
    const char *name;
    VYN_AudioFormat format;
};
// Names without a byte order stand for the little-endian format, so "S16" and "S16LE" give the
// same result.
constexpr FormatName kHintFormats[] = {
    { "U8", VYN_AUDIO_U8 },       { "S8", VYN_AUDIO_S8 },       { "S16LE", VYN_AUDIO_S16LE },
    { "S16BE", VYN_AUDIO_S16BE }, { "S16", VYN_AUDIO_S16LE },   { "S32LE", VYN_AUDIO_S32LE },
    { "S32BE", VYN_AUDIO_S32BE }, { "S32", VYN_AUDIO_S32LE },   { "F32LE", VYN_AUDIO_F32LE },
    { "F32BE", VYN_AUDIO_F32BE }, { "F32", VYN_AUDIO_F32LE },
};

// An unset hint and an unmatched name both end in S16LE, so the result is always a usable format.
VYN_AudioFormat HintFormat(void)
{
    const char *hint = VYN_GetHint("VYN_AUDIO_FORMAT");
    if (hint) {
        for (const FormatName &entry : kHintFormats) {
            if (VYN_strcmp(hint, entry.name) == 0) { // case matters: "s16" is not a name
                return entry.format;
            }
        }
    }
    return VYN_AUDIO_S16LE;
}

} // namespace

// Returns a pointer to a constant table that lives as long as the program; callers must not free
// it, and must stop at VYN_AUDIO_UNKNOWN because no length is given.
const VYN_AudioFormat *PreferredFormatsFor(VYN_AudioFormat format)
{
    switch (format) {
    case VYN_AUDIO_U8: return kU8;
    case VYN_AUDIO_S8: return kS8;
    case VYN_AUDIO_S16LE: return kS16LE;
    case VYN_AUDIO_S16BE: return kS16BE;
    case VYN_AUDIO_S32LE: return kS32LE;
    case VYN_AUDIO_S32BE: return kS32BE;
    case VYN_AUDIO_F32LE: return kF32LE;
    case VYN_AUDIO_F32BE: return kF32BE;
    default: return kNone;
    }
}

// A positive hint wins at any rate; zero, negative or non-numeric text falls through to the steps
// below. The steps grow with the rate to keep the buffer's duration similar: 1024 frames at 44100
// Hz last about 23 ms, and 2048 at 96000 Hz about 21 ms.
int DefaultSampleFrames(int freq)
{
    const char *hint = VYN_GetHint("VYN_AUDIO_DEVICE_SAMPLE_FRAMES");
    if (hint) {
        const int frames = VYN_atoi(hint);
        if (frames > 0) {
            return frames;
        }
    }
    if (freq <= 22050) {
        return 512;
    }
    if (freq <= 48000) {
        return 1024;
    }
    if (freq <= 96000) {
        return 2048;
    }
    return 4096;
}

// Works on a copy, first filling unset fields and then applying the limits, so hinted values are
// limited too. A playback request for S8, mono, 22050 Hz comes out as S16LE, stereo, 44100 Hz; a
// recording request keeps its single channel.
VYN_AudioSpec RequestedOpenSpec(const PhysicalAudioDevice *device, const VYN_AudioSpec *spec)
{
    VYN_AudioSpec result = spec ? *spec : device->default_spec;
    // Zero means unset, and only then is the hint read. A negative rate skips the hint and is
    // caught by the minimum further down.
    if (result.freq == 0) {
        const char *hint = VYN_GetHint("VYN_AUDIO_FREQUENCY");
        const int freq = hint ? VYN_atoi(hint) : 0;
        result.freq = freq > 0 ? freq : 44100;
    }
    if (result.channels == 0) {
        const char *hint = VYN_GetHint("VYN_AUDIO_CHANNELS");
        const int channels = hint ? VYN_atoi(hint) : 0;
        result.channels = channels > 0 ? channels : (device->recording ? 1 : 2);
    }
    // An unknown code would give the device thread nonsense sample sizes.
    if (result.format == 0 || !IsSupportedAudioFormat(result.format)) {
        result.format = HintFormat();
    }

    // Floors: the device thread mixes in F32 anyway, so narrow formats gain nothing.
    if (VYN_AUDIO_BITSIZE(result.format) <= 16) {
        result.format = VYN_AUDIO_S16LE;
    }
    const int min_channels = device->recording ? 1 : 2;
    if (result.channels < min_channels) {
        result.channels = min_channels;
    }
    // Streams convert at most this many channels.
    if (result.channels > kMaxDeviceChannels) {
        result.channels = kMaxDeviceChannels;
    }
    if (result.freq < 44100) {
        result.freq = 44100;
    }
    return result;
}

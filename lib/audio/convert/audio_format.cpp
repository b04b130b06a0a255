/*
 * Answers questions about sample formats and device ids from the value passed in alone, holding no
 * state.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"

bool IsSupportedAudioFormat(VYN_AudioFormat format)
{
    switch (format) {
    case VYN_AUDIO_U8: case VYN_AUDIO_S8:
    case VYN_AUDIO_S16LE: case VYN_AUDIO_S16BE:
    case VYN_AUDIO_S32LE: case VYN_AUDIO_S32BE:
    case VYN_AUDIO_F32LE: case VYN_AUDIO_F32BE:
        return true;
    default:
        return false;
    }
}

uint8_t AudioSilenceByte(VYN_AudioFormat format)
{
    // Unsigned 8-bit samples are centred on 128, so silence is 0x80. Signed integers and floats
    // are zero when all their bytes are zero, so one repeated byte serves at any width and in
    // either byte order. An unknown format also gives 0x00.
    return format == VYN_AUDIO_U8 ? 0x80 : 0x00;
}

// Pure functions of the code: they answer with or without an initialised audio subsystem.
const char *VYN_GetAudioFormatName(VYN_AudioFormat format)
{
    switch (format) {
    case VYN_AUDIO_U8: return "VYN_AUDIO_U8";
    case VYN_AUDIO_S8: return "VYN_AUDIO_S8";
    case VYN_AUDIO_S16LE: return "VYN_AUDIO_S16LE";
    case VYN_AUDIO_S16BE: return "VYN_AUDIO_S16BE";
    case VYN_AUDIO_S32LE: return "VYN_AUDIO_S32LE";
    case VYN_AUDIO_S32BE: return "VYN_AUDIO_S32BE";
    case VYN_AUDIO_F32LE: return "VYN_AUDIO_F32LE";
    case VYN_AUDIO_F32BE: return "VYN_AUDIO_F32BE";
    default: return "VYN_AUDIO_UNKNOWN";
    }
}

int VYN_GetSilenceValueForFormat(VYN_AudioFormat format)
{
    return AudioSilenceByte(format);
}

bool VYN_IsAudioDevicePhysical(VYN_AudioDeviceID devid)
{
    // Bit 1 marks a physical device and bit 0 playback: an id ending in binary 10 is physical but
    // not playback.
    return (devid & (1u << 1)) != 0;
}

bool VYN_IsAudioDevicePlayback(VYN_AudioDeviceID devid)
{
    return (devid & (1u << 0)) != 0;
}

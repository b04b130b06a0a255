/*
 * Turns a device's buffer length into a wait in milliseconds, optionally multiplied by a hint.
 */
#include "VYN_internal.h"

#include "audio/audio_timescale.h"

int TimerAudioWaitMS(const PhysicalAudioDevice *device, const char *timescale_hint)
{
    if (device->spec.freq <= 0) {
        return 0;
    }
    // Widened to 64 bits so the product cannot overflow. 1024 frames at 48000 Hz give 21 (21.33
    // cut), and a hint of 0.5 then makes it round(10.5) = 11.
    const int64_t wait = static_cast<int64_t>(device->sample_frames) * 1000 / device->spec.freq;
    const char *hint = VYN_GetHint(timescale_hint);
    if (hint) {
        char *end = nullptr;
        const double scale = VYN_strtod(hint, &end);
        // Text without a leading number, a negative, NaN or infinity falls back to the unscaled
        // wait.
        if (end != hint && scale >= 0.0 && !VYN_isinf(scale)) {
            const double scaled = VYN_round(scale * static_cast<double>(wait));
            return scaled > 2147483647.0 ? INT32_MAX : static_cast<int>(scaled);
        }
    }
    return static_cast<int>(wait);
}

/*
 * Converts one complete block of samples by pushing it through a temporary stream and collecting
 * all the output. The outputs are cleared before the arguments are checked, so every failure
 * leaves a null pointer and zero length. On success the caller owns the buffer and must free it.
 */
#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

bool VYN_ConvertAudioSamples(const VYN_AudioSpec *src_spec, const uint8_t *src_data, int src_len,
                             const VYN_AudioSpec *dst_spec, uint8_t **dst_data, int *dst_len)
{
    if (dst_data) {
        *dst_data = nullptr;
    }
    if (dst_len) {
        *dst_len = 0;
    }
    if (!src_data) {
        return VYN_SetInvalidParamError("src_data");
    }
    if (src_len < 0) {
        return VYN_SetInvalidParamError("src_len");
    }
    if (!dst_data) {
        return VYN_SetInvalidParamError("dst_data");
    }
    if (!dst_len) {
        return VYN_SetInvalidParamError("dst_len");
    }

    VYN_AudioStream *stream = VYN_CreateAudioStream(src_spec, dst_spec);
    if (!stream) {
        return false;
    }
    // The stream may refer to src_data directly, which is fine because it is destroyed before this
    // function returns. Flushing marks the end of the input, so the tail held back for resampling
    // is counted as available too.
    bool ok = VYN_PutAudioStreamDataNoCopy(stream, src_data, src_len, nullptr, nullptr) && VYN_FlushAudioStream(stream);
    uint8_t *out = nullptr;
    int produced = 0;
    if (ok) {
        const int available = VYN_GetAudioStreamAvailable(stream);
        ok = available >= 0;
        if (ok) {
            // One byte more keeps an empty result a valid, freeable buffer.
            out = static_cast<uint8_t *>(VYN_malloc(static_cast<size_t>(available) + 1));
            ok = out != nullptr;
        }
        if (ok && available > 0) {
            // Anything short of the announced amount counts as failure, so a truncated result is
            // never handed out.
            produced = VYN_GetAudioStreamData(stream, out, available);
            ok = produced == available;
        }
    }
    VYN_DestroyAudioStream(stream);
    if (!ok) {
        VYN_free(out);
        return false;
    }
    *dst_data = out;
    *dst_len = produced;
    return true;
}

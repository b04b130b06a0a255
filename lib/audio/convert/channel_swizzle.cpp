/*
 * Rearranges the channels of interleaved frames by a map whose entry c names the input channel
 * feeding output c, a negative entry meaning silence. Samples are moved as unsigned integers of
 * their own width, so no value is converted. AudioChannelMapIsIdentity takes a null map as the
 * identity, but SwizzleAudioFrames reads the map for each frame and needs a real one.
 */
#include "VYN_internal.h"

#include "audio/convert/audio_convert.h"

bool AudioChannelMapsEqual(int channels, const int *a, const int *b)
{
    if (a == b) {
        return true;
    }
    // A null map differs from a non-null one even if that one is the identity.
    if (!a || !b) {
        return false;
    }
    return VYN_memcmp(a, b, sizeof(int) * static_cast<size_t>(channels)) == 0;
}

bool AudioChannelMapIsIdentity(int channels, const int *map)
{
    if (!map) {
        return true;
    }
    for (int i = 0; i < channels; ++i) {
        if (map[i] != i) {
            return false;
        }
    }
    return true;
}

namespace {

template <class T>
void Swizzle(int frames, T *dst, const T *src, int channels, const int *map, T silence)
{
    // In place a frame is built in a temporary first.
    constexpr int kStackChannels = 32;
    T stack_frame[kStackChannels];
    T *tmp = stack_frame;
    vyn::MallocPtr<T> heap;
    // dst must equal src or not overlap it: only equal start addresses are detected here.
    const bool in_place = static_cast<const void *>(dst) == static_cast<const void *>(src);
    if (in_place && channels > kStackChannels) {
        heap.reset(static_cast<T *>(VYN_malloc(sizeof(T) * static_cast<size_t>(channels))));
        if (!heap) {
            return;
        }
        tmp = heap.get();
    }
    for (int f = 0; f < frames; ++f) {
        const T *in = src + static_cast<size_t>(f) * channels;
        T *out = dst + static_cast<size_t>(f) * channels;
        T *target = in_place ? tmp : out;
        for (int c = 0; c < channels; ++c) {
            const int from = map[c];
            // Map {1, 0} turns L R into R L; written straight over the input, the second output
            // would read R again.
            target[c] = from < 0 ? silence : in[from];
        }
        if (in_place) {
            __builtin_memcpy(out, tmp, sizeof(T) * static_cast<size_t>(channels));
        }
    }
}

} // namespace

void SwizzleAudioFrames(int frames, void *dst, const void *src, int channels, const int *map,
                        int bytes_per_sample, uint8_t silence)
{
    switch (bytes_per_sample) {
    case 1:
        Swizzle(frames, static_cast<uint8_t *>(dst), static_cast<const uint8_t *>(src), channels, map, silence);
        break;
    case 2:
        // The silence byte fills both halves: 0x80 becomes 0x8080.
        Swizzle(frames, static_cast<uint16_t *>(dst), static_cast<const uint16_t *>(src), channels, map,
                static_cast<uint16_t>(silence * 0x0101u));
        break;
    case 4:
        Swizzle(frames, static_cast<uint32_t *>(dst), static_cast<const uint32_t *>(src), channels, map,
                static_cast<uint32_t>(silence * 0x01010101u));
        break;
    default:
        break;
    }
}

// The resampling step, ((R << 32) - 1) / D + 1 with R = (int)(ratio x source rate), taken
// through 64-bit shortcuts where it fits: each must give the full-width result.
#include <gtest/gtest.h>

#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"

namespace {

int64_t WideStep(float ratio, int src, int dst)
{
    const float scaled = ratio * static_cast<float>(src);
    const __int128 r = scaled >= 9.0e15f ? __int128(9000000000000000) : __int128(static_cast<int64_t>(scaled));
    __int128 step = ((r << 32) - 1) / dst + 1;
    const __int128 cap = __int128(1) << 62;
    return static_cast<int64_t>(step > cap ? cap : step);
}

TEST(ResampleStep, ShortcutsGiveTheFullWidthResult)
{
    struct Case {
        float ratio;
        int src, dst;
    } const cases[] = {
        { 1.0f, 48000, 48000 }, { 1.0f, 44100, 48000 }, { 1.0f, 48000, 44100 }, { 1.0f, 1, 1 },
        { 0.5f, 96000, 48000 },   // equal after the ratio
        { 1.0f, 1, 2147483647 },  { 1.0f, 2147483647, 1 }, { 1.0f, 2147483520, 3 },
        { 100.0f, 2147483647, 7 }, { 4.0f, 2147483520, 2147483647 }, // R beyond 2^32
        { 0.01f, 48000, 44100 },  { 3.0f, 768000, 8000 }, { 1.0f, 8000, 768000 },
        { 0.0001f, 1, 48000 }, // R = 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WideStep(c.ratio, c.src, c.dst), ComputeResampleStep(c.ratio, c.src, c.dst))
            << c.ratio << " x " << c.src << " -> " << c.dst;
    }
    EXPECT_EQ(kResampleOne, ComputeResampleStep(1.0f, 44100, 44100));
    EXPECT_EQ(0, ComputeResampleStep(1.0f, 44100, 0));
}

} // namespace

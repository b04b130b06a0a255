// sRGB and PQ (SMPTE ST 2084) transfer functions.
#include "VYN_internal.h"

#include "pixels/format/colorspace_internal.h"

// Converts single colour components between encoded and linear values, with an inverse pair of
// functions per curve. The sRGB pair works on relative values, while the PQ pair works in absolute
// nits up to 10000 and clamps its input.
float VYN_sRGBtoLinear(float v)
{
    if (v <= 0.04045f) {
        return v / 12.92f;
    }
    return VYN_powf((v + 0.055f) / 1.055f, 2.4f);
}

float VYN_sRGBfromLinear(float v)
{
    // 0.0031308 * 12.92 is about 0.04045, so both directions change branch at the same point.
    // Negative input stays linear and never reaches the power function.
    if (v <= 0.0031308f) {
        return v * 12.92f;
    }
    return 1.055f * VYN_powf(v, 1.0f / 2.4f) - 0.055f;
}

namespace {
constexpr float kPQ_m1 = 2610.0f / 16384.0f;
constexpr float kPQ_m2 = 2523.0f / 4096.0f * 128.0f;
constexpr float kPQ_c1 = 3424.0f / 4096.0f;
constexpr float kPQ_c2 = 2413.0f / 4096.0f * 32.0f;
constexpr float kPQ_c3 = 2392.0f / 4096.0f * 32.0f;
constexpr float kPQ_peak = 10000.0f;
} // namespace

float VYN_PQtoNits(float v)
{
    // Encoded values outside [0, 1] have no meaning in PQ and would divide by zero near 1.0088.
    const float p = VYN_powf(VYN_clamp(v, 0.0f, 1.0f), 1.0f / kPQ_m2);
    // A p below kPQ_c1 would give a negative base; it is held at 0 and decodes to 0 nits.
    const float num = VYN_max(p - kPQ_c1, 0.0f);
    const float den = kPQ_c2 - kPQ_c3 * p;
    return kPQ_peak * VYN_powf(num / den, 1.0f / kPQ_m1);
}

float VYN_PQfromNits(float nits)
{
    const float y = VYN_clamp(nits / kPQ_peak, 0.0f, 1.0f);
    const float ym = VYN_powf(y, kPQ_m1);
    return VYN_powf((kPQ_c1 + kPQ_c2 * ym) / (1.0f + kPQ_c3 * ym), kPQ_m2);
}

#include "VYN_internal.h"

#include "audio/stream/stream_internal.h"
#include "audio/stream/stream_resample_simd.h"

// One order of operations on every ABI: the vector path must give the same sums.
#pragma GCC optimize("fp-contract=off")

// Kaiser-windowed sinc, 6 zero crossings per side, 24 table steps per zero crossing. The
// run-time table holds, for 8 phases of the fractional position, 12 taps of cubic
// coefficients interpolating the half table.

namespace {

constexpr int kZeroCrossings = 6;
constexpr int kStepsPerCrossing = 24;
constexpr int kHalfTableSize = kZeroCrossings * kStepsPerCrossing + 1; // 145
constexpr int kPhases = 8;
constexpr int kTaps = 2 * kZeroCrossings;
constexpr double kBeta = 7.8572607;

// Coefficient-major, so that the weights of all taps of a phase are contiguous vectors.
alignas(16) float g_coeffs[kPhases][4][kTaps];
VYN_InitState g_resampler_init;

double BesselI0(double x)
{
    const double q = (x / 2.0) * (x / 2.0);
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 1000; ++k) {
        term = term * q / (static_cast<double>(k) * k);
        if (term < sum * 1.1920929e-7) {
            break;
        }
        sum += term;
    }
    return sum;
}

void Cubic(float (*c)[kTaps], int tap, double a, double b, double cc, double d)
{
    c[0][tap] = static_cast<float>(a);
    c[1][tap] = static_cast<float>(-5.5 * a + 9.0 * b - 4.5 * cc + d);
    c[2][tap] = static_cast<float>(9.0 * a - 22.5 * b + 18.0 * cc - 4.5 * d);
    c[3][tap] = static_cast<float>(-4.5 * a + 13.5 * b - 13.5 * cc + 4.5 * d);
}

void BuildTables(void)
{
    double h[kHalfTableSize];
    const double i0_beta = BesselI0(kBeta);
    h[0] = 1.0;
    for (int j = 1; j < kHalfTableSize; ++j) {
        const double r = static_cast<double>(j) / (kHalfTableSize - 1);
        const double x = VYN_PI_D * j / kStepsPerCrossing;
        h[j] = BesselI0(kBeta * VYN_sqrt(1.0 - r * r)) / i0_beta * (VYN_sin(x) / x);
    }
    for (int k = 0; k < kPhases; ++k) {
        for (int l = 0; l < kZeroCrossings; ++l) {
            const double *y = &h[kStepsPerCrossing * l + 3 * k];
            Cubic(g_coeffs[k], kZeroCrossings - 1 - l, y[0], y[1], y[2], y[3]);
            Cubic(g_coeffs[kPhases - 1 - k], kZeroCrossings + l, y[3], y[2], y[1], y[0]);
        }
    }
}

} // namespace

void SetupAudioResampler(void)
{
    if (VYN_ShouldInit(&g_resampler_init)) {
        BuildTables();
        VYN_SetInitialized(&g_resampler_init, true);
    }
}

int64_t ComputeResampleStep(float ratio, int src_freq, int dst_freq)
{
    // R is kept in 64 bits and the shift in 128: a rate near 2^31 Hz times a ratio of up to
    // 100 would overflow a 32-bit R and a 64-bit R << 32.
    const float scaled = ratio * static_cast<float>(src_freq);
    int64_t r;
    if (!(scaled >= 0.0f)) {
        r = 0;
    } else if (scaled >= 9.0e15f) {
        r = int64_t(9000000000000000);
    } else {
        r = static_cast<int64_t>(scaled);
    }
    if (dst_freq <= 0) {
        return 0;
    }
    // Equal rates, the usual case on every get, need no division: the step is exactly one.
    if (r == dst_freq) {
        return kResampleOne;
    }
    // Beyond 2^30 input frames per output frame nothing meaningful is left to compute.
    const __int128 max_step = static_cast<__int128>(1) << 62;
    __int128 step;
    if (r > 0 && r < (int64_t(1) << 31)) {
        // The shifted rate fits in 64 bits: a plain division serves.
        step = ((static_cast<uint64_t>(r) << 32) - 1) / static_cast<uint64_t>(dst_freq) + 1;
    } else {
        step = ((static_cast<__int128>(r) << 32) - 1) / dst_freq + 1;
    }
    if (step > max_step) {
        step = max_step;
    }
    return static_cast<int64_t>(step);
}

bool ResamplingNeeded(int64_t step, int64_t position)
{
    return step != 0 && (position != 0 || step != kResampleOne);
}

int64_t ResampledFrames(int64_t input_frames, int64_t step, int64_t *position)
{
    const __int128 c = (static_cast<__int128>(input_frames) << 32) - *position;
    if (c <= 0) {
        *position = static_cast<int64_t>(-c);
        return 0;
    }
    const __int128 frames = (c + step - 1) / step;
    *position = static_cast<int64_t>(frames * step - c);
    return frames > INT32_MAX ? INT32_MAX : static_cast<int64_t>(frames);
}

int64_t ResamplerInputFrames(int64_t output_frames, int64_t step, int64_t position)
{
    const __int128 v = static_cast<__int128>(output_frames - 1) * step + position;
    const __int128 frames = (v >> 32) + 1;
    if (frames < 0) {
        return 0;
    }
    return frames > INT32_MAX ? INT32_MAX : static_cast<int64_t>(frames);
}

void ResampleAudio(int channels, const float *in, float *out, int output_frames, int64_t position, int64_t step)
{
    int f = 0;
#if VYN_RESAMPLE_SIMD
    if (channels == 2) {
        f = ResampleStereoPairs(g_coeffs, in, out, output_frames, position, step);
        position += static_cast<int64_t>(f) * step;
    }
#endif
    for (; f < output_frames; ++f) {
        const int64_t index = position >> 32;
        const uint32_t frac = static_cast<uint32_t>(position);
        const int phase = static_cast<int>(frac >> 29);
        const float t = static_cast<float>(frac & 0x1FFFFFFFu) * (1.0f / 536870912.0f);
        const float t2 = t * t;
        const float t3 = t2 * t;
        float w[kTaps];
        for (int j = 0; j < kTaps; ++j) {
            const float(*c)[kTaps] = g_coeffs[phase];
            w[j] = c[0][j] + c[1][j] * t + c[2][j] * t2 + c[3][j] * t3;
        }
        const float *src = in + (index - (kZeroCrossings - 1)) * channels;
        for (int ch = 0; ch < channels; ++ch) {
            float acc = w[0] * src[ch];
            for (int j = 1; j < kTaps; ++j) {
                acc = acc + w[j] * src[j * channels + ch];
            }
            out[f * channels + ch] = acc;
        }
        position += step;
    }
}

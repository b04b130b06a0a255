/*
 * Rates a resampled test tone from its samples alone. One function fits a sine, a cosine and a
 * constant, then compares the energy left over with that of the fitted tone. The other correlates
 * windowed samples with a single frequency and scales the result to an amplitude. Neither keeps
 * state between calls.
 */
#include "audio_quality.h"

#include <cmath>

double ThdPlusNoiseDb(const float *x, size_t n, double freq, double rate, size_t skip)
{
    // Normal equations of x ~ a sin + b cos + c.
    double m[3][3] = {}, v[3] = {};
    const double w = 2.0 * M_PI * freq / rate;
    for (size_t i = skip; i + skip < n; ++i) {
        const double basis[3] = { std::sin(w * double(i)), std::cos(w * double(i)), 1.0 };
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                m[r][c] += basis[r] * basis[c];
            }
            v[r] += basis[r] * x[i];
        }
    }
    // Gaussian elimination; the system is well conditioned for a whole number of periods.
    for (int p = 0; p < 3; ++p) {
        // Rows are not swapped, so each pivot m[p][p] must be nonzero.
        for (int r = p + 1; r < 3; ++r) {
            const double f = m[r][p] / m[p][p];
            for (int c = p; c < 3; ++c) {
                m[r][c] -= f * m[p][c];
            }
            v[r] -= f * v[p];
        }
    }
    double coef[3];
    for (int r = 2; r >= 0; --r) {
        double s = v[r];
        for (int c = r + 1; c < 3; ++c) {
            s -= m[r][c] * coef[c];
        }
        coef[r] = s / m[r][r];
    }
    double fit2 = 0, res2 = 0;
    for (size_t i = skip; i + skip < n; ++i) {
        const double f = coef[0] * std::sin(w * double(i)) + coef[1] * std::cos(w * double(i));
        const double r = x[i] - f - coef[2];
        // The fitted constant is in neither sum, so a DC offset does not change the ratio.
        fit2 += f * f;
        res2 += r * r;
    }
    return 10.0 * std::log10(res2 / fit2);
}

double ToneLevelDb(const float *x, size_t n, double freq, double rate, size_t skip)
{
    // n must exceed 2 * skip, because this unsigned subtraction would otherwise wrap.
    const size_t len = n - 2 * skip;
    const double w = 2.0 * M_PI * freq / rate;
    double re = 0, im = 0, window_sum = 0;
    for (size_t i = 0; i < len; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(len - 1));
        re += hann * x[skip + i] * std::cos(w * double(i));
        im -= hann * x[skip + i] * std::sin(w * double(i));
        window_sum += hann;
    }
    // A full-scale sine gives amplitude 1 here.
    const double amplitude = 2.0 * std::sqrt(re * re + im * im) / window_sum;
    // The tiny addend gives -600 dB for silence instead of minus infinity.
    return 20.0 * std::log10(amplitude + 1e-30);
}

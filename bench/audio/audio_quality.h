// Quality measures of a resampled test tone.
#pragma once

#include <cstddef>

// THD+N in dB of a sine of `freq` Hz at `rate`: amplitude, phase and DC are fitted by least
// squares (so each resampler's delay does not matter) after `skip` samples at each end.
double ThdPlusNoiseDb(const float *x, size_t n, double freq, double rate, size_t skip);

// Level in dB (relative to full scale) at `freq` Hz, through a Hann-windowed Goertzel filter.
double ToneLevelDb(const float *x, size_t n, double freq, double rate, size_t skip);

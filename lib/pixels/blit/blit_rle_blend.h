// Blending of the translucent runs of alpha-encoded surfaces onto 32-bit destinations.
#pragma once

#include <stdint.h>

namespace vyn::rle {

// Blends `count` encoded translucent pixels (colour in the destination's byte layout, alpha
// in the top byte, 0 < alpha < 255) onto `out`: every colour byte becomes
// (dc (256 - a) + sc a) >> 8, the top byte 0xFF.
using BlendRun32Func = void (*)(uint8_t *out, const uint8_t *px, int count);

// The fastest form this CPU runs; every form gives the same bytes.
BlendRun32Func ChooseBlendRun32();

} // namespace vyn::rle

namespace vyn::rle {

// Every form this CPU can run, the plain one first (for tests that compare them); returns
// how many were written (at most 3).
int BlendRun32Forms(BlendRun32Func forms[3]);

} // namespace vyn::rle

// Transfer functions and primaries conversion used by the float blit path and HDR handling.
#pragma once

#include "VYN_pixels.h"

#include "VYN_begin_code.h"

// sRGB electro-optical transfer: encoded [0, 1] <-> linear [0, 1].
float VYN_sRGBtoLinear(float v);
float VYN_sRGBfromLinear(float v);

// SMPTE ST 2084 (PQ): encoded [0, 1] <-> linear light in nits (0..10000). The encoding
// direction clamps nits / 10000 to [0, 1].
float VYN_PQtoNits(float v);
float VYN_PQfromNits(float nits);

// Row-major 3x3 matrix taking linear RGB in the source primaries to linear RGB in the
// destination primaries, or NULL when this pair has no conversion (same primaries
// included). Pairs: BT.709 <- primaries 6..12; BT.2020 <- primaries 1..12; BT.601 and
// SMPTE 240 <- BT.709 or BT.2020. The matrices live for the whole process.
const float *VYN_GetColorPrimariesConversionMatrix(VYN_ColorPrimaries src, VYN_ColorPrimaries dst);

// Applies such a matrix in place.
static inline void VYN_ConvertColorPrimaries(float *r, float *g, float *b, const float *matrix)
{
    const float v[3] = { *r, *g, *b };
    *r = matrix[0] * v[0] + matrix[1] * v[1] + matrix[2] * v[2];
    *g = matrix[3] * v[0] + matrix[4] * v[1] + matrix[5] * v[2];
    *b = matrix[6] * v[0] + matrix[7] * v[1] + matrix[8] * v[2];
}

#include "VYN_end_code.h"

// Vector forms of the hot family members. Each returns false when it does not apply (no
// suitable CPU feature), and then the caller runs the scalar form; both give the same bytes.
#pragma once

#include "pixels/blit/blit_internal.h"

bool Blit_SIMDPerPixelAlpha8888(BlitInfo *info);
bool Blit_SIMDPermute8888(BlitInfo *info, const uint8_t shuffle[4], uint32_t or_mask);

// Test hook: false makes every vector form decline, so tests can compare with scalar.
void Blit_SetSIMDEnabled(bool enabled);

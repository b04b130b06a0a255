// Row kernels for fills and same-format scaled copies, with vector forms where the CPU has
// them. Each gives exactly the bytes of the plain per-pixel rule it replaces.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_rect.h"

// Fills w pixels of bpp (1..4) bytes in each of h rows with the low bpp bytes of `color`.
void Blit_FillRows(uint8_t *row, int pitch, int w, int h, int bpp, uint32_t color);

// Nearest-neighbour scaling of a sw x sh block into dw x dh, 16.16 steps (src << 16) / dst
// starting at half a step, pixels of bpp (1..4) bytes.
void Blit_StretchNearestRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                             int dh, int bpp);

// The same for the `part` (inside 0, 0, dw, dh) of that scaling only: the bytes it would have
// there, written from `dst` on (the part's top-left pixel).
void Blit_StretchNearestPart(const uint8_t *src, int src_pitch, int sw, int sh, int dw, int dh, const VYN_Rect &part,
                             uint8_t *dst, int dst_pitch, int bpp);

// Bilinear scaling of 4-byte pixels: for each destination index the two source indices and a
// 7-bit weight, rows first and then columns, each step truncating. False when out of memory.
bool Blit_StretchLinearRows(const uint8_t *src, int src_pitch, int sw, int sh, uint8_t *dst, int dst_pitch, int dw,
                            int dh);
bool Blit_StretchLinearPart(const uint8_t *src, int src_pitch, int sw, int sh, int dw, int dh, const VYN_Rect &part,
                            uint8_t *dst, int dst_pitch);

// Surface drawing primitives of the software renderer: points, lines and rectangles (plain
// and blended), flat and textured triangles. Each validates its destination and reports its
// own error text; all clip to the destination's clip rectangle.
#pragma once

#include "VYN_pixels.h"
#include "VYN_rect.h"
#include "VYN_surface.h"

// Plain drawing with an already mapped pixel value (1 to 4 bytes per pixel, 8 bits or more).
bool SW_DrawPoint(VYN_Surface *dst, int x, int y, uint32_t color);
bool SW_DrawPoints(VYN_Surface *dst, const VYN_Point *points, int count, uint32_t color);
bool SW_DrawLine(VYN_Surface *dst, int x1, int y1, int x2, int y2, uint32_t color);
// A polyline; its last point is drawn unless it equals the first (a closed outline).
bool SW_DrawLines(VYN_Surface *dst, const VYN_Point *points, int count, uint32_t color);

// Blended drawing of one colour with a predefined blend mode (exact integer arithmetic).
bool SW_BlendPoint(VYN_Surface *dst, int x, int y, VYN_BlendMode blendMode, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a);
bool SW_BlendPoints(VYN_Surface *dst, const VYN_Point *points, int count, VYN_BlendMode blendMode, uint8_t r,
                    uint8_t g, uint8_t b, uint8_t a);
bool SW_BlendLine(VYN_Surface *dst, int x1, int y1, int x2, int y2, VYN_BlendMode blendMode, uint8_t r,
                  uint8_t g, uint8_t b, uint8_t a);
bool SW_BlendLines(VYN_Surface *dst, const VYN_Point *points, int count, VYN_BlendMode blendMode, uint8_t r,
                   uint8_t g, uint8_t b, uint8_t a);
// NULL rect: the whole clip rectangle.
bool SW_BlendFillRect(VYN_Surface *dst, const VYN_Rect *rect, VYN_BlendMode blendMode, uint8_t r, uint8_t g,
                      uint8_t b, uint8_t a);
bool SW_BlendFillRects(VYN_Surface *dst, const VYN_Rect *rects, int count, VYN_BlendMode blendMode, uint8_t r,
                       uint8_t g, uint8_t b, uint8_t a);

// Triangles. Positions are in half-pixel units (doubled); pixel (x, y) is sampled at
// (2x + 1, 2y + 1). A degenerate triangle draws nothing and succeeds.
bool SW_FillTriangle(VYN_Surface *dst, const VYN_Point points[3], VYN_BlendMode blendMode,
                     const VYN_Color colors[3]);
// Textured: texcoords are texel positions (u x width, v x height); the texture surface's own
// modulation and blend mode apply; each axis wraps (modulo the size) or clamps.
bool SW_BlitTriangle(VYN_Surface *src, const VYN_Point texcoords[3], VYN_Surface *dst, const VYN_Point points[3],
                     const VYN_Color colors[3], bool wrap_u, bool wrap_v);

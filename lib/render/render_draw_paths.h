// Shared paths of the drawing calls that work on a renderer: argument checks, the internal
// fill path, points, and copies of a native texture. Coordinates are render units unless a
// name says "scaled" (already multiplied by the view's current scale).
#pragma once

#include "render/render_internal.h"

namespace vyn::draw {

// Valid texture owned by this renderer.
bool CheckDrawTexture(VYN_Renderer *renderer, VYN_Texture *texture);

// The source rectangle clipped to the texture ({0, 0, w, h} when none). False when nothing
// of it is left, which callers treat as success without drawing.
bool ClipSourceRect(const VYN_Texture *texture, const VYN_FRect *srcrect, VYN_FRect *out);

// The destination, or the whole viewport when none.
VYN_FRect DestinationOrViewport(VYN_Renderer *renderer, const VYN_FRect *dstrect);

// Fills pre-scaled rectangles in the draw colour: one FILL_RECTS command, or triangles.
bool FillRectsScaled(VYN_Renderer *renderer, const VYN_FRect *rects, int count);

// Draws unscaled points: one DRAW_POINTS command at scale 1, else one scaled pixel each.
bool DrawPointsUnchecked(VYN_Renderer *renderer, const VYN_FPoint *points, int count);

// Copies src (inside the texture) of a prepared native texture to dst.
bool CopyNative(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, const VYN_FRect &dst);

// Rotated and flipped copy of a prepared native texture; center is relative to dst.
bool CopyNativeRotated(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, const VYN_FRect &dst,
                       double angle, const VYN_FPoint &center, VYN_FlipMode flip);

// Tiled copy of a prepared native texture; whole_source says no source rectangle limited it.
bool CopyNativeTiled(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, bool whole_source,
                     float scale, const VYN_FRect &dst);

// Geometry on a software renderer with clamped addressing: axis-aligned quads become copies
// and fills, the rest triangles.
bool RenderGeometryDetectingRects(VYN_Renderer *renderer, VYN_Texture *native, const float *xy, int xy_stride,
                                  const VYN_FColor *color, int color_stride, const float *uv, int uv_stride,
                                  int num_vertices, const void *indices, int num_indices, int size_indices);

// The quad index list of every fallback quad: top-left, top-right, bottom-right, bottom-left.
inline constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

} // namespace vyn::draw

// Internal operations shared by the surface front-ends.
#pragma once

#include "VYN_surface.h"

// Intersection of two rectangles without the public function's range guard messages.
bool Surface_IntersectRect(const VYN_Rect *a, const VYN_Rect *b, VYN_Rect *result);

// Stretch kernels (rectangles already checked; same format on both sides).
bool Surface_StretchNearest(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);
bool Surface_StretchLinear(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect);

// `src` (or the region of it) converted to `format` as VYN_ConvertSurface does, blit state
// included; *out_rect receives where the region lies in the result.
VYN_Surface *Surface_ConvertRegion(VYN_Surface *src, const VYN_Rect *rect, VYN_PixelFormat format,
                                   VYN_Rect *out_rect);
// Copies modulation, blend mode and (when asked) the colour key from one surface to another.
void Surface_CopyBlitState(VYN_Surface *from, VYN_Surface *to, bool with_key);
// A new surface of w x h with the region scaled into it, same format, palette, colour space
// and blit state as `src`.
VYN_Surface *Surface_ScaleRegion(VYN_Surface *src, const VYN_Rect *rect, int w, int h, VYN_ScaleMode mode);
// Only the `part` (inside 0, 0, w, h) of that scaling, with the sampling positions of the whole,
// when a same-format row kernel serves the format and mode (*handled); otherwise NULL and
// *handled false, and the caller scales the whole region.
VYN_Surface *Surface_ScaleRegionPart(VYN_Surface *src, const VYN_Rect *rect, int w, int h, const VYN_Rect *part,
                                     VYN_ScaleMode mode, bool *handled);

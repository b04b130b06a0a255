// Rotation geometry and the rotation pixel loop behind VYN_RotateSurface and the software
// renderer.
#pragma once

#include "VYN_pixels.h"
#include "VYN_rect.h"

#include "VYN_begin_code.h"

typedef struct VYN_Surface VYN_Surface;

// Destination rectangle of a w x h image turned by `angle` degrees (clockwise on screen)
// about `center` (VYN_RotateSurface uses (w / 2, h / 2)). Rotated pixel-centre corners give
// (floor(min x'), floor(min y'), ceil(max x') - floor(min x'), ceil(max y') - floor(min y')).
// cangle receives cos(angle) and sangle the NEGATED sine, -sin(angle); both are exact for
// multiples of 90 degrees, where the size is exactly (w, h) or (h, w). Pass the two values
// unchanged to VYN_RotateSurfacePixels.
void VYN_GetRotatedRect(int w, int h, const VYN_FPoint *center, double angle, VYN_Rect *rect_dest,
                        double *cangle, double *sangle);

// Builds the rotated image of `src` for the rectangle, centre, angle, cosine and negated
// sine from VYN_GetRotatedRect. Accepts colour-keyed INDEX8 sources (result INDEX8 sharing
// the source palette, background = the key) and 32-bit 8888-layout sources (result in the
// same format); anything else gives NULL and the caller converts first. `smooth`
// interpolates 2x2 neighbourhoods for 32-bit sources; flipx/flipy mirror the source.
// Returns a new surface (caller destroys it) or NULL with the error set.
VYN_Surface *VYN_RotateSurfacePixels(VYN_Surface *src, bool smooth, bool flipx, bool flipy,
                                     const VYN_Rect *rect_dest, const VYN_FPoint *center, double angle,
                                     double cangle, double sangle);

#include "VYN_end_code.h"

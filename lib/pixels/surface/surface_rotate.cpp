// Rotation of a whole surface by any angle.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/rect/rect_internal.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Rotates a surface about its centre into a new surface that the caller owns. Formats the pixel
// rotator takes directly are turned without smoothing. The rest are converted to ABGR8888, turned
// with smoothing, and converted back to their own format, palette and colour space. The rotated
// bounding box is measured first, because the pixel step needs that box together with the sine and
// cosine found on the way.
static VYN_Surface *RotateDirect(VYN_Surface *src, float angle, bool smooth)
{
    VYN_FPoint center = { (float)src->w / 2.0f, (float)src->h / 2.0f };
    VYN_Rect rect;
    double c = 0.0, s = 0.0;
    VYN_GetRotatedRect(src->w, src->h, &center, (double)angle, &rect, &c, &s);
    return VYN_RotateSurfacePixels(src, smooth, false, false, &rect, &center, (double)angle, c, s);
}

VYN_Surface *VYN_RotateSurface(VYN_Surface *surface, float angle)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    SurfaceInternal *in = Surface_Internal(surface);
    VYN_Surface *result = nullptr;
    const bool keyed = (in->map.info.flags & VYN_COPY_COLORKEY) != 0;
    // Palette indices cannot be averaged like colours, so a keyed INDEX8 surface is turned
    // unsmoothed and keeps its indices.
    if (Is8888(surface->format) || (surface->format == VYN_PIXELFORMAT_INDEX8 && keyed)) {
        result = RotateDirect(surface, angle, false);
    } else {
        VYN_Surface *abgr = VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ABGR8888);
        if (!abgr) return nullptr;
        VYN_Surface *rotated = RotateDirect(abgr, angle, true);
        VYN_DestroySurface(abgr);
        if (!rotated) return nullptr;
        result = VYN_ConvertSurfaceAndColorspace(rotated, surface->format, in->palette, in->colorspace, 0);
        VYN_DestroySurface(rotated);
    }
    if (result && in->props && VYN_HasProperty(in->props, VYN_PROP_SURFACE_ROTATION_FLOAT)) {
        const float prev = VYN_GetFloatProperty(in->props, VYN_PROP_SURFACE_ROTATION_FLOAT, 0.0f);
        // The tag moves against the turn: a surface tagged 90 and rotated by 30 gives a result
        // tagged 60.
        VYN_SetFloatProperty(VYN_GetSurfaceProperties(result), VYN_PROP_SURFACE_ROTATION_FLOAT, prev - angle);
    }
    return result;
}

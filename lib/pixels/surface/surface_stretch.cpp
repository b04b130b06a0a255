// Stretching between surfaces of one format: nearest and bilinear kernels.
#include "VYN_internal.h"

#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"

using namespace vyn::pix;

// Scales a rectangle of one surface into a rectangle of another by nearest or bilinear sampling,
// and offers a rectangle intersection beside it. The public entry first brings both sides to a
// workable common format, calling itself again on converted surfaces, then checks the rectangles,
// locks what needs locking and picks a kernel. The two kernel wrappers only turn rectangles into
// row pointers and check nothing, so they depend on the entry having done so.
bool Surface_IntersectRect(const VYN_Rect *a, const VYN_Rect *b, VYN_Rect *result)
{
    const int64_t l = VYN_max(a->x, b->x), t = VYN_max(a->y, b->y);
    // The far edges are summed in 64 bits, since x + w can pass the int range. Spans 10..30 and
    // 25..45 give l = 25 and r = 30, a width of 5.
    const int64_t r = VYN_min((int64_t)a->x + a->w, (int64_t)b->x + b->w);
    const int64_t bt = VYN_min((int64_t)a->y + a->h, (int64_t)b->y + b->h);
    // Rectangles that merely touch have r equal to l and count as disjoint.
    if (a->w <= 0 || a->h <= 0 || b->w <= 0 || b->h <= 0 || r <= l || bt <= t) {
        *result = { 0, 0, 0, 0 };
        return false;
    }
    *result = { (int)l, (int)t, (int)(r - l), (int)(bt - t) };
    return true;
}

bool Surface_StretchNearest(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    const int bpp = Surface_Internal(src)->fmt->bytes_per_pixel;
    // The offset is rows times pitch plus columns times pixel size: y = 2, x = 3, a pitch of 400
    // and 4 bytes per pixel give 812.
    const uint8_t *s = static_cast<const uint8_t *>(src->pixels) + (ptrdiff_t)srcrect->y * src->pitch +
                       (ptrdiff_t)srcrect->x * bpp;
    uint8_t *d = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch + (ptrdiff_t)dstrect->x * bpp;
    Blit_StretchNearestRows(s, src->pitch, srcrect->w, srcrect->h, d, dst->pitch, dstrect->w, dstrect->h, bpp);
    return true;
}

// Assumes 4-byte pixels with 8-bit channels, which the entry's format test ensures. Unlike the
// nearest wrapper, it passes on a result that can be false.
bool Surface_StretchLinear(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    const uint8_t *s = static_cast<const uint8_t *>(src->pixels) + (ptrdiff_t)srcrect->y * src->pitch +
                       (ptrdiff_t)srcrect->x * 4;
    uint8_t *d = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch + (ptrdiff_t)dstrect->x * 4;
    return Blit_StretchLinearRows(s, src->pitch, srcrect->w, srcrect->h, d, dst->pitch, dstrect->w, dstrect->h);
}

bool VYN_StretchSurface(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect,
                        VYN_ScaleMode scaleMode)
{
    if (!Surface_Valid(src)) return VYN_SetInvalidParamError("src");
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("dst");

    if (src->format != dst->format) {
        // Converting with the destination's own palette and colour space makes the copied values
        // mean the same there. The whole source is converted, so srcrect still fits, and the
        // second call finds equal formats.
        VYN_Surface *conv = VYN_ConvertSurfaceAndColorspace(src, dst->format, Surface_Internal(dst)->palette,
                                                            Surface_Internal(dst)->colorspace, 0);
        if (!conv) return false;
        bool ok = VYN_StretchSurface(conv, srcrect, dst, dstrect, scaleMode);
        VYN_DestroySurface(conv);
        return ok;
    }
    if (IsFourCC(src->format)) {
        VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };
        VYN_Surface *conv = VYN_ConvertSurface(src, VYN_PIXELFORMAT_XRGB8888);
        // The scratch surface is exactly as large as the target rectangle, so the nested stretch
        // can fill it with a null rectangle.
        VYN_Surface *tmp = conv ? VYN_CreateSurface(d.w, d.h, VYN_PIXELFORMAT_XRGB8888) : nullptr;
        bool ok = tmp && VYN_StretchSurface(conv, srcrect, tmp, nullptr, scaleMode);
        if (ok) {
            ok = VYN_LockSurface(dst);
            if (ok) {
                uint8_t *pixels = static_cast<uint8_t *>(dst->pixels);
                ok = VYN_ConvertPixelsAndColorspace(d.w, d.h, tmp->format, Surface_Internal(tmp)->colorspace, 0,
                                                    tmp->pixels, tmp->pitch, dst->format,
                                                    Surface_Internal(dst)->colorspace, 0,
                                                    pixels + (ptrdiff_t)d.y * dst->pitch + d.x, dst->pitch);
                VYN_UnlockSurface(dst);
            }
        }
        VYN_DestroySurface(tmp);
        VYN_DestroySurface(conv);
        return ok;
    }
    if (scaleMode == VYN_SCALEMODE_LINEAR) {
        // The size test alone would let 10-bit formats through, as they also take 4 bytes, but
        // their channels do not sit on byte boundaries.
        if (Bytes(src->format) != 4 || Is10Bit(src->format)) return VYN_SetError("Wrong format");
    } else if (scaleMode != VYN_SCALEMODE_NEAREST && scaleMode != VYN_SCALEMODE_PIXELART) {
        return VYN_SetInvalidParamError("scaleMode");
    }

    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };
    // Rectangles are not clipped: one that sticks out is an error. The 64-bit sum keeps a huge
    // width from wrapping past the test.
    if (s.x < 0 || s.y < 0 || s.w < 0 || s.h < 0 || (int64_t)s.x + s.w > src->w || (int64_t)s.y + s.h > src->h) {
        return VYN_SetError("Invalid source blit rectangle");
    }
    if (d.x < 0 || d.y < 0 || d.w < 0 || d.h < 0 || (int64_t)d.x + d.w > dst->w || (int64_t)d.y + d.h > dst->h) {
        return VYN_SetError("Invalid destination blit rectangle");
    }
    // Empty rectangles succeed without drawing, but only after passing the bounds checks. This
    // also keeps zero sizes away from the kernels.
    if (d.w == 0 || d.h == 0) return true;
    if (s.w == 0 || s.h == 0) return true;
    if (s.w >= 65536 || s.h >= 65536 || d.w >= 65536 || d.h >= 65536) return VYN_SetError("Size too large for scaling");

    bool dst_locked = false, src_locked = false;
    // Locking can replace encoded pixels with plain ones, so the wrappers may read the pixel
    // pointers only after this point. Only locks taken here are released, including the
    // destination's when the source lock fails.
    if (VYN_MUSTLOCK(dst)) {
        if (!VYN_LockSurface(dst)) return VYN_SetError("Unable to lock destination surface");
        dst_locked = true;
    }
    if (VYN_MUSTLOCK(src)) {
        if (!VYN_LockSurface(src)) {
            if (dst_locked) VYN_UnlockSurface(dst);
            return VYN_SetError("Unable to lock source surface");
        }
        src_locked = true;
    }
    bool ok = scaleMode == VYN_SCALEMODE_LINEAR ? Surface_StretchLinear(src, &s, dst, &d)
                                                : Surface_StretchNearest(src, &s, dst, &d);
    if (src_locked) VYN_UnlockSurface(src);
    if (dst_locked) VYN_UnlockSurface(dst);
    return ok;
}

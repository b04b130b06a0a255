// Stretching between surfaces of one format: nearest and bilinear kernels.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"

using namespace vyn::pix;

bool Surface_IntersectRect(const VYN_Rect *a, const VYN_Rect *b, VYN_Rect *result)
{
    const int64_t l = VYN_max(a->x, b->x), t = VYN_max(a->y, b->y);
    const int64_t r = VYN_min((int64_t)a->x + a->w, (int64_t)b->x + b->w);
    const int64_t bt = VYN_min((int64_t)a->y + a->h, (int64_t)b->y + b->h);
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
    const uint32_t incx = (uint32_t)(((uint64_t)srcrect->w << 16) / (uint32_t)dstrect->w);
    const uint32_t incy = (uint32_t)(((uint64_t)srcrect->h << 16) / (uint32_t)dstrect->h);
    const uint8_t *sbase = static_cast<const uint8_t *>(src->pixels) + (ptrdiff_t)srcrect->y * src->pitch +
                           (ptrdiff_t)srcrect->x * bpp;
    uint8_t *dbase = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch +
                     (ptrdiff_t)dstrect->x * bpp;
    uint32_t posy = incy / 2;
    for (int y = 0; y < dstrect->h; ++y, posy += incy) {
        const uint8_t *s = sbase + (ptrdiff_t)(posy >> 16) * src->pitch;
        uint8_t *d = dbase + (ptrdiff_t)y * dst->pitch;
        uint32_t posx = incx / 2;
        switch (bpp) {
        case 1:
            for (int x = 0; x < dstrect->w; ++x, posx += incx) d[x] = s[posx >> 16];
            break;
        case 2:
            for (int x = 0; x < dstrect->w; ++x, posx += incx) Store16(d + x * 2, Load16(s + (posx >> 16) * 2));
            break;
        case 3:
            for (int x = 0; x < dstrect->w; ++x, posx += incx) __builtin_memcpy(d + x * 3, s + (posx >> 16) * 3, 3);
            break;
        default:
            for (int x = 0; x < dstrect->w; ++x, posx += incx) Store32(d + x * 4, Load32(s + (posx >> 16) * 4));
            break;
        }
    }
    return true;
}

namespace {

// Per axis: for each destination index, the two source indices and the 7-bit weight of the
// second (w and 128 - w).
struct Axis {
    int *i0;
    int *i1;
    int *w;
};

bool MakeAxis(int src, int dst, Axis &axis, int *storage)
{
    axis.i0 = storage;
    axis.i1 = storage + dst;
    axis.w = storage + 2 * dst;
    const int32_t step = (int32_t)(((int64_t)src << 16) / dst);
    int32_t pos = (step - 65536) / 2;
    for (int i = 0; i < dst; ++i, pos += step) {
        int i0, i1, w;
        if (pos < 0) {
            i0 = i1 = 0;
            w = 0;
        } else if ((pos >> 16) >= src - 1) {
            i0 = i1 = src - 1;
            w = 0;
        } else {
            i0 = pos >> 16;
            i1 = i0 + 1;
            w = (pos >> 9) & 0x7F; // the top 7 bits of the fraction
        }
        axis.i0[i] = i0;
        axis.i1[i] = i1;
        axis.w[i] = w;
    }
    return true;
}

inline uint32_t Lerp4(uint32_t a, uint32_t b, int w)
{
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        const uint32_t ca = (a >> sh) & 0xFF, cb = (b >> sh) & 0xFF;
        out |= (((ca * (uint32_t)(128 - w) + cb * (uint32_t)w) >> 7) & 0xFF) << sh;
    }
    return out;
}

} // namespace

bool Surface_StretchLinear(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    const int dw = dstrect->w, dh = dstrect->h;
    int *storage = static_cast<int *>(VYN_malloc(sizeof(int) * 3 * ((size_t)dw + dh)));
    if (!storage) return false;
    Axis ax, ay;
    MakeAxis(srcrect->w, dw, ax, storage);
    MakeAxis(srcrect->h, dh, ay, storage + 3 * dw);
    const uint8_t *sbase = static_cast<const uint8_t *>(src->pixels) + (ptrdiff_t)srcrect->y * src->pitch +
                           (ptrdiff_t)srcrect->x * 4;
    uint8_t *dbase = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)dstrect->y * dst->pitch +
                     (ptrdiff_t)dstrect->x * 4;
    for (int y = 0; y < dh; ++y) {
        const uint8_t *r0 = sbase + (ptrdiff_t)ay.i0[y] * src->pitch;
        const uint8_t *r1 = sbase + (ptrdiff_t)ay.i1[y] * src->pitch;
        const int wy = ay.w[y];
        uint8_t *d = dbase + (ptrdiff_t)y * dst->pitch;
        for (int x = 0; x < dw; ++x) {
            // Rows first, then columns; each step truncates.
            const uint32_t a = Lerp4(Load32(r0 + ax.i0[x] * 4), Load32(r1 + ax.i0[x] * 4), wy);
            const uint32_t b = Lerp4(Load32(r0 + ax.i1[x] * 4), Load32(r1 + ax.i1[x] * 4), wy);
            Store32(d + x * 4, Lerp4(a, b, ax.w[x]));
        }
    }
    VYN_free(storage);
    return true;
}

bool VYN_StretchSurface(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect,
                        VYN_ScaleMode scaleMode)
{
    if (!Surface_Valid(src)) return VYN_SetInvalidParamError("src");
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("dst");

    if (src->format != dst->format) {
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
        if (Bytes(src->format) != 4 || Is10Bit(src->format)) return VYN_SetError("Wrong format");
    } else if (scaleMode != VYN_SCALEMODE_NEAREST && scaleMode != VYN_SCALEMODE_PIXELART) {
        return VYN_SetInvalidParamError("scaleMode");
    }

    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };
    if (s.x < 0 || s.y < 0 || s.w < 0 || s.h < 0 || (int64_t)s.x + s.w > src->w || (int64_t)s.y + s.h > src->h) {
        return VYN_SetError("Invalid source blit rectangle");
    }
    if (d.x < 0 || d.y < 0 || d.w < 0 || d.h < 0 || (int64_t)d.x + d.w > dst->w || (int64_t)d.y + d.h > dst->h) {
        return VYN_SetError("Invalid destination blit rectangle");
    }
    if (d.w == 0 || d.h == 0) return true;
    if (s.w == 0 || s.h == 0) return true;
    if (s.w >= 65536 || s.h >= 65536 || d.w >= 65536 || d.h >= 65536) return VYN_SetError("Size too large for scaling");

    bool dst_locked = false, src_locked = false;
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

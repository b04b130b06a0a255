// Filling rectangles with a pixel value, and clearing to a colour.
#include "VYN_internal.h"

#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"

using namespace vyn::pix;

// Fills rectangles with a ready-made pixel value, or clears a whole surface to a float colour. The
// single-rectangle call feeds the list version, which clips each rectangle and writes the rows.
// Clearing picks one of three routes by format: convert a filled ARGB copy for FourCC, stretch one
// float pixel for pixels wider than 4 bytes, or map the colour and fill. The clip rectangle is
// shared state that clearing replaces for a while and puts back before it returns.
static void FillRect(VYN_Surface *dst, const VYN_Rect &r, uint32_t color, int bpp)
{
    uint8_t *row = static_cast<uint8_t *>(dst->pixels) + (ptrdiff_t)r.y * dst->pitch + (ptrdiff_t)r.x * bpp;
    Blit_FillRows(row, dst->pitch, r.w, r.h, bpp, color);
}

bool VYN_FillSurfaceRects(VYN_Surface *dst, const VYN_Rect *rects, int count, uint32_t color)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_FillSurfaceRects(): dst");
    if (!rects) return VYN_SetInvalidParamError("VYN_FillSurfaceRects(): rects");
    if (!dst->pixels && VYN_MUSTLOCK(dst)) return VYN_SetInvalidParamError("VYN_FillSurfaceRects(): You must lock the surface");
    // Nothing to write counts as success; null pixels on a surface that needs locking were already
    // refused above.
    if (dst->w == 0 || dst->h == 0 || !dst->pixels) return true;

    const SurfaceInternal *in = Surface_Internal(dst);
    if (IsFourCC(dst->format) || Bits(dst->format) < 8) {
        // The one sub-byte case: a 4-bit surface filled whole.
        if (Bits(dst->format) == 4 && !IsFourCC(dst->format) && count == 1 && rects[0].x == 0 && rects[0].y == 0 &&
            rects[0].w == dst->w && rects[0].h == dst->h) {
            // Two pixels share a byte, so the value goes into both halves: colour 0xA becomes
            // 0xAA.
            const uint8_t b = (uint8_t)((color & 0xF) | ((color & 0xF) << 4));
            VYN_memset(dst->pixels, b, (size_t)dst->pitch * (size_t)dst->h);
            return true;
        }
        return VYN_SetError("VYN_FillSurfaceRects(): Unsupported surface format");
    }
    const int bpp = in->fmt->bytes_per_pixel;
    // The pixel value is 32 bits wide, so larger pixels cannot be filled here; VYN_ClearSurface
    // has its own route for them.
    if (bpp < 1 || bpp > 4) return VYN_SetError("Unsupported pixel format");
    for (int i = 0; i < count; ++i) {
        VYN_Rect r;
        if (!Surface_IntersectRect(&rects[i], &in->clip_rect, &r)) continue;
        FillRect(dst, r, color, bpp);
    }
    return true;
}

bool VYN_FillSurfaceRect(VYN_Surface *dst, const VYN_Rect *rect, uint32_t color)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_FillSurfaceRect(): dst");
    VYN_Rect r;
    if (!rect) {
        // A null rectangle means the current clip rectangle, and an empty one is a successful
        // no-op.
        r = Surface_Internal(dst)->clip_rect;
        if (r.w <= 0 || r.h <= 0) return true;
        rect = &r;
    }
    return VYN_FillSurfaceRects(dst, rect, 1, color);
}

static uint8_t ToByte(float v)
{
    v = VYN_clamp(v, 0.0f, 1.0f);
    return (uint8_t)VYN_roundf(v * 255.0f);
}

bool VYN_ClearSurface(VYN_Surface *surface, float r, float g, float b, float a)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    SurfaceInternal *in = Surface_Internal(surface);
    const VYN_Rect saved_clip = in->clip_rect;
    // Clearing ignores the caller's clip. Opening it to the full surface also gives a 4-bit
    // surface the whole-surface rectangle that VYN_FillSurfaceRects requires.
    in->clip_rect = { 0, 0, surface->w, surface->h };
    bool ok = true;
    if (IsFourCC(surface->format)) {
        VYN_Surface *tmp = VYN_CreateSurface(surface->w, surface->h, VYN_PIXELFORMAT_ARGB8888);
        // The recursion is one level deep, because ARGB8888 takes the mapping branch. A failed
        // creation leaves tmp null, which VYN_DestroySurface accepts.
        ok = tmp && VYN_ClearSurface(tmp, r, g, b, a);
        if (ok && surface->pixels) {
            ok = VYN_ConvertPixelsAndColorspace(tmp->w, tmp->h, tmp->format, Surface_Internal(tmp)->colorspace, 0,
                                                tmp->pixels, tmp->pitch, surface->format, in->colorspace, in->props,
                                                surface->pixels, surface->pitch);
        }
        VYN_DestroySurface(tmp);
    } else if (in->fmt->bytes_per_pixel > 4) {
        VYN_Surface *one = VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT);
        ok = one != nullptr;
        if (ok) {
            const float c[4] = { r, g, b, a };
            VYN_memcpy(one->pixels, c, sizeof(c));
            VYN_SetSurfaceColorspace(one, in->colorspace);
            // A float format with alpha is created in blend mode, which would mix the colour with
            // the old contents instead of replacing them.
            VYN_SetSurfaceBlendMode(one, VYN_BLENDMODE_NONE);
            ok = VYN_BlitSurfaceScaled(one, nullptr, surface, nullptr, VYN_SCALEMODE_NEAREST);
            VYN_DestroySurface(one);
        }
    } else {
        const uint32_t color = VYN_MapSurfaceRGBA(surface, ToByte(r), ToByte(g), ToByte(b), ToByte(a));
        ok = VYN_FillSurfaceRect(surface, nullptr, color);
    }
    in->clip_rect = saved_clip;
    return ok;
}

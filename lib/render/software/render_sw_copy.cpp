// Texture copies of the software backend: plain, scaled (only the visible part is ever
// scaled), and rotated with the three-blit mask.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/rect/rect_internal.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"
#include "render/software/render_sw_internal.h"
#include "render/software/sw_util.h"

using namespace vyn::pix;
using vyn::sw::ScopedLock;
using vyn::sw::ScopedSurface;

namespace {

bool SameRect(const VYN_Rect &a, const VYN_Rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

const uint8_t *PixelAt(const VYN_Surface *s, int x, int y, int bpp)
{
    return static_cast<const uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch + (ptrdiff_t)x * bpp;
}

// Nearest sampling of srcrect scaled to a full destination of dw x dh, evaluated only for the
// window starting at (ox, oy) of out's size: the same 16.16 positions as a whole-rectangle
// scale, so the visible part is pixel-identical to it.
void ScaleWindowNearest(const VYN_Surface *src, const VYN_Rect &srcrect, int dw, int dh, int ox, int oy,
                        VYN_Surface *out)
{
    const int bpp = BytesPerPixel(src->format);
    const uint64_t incx = (uint32_t)(((uint64_t)srcrect.w << 16) / (uint32_t)dw);
    const uint64_t incy = (uint32_t)(((uint64_t)srcrect.h << 16) / (uint32_t)dh);
    for (int y = 0; y < out->h; ++y) {
        const uint64_t posy = incy / 2 + (uint64_t)(oy + y) * incy;
        const uint8_t *row = PixelAt(src, srcrect.x, srcrect.y + (int)(posy >> 16), bpp);
        uint8_t *d = static_cast<uint8_t *>(out->pixels) + (ptrdiff_t)y * out->pitch;
        uint64_t posx = incx / 2 + (uint64_t)ox * incx;
        for (int x = 0; x < out->w; ++x, posx += incx, d += bpp) {
            VYN_memcpy(d, row + (ptrdiff_t)(posx >> 16) * bpp, (size_t)bpp);
        }
    }
}

// One axis of the bilinear scale: source indices and 7-bit weight of destination index i.
struct Tap {
    int i0, i1, w;
};

Tap LinearTap(int src, int dst, int64_t i)
{
    const int64_t step = (int32_t)(((int64_t)src << 16) / dst);
    const int64_t pos = (step - 65536) / 2 + i * step;
    if (pos < 0) return { 0, 0, 0 };
    if ((pos >> 16) >= src - 1) return { src - 1, src - 1, 0 };
    return { (int)(pos >> 16), (int)(pos >> 16) + 1, (int)((pos >> 9) & 0x7F) };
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

// Bilinear counterpart of ScaleWindowNearest for 4-byte pixels (rows first, then columns).
bool ScaleWindowLinear(const VYN_Surface *src, const VYN_Rect &srcrect, int dw, int dh, int ox, int oy,
                       VYN_Surface *out)
{
    Tap *xs = static_cast<Tap *>(VYN_malloc(sizeof(Tap) * (size_t)out->w));
    if (!xs) return false;
    for (int x = 0; x < out->w; ++x) xs[x] = LinearTap(srcrect.w, dw, (int64_t)ox + x);
    for (int y = 0; y < out->h; ++y) {
        const Tap ty = LinearTap(srcrect.h, dh, (int64_t)oy + y);
        const uint8_t *r0 = PixelAt(src, srcrect.x, srcrect.y + ty.i0, 4);
        const uint8_t *r1 = PixelAt(src, srcrect.x, srcrect.y + ty.i1, 4);
        uint8_t *d = static_cast<uint8_t *>(out->pixels) + (ptrdiff_t)y * out->pitch;
        for (int x = 0; x < out->w; ++x) {
            const uint32_t a = Lerp4(Load32(r0 + xs[x].i0 * 4), Load32(r1 + xs[x].i0 * 4), ty.w);
            const uint32_t b = Lerp4(Load32(r0 + xs[x].i1 * 4), Load32(r1 + xs[x].i1 * 4), ty.w);
            Store32(d + (ptrdiff_t)x * 4, Lerp4(a, b, xs[x].w));
        }
    }
    VYN_free(xs);
    return true;
}

bool FourByteColor(uint32_t f) { return !IsFourCC(f) && Bytes(f) == 4 && !Is10Bit(f) && !IsFloat(f); }

// The scaled copy of a destination that is only partly visible: the visible part is scaled
// (without modulation or blending) into a surface of its own size, which then carries the
// texture's modulation and blend mode onto the output.
void CopyVisiblePart(VYN_Surface *surface, VYN_Surface *texture, const VYN_Rect &srcrect, const VYN_Rect &dstrect,
                     const VYN_Rect &visible, VYN_ScaleMode scale_mode)
{
    const bool linear = scale_mode == VYN_SCALEMODE_LINEAR;
    VYN_PixelFormat format = HasAlpha(texture->format) || IsIndexed(surface->format) ? VYN_PIXELFORMAT_ARGB8888
                                                                                     : surface->format;
    if (linear && !FourByteColor(format)) format = VYN_PIXELFORMAT_ARGB8888;

    ScopedSurface converted;
    VYN_Surface *work = texture;
    VYN_Rect wrect = srcrect;
    if (texture->format != format) {
        converted.reset(Surface_ConvertRegion(texture, &srcrect, format, &wrect));
        if (!converted) return;
        work = converted.get();
    }
    ScopedSurface part(VYN_CreateSurface(visible.w, visible.h, format));
    if (!part) return;
    {
        ScopedLock lock(work);
        if (!lock.ok()) return;
        const int ox = visible.x - dstrect.x, oy = visible.y - dstrect.y;
        if (linear) {
            if (!ScaleWindowLinear(work, wrect, dstrect.w, dstrect.h, ox, oy, part.get())) return;
        } else {
            ScaleWindowNearest(work, wrect, dstrect.w, dstrect.h, ox, oy, part.get());
        }
    }
    Surface_CopyBlitState(texture, part.get(), false);
    VYN_Rect to = visible;
    VYN_BlitSurface(part.get(), nullptr, surface, &to);
}

} // namespace

void SW_RenderCopy(VYN_Surface *surface, VYN_Surface *texture, const VYN_Rect *srcrect, const VYN_Rect *dstrect,
                   VYN_ScaleMode scale_mode)
{
    VYN_Rect src = *srcrect, dst = *dstrect;
    if (src.w == dst.w && src.h == dst.h) {
        VYN_BlitSurface(texture, &src, surface, &dst);
        return;
    }
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    VYN_Rect clip, visible;
    VYN_GetSurfaceClipRect(surface, &clip);
    if (!Surface_IntersectRect(&dst, &clip, &visible)) return;
    if (SameRect(visible, dst)) {
        VYN_BlitSurfaceScaled(texture, &src, surface, &dst, scale_mode);
        return;
    }
    // Scaling the whole rectangle first would cost memory for pixels nobody sees.
    CopyVisiblePart(surface, texture, src, dst, visible, scale_mode);
}

void SW_PrefetchCopyTarget(VYN_Surface *surface, const VYN_Rect *dstrect)
{
    // Small copies only: the lines must still be cached when the copy starts.
    constexpr int kMaxLines = 512;
    VYN_Rect clip, visible;
    VYN_GetSurfaceClipRect(surface, &clip);
    if (!surface->pixels || !Surface_IntersectRect(dstrect, &clip, &visible)) return;
    const int bpp = BytesPerPixel(surface->format);
    const size_t bytes = (size_t)visible.w * bpp;
    const int lines_per_row = (int)((bytes + 126) / 64);
    if (lines_per_row * (int64_t)visible.h > kMaxLines) return;
    const uint8_t *row = PixelAt(surface, visible.x, visible.y, bpp);
    for (int y = 0; y < visible.h; ++y, row += surface->pitch) vyn::sw::PrefetchSpan(row, bytes);
}

namespace {

// A surface over another surface's pixels (the texture's, or a rotated image's).
VYN_Surface *ViewOf(VYN_Surface *s, int x, int y, int w, int h)
{
    const int bpp = BytesPerPixel(s->format);
    VYN_Surface *view = VYN_CreateSurfaceFrom(w, h, s->format, static_cast<uint8_t *>(s->pixels) +
                                                                 (ptrdiff_t)y * s->pitch + (ptrdiff_t)x * bpp,
                                              s->pitch);
    if (view && IsIndexed(s->format)) VYN_SetSurfacePalette(view, VYN_GetSurfacePalette(s));
    return view;
}

void BlitPlaced(VYN_Surface *image, VYN_Surface *surface, const VYN_Rect &rect, bool scaled, VYN_ScaleMode mode)
{
    VYN_Rect to = rect;
    if (scaled) VYN_BlitSurfaceScaled(image, nullptr, surface, &to, mode);
    else VYN_BlitSurface(image, nullptr, surface, &to);
}

} // namespace

namespace {

// The part `reg` of srcrect scaled to dw x dh, as ARGB8888, with the modulation applied when
// asked (blending off).
VYN_Surface *ScaledRegion(VYN_Surface *texture, const VYN_Rect &srcrect, int dw, int dh, const VYN_Rect &reg,
                          VYN_ScaleMode scale_mode, bool modulate)
{
    ScopedSurface converted;
    VYN_Surface *work = texture;
    VYN_Rect wrect = srcrect;
    if (texture->format != VYN_PIXELFORMAT_ARGB8888) {
        converted.reset(Surface_ConvertRegion(texture, &srcrect, VYN_PIXELFORMAT_ARGB8888, &wrect));
        if (!converted) return nullptr;
        work = converted.get();
    }
    ScopedSurface part(VYN_CreateSurface(reg.w, reg.h, VYN_PIXELFORMAT_ARGB8888));
    if (!part) return nullptr;
    if (scale_mode == VYN_SCALEMODE_LINEAR) {
        if (!ScaleWindowLinear(work, wrect, dw, dh, reg.x, reg.y, part.get())) return nullptr;
    } else {
        ScaleWindowNearest(work, wrect, dw, dh, reg.x, reg.y, part.get());
    }
    if (!modulate) return part.release();
    uint8_t r, g, b, a;
    VYN_GetSurfaceColorMod(texture, &r, &g, &b);
    VYN_GetSurfaceAlphaMod(texture, &a);
    VYN_SetSurfaceColorMod(part.get(), r, g, b);
    VYN_SetSurfaceAlphaMod(part.get(), a);
    VYN_SetSurfaceBlendMode(part.get(), VYN_BLENDMODE_NONE);
    VYN_Surface *out = VYN_CreateSurface(reg.w, reg.h, VYN_PIXELFORMAT_ARGB8888);
    if (out && !VYN_BlitSurface(part.get(), nullptr, out, nullptr)) {
        VYN_DestroySurface(out);
        out = nullptr;
    }
    return out;
}

inline int FloorInt(double v) { return SW_Truncate(VYN_floor(v)); }
inline int CeilInt(double v) { return SW_Truncate(VYN_ceil(v)); }

} // namespace

// The rotation works on a destination-sized image; only the window of the rotated frame that
// lands inside the clip rectangle is built, from the part of that image it samples, so a
// zoomed sprite mostly off the output costs memory for its visible part only.
void SW_RenderCopyEx(VYN_Surface *surface, VYN_Surface *texture, const SW_CopyExPayload *copy,
                     VYN_ScaleMode scale_mode)
{
    const VYN_Rect &src = copy->src;
    const VYN_Rect &dst = copy->dst;
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;

    ScopedLock texture_lock(texture);
    if (!texture_lock.ok()) return;
    VYN_BlendMode blend = VYN_BLENDMODE_NONE;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    VYN_GetSurfaceBlendMode(texture, &blend);
    VYN_GetSurfaceColorMod(texture, &r, &g, &b);
    VYN_GetSurfaceAlphaMod(texture, &a);
    const bool mod_blend = blend == VYN_BLENDMODE_NONE || blend == VYN_BLENDMODE_MOD || blend == VYN_BLENDMODE_MUL;
    const bool modulated = mod_blend && (a < 255 || r < 255 || g < 255 || b < 255);
    const bool need_mask = blend == VYN_BLENDMODE_NONE && (HasAlpha(texture->format) || a != 255);
    const bool rescale = src.x != 0 || src.y != 0 || src.w != dst.w || src.h != dst.h || !Is8888(texture->format) ||
                         modulated;

    // The rotated frame and the part of it that can be seen.
    const VYN_FPoint center = copy->center;
    VYN_Rect rect;
    double c = 0.0, sangle = 0.0;
    VYN_GetRotatedRect(dst.w, dst.h, &center, copy->angle, &rect, &c, &sangle);
    const float sx = copy->scale_x, sy = copy->scale_y;
    const bool scaled = sx != 1.0f || sy != 1.0f;
    VYN_Rect clip, visible, win;
    VYN_GetSurfaceClipRect(surface, &clip);
    if (!scaled) {
        const VYN_Rect placed = { SW_Clamp32((int64_t)dst.x + rect.x), SW_Clamp32((int64_t)dst.y + rect.y), rect.w,
                                  rect.h };
        if (!Surface_IntersectRect(&placed, &clip, &visible)) return;
        win = { SW_Clamp32((int64_t)visible.x - dst.x), SW_Clamp32((int64_t)visible.y - dst.y), visible.w, visible.h };
    } else {
        if (!(sx > 0.0f) || !(sy > 0.0f)) return;
        const VYN_Rect placed = { SW_Truncate(((double)dst.x + rect.x) * sx), SW_Truncate(((double)dst.y + rect.y) * sy),
                                  SW_Truncate((double)rect.w * sx), SW_Truncate((double)rect.h * sy) };
        if (!Surface_IntersectRect(&placed, &clip, &visible)) return;
        // Back into the unscaled frame, one pixel wider on each side, within the frame.
        const int64_t x0 = VYN_max((int64_t)rect.x, (int64_t)FloorInt(visible.x / (double)sx) - dst.x - 1);
        const int64_t y0 = VYN_max((int64_t)rect.y, (int64_t)FloorInt(visible.y / (double)sy) - dst.y - 1);
        const int64_t x1 = VYN_min((int64_t)rect.x + rect.w, (int64_t)CeilInt((visible.x + visible.w) / (double)sx) - dst.x + 1);
        const int64_t y1 = VYN_min((int64_t)rect.y + rect.h, (int64_t)CeilInt((visible.y + visible.h) / (double)sy) - dst.y + 1);
        if (x1 <= x0 || y1 <= y0) return;
        win = { (int)x0, (int)y0, (int)(x1 - x0), (int)(y1 - y0) };
    }

    // The part of the destination-sized image the window samples (as the rotation loop walks
    // it, before flips), with a margin for the smooth 2 x 2 neighbourhood.
    const double s = -sangle;
    double minx = 1e300, miny = 1e300, maxx = -1e300, maxy = -1e300;
    const double corners[4][2] = { { (double)win.x, (double)win.y },
                                   { (double)win.x + win.w, (double)win.y },
                                   { (double)win.x, (double)win.y + win.h },
                                   { (double)win.x + win.w, (double)win.y + win.h } };
    for (const auto &pt : corners) {
        const double u = pt[0] - center.x, v = pt[1] - center.y;
        const double px = c * u + s * v + center.x, py = -s * u + c * v + center.y;
        minx = VYN_min(minx, px);
        maxx = VYN_max(maxx, px);
        miny = VYN_min(miny, py);
        maxy = VYN_max(maxy, py);
    }
    const int rx0 = VYN_max(0, FloorInt(minx) - 3), ry0 = VYN_max(0, FloorInt(miny) - 3);
    const int rx1 = VYN_min(dst.w, CeilInt(maxx) + 3), ry1 = VYN_min(dst.h, CeilInt(maxy) + 3);
    if (rx1 <= rx0 || ry1 <= ry0) return;
    const VYN_Rect R = { rx0, ry0, rx1 - rx0, ry1 - ry0 };
    // Flipped walks read the mirrored part.
    const bool flipx = (copy->flip & VYN_FLIP_HORIZONTAL) != 0, flipy = (copy->flip & VYN_FLIP_VERTICAL) != 0;
    VYN_Rect reg = R;
    if (flipx) reg.x = dst.w - R.x - R.w;
    if (flipy) reg.y = dst.h - R.y - R.h;

    ScopedSurface image(rescale ? ScaledRegion(texture, src, dst.w, dst.h, reg, scale_mode, modulated)
                                : ViewOf(texture, reg.x, reg.y, reg.w, reg.h));
    if (!image) return;
    VYN_SetSurfaceBlendMode(image.get(), blend);
    ScopedSurface mask;
    if (need_mask) {
        mask.reset(VYN_CreateSurface(R.w, R.h, VYN_PIXELFORMAT_ARGB8888));
        if (!mask) return;
        VYN_SetSurfaceBlendMode(mask.get(), VYN_BLENDMODE_MOD);
    }

    const VYN_FPoint sub_center = { center.x - (float)R.x, center.y - (float)R.y };
    const VYN_Rect sub_rect = { win.x - R.x, win.y - R.y, win.w, win.h };
    const bool smooth = scale_mode != VYN_SCALEMODE_NEAREST && scale_mode != VYN_SCALEMODE_PIXELART;
    ScopedSurface rotated(VYN_RotateSurfacePixels(image.get(), smooth, flipx, flipy, &sub_rect, &sub_center,
                                                  copy->angle, c, sangle));
    if (!rotated) return;
    ScopedSurface rotated_mask;
    if (mask) {
        rotated_mask.reset(
            VYN_RotateSurfacePixels(mask.get(), false, false, false, &sub_rect, &sub_center, copy->angle, c, sangle));
        if (!rotated_mask) return;
    }

    VYN_Rect placed = { SW_Clamp32((int64_t)dst.x + win.x), SW_Clamp32((int64_t)dst.y + win.y), win.w, win.h };
    if (scaled) {
        placed = { SW_Truncate(((double)dst.x + win.x) * sx), SW_Truncate(((double)dst.y + win.y) * sy),
                   SW_Truncate((double)win.w * sx), SW_Truncate((double)win.h * sy) };
    }
    if (!rotated_mask) {
        if (!mod_blend) {
            VYN_SetSurfaceColorMod(rotated.get(), r, g, b);
            VYN_SetSurfaceAlphaMod(rotated.get(), a);
        }
        BlitPlaced(rotated.get(), surface, placed, scaled, scale_mode);
        return;
    }
    // Replace the covered area exactly: clear it through the mask, lay down the alpha with
    // black colour, then add the colours.
    VYN_SetSurfaceBlendMode(rotated_mask.get(), VYN_BLENDMODE_NONE);
    BlitPlaced(rotated_mask.get(), surface, placed, scaled, scale_mode);
    VYN_SetSurfaceColorMod(rotated.get(), 0, 0, 0);
    BlitPlaced(rotated.get(), surface, placed, scaled, scale_mode);
    ScopedSurface colors(ViewOf(rotated.get(), 0, 0, rotated.get()->w, rotated.get()->h));
    if (!colors) return;
    VYN_SetSurfaceBlendMode(colors.get(), VYN_BLENDMODE_ADD);
    BlitPlaced(colors.get(), surface, placed, scaled, scale_mode);
}

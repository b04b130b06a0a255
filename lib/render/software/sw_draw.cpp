// Plain points and lines in a mapped pixel value.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "render/software/sw_line.h"
#include "render/software/sw_primitives.h"
#include "render/software/sw_util.h"

using namespace vyn::pix;

namespace {

// 1 to 4 bytes per pixel and at least 8 significant bits.
bool DrawableFormat(const VYN_Surface *dst)
{
    const uint32_t f = dst->format;
    // FourCC codes are turned away before their depth is looked at. Indexed 8-bit and 3-byte
    // formats pass here, though the blended primitives refuse them.
    if (IsFourCC(f) || Bits(f) < 8) return false;
    const int bpp = BytesPerPixel(f);
    return bpp >= 1 && bpp <= 4;
}

using vyn::sw::ScopedLock;

struct Writer {
    uint8_t *base;
    int pitch;
    int bpp;
    // Stored as it is, so it must already be a pixel value in the surface's own format.
    uint32_t color;
    // Both offsets are in bytes and widened before multiplying: x 10, y 2 with pitch 256 and 3
    // bytes per pixel lands at 512 + 30 = 542. The caller must have clipped the position.
    void Plot(int x, int y) const { Store(base + (ptrdiff_t)y * pitch + (ptrdiff_t)x * bpp, bpp, color); }
    void HLine(int x0, int x1, int y) const
    {
        uint8_t *p = base + (ptrdiff_t)y * pitch + (ptrdiff_t)x0 * bpp;
        // x1 is included, and the pointer moves by bpp because the pixel size is known only at run
        // time.
        for (int x = x0; x <= x1; ++x, p += bpp) Store(p, bpp, color);
    }
};

Writer MakeWriter(VYN_Surface *dst, uint32_t color)
{
    // Takes the pixel pointer as it is now, so callers lock the surface first.
    return Writer{ static_cast<uint8_t *>(dst->pixels), dst->pitch, BytesPerPixel(dst->format), color };
}

} // namespace

bool SW_DrawPoint(VYN_Surface *dst, int x, int y, uint32_t color)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_DrawPoint(): dst");
    if (!DrawableFormat(dst)) return VYN_SetError("VYN_DrawPoint(): Unsupported surface format");
    const VYN_Rect &clip = Surface_Internal(dst)->clip_rect;
    // Nothing to draw counts as success and skips the lock; an unsupported format has already been
    // reported.
    if (!vyn::sw::InClip(clip, x, y)) return true;
    ScopedLock lock(dst);
    if (!lock.ok()) return false;
    MakeWriter(dst, color).Plot(x, y);
    return true;
}

bool SW_DrawPoints(VYN_Surface *dst, const VYN_Point *points, int count, uint32_t color)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_DrawPoints(): dst");
    if (!points) return VYN_SetInvalidParamError("VYN_DrawPoints(): points");
    if (count < 0) return VYN_SetInvalidParamError("VYN_DrawPoints(): count");
    if (!DrawableFormat(dst)) return VYN_SetError("VYN_DrawPoints(): Unsupported surface format");
    ScopedLock lock(dst);
    if (!lock.ok()) return false;
    const VYN_Rect &clip = Surface_Internal(dst)->clip_rect;
    const Writer w = MakeWriter(dst, color);
    for (int i = 0; i < count; ++i) {
        // Points are clipped one by one, so those outside are skipped and the rest still drawn.
        if (vyn::sw::InClip(clip, points[i].x, points[i].y)) w.Plot(points[i].x, points[i].y);
    }
    return true;
}

bool SW_DrawLine(VYN_Surface *dst, int x1, int y1, int x2, int y2, uint32_t color)
{
    const VYN_Point points[2] = { { x1, y1 }, { x2, y2 } };
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_DrawLine(): dst");
    // The walk leaves the end out of an unclipped segment and plots it last, so both ends appear
    // if the clip holds them.
    return SW_DrawLines(dst, points, 2, color);
}

bool SW_DrawLines(VYN_Surface *dst, const VYN_Point *points, int count, uint32_t color)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_DrawLines(): dst");
    if (!points) return VYN_SetInvalidParamError("VYN_DrawLines(): points");
    // Zero is refused, unlike in SW_DrawPoints, because the walk reads the first and last point.
    if (count < 1) return VYN_SetInvalidParamError("VYN_DrawLines(): count");
    if (!DrawableFormat(dst)) return VYN_SetError("VYN_DrawLines(): Unsupported surface format");
    ScopedLock lock(dst);
    if (!lock.ok()) return false;
    const Writer w = MakeWriter(dst, color);
    // Pixels covered twice simply receive the same value again, so crossings do not show.
    vyn::sw::WalkPolyline(
        Surface_Internal(dst)->clip_rect, points, count, [&](int x, int y) { w.Plot(x, y); },
        [&](int x0, int x1, int y) { w.HLine(x0, x1, y); });
    return true;
}

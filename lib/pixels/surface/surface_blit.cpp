// Blit front-ends: checks, clipping, and the call into the blit engine.
#include "VYN_internal.h"

#include <algorithm>

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"

using namespace vyn::pix;

// Missing pixels are accepted only for a surface that must be locked, as locking may supply them.
// Surfaces that are already locked are refused.
static bool CheckBlitSurfaces(VYN_Surface *src, VYN_Surface *dst)
{
    if (!Surface_Valid(src) || (!src->pixels && !VYN_MUSTLOCK(src))) return VYN_SetInvalidParamError("src");
    if (!Surface_Valid(dst) || (!dst->pixels && !VYN_MUSTLOCK(dst))) return VYN_SetInvalidParamError("dst");
    if ((src->flags & VYN_SURFACE_LOCKED) || (dst->flags & VYN_SURFACE_LOCKED)) {
        return VYN_SetError("Surfaces must not be locked during blit");
    }
    return true;
}

// The map belongs to the source but depends on the destination as well, so it is validated before
// each use; only then does its blit function fit this pair of surfaces.
static bool CallBlitter(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    if (!Blit_ValidateMap(src, dst)) return false;
    return Surface_Map(src)->blit(src, srcrect, dst, dstrect);
}

// Clips twice, first the source rectangle to its surface and then the destination to its clip
// rectangle, and shifts the other side to match each time. Only the position of dstrect counts,
// its size is ignored. A blit with nothing left to draw succeeds.
bool VYN_BlitSurface(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    if (!CheckBlitSurfaces(src, dst)) return false;

    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    int dx = 0, dy = 0; // how far clipping moved the source's top-left corner
    // A source starting at x = -3 with w = 10 becomes x = 0 with w = 7, and dx = 3 moves the
    // destination right so the remaining pixels land where they would have without clipping.
    if (s.x < 0) {
        dx = -s.x;
        s.w += s.x;
        s.x = 0;
    }
    if (s.y < 0) {
        dy = -s.y;
        s.h += s.y;
        s.y = 0;
    }
    if (s.w > src->w - s.x) s.w = src->w - s.x;
    if (s.h > src->h - s.y) s.h = src->h - s.y;
    if (s.w <= 0 || s.h <= 0) return true;

    VYN_Rect d = { (dstrect ? dstrect->x : 0) + dx, (dstrect ? dstrect->y : 0) + dy, s.w, s.h };
    const VYN_Rect &clip = Surface_Internal(dst)->clip_rect;
    VYN_Rect r;
    if (!Surface_IntersectRect(&d, &clip, &r)) return true;
    // What the clip rectangle cut off at the left or top is skipped in the source too: d.x = -4
    // clipped to r.x = 0 advances s.x by 4.
    s.x += r.x - d.x;
    s.y += r.y - d.y;
    s.w = r.w;
    s.h = r.h;

    BlitMap *map = Surface_Map(src);
    // An earlier scaled blit may have left this flag on the source. The map was chosen with it, so
    // it must be invalidated for CallBlitter to choose again.
    if (map->info.flags & VYN_COPY_NEAREST) {
        map->info.flags &= ~VYN_COPY_NEAREST;
        Blit_InvalidateMap(map);
    }
    return CallBlitter(src, &s, dst, &r);
}

// Neither checks nor clips: the caller must pass valid surfaces and rectangles that lie inside
// them. Without dstrect, the source size is placed at the origin.
bool VYN_BlitSurfaceUnchecked(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, s.w, s.h };
    return CallBlitter(src, &s, dst, &d);
}

static bool ValidScaleMode(VYN_ScaleMode mode)
{
    return mode == VYN_SCALEMODE_NEAREST || mode == VYN_SCALEMODE_LINEAR || mode == VYN_SCALEMODE_PIXELART;
}

bool VYN_BlitSurfaceScaled(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect,
                           VYN_ScaleMode scaleMode)
{
    if (!CheckBlitSurfaces(src, dst)) return false;
    if (!ValidScaleMode(scaleMode)) return VYN_SetInvalidParamError("scaleMode");

    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };
    // Equal sizes need no scaling, and the plain blit does its own clipping. Otherwise the sizes
    // must be positive before the divisions by sw and sh below.
    if (s.w == d.w && s.h == d.h) return VYN_BlitSurface(src, &s, dst, &d);
    if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return true;

    // Clip the source to its surface and move the destination edges proportionally
    // (64-bit products: large rectangles must not overflow).
    const int64_t sw = s.w, sh = s.h, dw = d.w, dh = d.h;
    // How many source pixels stick out on each side of the source surface; zero where the
    // rectangle stays inside.
    int64_t left = VYN_max(0, -s.x), top = VYN_max(0, -s.y);
    int64_t right = std::max<int64_t>(0, (int64_t)s.x + s.w - src->w);
    int64_t bottom = std::max<int64_t>(0, (int64_t)s.y + s.h - src->h);
    VYN_Rect cs = { (int)(s.x + left), (int)(s.y + top), (int)(sw - left - right), (int)(sh - top - bottom) };
    if (cs.w <= 0 || cs.h <= 0) return true;
    // For a source of x = -2, w = 8 on a surface 6 wide, drawn to x = 0, w = 16, left is 2 and dx0
    // = 2 * 16 / 8 = 4. Six source pixels then fill 12 destination pixels, so the scale of 2 is
    // kept.
    const int64_t dx0 = d.x + left * dw / sw, dx1 = (int64_t)d.x + dw - right * dw / sw;
    const int64_t dy0 = d.y + top * dh / sh, dy1 = (int64_t)d.y + dh - bottom * dh / sh;
    // Integer division can bring both edges together when shrinking, so at least one pixel is
    // kept.
    VYN_Rect cd = { (int)dx0, (int)dy0, (int)std::max<int64_t>(1, dx1 - dx0), (int)std::max<int64_t>(1, dy1 - dy0) };

    VYN_Rect fd;
    if (!Surface_IntersectRect(&cd, &Surface_Internal(dst)->clip_rect, &fd)) return true;

    if (fd.x != cd.x || fd.y != cd.y || fd.w != cd.w || fd.h != cd.h) {
        // Partly clipped: scale only the visible part (at the positions of the whole scaling)
        // where a row kernel can; otherwise scale the whole clipped source region and copy the
        // visible part of it.
        VYN_Rect part = { fd.x - cd.x, fd.y - cd.y, fd.w, fd.h };
        // Set by Surface_ScaleRegionPart when it took the job: a null surface then means failure,
        // while false sends the work to the full scaling below.
        bool handled = false;
        VYN_Surface *tmp = Surface_ScaleRegionPart(src, &cs, cd.w, cd.h, &part, scaleMode, &handled);
        if (handled) {
            if (!tmp) return false;
            // This surface holds just the visible part, so copying starts at its origin. In the
            // other branch tmp holds the whole scaled region and part keeps its offset.
            part.x = part.y = 0;
        } else {
            tmp = Surface_ScaleRegion(src, &cs, cd.w, cd.h, scaleMode);
            if (!tmp) return false;
        }
        bool ok = VYN_BlitSurface(tmp, &part, dst, &fd);
        VYN_DestroySurface(tmp);
        return ok;
    }

    bool src_locked = false, dst_locked = false;
    if (VYN_MUSTLOCK(src)) {
        if (!VYN_LockSurface(src)) return false;
        src_locked = true;
    }
    if (VYN_MUSTLOCK(dst)) {
        if (!VYN_LockSurface(dst)) {
            // The source may be locked already and must be released before leaving.
            if (src_locked) VYN_UnlockSurface(src);
            return false;
        }
        dst_locked = true;
    }
    bool ok = VYN_BlitSurfaceUncheckedScaled(src, &cs, dst, &fd, scaleMode);
    if (dst_locked) VYN_UnlockSurface(dst);
    if (src_locked) VYN_UnlockSurface(src);
    return ok;
}

// With no modulation, blending or colour key, pixels can be stretched straight into the
// destination; otherwise those effects have to be applied as well.
static bool IsSimpleBlit(uint32_t flags)
{
    return (flags & (VYN_COPY_MODULATE_MASK | VYN_COPY_BLEND_MASK | VYN_COPY_COLORKEY)) == 0;
}

// Compares contents, so separate palettes with identical colours count as the same. The counts are
// compared first, so the memory comparison stays within both arrays.
static bool SamePalette(const VYN_Palette *a, const VYN_Palette *b)
{
    if (a == b) return true;
    if (!a || !b || a->ncolors != b->ncolors) return false;
    return VYN_memcmp(a->colors, b->colors, (size_t)a->ncolors * sizeof(VYN_Color)) == 0;
}

// Picks the cheapest way for a pair of formats: stretch directly, stretch into a temporary surface
// and blit that, use the map's own blit function, or convert to ARGB8888 and start again.
// Rectangles must already be clipped, and neither may be null.
bool VYN_BlitSurfaceUncheckedScaled(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst,
                                    const VYN_Rect *dstrect, VYN_ScaleMode scaleMode)
{
    if (srcrect->w > 65535 || srcrect->h > 65535 || dstrect->w > 65535 || dstrect->h > 65535) {
        return VYN_SetError("Size too large for scaling");
    }
    BlitMap *map = Surface_Map(src);
    // Set for linear scaling too. The map is invalidated only when the flag changes, so repeated
    // scaled blits do not discard it each time.
    if (!(map->info.flags & VYN_COPY_NEAREST)) {
        map->info.flags |= VYN_COPY_NEAREST;
        Blit_InvalidateMap(map);
    }
    const uint32_t flags = map->info.flags;
    const bool simple = IsSimpleBlit(flags);
    const uint32_t sfmt = src->format, dfmt = dst->format;

    if (scaleMode == VYN_SCALEMODE_LINEAR) {
        // Surface_StretchLinear is only handed pixels of four bytes that are not 10-bit; other
        // sources are converted first.
        const bool four = Bytes(sfmt) == 4 && !Is10Bit(sfmt) && !IsFourCC(sfmt);
        if (simple && sfmt == dfmt && !IsIndexed(sfmt) && four) {
            return Surface_StretchLinear(src, srcrect, dst, dstrect);
        }
        if (!IsFourCC(sfmt) && Bits(sfmt) >= 8) {
            // Stays equal to src unless a conversion replaces it; a converted surface is owned
            // here and destroyed before returning.
            VYN_Surface *work = src;
            VYN_Rect wrect = *srcrect;
            if (!four) {
                // Converting straight to the destination format saves a step, but a non-simple
                // blit needs alpha in it, since a colour key becomes alpha. A keyed source going
                // to a format without alpha is therefore converted to ARGB8888.
                const bool dst_ok = !IsFourCC(dfmt) && Bytes(dfmt) == 4 && !Is10Bit(dfmt) && HasAlpha(dfmt);
                const VYN_PixelFormat target = (dst_ok || simple) && !IsFourCC(dfmt) && Bytes(dfmt) == 4 && !Is10Bit(dfmt)
                                                   ? dst->format
                                                   : VYN_PIXELFORMAT_ARGB8888;
                work = Surface_ConvertRegion(src, srcrect, target, &wrect);
                if (!work) return false;
            }
            bool ok;
            if (simple && work->format == dfmt) {
                ok = Surface_StretchLinear(work, &wrect, dst, dstrect);
            } else {
                // Filtering happens in a surface of the destination size first, and modulation or
                // blending is applied afterwards by the blit of that surface.
                VYN_Surface *tmp = VYN_CreateSurface(dstrect->w, dstrect->h, work->format);
                ok = tmp != nullptr;
                if (ok) {
                    VYN_Rect all = { 0, 0, dstrect->w, dstrect->h };
                    ok = Surface_StretchLinear(work, &wrect, tmp, &all);
                    if (ok) {
                        Surface_CopyBlitState(src, tmp, work == src);
                        if (work != src && (flags & VYN_COPY_COLORKEY)) {
                            // The conversion turned the key into alpha.
                            VYN_SetSurfaceBlendMode(tmp, VYN_BLENDMODE_BLEND);
                        }
                        VYN_Rect d = *dstrect;
                        ok = VYN_BlitSurface(tmp, nullptr, dst, &d);
                    }
                    VYN_DestroySurface(tmp);
                }
            }
            if (work != src) VYN_DestroySurface(work);
            return ok;
        }
    } else {
        // Nearest stretching copies raw pixel values, so with indexed formats both palettes must
        // agree, or the same index would show another colour.
        const bool indexed_ok = !IsIndexed(sfmt) ||
                                (Bits(sfmt) == 8 && SamePalette(Surface_Internal(src)->palette,
                                                                Surface_Internal(dst)->palette));
        if (simple && sfmt == dfmt && indexed_ok && BytesPerPixel(sfmt) <= 4) {
            return Surface_StretchNearest(src, srcrect, dst, dstrect);
        }
        if (!IsFourCC(sfmt) && Bits(sfmt) >= 8) {
            // The map is chosen with the nearest flag set, so its blit function receives
            // rectangles of different sizes.
            if (!Blit_ValidateMap(src, dst)) return false;
            return map->blit(src, srcrect, dst, dstrect);
        }
    }
    // Anything else goes through ARGB8888.
    VYN_Rect wrect;
    // Reached by FourCC formats and those below 8 bits. ARGB8888 is neither, so the nested call
    // returns from an earlier branch and the recursion is one level deep.
    VYN_Surface *work = Surface_ConvertRegion(src, srcrect, VYN_PIXELFORMAT_ARGB8888, &wrect);
    if (!work) return false;
    bool ok = VYN_BlitSurfaceUncheckedScaled(work, &wrect, dst, dstrect, scaleMode);
    VYN_DestroySurface(work);
    return ok;
}

namespace {

// The source area a tile repeats (`s`) and the clipped destination area it fills (`cd`);
// false when either is empty and there is nothing to draw.
bool TileAreas(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect, VYN_Rect *s,
               VYN_Rect *cd)
{
    VYN_Rect full = { 0, 0, src->w, src->h };
    if (srcrect) {
        // Trimming srcrect to the surface makes the repeated tile smaller; unlike in
        // VYN_BlitSurface, the destination is not shifted.
        if (!Surface_IntersectRect(srcrect, &full, s)) return false;
    } else {
        *s = full;
    }
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };
    return Surface_IntersectRect(&d, &Surface_Internal(dst)->clip_rect, cd);
}

} // namespace

bool VYN_BlitSurfaceTiled(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    if (!CheckBlitSurfaces(src, dst)) return false;
    VYN_Rect s, cd;
    if (!TileAreas(src, srcrect, dst, dstrect, &s, &cd)) return true;

    // Tiles are laid out from the top-left corner of the clipped area, and only the last row and
    // column are cut: a height of 25 with s.h = 10 gives rows of 10, 10 and 5.
    for (int y = cd.y; y < cd.y + cd.h; y += s.h) {
        const int th = VYN_min(s.h, cd.y + cd.h - y);
        for (int x = cd.x; x < cd.x + cd.w; x += s.w) {
            const int tw = VYN_min(s.w, cd.x + cd.w - x);
            VYN_Rect part = { s.x, s.y, tw, th }, to = { x, y, tw, th };
            if (!VYN_BlitSurface(src, &part, dst, &to)) return false;
        }
    }
    return true;
}

bool VYN_BlitSurfaceTiledWithScale(VYN_Surface *src, const VYN_Rect *srcrect, float scale, VYN_ScaleMode scaleMode,
                                   VYN_Surface *dst, const VYN_Rect *dstrect)
{
    if (!CheckBlitSurfaces(src, dst)) return false;
    if (scale < 0.0f) return VYN_SetInvalidParamError("scale");
    if (!ValidScaleMode(scaleMode)) return VYN_SetInvalidParamError("scaleMode");
    VYN_Rect s, cd;
    if (!TileAreas(src, srcrect, dst, dstrect, &s, &cd)) return true;

    const int tile_w = (int)VYN_roundf(scale * (float)s.w);
    const int tile_h = (int)VYN_roundf(scale * (float)s.h);
    // Rounding can bring a tile down to zero, and a zero step would keep the loops below from
    // ending.
    if (tile_w <= 0 || tile_h <= 0) return true;
    for (int y = cd.y; y < cd.y + cd.h; y += tile_h) {
        const int th = VYN_min(tile_h, cd.y + cd.h - y);
        // A cut tile takes a matching share of the source: at scale 2, the last 5 rows of a 20-row
        // tile use (int)(5 / 2) = 2 source rows, and never fewer than one.
        const int sh = th == tile_h ? s.h : VYN_max(1, (int)((float)th / scale));
        for (int x = cd.x; x < cd.x + cd.w; x += tile_w) {
            const int tw = VYN_min(tile_w, cd.x + cd.w - x);
            const int sw = tw == tile_w ? s.w : VYN_max(1, (int)((float)tw / scale));
            // The minimum keeps rounding in the division from reaching past the source area.
            VYN_Rect part = { s.x, s.y, VYN_min(sw, s.w), VYN_min(sh, s.h) }, to = { x, y, tw, th };
            if (!VYN_BlitSurfaceScaled(src, &part, dst, &to, scaleMode)) return false;
        }
    }
    return true;
}

// Corners keep their size apart from scale, edges stretch along one axis, and the centre stretches
// along both to fill what remains. Border widths are in source pixels.
bool VYN_BlitSurface9Grid(VYN_Surface *src, const VYN_Rect *srcrect, int left_width, int right_width,
                          int top_height, int bottom_height, float scale, VYN_ScaleMode scaleMode,
                          VYN_Surface *dst, const VYN_Rect *dstrect)
{
    if (!CheckBlitSurfaces(src, dst)) return false;
    VYN_Rect s = srcrect ? *srcrect : VYN_Rect{ 0, 0, src->w, src->h };
    VYN_Rect d = dstrect ? *dstrect : VYN_Rect{ 0, 0, dst->w, dst->h };

    int dl = left_width, dr = right_width, dt = top_height, db = bottom_height;
    // A scale of zero, below zero or exactly 1 leaves the borders at their source size.
    if (scale > 0.0f && scale != 1.0f) {
        dl = (int)VYN_roundf(scale * (float)left_width);
        dr = (int)VYN_roundf(scale * (float)right_width);
        dt = (int)VYN_roundf(scale * (float)top_height);
        db = (int)VYN_roundf(scale * (float)bottom_height);
    }
    // With s.w = 30, borders of 10, d.w = 100 and scale 2, the middle is 10 wide in the source and
    // 100 - 20 - 20 = 60 in the destination. Borders wider than the rectangle make these negative.
    const int smw = s.w - left_width - right_width, smh = s.h - top_height - bottom_height;
    const int dmw = d.w - dl - dr, dmh = d.h - dt - db;
    struct Part {
        VYN_Rect from, to;
    };
    const Part parts[9] = {
        { { s.x, s.y, left_width, top_height }, { d.x, d.y, dl, dt } },                                    // top-left
        { { s.x + s.w - right_width, s.y, right_width, top_height }, { d.x + d.w - dr, d.y, dr, dt } },   // top-right
        { { s.x + s.w - right_width, s.y + s.h - bottom_height, right_width, bottom_height },
          { d.x + d.w - dr, d.y + d.h - db, dr, db } },                                                      // bottom-right
        { { s.x, s.y + s.h - bottom_height, left_width, bottom_height }, { d.x, d.y + d.h - db, dl, db } }, // bottom-left
        { { s.x, s.y + top_height, left_width, smh }, { d.x, d.y + dt, dl, dmh } },                        // left
        { { s.x + s.w - right_width, s.y + top_height, right_width, smh }, { d.x + d.w - dr, d.y + dt, dr, dmh } },
        { { s.x + left_width, s.y, smw, top_height }, { d.x + dl, d.y, dmw, dt } },                        // top
        { { s.x + left_width, s.y + s.h - bottom_height, smw, bottom_height }, { d.x + dl, d.y + d.h - db, dmw, db } },
        { { s.x + left_width, s.y + top_height, smw, smh }, { d.x + dl, d.y + dt, dmw, dmh } },            // centre
    };
    for (const Part &p : parts) {
        // Pieces without area on either side are left out, so a border of width 0 simply
        // disappears and an oversized one suppresses the middle.
        if (p.from.w <= 0 || p.from.h <= 0 || p.to.w <= 0 || p.to.h <= 0) continue;
        // A failure stops at once, and the pieces drawn before it remain in the destination.
        if (!VYN_BlitSurfaceScaled(src, &p.from, dst, &p.to, scaleMode)) return false;
    }
    return true;
}

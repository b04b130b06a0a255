// The pixel loop of arbitrary-angle rotation: exact copies for quarter turns, otherwise a
// 16.16 fixed-point walk over the source with nearest or 2x2 smooth sampling.
#include "VYN_internal.h"

#include "pixels/rect/rect_internal.h"

#include "VYN_surface.h"

namespace {

// The inverse mapping from destination to source: the pixel in column j of row i is read at x0 +
// row_x * i + col_x * j, and likewise for y. Walking the destination this way visits each of its
// pixels once and leaves no holes.
struct Walk {
    int64_t x0, y0;     // source position of the row's first pixel, 16.16
    int64_t col_x, col_y; // step per destination column
    int64_t row_x, row_y; // step per destination row
};

inline int64_t Fixed(double v)
{
    // Floor, not truncation, keeps slightly negative positions negative: -0.00001 becomes -1
    // rather than 0, so the loops still see it as outside the source.
    return static_cast<int64_t>(VYN_floor(v * 65536.0));
}

// Source position of destination pixel (0, 0) and the steps, with the flips folded in.
Walk MakeWalk(const VYN_Surface *src, const VYN_Rect *rect, const VYN_FPoint *center, double c, double s,
              bool flipx, bool flipy)
{
    const double cx = center->x;
    const double cy = center->y;
    const double u = rect->x + 0.5 - cx;
    const double v = rect->y + 0.5 - cy;
    Walk walk;
    // The transposed matrix undoes the rotation of VYN_GetRotatedRect. u and v run from the centre
    // to the middle of destination pixel (0, 0), and the final - 0.5 turns a pixel-centre position
    // back into a pixel index.
    walk.x0 = Fixed(c * u + s * v + cx - 0.5);
    walk.y0 = Fixed(-s * u + c * v + cy - 0.5);
    walk.col_x = Fixed(c);
    walk.col_y = Fixed(-s);
    walk.row_x = Fixed(s);
    walk.row_y = Fixed(c);
    if (flipx) {
        // Mirrors the position within the source and reverses its steps: with w = 10, position
        // 2.25 becomes 6.75 and a step of +1 becomes -1.
        walk.x0 = (static_cast<int64_t>(src->w - 1) << 16) - walk.x0;
        walk.col_x = -walk.col_x;
        walk.row_x = -walk.row_x;
    }
    if (flipy) {
        walk.y0 = (static_cast<int64_t>(src->h - 1) << 16) - walk.y0;
        walk.col_y = -walk.col_y;
        walk.row_y = -walk.row_y;
    }
    return walk;
}

inline const uint8_t *SourcePixel(const VYN_Surface *src, int x, int y, int bpp)
{
    // Widening before the multiplication keeps the byte offset of large surfaces from overflowing
    // int.
    return static_cast<const uint8_t *>(src->pixels) + static_cast<ptrdiff_t>(y) * src->pitch +
           static_cast<ptrdiff_t>(x) * bpp;
}

inline uint8_t *DestRow(VYN_Surface *dst, int y)
{
    return static_cast<uint8_t *>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch;
}

// Quarter turns: every destination pixel is a source pixel, copied as is.
void CopyQuarterTurn(const VYN_Surface *src, VYN_Surface *dst, const Walk &walk, int bpp)
{
    // Cosine and sine are 0, 1 or -1 here, so the shifted steps are whole pixels. Turning a 4x2
    // image by 90 degrees about (2, 1) gives the rectangle {1, -1, 2, 4} and the start (0, 1);
    // columns then step by (0, -1) and rows by (1, 0), so the source's bottom-left pixel lands at
    // the top left.
    const int sx0 = static_cast<int>(walk.x0 >> 16);
    const int sy0 = static_cast<int>(walk.y0 >> 16);
    const int cxs = static_cast<int>(walk.col_x >> 16), cys = static_cast<int>(walk.col_y >> 16);
    const int rxs = static_cast<int>(walk.row_x >> 16), rys = static_cast<int>(walk.row_y >> 16);
    for (int i = 0; i < dst->h; ++i) {
        uint8_t *out = DestRow(dst, i);
        int64_t sx = static_cast<int64_t>(sx0) + static_cast<int64_t>(rxs) * i;
        int64_t sy = static_cast<int64_t>(sy0) + static_cast<int64_t>(rys) * i;
        // A row that walks one pixel to the right inside the source is one block copy.
        if (cxs == 1 && cys == 0 && sy >= 0 && sy < src->h && sx >= 0 && sx + dst->w <= src->w) {
            VYN_memcpy(out, SourcePixel(src, static_cast<int>(sx), static_cast<int>(sy), bpp),
                       static_cast<size_t>(dst->w) * bpp);
            continue;
        }
        for (int j = 0; j < dst->w; ++j, sx += cxs, sy += cys, out += bpp) {
            // Pixels that map outside the source are not written and keep the background laid down
            // by PrepareBackground.
            if (sx >= 0 && sx < src->w && sy >= 0 && sy < src->h) {
                VYN_memcpy(out, SourcePixel(src, static_cast<int>(sx), static_cast<int>(sy), bpp),
                           static_cast<size_t>(bpp));
            }
        }
    }
}

// Reads the pixel at the integer part of the position without rounding, so 2.75 reads pixel 2.
// Whole pixels are copied, which makes it fit for palette indices as well as 32-bit colours.
void RotateNearest(const VYN_Surface *src, VYN_Surface *dst, const Walk &walk, int bpp)
{
    for (int i = 0; i < dst->h; ++i) {
        uint8_t *out = DestRow(dst, i);
        int64_t x = walk.x0 + walk.row_x * i;
        int64_t y = walk.y0 + walk.row_y * i;
        for (int j = 0; j < dst->w; ++j, x += walk.col_x, y += walk.col_y, out += bpp) {
            if (x < 0 || y < 0) {
                continue;
            }
            const int64_t px = x >> 16;
            const int64_t py = y >> 16;
            if (px < src->w && py < src->h) {
                VYN_memcpy(out, SourcePixel(src, static_cast<int>(px), static_cast<int>(py), bpp),
                           static_cast<size_t>(bpp));
            }
        }
    }
}

// frac runs from 0 to 65535, so b itself is never quite reached: a = 0, b = 255, frac = 65535
// gives 254. Equal inputs come back unchanged, and for 8-bit inputs the product fits an int.
inline int Lerp(int a, int b, int frac)
{
    // Truncating step: a + ((b - a) * frac >> 16).
    return a + (((b - a) * frac) >> 16);
}

void RotateSmooth32(const VYN_Surface *src, VYN_Surface *dst, const Walk &walk)
{
    for (int i = 0; i < dst->h; ++i) {
        uint8_t *out = DestRow(dst, i);
        int64_t x = walk.x0 + walk.row_x * i;
        int64_t y = walk.y0 + walk.row_y * i;
        for (int j = 0; j < dst->w; ++j, x += walk.col_x, y += walk.col_y, out += 4) {
            if (x < 0 || y < 0) {
                continue;
            }
            const int64_t px = x >> 16;
            const int64_t py = y >> 16;
            // The 2x2 neighbourhood must lie inside the source.
            if (px >= src->w - 1 || py >= src->h - 1) {
                // Positions in the last source column or row therefore draw nothing, and a source
                // one pixel wide or high leaves only background.
                continue;
            }
            // The low 16 bits are the fraction between two pixels; 0x8000 is halfway.
            const int ex = static_cast<int>(x & 0xFFFF);
            const int ey = static_cast<int>(y & 0xFFFF);
            const uint8_t *p00 = SourcePixel(src, static_cast<int>(px), static_cast<int>(py), 4);
            const uint8_t *p01 = p00 + 4;
            const uint8_t *p10 = p00 + src->pitch;
            const uint8_t *p11 = p10 + 4;
            // Each byte is blended on its own, across and then down, so the order of the channels
            // in the pixel does not matter.
            for (int k = 0; k < 4; ++k) {
                const int top = Lerp(p00[k], p01[k], ex);
                const int bottom = Lerp(p10[k], p11[k], ex);
                out[k] = static_cast<uint8_t>(Lerp(top, bottom, ey));
            }
        }
    }
}

// Four bytes per pixel is not enough: 10-bit formats have that size too, but their channels do not
// fill whole bytes as the smooth loop requires.
bool Is8888(VYN_PixelFormat format)
{
    return !VYN_ISPIXELFORMAT_FOURCC(format) && VYN_BYTESPERPIXEL(format) == 4 &&
           VYN_PIXELLAYOUT(format) == VYN_PACKEDLAYOUT_8888;
}

// Colour key, fill and blend mode of a fresh result.
bool PrepareBackground(VYN_Surface *src, VYN_Surface *dst)
{
    VYN_BlendMode blend = VYN_BLENDMODE_NONE;
    if (!VYN_GetSurfaceBlendMode(src, &blend)) {
        return false;
    }
    const bool keyed = VYN_SurfaceHasColorKey(src);
    if (keyed) {
        // The key is carried over as a raw pixel value, which works because dst has the format of
        // src. Filling with it makes the uncovered corners transparent.
        uint32_t key = 0;
        if (!VYN_GetSurfaceColorKey(src, &key) || !VYN_SetSurfaceColorKey(dst, true, key) ||
            !VYN_FillSurfaceRect(dst, nullptr, key)) {
            return false;
        }
    }
    // Under NONE the uncovered corners would overwrite whatever the result is later drawn on, so
    // such a source yields a blending result.
    if (blend == VYN_BLENDMODE_NONE) {
        blend = VYN_BLENDMODE_BLEND;
    } else if ((blend == VYN_BLENDMODE_MOD || blend == VYN_BLENDMODE_MUL) && !keyed) {
        // Uncovered pixels must leave the destination unchanged under MOD and MUL: make them a
        // transparent white and key it out.
        const uint32_t white = VYN_MapSurfaceRGBA(dst, 255, 255, 255, 0);
        if (!VYN_FillSurfaceRect(dst, nullptr, white) || !VYN_SetSurfaceColorKey(dst, true, white)) {
            return false;
        }
    }
    return VYN_SetSurfaceBlendMode(dst, blend);
}

} // namespace

VYN_Surface *VYN_RotateSurfacePixels(VYN_Surface *src, bool smooth, bool flipx, bool flipy,
                                     const VYN_Rect *rect_dest, const VYN_FPoint *center, double angle,
                                     double cangle, double sangle)
{
    if (!src || !src->reserved) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    if (!rect_dest || rect_dest->w < 0 || rect_dest->h < 0) {
        VYN_SetInvalidParamError("rect_dest");
        return nullptr;
    }
    const bool indexed8 = src->format == VYN_PIXELFORMAT_INDEX8;
    if (!(indexed8 && VYN_SurfaceHasColorKey(src)) && !Is8888(src->format)) {
        // Other formats are converted by the caller first.
        VYN_SetUnsupportedError();
        return nullptr;
    }
    const int bpp = indexed8 ? 1 : 4;
    const VYN_FPoint default_center = { src->w / 2.0f, src->h / 2.0f };
    // This is the centre VYN_GetRotatedRect assumes for null. Both calls must use the same centre,
    // or the walk would not match the rectangle.
    if (!center) {
        center = &default_center;
    }

    // Two spare rows, then the rectangle's height.
    VYN_Surface *dst = VYN_CreateSurface(rect_dest->w, rect_dest->h + 2, src->format);
    if (!dst) {
        return nullptr;
    }
    // Indices are copied unchanged and keep their colours only if dst uses the palette of src.
    if (indexed8 && !VYN_SetSurfacePalette(dst, VYN_GetSurfacePalette(src))) {
        VYN_DestroySurface(dst);
        return nullptr;
    }
    if (!PrepareBackground(src, dst)) {
        VYN_DestroySurface(dst);
        return nullptr;
    }
    // The height is cut back only after the background is filled, while the spare rows still
    // counted; the clip rectangle is then reset for the new height.
    dst->h = rect_dest->h;
    VYN_SetSurfaceClipRect(dst, nullptr);

    const bool must_lock = VYN_MUSTLOCK(src);
    if (must_lock && !VYN_LockSurface(src)) {
        VYN_DestroySurface(dst);
        return nullptr;
    }
    // Tested after locking, since a surface that must be locked may have no pixels before. An
    // empty source is no error: the result is background only.
    if (src->pixels && dst->pixels && src->w > 0 && src->h > 0) {
        // sangle arrives negated, while MakeWalk expects the plain sine.
        const double s = -sangle;
        const Walk walk = MakeWalk(src, rect_dest, center, cangle, s, flipx, flipy);
        // Negative and large multiples count too: -270 and 450 both leave zero.
        const double turns = VYN_fmod(angle, 90.0);
        if (turns == 0.0) {
            CopyQuarterTurn(src, dst, walk, bpp);
        } else if (smooth && !indexed8) {
            // Indexed sources never come here even when smooth is asked for, because an average of
            // two palette indices is not a colour between them.
            RotateSmooth32(src, dst, walk);
        } else {
            RotateNearest(src, dst, walk, bpp);
        }
    }
    if (must_lock) {
        VYN_UnlockSurface(src);
    }
    return dst;
}

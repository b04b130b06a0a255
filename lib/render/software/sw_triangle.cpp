// Flat and textured triangles: half-pixel positions, edge functions with a tie bias so that
// triangles sharing an edge cover each pixel of it exactly once.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"
#include "render/software/sw_primitives.h"
#include "render/software/sw_util.h"

using namespace vyn::pix;
using vyn::sw::ScopedLock;
using vyn::sw::ScopedSurface;

namespace {

// The triangle's set-up: twice the signed area, the edge steps and biases, and the pixel
// rectangle worth visiting.
struct Setup {
    // Borrowed, not copied: the array handed to MakeSetup must outlive the Setup, because EdgesAt
    // reads the corners through it again.
    const VYN_Point *p;
    // Not zero once MakeSetup has returned true, so Interpolate and the texel lookup can divide by
    // it.
    int64_t area;     // |twice the signed area|
    bool negative;    // the original area was negative: the edge functions are negated
    bool bias[3];     // per edge function E0 (v1->v2), E1 (v2->v0), E2 (v0->v1)
    VYN_Rect box;     // pixels, already clipped
};

// Cross product of a->b with a->(px, py): zero on the line, with opposite signs on its two sides.
// Working in 64 bits keeps the differences of int coordinates from overflowing.
int64_t EdgeAt(const VYN_Point &a, const VYN_Point &b, int64_t px, int64_t py)
{
    return (py - a.y) * ((int64_t)b.x - a.x) - (px - a.x) * ((int64_t)b.y - a.y);
}

bool EdgeBias(const VYN_Point &a, const VYN_Point &b, bool negative)
{
    if (!negative) return b.y < a.y || (a.y == b.y && a.x < b.x);
    return a.y < b.y || (a.y == b.y && b.x < a.x);
}

// False when nothing can be drawn (degenerate or clipped away).
bool MakeSetup(VYN_Surface *dst, const VYN_Point p[3], Setup &s)
{
    // Equal to EdgeAt(p[0], p[1], p[2]), and also to the sum of the three edge values at any
    // sample. For the corners (0,0), (4,0), (0,4) it is 4 * 4 - 0 * 0 = 16.
    const int64_t area = ((int64_t)p[2].y - p[0].y) * ((int64_t)p[1].x - p[0].x) -
                         ((int64_t)p[1].y - p[0].y) * ((int64_t)p[2].x - p[0].x);
    if (area == 0) return false;
    s.p = p;
    s.negative = area < 0;
    s.area = area < 0 ? -area : area;
    s.bias[0] = EdgeBias(p[1], p[2], s.negative);
    s.bias[1] = EdgeBias(p[2], p[0], s.negative);
    s.bias[2] = EdgeBias(p[0], p[1], s.negative);
    int minx = VYN_min(p[0].x, VYN_min(p[1].x, p[2].x)), maxx = VYN_max(p[0].x, VYN_max(p[1].x, p[2].x));
    int miny = VYN_min(p[0].y, VYN_min(p[1].y, p[2].y)), maxy = VYN_max(p[0].y, VYN_max(p[1].y, p[2].y));
    // The shift rounds half-pixel positions down to pixel numbers, below zero too: 5 becomes 2 and
    // -1 stays -1.
    minx >>= 1;
    miny >>= 1;
    maxx >>= 1;
    maxy >>= 1;
    // Both ends count, hence the + 1; a last column or row whose samples lie outside is rejected
    // by Covered. Halved int coordinates can span 2^31 pixels, one more than an int holds, hence
    // the cap.
    const VYN_Rect bounds = { minx, miny, (int)VYN_min((int64_t)maxx - minx + 1, (int64_t)INT32_MAX),
                              (int)VYN_min((int64_t)maxy - miny + 1, (int64_t)INT32_MAX) };
    const VYN_Rect whole = { 0, 0, dst->w, dst->h };
    VYN_Rect inside;
    // Keeping the box inside both the surface and its clip rectangle lets the pixel writers work
    // without bounds tests.
    if (!Surface_IntersectRect(&bounds, &whole, &inside)) return false;
    return Surface_IntersectRect(&inside, &Surface_Internal(dst)->clip_rect, &s.box);
}

// Edge values of the sample of pixel (x, y), sign-corrected, and their steps per pixel.
struct Edges {
    // Edge i lies opposite corner i, so e[i] / area is the weight of corner i at the sample.
    int64_t e[3];
    int64_t dx[3];
    int64_t dy[3];
};

Edges EdgesAt(const Setup &s, int x, int y)
{
    const VYN_Point *p = s.p;
    const int64_t px = 2 * (int64_t)x + 1, py = 2 * (int64_t)y + 1;
    const VYN_Point *from[3] = { &p[1], &p[2], &p[0] };
    const VYN_Point *to[3] = { &p[2], &p[0], &p[1] };
    Edges ed;
    const int64_t sign = s.negative ? -1 : 1;
    for (int i = 0; i < 3; ++i) {
        // The sign makes positive mean inside for either corner order. With the corners (0,0),
        // (4,0), (0,4), pixel (0, 0) is sampled at (1, 1) and gets 8, 4 and 4, which add up to the
        // area, 16.
        ed.e[i] = sign * EdgeAt(*from[i], *to[i], px, py);
        // A pixel is two half-pixel units wide and high, hence the factor 2 in both steps.
        ed.dx[i] = sign * -2 * ((int64_t)to[i]->y - from[i]->y);
        ed.dy[i] = sign * 2 * ((int64_t)to[i]->x - from[i]->x);
    }
    return ed;
}

inline bool Covered(const Setup &s, const int64_t e[3])
{
    // Zero means on the edge, where the bias decides. In the triangle (0,0), (4,0), (0,4), pixel
    // (1, 0) has E0 = 0 without bias, so it is left to the triangle across that edge.
    return (e[0] > 0 || (e[0] == 0 && s.bias[0])) && (e[1] > 0 || (e[1] == 0 && s.bias[1])) &&
           (e[2] > 0 || (e[2] == 0 && s.bias[2]));
}

// Visits every covered pixel of the box: f(x, y, e) with the three edge values.
template <class F>
void Raster(const Setup &s, F &&f)
{
    // The edge functions are linear, so they are evaluated in full only at the first pixel and
    // then stepped by additions. The row start is kept apart from the running copy, so that the
    // step down begins at the left side of the box again.
    Edges row = EdgesAt(s, s.box.x, s.box.y);
    for (int y = s.box.y; y < s.box.y + s.box.h; ++y) {
        int64_t e[3] = { row.e[0], row.e[1], row.e[2] };
        for (int x = s.box.x; x < s.box.x + s.box.w; ++x) {
            if (Covered(s, e)) f(x, y, e);
            e[0] += row.dx[0];
            e[1] += row.dx[1];
            e[2] += row.dx[2];
        }
        row.e[0] += row.dy[0];
        row.e[1] += row.dy[1];
        row.e[2] += row.dy[2];
    }
}

inline uint32_t Interpolate(const Setup &s, const int64_t e[3], uint32_t c0, uint32_t c1, uint32_t c2)
{
    // For a covered pixel the weights are not negative and add up to the area, so the result lies
    // between the corner values and fits a byte again. Weights 8, 4, 4 of 16 with values 255, 0, 0
    // give 2040 / 16 = 127, the fraction dropped.
    return (uint32_t)((e[0] * c0 + e[1] * c1 + e[2] * c2) / s.area);
}

bool SameColors(const VYN_Color c[3])
{
    return VYN_memcmp(&c[0], &c[1], sizeof(VYN_Color)) == 0 && VYN_memcmp(&c[0], &c[2], sizeof(VYN_Color)) == 0;
}

inline uint8_t *PixelAt(VYN_Surface *s, int x, int y, int bpp)
{
    // Widened before multiplying, so that offsets into large surfaces do not overflow an int.
    return static_cast<uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch + (ptrdiff_t)x * bpp;
}

// A temporary surface standing for the box; blended back with `mode` afterwards.
VYN_Surface *CreateBoxSurface(const VYN_Rect &box, VYN_PixelFormat format, VYN_BlendMode mode)
{
    // The caller owns the result; both callers hand it to a ScopedSurface.
    VYN_Surface *tmp = VYN_CreateSurface(box.w, box.h, format);
    if (!tmp) return nullptr;
    if (mode == VYN_BLENDMODE_MOD) {
        // Untouched pixels must leave the destination unchanged.
        VYN_FillSurfaceRect(tmp, nullptr, VYN_MapSurfaceRGBA(tmp, 255, 255, 255, 255));
    }
    VYN_SetSurfaceBlendMode(tmp, mode);
    return tmp;
}

// Positions moved into the box surface's coordinates (half-pixel units).
void ShiftPoints(const VYN_Point in[3], const VYN_Rect &box, VYN_Point out[3])
{
    // The box origin is doubled to match the units. Points and samples move together, so coverage
    // and edge values stay those of the destination.
    for (int i = 0; i < 3; ++i) out[i] = { in[i].x - 2 * box.x, in[i].y - 2 * box.y };
}

void FillPixels(VYN_Surface *dst, const Setup &s, const VYN_Color c[3])
{
    const SurfaceInternal *in = Surface_Internal(dst);
    const int bpp = BytesPerPixel(dst->format);
    if (SameColors(c)) {
        const uint32_t px = VYN_MapRGBA(in->fmt, in->palette, c[0].r, c[0].g, c[0].b, c[0].a);
        Raster(s, [&](int x, int y, const int64_t *) { Store(PixelAt(dst, x, y, bpp), bpp, px); });
        return;
    }
    Raster(s, [&](int x, int y, const int64_t *e) {
        const uint32_t r = Interpolate(s, e, c[0].r, c[1].r, c[2].r);
        const uint32_t g = Interpolate(s, e, c[0].g, c[1].g, c[2].g);
        const uint32_t b = Interpolate(s, e, c[0].b, c[1].b, c[2].b);
        const uint32_t a = Interpolate(s, e, c[0].a, c[1].a, c[2].a);
        Store(PixelAt(dst, x, y, bpp), bpp, VYN_MapRGBA(in->fmt, in->palette, (uint8_t)r, (uint8_t)g, (uint8_t)b, (uint8_t)a));
    });
}

bool DrawableFormat(uint32_t f)
{
    // Below 8 bits several pixels share a byte, which PixelAt cannot address; above 4 bytes a
    // pixel does not fit the uint32_t that is stored.
    return !IsFourCC(f) && Bits(f) >= 8 && BytesPerPixel(f) <= 4;
}

} // namespace

bool SW_FillTriangle(VYN_Surface *dst, const VYN_Point points[3], VYN_BlendMode blendMode, const VYN_Color colors[3])
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_FillTriangle(): dst");
    if (!points || !colors) return VYN_SetInvalidParamError("VYN_FillTriangle(): points");
    if (!DrawableFormat(dst->format)) return VYN_SetError("VYN_FillTriangle(): Unsupported surface format");
    Setup s;
    if (!MakeSetup(dst, points, s)) return true;

    if (blendMode != VYN_BLENDMODE_NONE) {
        // The temporary has to hold the colours' alpha for the final blit, so a destination format
        // without alpha is replaced by one that has it.
        const VYN_PixelFormat format = HasAlpha(dst->format) ? dst->format : VYN_PIXELFORMAT_ARGB8888;
        ScopedSurface tmp(CreateBoxSurface(s.box, format, blendMode));
        if (!tmp) return false;
        VYN_Point shifted[3];
        ShiftPoints(points, s.box, shifted);
        Setup ts;
        if (!MakeSetup(tmp.get(), shifted, ts)) return true;
        FillPixels(tmp.get(), ts, colors);
        VYN_Rect to = s.box;
        return VYN_BlitSurface(tmp.get(), nullptr, dst, &to);
    }
    ScopedLock lock(dst);
    if (!lock.ok()) return false;
    FillPixels(dst, s, colors);
    return true;
}

namespace {

inline int WrapOrClamp(int64_t v, int size, bool wrap)
{
    if (wrap) {
        // The remainder takes the sign of v, so negative ones are moved up by the size. For size
        // 4, -1 wraps to 3 and 4 wraps to 0, while clamping gives 0 and 3.
        int64_t m = v % size;
        return (int)(m < 0 ? m + size : m);
    }
    return (int)(v < 0 ? 0 : (v >= size ? size - 1 : v));
}

inline uint32_t Mod8(uint32_t c, uint32_t m) { return c * m / 255; }

bool CheckRowRange(const char *name, int64_t v)
{
    if (v < INT32_MIN || v > INT32_MAX) return VYN_SetError("integer overflow (%s = %ld)", name, (long)v);
    return true;
}

} // namespace

bool SW_BlitTriangle(VYN_Surface *src, const VYN_Point texcoords[3], VYN_Surface *dst, const VYN_Point points[3],
                     const VYN_Color colors[3], bool wrap_u, bool wrap_v)
{
    if (!Surface_Valid(src)) return VYN_SetInvalidParamError("VYN_BlitTriangle(): src");
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlitTriangle(): dst");
    if (!points || !texcoords || !colors) return VYN_SetInvalidParamError("VYN_BlitTriangle(): points");
    if (!DrawableFormat(dst->format) || IsFourCC(src->format) || BytesPerPixel(src->format) > 4 ||
        src->w <= 0 || src->h <= 0) {
        return VYN_SetError("VYN_BlitTriangle(): Unsupported surface format");
    }
    Setup s;
    if (!MakeSetup(dst, points, s)) return true;
    // The interpolation products must stay within 32 bits, as on every platform.
    if (s.area > INT32_MAX) return VYN_SetError("integer overflow (%s = %ld)", "area", (long)s.area);
    // The area is already bounded here, so the 64-bit products cannot overflow. It is eight times
    // the size in pixels: 250000 pixels give 2000000, which passes with a texture 1024 wide
    // (2048000000) and fails with one 2048 wide.
    if (s.area * src->w > INT32_MAX || s.area * src->h > INT32_MAX) return VYN_SetError("triangle area overflow");
    {
        // Tested before anything is locked, created or drawn, so a refusal leaves the destination
        // untouched.
        const Edges first = EdgesAt(s, s.box.x, s.box.y);
        if (!CheckRowRange("w0_row", first.e[0]) || !CheckRowRange("w1_row", first.e[1]) ||
            !CheckRowRange("w2_row", first.e[2])) {
            return false;
        }
    }

    VYN_BlendMode blend = VYN_BLENDMODE_NONE;
    uint8_t mr = 255, mg = 255, mb = 255, ma = 255;
    VYN_GetSurfaceBlendMode(src, &blend);
    VYN_GetSurfaceColorMod(src, &mr, &mg, &mb);
    VYN_GetSurfaceAlphaMod(src, &ma);
    // The surface modulation folded into the vertex colours.
    VYN_Color c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = { (uint8_t)Mod8(colors[i].r, mr), (uint8_t)Mod8(colors[i].g, mg), (uint8_t)Mod8(colors[i].b, mb),
                 (uint8_t)Mod8(colors[i].a, ma) };
    }
    const bool flat = SameColors(c);
    // Multiplying by 255 in Mod8 changes nothing, so texels can then be copied as they are.
    const bool white = flat && c[0].r == 255 && c[0].g == 255 && c[0].b == 255 && c[0].a == 255;

    ScopedLock src_lock(src);
    if (!src_lock.ok()) return false;
    const SurfaceInternal *sin = Surface_Internal(src);
    const int sbpp = BytesPerPixel(src->format);
    const VYN_Point *t = texcoords;

    // Averages the corners' texel positions by the edge weights, then wraps or clamps. Dividing by
    // s.area is also right for edge values from ts, since shifting the points does not change the
    // area.
    auto texel_at = [&](const int64_t *e) -> const uint8_t * {
        const int64_t u = (e[0] * t[0].x + e[1] * t[1].x + e[2] * t[2].x) / s.area;
        const int64_t v = (e[0] * t[0].y + e[1] * t[1].y + e[2] * t[2].y) / s.area;
        return PixelAt(src, WrapOrClamp(u, src->w, wrap_u), WrapOrClamp(v, src->h, wrap_v), sbpp);
    };

    // Raw pixel bytes mean the same on both sides only with equal formats and, for indexed ones,
    // the very same palette object.
    if (blend == VYN_BLENDMODE_NONE && white && src->format == dst->format &&
        (!IsIndexed(src->format) || sin->palette == Surface_Internal(dst)->palette)) {
        ScopedLock lock(dst);
        if (!lock.ok()) return false;
        Raster(s, [&](int x, int y, const int64_t *e) { VYN_memcpy(PixelAt(dst, x, y, sbpp), texel_at(e), (size_t)sbpp); });
        return true;
    }

    // Modulated texels, written through an ARGB8888 box surface when blending.
    ScopedSurface tmp;
    VYN_Surface *target = dst;
    Setup ts = s;
    // Declared outside the block below because ts keeps a pointer to it while rasterizing.
    VYN_Point shifted[3];
    if (blend != VYN_BLENDMODE_NONE) {
        tmp.reset(CreateBoxSurface(s.box, VYN_PIXELFORMAT_ARGB8888, blend));
        if (!tmp) return false;
        ShiftPoints(points, s.box, shifted);
        if (!MakeSetup(tmp.get(), shifted, ts)) return true;
        target = tmp.get();
    }
    ScopedLock lock(target);
    if (!lock.ok()) return false;
    const SurfaceInternal *din = Surface_Internal(target);
    const int dbpp = BytesPerPixel(target->format);
    Raster(ts, [&](int x, int y, const int64_t *e) {
        uint8_t r, g, b, a;
        VYN_GetRGBA(Load(texel_at(e), sbpp), sin->fmt, sin->palette, &r, &g, &b, &a);
        // A flat colour spares four interpolations, each with a division, per pixel.
        if (flat) {
            r = (uint8_t)Mod8(r, c[0].r);
            g = (uint8_t)Mod8(g, c[0].g);
            b = (uint8_t)Mod8(b, c[0].b);
            a = (uint8_t)Mod8(a, c[0].a);
        } else {
            r = (uint8_t)Mod8(r, Interpolate(ts, e, c[0].r, c[1].r, c[2].r));
            g = (uint8_t)Mod8(g, Interpolate(ts, e, c[0].g, c[1].g, c[2].g));
            b = (uint8_t)Mod8(b, Interpolate(ts, e, c[0].b, c[1].b, c[2].b));
            a = (uint8_t)Mod8(a, Interpolate(ts, e, c[0].a, c[1].a, c[2].a));
        }
        Store(PixelAt(target, x, y, dbpp), dbpp, VYN_MapRGBA(din->fmt, din->palette, r, g, b, a));
    });
    if (target != dst) {
        VYN_Rect to = s.box;
        // The blend mode set on the box surface takes effect here, and only within the clipped
        // box.
        return VYN_BlitSurface(tmp.get(), nullptr, dst, &to);
    }
    return true;
}

// Blended points, lines and filled rectangles: fast paths for XRGB1555, RGB565 and
// X/ARGB8888, a mask-driven path for other 2- and 4-byte layouts.
#include "VYN_internal.h"

#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"
#include "render/software/sw_blend_avx2.h"
#include "render/software/sw_blend_ops.h"
#include "render/software/sw_line.h"
#include "render/software/sw_primitives.h"
#include "render/software/sw_util.h"

using namespace vyn::sw;

namespace {

// Blends one colour into the points, lines and rectangles of a surface. Each entry point checks
// its arguments, copies the clip rectangle and passes a generic lambda down; Dispatch picks the
// pixel layout, locks the surface and prepares the Source, and WithOp picks the operation. The
// lambda then receives a Target typed for that pair, so layout and mode are chosen once per call
// and not per pixel. Target does no clipping, so the lambdas clip before they call Plot or HLine.
template <class LAYOUT>
constexpr bool HasFourLanes()
{
    // The requires test depends on LAYOUT, so a layout without the member falls through to false
    // instead of failing to compile.
    if constexpr (requires { LAYOUT::kFourLanes; }) return LAYOUT::kFourLanes;
    return false;
}

// One destination surface seen through a layout and a blend operation.
template <class LAYOUT, BlendOp OP>
struct Target {
    using Pixel = typename LAYOUT::Pixel;
    LAYOUT layout;
    uint8_t *base;
    // Counted in bytes: At adds it to a byte pointer before the cast to Pixel.
    int pitch;
    Source src;
    BlendRun8888Func run8888 = ChooseBlendRun8888();

    void Blend(Pixel *p) const
    {
        uint32_t r, g, b, a;
        layout.Unpack(*p, r, g, b, a);
        // Layouts without alpha hand in 255 here, and their Pack ignores the result.
        BlendChannels<OP>(src, r, g, b, a);
        *p = (Pixel)layout.Pack(r, g, b, a);
    }
    Pixel *At(int x, int y) const
    {
        // The row offset is widened to ptrdiff_t before the multiplication, so a large surface
        // does not overflow int. x is added after the cast and therefore counts pixels.
        return reinterpret_cast<Pixel *>(base + (ptrdiff_t)y * pitch) + x;
    }
    void Plot(int x, int y) const { Blend(At(x, y)); }
    // Both ends are inclusive and must already lie inside the clip.
    void HLine(int x0, int x1, int y) const
    {
        Pixel *p = At(x0, y);
        // This has to be if constexpr, because kKeep and 32-bit pixels are missing from other
        // layouts and the call would not compile for them. The colour is already premultiplied by
        // MakeSource: red 255 at alpha 128 arrives as 128, is packed as 0x80800000 and runs with
        // an inverse alpha of 127.
        if constexpr (OP == BlendOp::Blend && HasFourLanes<LAYOUT>()) {
            // s + d * (255 - a) / 255 on every channel at once; alpha follows the same rule.
            run8888(p, x1 - x0 + 1, (src.a << 24) | (src.r << 16) | (src.g << 8) | src.b, 255 - src.a, LAYOUT::kKeep);
            return;
        }
        for (int n = x1 - x0 + 1; n > 0; --n, ++p) Blend(p);
    }
};

// Which layout the destination takes; Unsupported for sizes without a blend path.
enum class Kind { Unsupported, BelowEight, L555, L565, L8888, A8888, Generic16, Generic32 };

Kind ClassifyDestination(const VYN_Surface *dst)
{
    const VYN_PixelFormatDetails *f = Surface_Internal(dst)->fmt;
    if (vyn::pix::IsFourCC(dst->format)) return Kind::Unsupported;
    // Tested before the indexed check, so palette formats under 8 bits get the named error in
    // Dispatch and 8-bit ones the generic one.
    if (f->bits_per_pixel < 8) return Kind::BelowEight;
    if (vyn::pix::IsIndexed(dst->format)) return Kind::Unsupported;
    if (f->bytes_per_pixel == 2) {
        // The depth test matters as much as the mask: a 16-bit format with the same red mask and
        // one alpha bit goes to Generic16, which keeps its alpha.
        if (f->bits_per_pixel == 15 && f->Rmask == 0x7C00) return Kind::L555;
        if (f->bits_per_pixel == 16 && f->Rmask == 0xF800) return Kind::L565;
        return Kind::Generic16;
    }
    if (f->bytes_per_pixel == 4) {
        // All three colour masks must match, since the fast layout has fixed shifts; another
        // channel order takes Generic32.
        if (f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF) {
            if (f->Amask == 0) return Kind::L8888;
            if (f->Amask == 0xFF000000u) return Kind::A8888;
        }
        return Kind::Generic32;
    }
    // Reached by 3-byte formats and by 1-byte formats that are not indexed.
    return Kind::Unsupported;
}

// Turns the run-time mode into a template argument. f is instantiated for six operations on each
// of the six layouts Dispatch uses, so it must compile for every Target.
template <class LAYOUT, class F>
void WithOp(VYN_BlendMode mode, LAYOUT layout, VYN_Surface *dst, const Source &src, F &&f)
{
    // Used only while Dispatch holds its lock, which outlives the call to f.
    uint8_t *base = static_cast<uint8_t *>(dst->pixels);
    switch (ToBlendOp(mode)) {
    case BlendOp::Blend: f(Target<LAYOUT, BlendOp::Blend>{ layout, base, dst->pitch, src }); break;
    case BlendOp::BlendPremultiplied:
        f(Target<LAYOUT, BlendOp::BlendPremultiplied>{ layout, base, dst->pitch, src });
        break;
    case BlendOp::Add: f(Target<LAYOUT, BlendOp::Add>{ layout, base, dst->pitch, src }); break;
    case BlendOp::Mod: f(Target<LAYOUT, BlendOp::Mod>{ layout, base, dst->pitch, src }); break;
    case BlendOp::Mul: f(Target<LAYOUT, BlendOp::Mul>{ layout, base, dst->pitch, src }); break;
    default: f(Target<LAYOUT, BlendOp::None>{ layout, base, dst->pitch, src }); break;
    }
}

// Checks the destination, locks it and runs `f` with the matching target. `name` prefixes
// the error messages ("VYN_BlendPoints()").
template <class F>
bool Dispatch(VYN_Surface *dst, const char *name, VYN_BlendMode mode, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
              F &&f)
{
    // Classified before locking, so a rejected format returns without touching the lock.
    const Kind kind = ClassifyDestination(dst);
    if (kind == Kind::BelowEight) return VYN_SetError("%s: Unsupported surface format", name);
    if (kind == Kind::Unsupported) return VYN_SetUnsupportedError();
    ScopedLock lock(dst);
    if (!lock.ok()) return false;
    // Takes the raw mode, not the BlendOp, because plain and premultiplied add share one operation
    // and differ only in how the source is prepared.
    const Source src = MakeSource(mode, r, g, b, a);
    const VYN_PixelFormatDetails *fmt = Surface_Internal(dst)->fmt;
    switch (kind) {
    case Kind::L555: WithOp(mode, Layout555{}, dst, src, f); break;
    case Kind::L565: WithOp(mode, Layout565{}, dst, src, f); break;
    case Kind::L8888: WithOp(mode, Layout8888<false>{}, dst, src, f); break;
    case Kind::A8888: WithOp(mode, Layout8888<true>{}, dst, src, f); break;
    case Kind::Generic16: WithOp(mode, GenericLayout<uint16_t>{ fmt }, dst, src, f); break;
    // Only Generic32 gets here; the two rejected kinds have already returned.
    default: WithOp(mode, GenericLayout<uint32_t>{ fmt }, dst, src, f); break;
    }
    return true;
}

} // namespace

bool SW_BlendPoint(VYN_Surface *dst, int x, int y, VYN_BlendMode blendMode, uint8_t r, uint8_t g, uint8_t b,
                   uint8_t a)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendPoint(): dst");
    const VYN_Rect clip = Surface_Internal(dst)->clip_rect;
    return Dispatch(dst, "VYN_BlendPoint()", blendMode, r, g, b, a, [&](const auto &t) {
        // A point outside the clip still counts as success, but only after the format check and
        // the lock have passed.
        if (InClip(clip, x, y)) t.Plot(x, y);
    });
}

bool SW_BlendPoints(VYN_Surface *dst, const VYN_Point *points, int count, VYN_BlendMode blendMode, uint8_t r,
                    uint8_t g, uint8_t b, uint8_t a)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendPoints(): dst");
    if (!points) return VYN_SetInvalidParamError("VYN_BlendPoints(): points");
    if (count < 0) return VYN_SetInvalidParamError("VYN_BlendPoints(): count");
    const VYN_Rect clip = Surface_Internal(dst)->clip_rect;
    return Dispatch(dst, "VYN_BlendPoints()", blendMode, r, g, b, a, [&](const auto &t) {
        for (int i = 0; i < count; ++i) {
            // A point listed twice is blended twice, as each Plot reads what the previous one
            // stored.
            if (InClip(clip, points[i].x, points[i].y)) t.Plot(points[i].x, points[i].y);
        }
    });
}

bool SW_BlendLine(VYN_Surface *dst, int x1, int y1, int x2, int y2, VYN_BlendMode blendMode, uint8_t r,
                  uint8_t g, uint8_t b, uint8_t a)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendLine(): dst");
    const VYN_Point points[2] = { { x1, y1 }, { x2, y2 } };
    // The polyline walk adds the end point afterwards; if both ends are equal, the clipped segment
    // is a single point and is plotted once.
    return SW_BlendLines(dst, points, 2, blendMode, r, g, b, a);
}

bool SW_BlendLines(VYN_Surface *dst, const VYN_Point *points, int count, VYN_BlendMode blendMode, uint8_t r,
                   uint8_t g, uint8_t b, uint8_t a)
{
    if (!dst) return VYN_SetError("VYN_BlendLines(): Passed NULL destination surface");
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendLines(): dst");
    if (!points) return VYN_SetInvalidParamError("VYN_BlendLines(): points");
    // The walk reads points[0] and points[count - 1], so at least one point is needed. Exactly one
    // has no segment and equals its own closing point, so nothing is drawn.
    if (count < 1) return VYN_SetInvalidParamError("VYN_BlendLines(): count");
    const VYN_Rect clip = Surface_Internal(dst)->clip_rect;
    return Dispatch(dst, "VYN_BlendLines()", blendMode, r, g, b, a, [&](const auto &t) {
        // A segment whose end is not clipped leaves that end to the next one, so a shared corner
        // is blended once; drawing it in both would apply the colour twice.
        WalkPolyline(
            clip, points, count, [&](int x, int y) { t.Plot(x, y); },
            [&](int x0, int x1, int y) { t.HLine(x0, x1, y); });
    });
}

bool SW_BlendFillRect(VYN_Surface *dst, const VYN_Rect *rect, VYN_BlendMode blendMode, uint8_t r, uint8_t g,
                      uint8_t b, uint8_t a)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendFillRect(): dst");
    const VYN_Rect clip = Surface_Internal(dst)->clip_rect;
    VYN_Rect area = clip;
    // A rectangle outside the clip succeeds here, before the format is checked or the surface
    // locked. A null rectangle fills the whole clip.
    if (rect && !Surface_IntersectRect(rect, &clip, &area)) return true;
    return SW_BlendFillRects(dst, &area, 1, blendMode, r, g, b, a);
}

bool SW_BlendFillRects(VYN_Surface *dst, const VYN_Rect *rects, int count, VYN_BlendMode blendMode, uint8_t r,
                       uint8_t g, uint8_t b, uint8_t a)
{
    if (!Surface_Valid(dst)) return VYN_SetInvalidParamError("VYN_BlendFillRects(): dst");
    if (!rects) return VYN_SetInvalidParamError("VYN_BlendFillRects(): rects");
    if (count < 0) return VYN_SetInvalidParamError("VYN_BlendFillRects(): count");
    const VYN_Rect clip = Surface_Internal(dst)->clip_rect;
    return Dispatch(dst, "VYN_BlendFillRects()", blendMode, r, g, b, a, [&](const auto &t) {
        for (int i = 0; i < count; ++i) {
            VYN_Rect area;
            if (!Surface_IntersectRect(&rects[i], &clip, &area)) continue;
            // The width is turned into an inclusive end: x 10 and w 5 cover 10 to 14. Where
            // rectangles overlap, the colour is blended once for each.
            for (int y = area.y; y < area.y + area.h; ++y) t.HLine(area.x, area.x + area.w - 1, y);
        }
    });
}

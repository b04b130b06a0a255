// Integer rectangles: a rectangle covers x <= px < x + w and is empty when w <= 0 or h <= 0.
// Sums and differences are formed in 64 bits; the guard bounds the inputs, not every result.
#include "VYN_internal.h"

#include "pixels/rect/rect_guard.h"
#include "pixels/rect/rect_shared.h"

using namespace vyn::rect;

namespace {

inline bool Empty(const VYN_Rect *r)
{
    return r->w <= 0 || r->h <= 0;
}

inline int ClampToInt(int64_t v)
{
    // Saturates instead of wrapping: the guard puts no lower bound on sizes, so a very negative w
    // or h can push a difference below what an int holds.
    return static_cast<int>(VYN_clamp(v, static_cast<int64_t>(INT32_MIN), static_cast<int64_t>(INT32_MAX)));
}

// Half-open edges in 64 bits: left and top are covered, right and bottom are not, so left >= right
// or top >= bottom means there is no overlap.
struct Span {
    int64_t left, top, right, bottom;
};

Span Intersect(const VYN_Rect *A, const VYN_Rect *B)
{
    Span s;
    s.left = VYN_max(A->x, B->x);
    s.top = VYN_max(A->y, B->y);
    s.right = VYN_min(static_cast<int64_t>(A->x) + A->w, static_cast<int64_t>(B->x) + B->w);
    s.bottom = VYN_min(static_cast<int64_t>(A->y) + A->h, static_cast<int64_t>(B->y) + B->h);
    return s;
}

// The null checks must precede the range checks because CheckIntRect dereferences its argument.
// The error is already set on failure, so callers only return false.
bool CheckPair(const VYN_Rect *A, const VYN_Rect *B)
{
    if (!A) {
        return VYN_SetInvalidParamError("A");
    }
    if (!B) {
        return VYN_SetInvalidParamError("B");
    }
    return CheckIntRect(A) && CheckIntRect(B);
}

// a * b / c with truncating division; the product of two 33-bit differences needs more
// than 64 bits, the quotient never does (|b| <= |c|).
inline int64_t Scale(int64_t a, int64_t b, int64_t c)
{
    return static_cast<int64_t>(static_cast<__int128>(a) * b / c);
}

// At most one vertical and one horizontal bit is set, and 0 means the point is covered. The right
// and bottom edges are exclusive: for {0, 0, 10, 10} the point (10, -1) gets kCodeTop |
// kCodeRight, while (9, 9) gets 0.
int Outcode(const VYN_Rect *rect, int x, int y)
{
    int code = 0;
    if (y < rect->y) {
        code |= kCodeTop;
    } else if (static_cast<int64_t>(y) >= static_cast<int64_t>(rect->y) + rect->h) {
        code |= kCodeBottom;
    }
    if (x < rect->x) {
        code |= kCodeLeft;
    } else if (static_cast<int64_t>(x) >= static_cast<int64_t>(rect->x) + rect->w) {
        code |= kCodeRight;
    }
    return code;
}

} // namespace

bool VYN_HasRectIntersection(const VYN_Rect *A, const VYN_Rect *B)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (Empty(A) || Empty(B)) {
        return false;
    }
    const Span s = Intersect(A, B);
    return s.left < s.right && s.top < s.bottom;
}

bool VYN_GetRectIntersection(const VYN_Rect *A, const VYN_Rect *B, VYN_Rect *result)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (!result) {
        return VYN_SetInvalidParamError("result");
    }
    // The result is stored even when the intersection is empty.
    const Span s = Intersect(A, B);
    result->x = static_cast<int>(s.left);
    result->y = static_cast<int>(s.top);
    // Sizes come out negative when the rectangles are apart: x ranges 0..10 and 20..25 give left
    // 20 and right 10, so w is -10 and the return value is false.
    result->w = ClampToInt(s.right - s.left);
    result->h = ClampToInt(s.bottom - s.top);
    return s.left < s.right && s.top < s.bottom;
}

bool VYN_GetRectUnion(const VYN_Rect *A, const VYN_Rect *B, VYN_Rect *result)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (!result) {
        return VYN_SetInvalidParamError("result");
    }
    // Empty rectangles are settled first, so that one without area but with a distant position
    // cannot stretch the union.
    if (UnionWithEmpty(A, B, Empty(A), Empty(B), result)) {
        return true;
    }
    // All edges are read before result is written, so result may point to A or B.
    const int64_t left = VYN_min(A->x, B->x);
    const int64_t top = VYN_min(A->y, B->y);
    const int64_t right = VYN_max(static_cast<int64_t>(A->x) + A->w, static_cast<int64_t>(B->x) + B->w);
    const int64_t bottom = VYN_max(static_cast<int64_t>(A->y) + A->h, static_cast<int64_t>(B->y) + B->h);
    // Two in-range rectangles far apart can span more than an int holds.
    if (right - left > INT32_MAX || bottom - top > INT32_MAX) {
        return VYN_SetError("Potential rect math overflow");
    }
    result->x = static_cast<int>(left);
    result->y = static_cast<int>(top);
    result->w = static_cast<int>(right - left);
    result->h = static_cast<int>(bottom - top);
    return true;
}

bool VYN_GetRectEnclosingPoints(const VYN_Point *points, int count, const VYN_Rect *clip, VYN_Rect *result)
{
    if (!points) {
        return VYN_SetInvalidParamError("points");
    }
    if (count <= 0) {
        return VYN_SetInvalidParamError("count");
    }
    if (clip && !CheckIntRect(clip)) {
        return false;
    }

    int minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool found;
    if (clip) {
        // An empty clip accepts no point; this is a plain "no", returned without setting an error.
        if (Empty(clip)) {
            return false;
        }
        const int64_t clip_right = static_cast<int64_t>(clip->x) + clip->w;
        const int64_t clip_bottom = static_cast<int64_t>(clip->y) + clip->h;
        // The clip's far edges are exclusive, so a clip with x = 0 and w = 10 accepts 9 but not
        // 10. Passing !result ends the scan at the first accepted point, as no bounds are wanted
        // then.
        found = BoundPoints<int>(
            points, count,
            [&](int x, int y) { return !(x < clip->x || x >= clip_right || y < clip->y || y >= clip_bottom); },
            !result, minx, miny, maxx, maxy);
    } else {
        found = BoundPoints<int>(points, count, [](int, int) { return true; }, !result, minx, miny, maxx, maxy);
    }
    if (!found) {
        return false;
    }
    if (!result) {
        return true; // only asked whether any point is inside
    }

    // Points at the extremes of int would wrap the size: refuse instead.
    const int64_t w = static_cast<int64_t>(maxx) - minx + 1;
    // The + 1 counts the last point's own row: y values from 3 to 7 give h = 5.
    const int64_t h = static_cast<int64_t>(maxy) - miny + 1;
    if (w > INT32_MAX || h > INT32_MAX) {
        return VYN_SetError("Potential rect math overflow");
    }
    result->x = minx;
    result->y = miny;
    result->w = static_cast<int>(w);
    result->h = static_cast<int>(h);
    return true;
}

bool VYN_GetRectAndLineIntersection(const VYN_Rect *rect, int *X1, int *Y1, int *X2, int *Y2)
{
    if (!CheckLineParams(rect, X1, Y1, X2, Y2) || !CheckIntRect(rect)) {
        return false;
    }
    if (Empty(rect)) {
        return false;
    }

    // General clipping moves these copies, which are stored back only on success, so a line that
    // misses leaves the caller's end points unchanged.
    int x1 = *X1, y1 = *Y1, x2 = *X2, y2 = *Y2;
    const int rectx1 = rect->x;
    const int recty1 = rect->y;
    // The last covered coordinate, not the exclusive edge. The guard caps x and w at 1073741822
    // each, so their int sum is at most 2147483644 and does not overflow.
    const int rectx2 = rect->x + rect->w - 1;
    const int recty2 = rect->y + rect->h - 1;

    switch (ClipLineSimply(rectx1, recty1, rectx2, recty2, x1, y1, x2, y2, X1, Y1, X2, Y2)) {
    case LineCase::Inside:
    case LineCase::Clamped:
        return true;
    case LineCase::Outside:
        return false;
    case LineCase::General:
        break;
    }

    // Each move puts one coordinate on a boundary, so a point needs at most two moves.
    if (!ClipLineGeneral<int64_t>(rectx1, recty1, rectx2, recty2, x1, y1, x2, y2,
                                  [rect](int x, int y) { return Outcode(rect, x, y); }, Scale)) {
        return false;
    }
    *X1 = x1;
    *Y1 = y1;
    *X2 = x2;
    *Y2 = y2;
    return true;
}

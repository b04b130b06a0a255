// Float rectangles: a rectangle covers x <= px <= x + w (edges included) and is empty only
// when w < 0 or h < 0, so a rectangle of width 0 is a line.
#include "VYN_internal.h"

#include "pixels/rect/rect_guard.h"
#include "pixels/rect/rect_shared.h"

using namespace vyn::rect;

namespace {

inline bool Empty(const VYN_FRect *r)
{
    return r->w < 0.0f || r->h < 0.0f;
}

// The null tests come first because CheckFloatRect is given the pointers next. On failure the
// caller returns false and leaves the error as it was set.
bool CheckPair(const VYN_FRect *A, const VYN_FRect *B)
{
    if (!A) {
        return VYN_SetInvalidParamError("A");
    }
    if (!B) {
        return VYN_SetInvalidParamError("B");
    }
    return CheckFloatRect(A) && CheckFloatRect(B);
}

// Holds edges instead of a size, so a missing overlap shows as right < left or bottom < top.
struct Span {
    float left, top, right, bottom;
};

// Takes the larger of the near edges and the smaller of the far ones. For x = 0, w = 10 and x =
// 10, w = 5, both left and right are 10, which counts as touching.
Span Intersect(const VYN_FRect *A, const VYN_FRect *B)
{
    return Span{ VYN_max(A->x, B->x), VYN_max(A->y, B->y), VYN_min(A->x + A->w, B->x + B->w),
                 VYN_min(A->y + A->h, B->y + B->h) };
}

// Gives 0 for a point inside or on an edge, otherwise a flag for each side it lies beyond. For a
// rectangle at 0, 0 of size 10 x 10, the point 12, -1 gives top and right, while 10, 10 gives 0.
int Outcode(const VYN_FRect *rect, float x, float y)
{
    int code = 0;
    if (y < rect->y) {
        code |= kCodeTop;
    } else if (y > rect->y + rect->h) {
        code |= kCodeBottom;
    }
    if (x < rect->x) {
        code |= kCodeLeft;
    } else if (x > rect->x + rect->w) {
        code |= kCodeRight;
    }
    return code;
}

} // namespace

bool VYN_HasRectIntersectionFloat(const VYN_FRect *A, const VYN_FRect *B)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (Empty(A) || Empty(B)) {
        return false;
    }
    const Span s = Intersect(A, B);
    // Equality passes, so rectangles that share only an edge or a corner intersect.
    return s.right >= s.left && s.bottom >= s.top;
}

bool VYN_GetRectIntersectionFloat(const VYN_FRect *A, const VYN_FRect *B, VYN_FRect *result)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (!result) {
        return VYN_SetInvalidParamError("result");
    }
    // The result is written even when the function returns false, and its size can then be
    // negative: spans 0 to 4 and 6 to 8 give x = 6 and w = 4 - 6 = -2. Callers must test the
    // return value before using it.
    const Span s = Intersect(A, B);
    result->x = s.left;
    result->y = s.top;
    result->w = s.right - s.left;
    result->h = s.bottom - s.top;
    return s.right >= s.left && s.bottom >= s.top;
}

bool VYN_GetRectUnionFloat(const VYN_FRect *A, const VYN_FRect *B, VYN_FRect *result)
{
    if (!CheckPair(A, B)) {
        return false;
    }
    if (!result) {
        return VYN_SetInvalidParamError("result");
    }
    // Empty inputs are settled by the shared helper; past this point both rectangles take part in
    // the union.
    if (UnionWithEmpty(A, B, Empty(A), Empty(B), result)) {
        return true;
    }
    // All four edges are computed before result is written, so on this path result may be the same
    // object as A or B.
    const float left = VYN_min(A->x, B->x);
    const float top = VYN_min(A->y, B->y);
    const float right = VYN_max(A->x + A->w, B->x + B->w);
    const float bottom = VYN_max(A->y + A->h, B->y + B->h);
    result->x = left;
    result->y = top;
    result->w = right - left;
    result->h = bottom - top;
    return true;
}

bool VYN_GetRectEnclosingPointsFloat(const VYN_FPoint *points, int count, const VYN_FRect *clip,
                                     VYN_FRect *result)
{
    if (!points) {
        return VYN_SetInvalidParamError("points");
    }
    if (count <= 0) {
        return VYN_SetInvalidParamError("count");
    }
    if (clip && !CheckFloatRect(clip)) {
        return false;
    }

    // The bounds mean something only when found is true.
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    bool found;
    if (clip) {
        if (Empty(clip)) {
            // An empty clip can contain no point, so the search is skipped and result stays
            // untouched.
            return false;
        }
        const float clip_right = clip->x + clip->w;
        const float clip_bottom = clip->y + clip->h;
        // The filter keeps points lying exactly on the clip's edges. The bounds are those of the
        // accepted points, not of the clip. A missing result is passed on as a flag, since then
        // only the yes or no matters.
        found = BoundPoints<float>(
            points, count,
            [&](float x, float y) { return !(x < clip->x || x > clip_right || y < clip->y || y > clip_bottom); },
            !result, minx, miny, maxx, maxy);
    } else {
        found = BoundPoints<float>(points, count, [](float, float) { return true; }, !result, minx, miny, maxx, maxy);
    }
    if (!found) {
        return false;
    }
    if (!result) {
        return true; // only asked whether any point is inside
    }
    // A single accepted point gives w = 0 and h = 0, which is still not empty under the float
    // rules.
    result->x = minx;
    result->y = miny;
    result->w = maxx - minx;
    result->h = maxy - miny;
    return true;
}

bool VYN_GetRectAndLineIntersectionFloat(const VYN_FRect *rect, float *X1, float *Y1, float *X2, float *Y2)
{
    if (!CheckLineParams(rect, X1, Y1, X2, Y2) || !CheckFloatRect(rect)) {
        return false;
    }
    if (Empty(rect)) {
        return false;
    }

    // The general clipping works on these copies, so the caller's endpoints are replaced together
    // at the end and only when part of the line remains.
    float x1 = *X1, y1 = *Y1, x2 = *X2, y2 = *Y2;
    const float rectx1 = rect->x;
    const float recty1 = rect->y;
    const float rectx2 = rect->x + rect->w;
    const float recty2 = rect->y + rect->h;

    // The simple cases are tried first. They receive the caller's pointers as well as the copies,
    // so for Inside and Clamped there is nothing left to store here.
    switch (ClipLineSimply(rectx1, recty1, rectx2, recty2, x1, y1, x2, y2, X1, Y1, X2, Y2)) {
    case LineCase::Inside:
    case LineCase::Clamped:
        return true;
    case LineCase::Outside:
        return false;
    case LineCase::General:
        break;
    }

    // Moves are computed in double precision.
    if (!ClipLineGeneral<double>(
            rectx1, recty1, rectx2, recty2, x1, y1, x2, y2, [rect](float x, float y) { return Outcode(rect, x, y); },
            [](double a, double b, double c) { return a * b / c; })) {
        // Returning here skips the copy back, as no part of the line meets the rectangle.
        return false;
    }
    *X1 = x1;
    *Y1 = y1;
    *X2 = x2;
    *Y2 = y2;
    return true;
}

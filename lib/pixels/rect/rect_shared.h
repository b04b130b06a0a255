// Steps the integer and float rectangle functions share; each caller supplies its own
// edge rule (exclusive for integers, inclusive for floats) and its own arithmetic.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "pixels/rect/rect_guard.h"

namespace vyn::rect {

// The union when either rectangle is empty: the other one, or all zeros when both are.
// False when both have area and the caller must form the union itself.
template <typename Rect>
bool UnionWithEmpty(const Rect *A, const Rect *B, bool a_empty, bool b_empty, Rect *result)
{
    if (a_empty) {
        if (b_empty) {
            VYN_zerop(result);
        } else {
            *result = *B;
        }
        return true;
    }
    if (b_empty) {
        *result = *A;
        return true;
    }
    return false;
}

// Bounds of the points `inside` accepts, in `minx`..`maxy`; false when it accepts none.
// With `any_only` it stops at the first accepted point and leaves the bounds unset.
template <typename T, typename Point, typename Inside>
bool BoundPoints(const Point *points, int count, Inside inside, bool any_only, T &minx, T &miny, T &maxx, T &maxy)
{
    bool added = false;
    for (int i = 0; i < count; ++i) {
        const T x = points[i].x;
        const T y = points[i].y;
        if (!inside(x, y)) {
            continue;
        }
        if (!added) {
            if (any_only) {
                return true;
            }
            minx = maxx = x;
            miny = maxy = y;
            added = true;
            continue;
        }
        minx = VYN_min(minx, x);
        maxx = VYN_max(maxx, x);
        miny = VYN_min(miny, y);
        maxy = VYN_max(maxy, y);
    }
    return added;
}

// The parameters of a rectangle-and-line intersection, checked in their order.
template <typename Rect, typename T>
bool CheckLineParams(const Rect *rect, const T *X1, const T *Y1, const T *X2, const T *Y2)
{
    if (!rect) {
        return VYN_SetInvalidParamError("rect");
    }
    if (!X1) {
        return VYN_SetInvalidParamError("X1");
    }
    if (!Y1) {
        return VYN_SetInvalidParamError("Y1");
    }
    if (!X2) {
        return VYN_SetInvalidParamError("X2");
    }
    if (!Y2) {
        return VYN_SetInvalidParamError("Y2");
    }
    return true;
}

enum class LineCase {
    Inside,  // wholly inside: the line stays as it is
    Outside, // wholly on one side of the rectangle
    Clamped, // horizontal or vertical: the end points were clamped into the rectangle
    General, // needs the general clipping
};

// The cases of line clipping that need no intersection arithmetic, against the rectangle's
// first and last covered coordinates.
template <typename T>
LineCase ClipLineSimply(T rectx1, T recty1, T rectx2, T recty2, T x1, T y1, T x2, T y2, T *X1, T *Y1, T *X2, T *Y2)
{
    if (x1 >= rectx1 && x1 <= rectx2 && x2 >= rectx1 && x2 <= rectx2 && y1 >= recty1 && y1 <= recty2 &&
        y2 >= recty1 && y2 <= recty2) {
        return LineCase::Inside;
    }
    if ((x1 < rectx1 && x2 < rectx1) || (x1 > rectx2 && x2 > rectx2) || (y1 < recty1 && y2 < recty1) ||
        (y1 > recty2 && y2 > recty2)) {
        return LineCase::Outside;
    }
    if (y1 == y2) {
        *X1 = VYN_clamp(x1, rectx1, rectx2);
        *X2 = VYN_clamp(x2, rectx1, rectx2);
        return LineCase::Clamped;
    }
    if (x1 == x2) {
        *Y1 = VYN_clamp(y1, recty1, recty2);
        *Y2 = VYN_clamp(y2, recty1, recty2);
        return LineCase::Clamped;
    }
    return LineCase::General;
}

// Cohen-Sutherland clipping of the line (x1, y1)-(x2, y2) against the rectangle's first and
// last covered coordinates. `outcode` gives a point's outcode; moves are computed in `Wide`,
// with `scale(a, b, c)` forming a * b / c, and put back into T. False when the line misses;
// the cap on moves only guards against a cycle caused by rounding or truncation.
template <typename Wide, typename T, typename Outcode, typename Scale>
bool ClipLineGeneral(T rectx1, T recty1, T rectx2, T recty2, T &x1, T &y1, T &x2, T &y2, Outcode outcode, Scale scale)
{
    int code1 = outcode(x1, y1);
    int code2 = outcode(x2, y2);
    for (int iterations = 0; code1 || code2; ++iterations) {
        if ((code1 & code2) || iterations > 8) {
            return false;
        }
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        Wide x = 0, y = 0;
        const Wide dx = static_cast<Wide>(x2) - x1;
        const Wide dy = static_cast<Wide>(y2) - y1;
        if (code & kCodeTop) {
            y = recty1;
            x = x1 + scale(dx, y - y1, dy);
        } else if (code & kCodeBottom) {
            y = recty2;
            x = x1 + scale(dx, y - y1, dy);
        } else if (code & kCodeLeft) {
            x = rectx1;
            y = y1 + scale(dy, x - x1, dx);
        } else {
            x = rectx2;
            y = y1 + scale(dy, x - x1, dx);
        }
        if (first) {
            x1 = static_cast<T>(x);
            y1 = static_cast<T>(y);
            code1 = outcode(x1, y1);
        } else {
            x2 = static_cast<T>(x);
            y2 = static_cast<T>(y);
            code2 = outcode(x2, y2);
        }
    }
    return true;
}

} // namespace vyn::rect

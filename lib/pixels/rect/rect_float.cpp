// Float rectangles: a rectangle covers x <= px <= x + w (edges included) and is empty only
// when w < 0 or h < 0, so a rectangle of width 0 is a line.
#include "VYN_internal.h"

#include "pixels/rect/rect_guard.h"

using namespace vyn::rect;

namespace {

inline bool Empty(const VYN_FRect *r)
{
    return r->w < 0.0f || r->h < 0.0f;
}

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

struct Span {
    float left, top, right, bottom;
};

Span Intersect(const VYN_FRect *A, const VYN_FRect *B)
{
    return Span{ VYN_max(A->x, B->x), VYN_max(A->y, B->y), VYN_min(A->x + A->w, B->x + B->w),
                 VYN_min(A->y + A->h, B->y + B->h) };
}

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
    if (Empty(A)) {
        if (Empty(B)) {
            VYN_zerop(result);
        } else {
            *result = *B;
        }
        return true;
    }
    if (Empty(B)) {
        *result = *A;
        return true;
    }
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

    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    if (clip) {
        if (Empty(clip)) {
            return false;
        }
        const float clip_right = clip->x + clip->w;
        const float clip_bottom = clip->y + clip->h;
        bool added = false;
        for (int i = 0; i < count; ++i) {
            const float x = points[i].x;
            const float y = points[i].y;
            if (x < clip->x || x > clip_right || y < clip->y || y > clip_bottom) {
                continue;
            }
            if (!added) {
                if (!result) {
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
        if (!added) {
            return false;
        }
    } else {
        if (!result) {
            return true;
        }
        minx = maxx = points[0].x;
        miny = maxy = points[0].y;
        for (int i = 1; i < count; ++i) {
            minx = VYN_min(minx, points[i].x);
            maxx = VYN_max(maxx, points[i].x);
            miny = VYN_min(miny, points[i].y);
            maxy = VYN_max(maxy, points[i].y);
        }
    }
    result->x = minx;
    result->y = miny;
    result->w = maxx - minx;
    result->h = maxy - miny;
    return true;
}

bool VYN_GetRectAndLineIntersectionFloat(const VYN_FRect *rect, float *X1, float *Y1, float *X2, float *Y2)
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
    if (!CheckFloatRect(rect)) {
        return false;
    }
    if (Empty(rect)) {
        return false;
    }

    float x1 = *X1, y1 = *Y1, x2 = *X2, y2 = *Y2;
    const float rectx1 = rect->x;
    const float recty1 = rect->y;
    const float rectx2 = rect->x + rect->w;
    const float recty2 = rect->y + rect->h;

    if (x1 >= rectx1 && x1 <= rectx2 && x2 >= rectx1 && x2 <= rectx2 && y1 >= recty1 && y1 <= recty2 &&
        y2 >= recty1 && y2 <= recty2) {
        return true;
    }
    if ((x1 < rectx1 && x2 < rectx1) || (x1 > rectx2 && x2 > rectx2) || (y1 < recty1 && y2 < recty1) ||
        (y1 > recty2 && y2 > recty2)) {
        return false;
    }
    if (y1 == y2) {
        *X1 = VYN_clamp(x1, rectx1, rectx2);
        *X2 = VYN_clamp(x2, rectx1, rectx2);
        return true;
    }
    if (x1 == x2) {
        *Y1 = VYN_clamp(y1, recty1, recty2);
        *Y2 = VYN_clamp(y2, recty1, recty2);
        return true;
    }

    // Cohen-Sutherland in double precision; the cap only guards against a rounding cycle.
    int code1 = Outcode(rect, x1, y1);
    int code2 = Outcode(rect, x2, y2);
    for (int iterations = 0; code1 || code2; ++iterations) {
        if ((code1 & code2) || iterations > 8) {
            return false;
        }
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        double x = 0, y = 0;
        const double dx = static_cast<double>(x2) - x1;
        const double dy = static_cast<double>(y2) - y1;
        if (code & kCodeTop) {
            y = recty1;
            x = x1 + dx * (y - y1) / dy;
        } else if (code & kCodeBottom) {
            y = recty2;
            x = x1 + dx * (y - y1) / dy;
        } else if (code & kCodeLeft) {
            x = rectx1;
            y = y1 + dy * (x - x1) / dx;
        } else {
            x = rectx2;
            y = y1 + dy * (x - x1) / dx;
        }
        if (first) {
            x1 = static_cast<float>(x);
            y1 = static_cast<float>(y);
            code1 = Outcode(rect, x1, y1);
        } else {
            x2 = static_cast<float>(x);
            y2 = static_cast<float>(y);
            code2 = Outcode(rect, x2, y2);
        }
    }
    *X1 = x1;
    *Y1 = y1;
    *X2 = x2;
    *Y2 = y2;
    return true;
}

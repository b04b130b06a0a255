/*
 * Turns a polyline into drawable pieces in two ways. RasterizeLinesAsPoints emits scaled
 * rectangles for horizontal and vertical segments and unscaled pixels for diagonals, taking care
 * that shared joints are not drawn twice. BuildLineGeometry instead emits scaled vertices and
 * triangle indices, with a square on the points and a hull between neighbours. Both append to the
 * caller's output, and a failure part-way leaves what was already added.
 */
#include "VYN_internal.h"
#include "render_draw_internal.h"

namespace vyn::draw {

namespace {

bool SameXY(const VYN_FPoint &a, const VYN_FPoint &b) { return a.x == b.x && a.y == b.y; }

// Pixels of one integer segment, Bresenham stepping from (x0, y0); `count` pixels.
bool PushBresenham(int x0, int y0, int x1, int y1, int count, Scratch<VYN_FPoint> *out)
{
    // Reserving first means the pushes in the loop cannot fail, so their results are not checked.
    if (!out->reserve(out->size() + count)) {
        return false;
    }
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const int step_x = x0 < x1 ? 1 : -1;
    const int step_y = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    for (int i = 0; i < count; ++i) {
        out->push(VYN_FPoint{(float)x, (float)y});
        // Both tests use the same e2, so one pass can step in x and y together. From (0, 0) to (4,
        // 2) with count 4 the pixels are (0, 0), (1, 0), (2, 1) and (3, 1); a fifth would be the
        // end point.
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += step_x;
        }
        if (e2 < dx) {
            err += dx;
            y += step_y;
        }
    }
    return true;
}

} // namespace

bool RasterizeLinesAsPoints(const VYN_FPoint *points, int count, float sx, float sy, int clip_w, int clip_h,
                            int max_pixels, LineRaster *out)
{
    // In a closed polyline the first segment already covers the shared point, so the final segment
    // may leave it out. A single point has no segments and adds nothing.
    const bool closed = count > 1 && SameXY(points[0], points[count - 1]);
    bool emitted = false;
    for (int i = 0; i + 1 < count; ++i) {
        const VYN_FPoint &a = points[i];
        const VYN_FPoint &b = points[i + 1];
        const bool final_segment = i + 2 == count;
        // Repeated points add nothing, except in the final segment, which may still have to draw
        // the end point.
        if (SameXY(a, b) && !final_segment) {
            continue;
        }
        // The end is included if the line is open, or if nothing has been emitted yet. The second
        // case covers a polyline whose points are all equal: it becomes one rectangle of a single
        // scaled pixel.
        const bool last = final_segment && (!emitted || !closed);
        const float extra = last ? 1.0f : 0.0f;
        if (a.x == b.x) {
            VYN_FRect r;
            r.x = a.x * sx;
            r.y = (a.y < b.y ? a.y : b.y) * sy;
            r.w = sx;
            // From (3, 2) down to (3, 6) at scale 2, not last, this gives {6, 4, 2, 8}, rows 2 to
            // 5. Going up instead, the shift below moves the top to 6, which covers rows 3 to 6.
            r.h = (VYN_fabsf(b.y - a.y) + extra) * sy;
            if (!last && a.y > b.y) {
                r.y += sy;  // start included, end excluded when running upwards
            }
            if (!out->rects.push(r)) {
                return false;
            }
        } else if (a.y == b.y) {
            VYN_FRect r;
            r.x = (a.x < b.x ? a.x : b.x) * sx;
            r.y = a.y * sy;
            r.w = (VYN_fabsf(b.x - a.x) + extra) * sx;
            r.h = sy;
            // Same shift for a segment running left: it drops the end, now the leftmost pixel, and
            // keeps the start.
            if (!last && a.x > b.x) {
                r.x += sx;
            }
            if (!out->rects.push(r)) {
                return false;
            }
        } else {
            int x0 = (int)VYN_lroundf(a.x), y0 = (int)VYN_lroundf(a.y);
            int x1 = (int)VYN_lroundf(b.x), y1 = (int)VYN_lroundf(b.y);
            const VYN_Rect clip = {0, 0, clip_w, clip_h};
            // Clipping moves the end points in place, so the length limit applies to the clipped
            // part only.
            if (VYN_GetRectAndLineIntersection(&clip, &x0, &y0, &x1, &y1)) {
                const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
                const int dy = y1 > y0 ? y1 - y0 : y0 - y1;
                // Bresenham advances one pixel along the longer axis per step, so that axis gives
                // the count without the end point.
                const int pixels = (dx > dy ? dx : dy) + (last ? 1 : 0);
                if (pixels > max_pixels) {
                    return VYN_SetError("Line too long (tried to draw %d pixels, max %d)", pixels, max_pixels);
                }
                if (!PushBresenham(x0, y0, x1, y1, pixels, &out->points)) {
                    return false;
                }
            }
        }
        // Set even if clipping removed the whole segment.
        emitted = true;
    }
    return true;
}

namespace {

enum Corner { kTL = 0, kTR = 1, kBR = 2, kBL = 3 };

// Splits a convex ring of n corners into n - 2 triangles that share ring[0]: corners 0, 1, 2, 3
// give 0-1-2 and 0-2-3.
bool PushFan(const int *ring, int n, Scratch<int, 48> *indices)
{
    for (int k = 1; k + 1 < n; ++k) {
        if (!indices->push(ring[0]) || !indices->push(ring[k]) || !indices->push(ring[k + 1])) {
            return false;
        }
    }
    return true;
}

} // namespace

bool BuildLineGeometry(const VYN_FPoint *points, int count, float sx, float sy, LineGeometry *out)
{
    if (count <= 0) {
        return true;
    }
    if (!out->xy.reserve(count * 8)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const float x = points[i].x * sx, y = points[i].y * sy;
        // Corner order must match the Corner enum, because the indices below are formed as 4 * i
        // plus a corner. Point (5, 4) at scale 2 gives (10, 8), (12, 8), (12, 10), (10, 10).
        const float corners[8] = {x, y, x + sx, y, x + sx, y + sy, x, y + sy};
        for (float c : corners) {
            out->xy.push(c);
        }
    }
    const bool closed = count > 1 && SameXY(points[0], points[count - 1]);
    for (int i = 0; i < count; ++i) {
        const int v = 4 * i;
        if (!(i == 0 && closed)) {  // a closed polyline's first square is its last one too
            const int square[4] = {v + kTL, v + kTR, v + kBR, v + kBL};
            if (!PushFan(square, 4, &out->indices)) {
                return false;
            }
        }
        if (i + 1 == count) {
            break;
        }
        const VYN_FPoint &a = points[i];
        const VYN_FPoint &b = points[i + 1];
        const int va = 4 * i, vb = 4 * (i + 1);
        // Spans from the left square's left side to the right square's right side. Two equal
        // points also come here and simply cover their square again.
        if (a.y == b.y) {
            const int l = a.x <= b.x ? va : vb, r = a.x <= b.x ? vb : va;
            const int quad[4] = {l + kTL, r + kTR, r + kBR, l + kBL};
            if (!PushFan(quad, 4, &out->indices)) {
                return false;
            }
        } else if (a.x == b.x) {
            const int t = a.y <= b.y ? va : vb, btm = a.y <= b.y ? vb : va;
            const int quad[4] = {t + kTL, t + kTR, btm + kBR, btm + kBL};
            if (!PushFan(quad, 4, &out->indices)) {
                return false;
            }
        } else {
            // Outer corners of the hull, by which square lies left and whether it is higher.
            const int l = a.x < b.x ? va : vb, r = a.x < b.x ? vb : va;
            const VYN_FPoint &pl = a.x < b.x ? a : b, &pr = a.x < b.x ? b : a;
            // y grows downwards, so this is a line falling to the right. Points (0, 0) and (2, 3)
            // at scale 1 give the hull (0, 0), (1, 0), (3, 3), (3, 4), (2, 4), (0, 1).
            if (pl.y < pr.y) {
                const int hex[6] = {l + kTL, l + kTR, r + kTR, r + kBR, r + kBL, l + kBL};
                if (!PushFan(hex, 6, &out->indices)) {
                    return false;
                }
            } else {
                // Rising to the right, the hull uses the opposite corners: (0, 3) and (2, 0) give
                // (0, 4), (0, 3), (2, 0), (3, 0), (3, 1), (1, 4).
                const int hex[6] = {l + kBL, l + kTL, r + kTL, r + kTR, r + kBR, l + kBR};
                if (!PushFan(hex, 6, &out->indices)) {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace vyn::draw

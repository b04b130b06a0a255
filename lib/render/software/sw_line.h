// Segment rasterisation shared by the plain and blended line primitives: clipping, the
// end-point rule and the polyline's closing point.
#pragma once

#include "VYN_rect.h"

namespace vyn::sw {

// Pixels of one segment already clipped to the surface: `plot(x, y)` per pixel and
// `hline(x0, x1, y)` for horizontal runs (x0 <= x1, both inclusive).
template <class Plot, class HLine>
void WalkSegment(int x1, int y1, int x2, int y2, bool draw_end, Plot &&plot, HLine &&hline)
{
    const int dx = x2 - x1, dy = y2 - y1;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int n = (adx > ady ? adx : ady) + (draw_end ? 1 : 0);
    if (n <= 0) return;
    if (dy == 0) {
        // A run: the excluded end is the last pixel in the direction of travel.
        if (dx >= 0) hline(x1, x1 + n - 1, y1);
        else hline(x1 - n + 1, x1, y1);
        return;
    }
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : -1;
    if (dx == 0 || adx == ady) {
        int x = x1, y = y1;
        for (int i = 0; i < n; ++i, x += sx, y += sy) plot(x, y);
        return;
    }
    // Bresenham over the major axis.
    int x = x1, y = y1;
    if (adx > ady) {
        int err = 2 * ady - adx;
        for (int i = 0; i < n; ++i) {
            plot(x, y);
            if (err > 0) {
                y += sy;
                err -= 2 * adx;
            }
            err += 2 * ady;
            x += sx;
        }
    } else {
        int err = 2 * adx - ady;
        for (int i = 0; i < n; ++i) {
            plot(x, y);
            if (err > 0) {
                x += sx;
                err -= 2 * ady;
            }
            err += 2 * adx;
            y += sy;
        }
    }
}

// Clips the segment to `clip` and walks it. The end point is drawn only when the clipped
// segment is a single point or its end was clipped away. Returns whether the end was drawn.
template <class Plot, class HLine>
bool ClipAndWalk(const VYN_Rect &clip, int x1, int y1, int x2, int y2, Plot &&plot, HLine &&hline)
{
    const int ox2 = x2, oy2 = y2;
    if (!VYN_GetRectAndLineIntersection(&clip, &x1, &y1, &x2, &y2)) return false;
    const bool draw_end = (x1 == x2 && y1 == y2) || x2 != ox2 || y2 != oy2;
    WalkSegment(x1, y1, x2, y2, draw_end, plot, hline);
    return draw_end && x2 == ox2 && y2 == oy2;
}

inline bool InClip(const VYN_Rect &clip, int x, int y)
{
    return x >= clip.x && y >= clip.y && x - clip.x < clip.w && y - clip.y < clip.h;
}

// A polyline: every segment, then its last point unless that equals the first (a closed
// outline) or the final segment already drew it.
template <class Plot, class HLine>
void WalkPolyline(const VYN_Rect &clip, const VYN_Point *points, int count, Plot &&plot, HLine &&hline)
{
    bool end_drawn = false;
    for (int i = 1; i < count; ++i) {
        end_drawn = ClipAndWalk(clip, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, plot, hline);
    }
    const VYN_Point &first = points[0], &last = points[count - 1];
    if ((first.x != last.x || first.y != last.y) && !end_drawn && InClip(clip, last.x, last.y)) {
        plot(last.x, last.y);
    }
}

} // namespace vyn::sw

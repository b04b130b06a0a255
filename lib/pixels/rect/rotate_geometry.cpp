// Destination rectangle and exact trigonometry of a rotation about a centre point.
#include "VYN_internal.h"

#include "pixels/rect/rect_internal.h"

void VYN_GetRotatedRect(int w, int h, const VYN_FPoint *center, double angle, VYN_Rect *rect_dest,
                        double *cangle, double *sangle)
{
    const double cx = center ? center->x : w / 2.0;
    const double cy = center ? center->y : h / 2.0;

    // Quarter turns get exact cosine and sine so their pixels are copied, not resampled.
    double a = VYN_fmod(angle, 360.0);
    if (a < 0.0) {
        a += 360.0;
    }
    int quarter = -1;
    double c, s;
    if (VYN_fmod(a, 90.0) == 0.0) {
        quarter = static_cast<int>(a / 90.0) % 4;
        static constexpr double kCos[4] = { 1.0, 0.0, -1.0, 0.0 };
        static constexpr double kSin[4] = { 0.0, 1.0, 0.0, -1.0 };
        c = kCos[quarter];
        s = kSin[quarter];
    } else {
        const double radians = a * (VYN_PI_D / 180.0);
        c = VYN_cos(radians);
        s = VYN_sin(radians);
    }

    // Rotate the pixel-centre corners; x' = c dx - s dy + cx, y' = s dx + c dy + cy.
    const double xs[2] = { 0.5 - cx, w - 0.5 - cx };
    const double ys[2] = { 0.5 - cy, h - 0.5 - cy };
    double minx = 0, maxx = 0, miny = 0, maxy = 0;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i & 1];
        const double dy = ys[i >> 1];
        const double x = c * dx - s * dy + cx;
        const double y = s * dx + c * dy + cy;
        if (i == 0) {
            minx = maxx = x;
            miny = maxy = y;
        } else {
            minx = VYN_min(minx, x);
            maxx = VYN_max(maxx, x);
            miny = VYN_min(miny, y);
            maxy = VYN_max(maxy, y);
        }
    }
    rect_dest->x = static_cast<int>(VYN_floor(minx));
    rect_dest->y = static_cast<int>(VYN_floor(miny));
    if (quarter >= 0) {
        const bool odd = (quarter & 1) != 0;
        rect_dest->w = odd ? h : w;
        rect_dest->h = odd ? w : h;
    } else {
        rect_dest->w = static_cast<int>(VYN_ceil(maxx) - VYN_floor(minx));
        rect_dest->h = static_cast<int>(VYN_ceil(maxy) - VYN_floor(miny));
    }
    *cangle = c;
    *sangle = -s;
}

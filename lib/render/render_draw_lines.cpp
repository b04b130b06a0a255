/*
 * Draws a connected strip of lines by one of three routes: a native line command, points plus
 * filled rectangles, or triangles. The single-line call is a strip of two points. The strip call
 * validates its input, then chooses from the view's presentation mode, the renderer's line method
 * and the current scale.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

namespace {

bool LinesAsPoints(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    const RenderView *view = renderer->view;
    const int longest = view->pixel_w > view->pixel_h ? view->pixel_w : view->pixel_h;
    LineRaster raster;
    if (!RasterizeLinesAsPoints(points, count, view->current_scale.x, view->current_scale.y,
                                view->pixel_viewport.w, view->pixel_viewport.h, 4 * longest, &raster)) {
        return false;
    }
    // The two outputs differ in units: points go to a call that applies the scale itself,
    // rectangles to one that expects it already applied.
    if (!DrawPointsUnchecked(renderer, raster.points.data(), raster.points.size())) {
        return false;
    }
    return FillRectsScaled(renderer, raster.rects.data(), raster.rects.size());
}

bool LinesAsGeometry(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    const RenderView *view = renderer->view;
    LineGeometry geometry;
    if (!BuildLineGeometry(points, count, view->current_scale.x, view->current_scale.y, &geometry)) {
        return false;
    }
    // The scale went into building the geometry, so 1.0 is passed here; the view's scale would
    // apply it twice. Colour stride 0 makes each vertex read the one draw colour. Four vertices
    // per point: 3 points give 12.
    return QueueCmdGeometry(renderer, nullptr, geometry.xy.data(), 2 * (int)sizeof(float), &renderer->color, 0,
                            nullptr, 0, 4 * count, geometry.indices.data(), geometry.indices.size(), 4, 1.0f, 1.0f,
                            VYN_TEXTURE_ADDRESS_CLAMP, VYN_TEXTURE_ADDRESS_CLAMP);
}

} // namespace

bool VYN_RenderLine(VYN_Renderer *renderer, float x1, float y1, float x2, float y2)
{
    const VYN_FPoint points[2] = {{x1, y1}, {x2, y2}};
    return VYN_RenderLines(renderer, points, 2);
}

bool VYN_RenderLines(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!points) {
        return VYN_SetInvalidParamError("VYN_RenderLines(): points");
    }
    if (count < 2) {
        return true;
    }
    const RenderView *view = renderer->view;
    // Presentation scaling would widen native lines unevenly: squares keep their shape.
    if (view->logical_presentation_mode != VYN_LOGICAL_PRESENTATION_DISABLED) {
        return LinesAsGeometry(renderer, points, count);
    }
    switch (renderer->line_method) {
    case 1:
        // The native command gets the points as they are, with no scale, so it is used only at
        // scale 1.
        if (view->current_scale.x == 1.0f && view->current_scale.y == 1.0f) {
            return QueueCmdDrawLines(renderer, points, count);
        }
        return LinesAsPoints(renderer, points, count);
    case 2:
        return LinesAsGeometry(renderer, points, count);
    default:
        return LinesAsPoints(renderer, points, count);
    }
}

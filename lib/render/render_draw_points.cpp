/*
 * Clears the target and draws points, filled rectangles and rectangle outlines. Singular calls
 * become one-element or five-point arrays for the plural ones, which do the validation. Fills are
 * scaled here before queuing, while points and outlines are passed on in render units.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

bool VYN_RenderClear(VYN_Renderer *renderer)
{
    return VYN_CheckRenderer(renderer) && QueueCmdClear(renderer);
}

bool VYN_RenderPoint(VYN_Renderer *renderer, float x, float y)
{
    const VYN_FPoint p = {x, y};
    return VYN_RenderPoints(renderer, &p, 1);
}

bool VYN_RenderPoints(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!points) {
        return VYN_SetInvalidParamError("VYN_RenderPoints(): points");
    }
    return DrawPointsUnchecked(renderer, points, count);
}

bool VYN_RenderFillRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!rects) {
        return VYN_SetInvalidParamError("VYN_RenderFillRects(): rects");
    }
    if (count <= 0) {
        return true;
    }
    Scratch<VYN_FRect> scaled;
    if (!scaled.reserve(count)) {
        return false;
    }
    const VYN_FPoint s = renderer->view->current_scale;
    for (int i = 0; i < count; ++i) {
        // FillRectsScaled applies no scale of its own. At scale 2 by 3, {1, 1, 4, 4} becomes {2,
        // 3, 8, 12}.
        scaled.push(VYN_FRect{rects[i].x * s.x, rects[i].y * s.y, rects[i].w * s.x, rects[i].h * s.y});
    }
    return FillRectsScaled(renderer, scaled.data(), count);
}

bool VYN_RenderFillRect(VYN_Renderer *renderer, const VYN_FRect *rect)
{
    // The check comes first because the viewport lookup for a null rectangle needs a valid
    // renderer.
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const VYN_FRect r = DestinationOrViewport(renderer, rect);
    return VYN_RenderFillRects(renderer, &r, 1);
}

bool VYN_RenderRect(VYN_Renderer *renderer, const VYN_FRect *rect)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const VYN_FRect r = DestinationOrViewport(renderer, rect);
    // The outline runs through the last covered pixel, not the edge after it: x 10 and width 5
    // give right 14, so columns 10 to 14 are drawn. The fifth point repeats the first to close the
    // loop.
    const float right = r.x + r.w - 1.0f, bottom = r.y + r.h - 1.0f;
    const VYN_FPoint outline[5] = {{r.x, r.y}, {right, r.y}, {right, bottom}, {r.x, bottom}, {r.x, r.y}};
    return VYN_RenderLines(renderer, outline, 5);
}

bool VYN_RenderRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!rects) {
        return VYN_SetInvalidParamError("VYN_RenderRects(): rects");
    }
    // The first failure ends the loop; outlines before it stay queued. A count of zero or less
    // draws nothing and succeeds.
    for (int i = 0; i < count; ++i) {
        if (!VYN_RenderRect(renderer, &rects[i])) {
            return false;
        }
    }
    return true;
}

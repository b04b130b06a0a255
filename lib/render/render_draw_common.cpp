/*
 * Supports the exported drawing calls with texture checks, default rectangles and a fallback from
 * simple shapes to triangles. Points drawn under a scale other than 1 become rectangles and go on
 * to FillRectsScaled, which queues them directly if the renderer has QueueFillRects and otherwise
 * builds indexed quads. Scale must be applied before FillRectsScaled, since nothing after that
 * point multiplies by it again.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

namespace vyn::draw {

bool CheckDrawTexture(VYN_Renderer *renderer, VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (texture->renderer != renderer) {
        return VYN_SetError("Texture was not created with this renderer");
    }
    return true;
}

bool ClipSourceRect(const VYN_Texture *texture, const VYN_FRect *srcrect, VYN_FRect *out)
{
    const VYN_FRect full = {0.0f, 0.0f, (float)texture->w, (float)texture->h};
    if (!srcrect) {
        *out = full;
        return true;
    }
    // A 64x64 texture with srcrect {-8, 0, 16, 16} leaves {0, 0, 8, 16}.
    return VYN_GetRectIntersectionFloat(srcrect, &full, out);
}

VYN_FRect DestinationOrViewport(VYN_Renderer *renderer, const VYN_FRect *dstrect)
{
    if (dstrect) {
        return *dstrect;
    }
    VYN_FRect r;
    VYN_GetRenderViewportInCurrentUnits(renderer, &r);
    return r;
}

bool FillRectsScaled(VYN_Renderer *renderer, const VYN_FRect *rects, int count)
{
    if (count <= 0) {
        return true;
    }
    if (renderer->QueueFillRects) {
        return QueueCmdFillRects(renderer, rects, count);
    }
    // Keeps 8 * count within int: at the limit it is 1 << 29, which is also a capacity Scratch can
    // still reach by doubling.
    if (count > (1 << 26)) {
        return VYN_OutOfMemory();
    }
    Scratch<float, 8 * 4> xy;
    Scratch<int, 6 * 4> indices;
    if (!xy.reserve(8 * count) || !indices.reserve(6 * count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const VYN_FRect &r = rects[i];
        const float corners[8] = {r.x, r.y, r.x + r.w, r.y, r.x + r.w, r.y + r.h, r.x, r.y + r.h};
        for (float c : corners) {
            xy.push(c);
        }
        // Rectangle i owns vertices 4i to 4i + 3, so the third one (i = 2) refers to 8 through 11.
        for (int k : kQuadIndices) {
            indices.push(4 * i + k);
        }
    }
    // Colour stride 0 makes every vertex read the one draw colour, and scale 1 avoids scaling the
    // rectangles twice.
    return QueueCmdGeometry(renderer, nullptr, xy.data(), 2 * (int)sizeof(float), &renderer->color, 0, nullptr, 0,
                            4 * count, indices.data(), 6 * count, 4, 1.0f, 1.0f, VYN_TEXTURE_ADDRESS_CLAMP,
                            VYN_TEXTURE_ADDRESS_CLAMP);
}

bool DrawPointsUnchecked(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    if (count <= 0) {
        return true;
    }
    const VYN_FPoint scale = renderer->view->current_scale;
    if (scale.x == 1.0f && scale.y == 1.0f) {
        return QueueCmdDrawPoints(renderer, points, count);
    }
    Scratch<VYN_FRect> rects;
    if (!rects.reserve(count)) {
        return false;
    }
    // With scale (2, 3), point (5, 4) becomes {10, 12, 2, 3}.
    for (int i = 0; i < count; ++i) {
        rects.push(VYN_FRect{points[i].x * scale.x, points[i].y * scale.y, scale.x, scale.y});
    }
    return FillRectsScaled(renderer, rects.data(), count);
}

} // namespace vyn::draw

/*
 * Draws a texture straight, rotated and flipped, mapped onto a parallelogram, or tiled. The public
 * calls validate, clip the source, fill in defaults for missing arguments and prepare the native
 * texture; the CopyNative functions then expect all this to be done. Those use the backend's copy
 * commands where present and otherwise build a four-corner quad for the geometry command. Quads
 * share one corner order, top-left, top-right, bottom-right, bottom-left, which positions, texture
 * coordinates and the index list must all follow.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

namespace {

// Texture coordinates of the source corners, in quad order.
void QuadTexcoords(const VYN_Texture *texture, const VYN_FRect &src, float uv[8])
{
    // Texels are divided by the texture size: x 16 and width 32 on a texture 64 wide give u from
    // 0.25 to 0.75.
    const float minu = src.x / (float)texture->w, maxu = (src.x + src.w) / (float)texture->w;
    const float minv = src.y / (float)texture->h, maxv = (src.y + src.h) / (float)texture->h;
    const float v[8] = {minu, minv, maxu, minv, maxu, maxv, minu, maxv};
    VYN_memcpy(uv, v, sizeof(v));
}

// Positions are in render units, as the view's scale is passed along with them. Colour stride 0
// applies the texture's one colour to all four corners.
bool QueueTexturedQuad(VYN_Renderer *renderer, VYN_Texture *native, const float xy[8], const float uv[8],
                       VYN_TextureAddressMode mode)
{
    const VYN_FPoint scale = renderer->view->current_scale;
    return QueueCmdGeometry(renderer, native, xy, 2 * (int)sizeof(float), &native->color, 0, uv,
                            2 * (int)sizeof(float), 4, kQuadIndices, 6, 4, scale.x, scale.y, mode, mode);
}

// Rotation can be done by the extended copy or by geometry, so the error is set only when the
// backend has neither.
bool CanCopyEx(VYN_Renderer *renderer)
{
    if (!renderer->QueueCopyEx && !renderer->QueueGeometry) {
        return VYN_SetError("Renderer does not support RenderCopyEx");
    }
    return true;
}

} // namespace

namespace vyn::draw {

bool CopyNative(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, const VYN_FRect &dst)
{
    const VYN_FPoint scale = renderer->view->current_scale;
    if (renderer->QueueCopy) {
        // The plain copy command has no scale argument, so the destination is scaled here. The
        // quad below must stay unscaled, because QueueTexturedQuad passes the scale on.
        const VYN_FRect scaled = {dst.x * scale.x, dst.y * scale.y, dst.w * scale.x, dst.h * scale.y};
        return QueueCmdCopy(renderer, native, &src, &scaled);
    }
    const float xy[8] = {dst.x, dst.y, dst.x + dst.w, dst.y, dst.x + dst.w, dst.y + dst.h, dst.x, dst.y + dst.h};
    float uv[8];
    QuadTexcoords(native, src, uv);
    return QueueTexturedQuad(renderer, native, xy, uv, VYN_TEXTURE_ADDRESS_CLAMP);
}

bool CopyNativeRotated(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, const VYN_FRect &dst,
                       double angle, const VYN_FPoint &center, VYN_FlipMode flip)
{
    const VYN_FPoint scale = renderer->view->current_scale;
    if (renderer->QueueCopyEx) {
        // Unlike the plain copy, this command takes the unscaled destination and the scale
        // separately, which lets the backend rotate before it scales.
        return QueueCmdCopyEx(renderer, native, &src, &dst, angle, &center, flip, scale.x, scale.y);
    }
    float left = dst.x, right = dst.x + dst.w, top = dst.y, bottom = dst.y + dst.h;
    // A flip swaps the edges and leaves the texture coordinates alone. With x 10 and width 20,
    // left becomes 30 and right 10, so the source's left column lands on the right side.
    if (flip & VYN_FLIP_HORIZONTAL) {
        const float t = left;
        left = right;
        right = t;
    }
    if (flip & VYN_FLIP_VERTICAL) {
        const float t = top;
        top = bottom;
        bottom = t;
    }
    const float radians = (float)(angle * VYN_PI_D / 180.0);
    const float s = VYN_sinf(radians), c = VYN_cosf(radians);
    // The pivot is measured from the unflipped destination, so a flip does not move it.
    const float cx = dst.x + center.x, cy = dst.y + center.y;
    const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
    float xy[8];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[2 * i] - cx, dy = corners[2 * i + 1] - cy;
        // With y growing downwards, a positive angle turns clockwise: at 90 degrees a corner 1 to
        // the right of the pivot ends up 1 below it.
        xy[2 * i] = cx + dx * c - dy * s;
        xy[2 * i + 1] = cy + dx * s + dy * c;
    }
    float uv[8];
    QuadTexcoords(native, src, uv);
    return QueueTexturedQuad(renderer, native, xy, uv, VYN_TEXTURE_ADDRESS_CLAMP);
}

bool CopyNativeTiled(VYN_Renderer *renderer, VYN_Texture *native, const VYN_FRect &src, bool whole_source,
                     float scale, const VYN_FRect &dst)
{
    const bool can_wrap = !renderer->npot_texture_wrap_unsupported ||
                          (IsPowerOfTwo(native->w) && IsPowerOfTwo(native->h));
    // Wrapping repeats the whole texture, so a partial source cannot use it. The same goes for a
    // texture whose sides are not powers of two when the backend cannot wrap those. The software
    // renderer takes the tile loop below.
    if (!renderer->software && whole_source && can_wrap) {
        // One quad whose texture coordinates repeat the texture.
        const float tw = (float)native->w, th = (float)native->h;
        const float minu = src.x / tw, minv = src.y / th;
        // The range spans as many repeats as fit. A full texture 32 wide at scale 2 makes tiles of
        // 64, so a destination 160 wide gives 2.5 repeats and maxu is minu + 2.5.
        const float maxu = minu + dst.w / (src.w * scale) * src.w / tw;
        const float maxv = minv + dst.h / (src.h * scale) * src.h / th;
        const float xy[8] = {dst.x, dst.y, dst.x + dst.w, dst.y, dst.x + dst.w, dst.y + dst.h, dst.x, dst.y + dst.h};
        const float uv[8] = {minu, minv, maxu, minv, maxu, maxv, minu, maxv};
        return QueueTexturedQuad(renderer, native, xy, uv, VYN_TEXTURE_ADDRESS_WRAP);
    }
    // Each piece becomes its own copy, so the number of commands grows with the number of tiles.
    return ForEachTile(src, scale, dst,
                       [&](const CopyPiece &piece) { return CopyNative(renderer, native, piece.src, piece.dst); });
}

} // namespace vyn::draw

bool VYN_RenderTexture(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect,
                       const VYN_FRect *dstrect)
{
    if (!VYN_CheckRenderer(renderer) || !CheckDrawTexture(renderer, texture)) {
        return false;
    }
    VYN_FRect src;
    if (!ClipSourceRect(texture, srcrect, &src)) {
        return true;
    }
    // Clipping changed only the source; what is left of it is stretched over the full destination.
    const VYN_FRect dst = DestinationOrViewport(renderer, dstrect);
    VYN_Texture *native = VYN_PrepareTextureDraw(texture);
    return native && CopyNative(renderer, native, src, dst);
}

bool VYN_RenderTextureRotated(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect,
                              const VYN_FRect *dstrect, double angle, const VYN_FPoint *center, VYN_FlipMode flip)
{
    if (!VYN_CheckRenderer(renderer) || !CheckDrawTexture(renderer, texture)) {
        return false;
    }
    // Whole turns such as 0, 360 or -720 without a flip are plain copies. Testing this before
    // CanCopyEx lets them work on a backend that cannot rotate.
    if (flip == VYN_FLIP_NONE && VYN_fmod(angle, 360.0) == 0.0) {
        return VYN_RenderTexture(renderer, texture, srcrect, dstrect);
    }
    if (!CanCopyEx(renderer)) {
        return false;
    }
    VYN_FRect src;
    if (!ClipSourceRect(texture, srcrect, &src)) {
        return true;
    }
    const VYN_FRect dst = DestinationOrViewport(renderer, dstrect);
    // The default pivot is the middle of the destination, relative to its top-left corner.
    const VYN_FPoint c = center ? *center : VYN_FPoint{dst.w / 2.0f, dst.h / 2.0f};
    VYN_Texture *native = VYN_PrepareTextureDraw(texture);
    return native && CopyNativeRotated(renderer, native, src, dst, angle, c, flip);
}

bool VYN_RenderTextureAffine(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect,
                             const VYN_FPoint *origin, const VYN_FPoint *right, const VYN_FPoint *down)
{
    if (!VYN_CheckRenderer(renderer) || !CheckDrawTexture(renderer, texture) || !CanCopyEx(renderer)) {
        return false;
    }
    VYN_FRect src;
    if (!ClipSourceRect(texture, srcrect, &src)) {
        return true;
    }
    VYN_FRect viewport;
    VYN_GetRenderViewportInCurrentUnits(renderer, &viewport);
    // Each missing point falls back on its own to a viewport corner, even if the others are given.
    const VYN_FPoint o = origin ? *origin : VYN_FPoint{0.0f, 0.0f};
    const VYN_FPoint r = right ? *right : VYN_FPoint{viewport.w, 0.0f};
    const VYN_FPoint d = down ? *down : VYN_FPoint{0.0f, viewport.h};
    VYN_FPoint fourth;
    if (!origin && !right && !down) {
        fourth = VYN_FPoint{viewport.w, viewport.h};
    } else {
        // The fourth corner completes the parallelogram: origin (10, 10), right (30, 10) and down
        // (10, 50) give (30, 50).
        fourth = VYN_FPoint{r.x + d.x - o.x, r.y + d.y - o.y};
    }
    VYN_Texture *native = VYN_PrepareTextureDraw(texture);
    if (!native) {
        return false;
    }
    // The computed corner goes third, before down, to match the quad order; swapping the two would
    // cross the edges.
    const float xy[8] = {o.x, o.y, r.x, r.y, fourth.x, fourth.y, d.x, d.y};
    float uv[8];
    QuadTexcoords(native, src, uv);
    return QueueTexturedQuad(renderer, native, xy, uv, VYN_TEXTURE_ADDRESS_CLAMP);
}

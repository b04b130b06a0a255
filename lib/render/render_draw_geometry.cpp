/*
 * Validates triangle lists, settles how texture coordinates outside the texture are treated, and
 * passes the result to the renderer. VYN_RenderGeometry only splits an interleaved vertex array
 * into strided pointers and calls VYN_RenderGeometryRaw, where the remaining work happens. There
 * the order is argument checks, address modes, index bounds, texture preparation, then one of two
 * output paths.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

bool VYN_RenderGeometryRaw(VYN_Renderer *renderer, VYN_Texture *texture, const float *xy, int xy_stride,
                           const VYN_FColor *color, int color_stride, const float *uv, int uv_stride,
                           int num_vertices, const void *indices, int num_indices, int size_indices)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (texture && !CheckDrawTexture(renderer, texture)) {
        return false;
    }
    if (!xy) {
        return VYN_SetInvalidParamError("xy");
    }
    if (!color) {
        return VYN_SetInvalidParamError("color");
    }
    if (texture && !uv) {
        return VYN_SetInvalidParamError("uv");
    }
    // With indices, only their number must be a multiple of three: 4 vertices and 6 indices make
    // two triangles.
    const int count = indices ? num_indices : num_vertices;
    if (count % 3 != 0) {
        return VYN_SetInvalidParamError(indices ? "num_indices" : "num_vertices");
    }
    if (indices && size_indices != 1 && size_indices != 2 && size_indices != 4) {
        return VYN_SetInvalidParamError("size_indices");
    }
    if (!renderer->QueueGeometry) {
        return VYN_SetUnsupportedError();
    }
    // Too little for one triangle counts as success, but only after the checks above, so bad
    // arguments are still reported.
    if (num_vertices < 3 || count < 3) {
        return true;
    }

    VYN_TextureAddressMode mode_u = renderer->texture_address_mode_u;
    VYN_TextureAddressMode mode_v = renderer->texture_address_mode_v;
    if (!texture) {
        mode_u = mode_v = VYN_TEXTURE_ADDRESS_CLAMP;
        uv = nullptr;
    } else {
        // Runs before AUTO is resolved, so a side that cannot wrap is never switched back to
        // wrapping. A 100x64 texture gets clamp for u and keeps the requested mode for v; an
        // explicit wrap request is overridden too.
        if (renderer->npot_texture_wrap_unsupported) {
            if (!IsPowerOfTwo(texture->w)) {
                mode_u = VYN_TEXTURE_ADDRESS_CLAMP;
            }
            if (!IsPowerOfTwo(texture->h)) {
                mode_v = VYN_TEXTURE_ADDRESS_CLAMP;
            }
        }
        // One coordinate outside [0, 1], such as 1.5, selects wrapping for the whole call.
        // Vertices that no index refers to are scanned as well.
        if (mode_u == VYN_TEXTURE_ADDRESS_AUTO) {
            mode_u = TexcoordsNeedWrap(uv, uv_stride, num_vertices, 0) ? VYN_TEXTURE_ADDRESS_WRAP
                                                                       : VYN_TEXTURE_ADDRESS_CLAMP;
        }
        if (mode_v == VYN_TEXTURE_ADDRESS_AUTO) {
            mode_v = TexcoordsNeedWrap(uv, uv_stride, num_vertices, 1) ? VYN_TEXTURE_ADDRESS_WRAP
                                                                       : VYN_TEXTURE_ADDRESS_CLAMP;
        }
    }
    // Must come before either output path, since both receive the index array to look up vertices
    // with.
    if (indices && !IndicesInBounds(indices, num_indices, size_indices, num_vertices)) {
        return VYN_SetError("Values of 'indices' out of bounds");
    }

    VYN_Texture *native = nullptr;
    if (texture) {
        native = VYN_PrepareTextureDraw(texture);
        if (!native) {
            return false;
        }
    }
    // Untextured geometry had both modes set to clamp above, so on a software renderer it always
    // takes this branch. The view scale is not passed here, unlike in the call below.
    if (renderer->software && mode_u == VYN_TEXTURE_ADDRESS_CLAMP && mode_v == VYN_TEXTURE_ADDRESS_CLAMP) {
        return RenderGeometryDetectingRects(renderer, native, xy, xy_stride, color, color_stride, uv, uv_stride,
                                            num_vertices, indices, indices ? num_indices : 0,
                                            indices ? size_indices : 0);
    }
    const VYN_FPoint scale = renderer->view->current_scale;
    return QueueCmdGeometry(renderer, native, xy, xy_stride, color, color_stride, uv, uv_stride, num_vertices,
                            indices, indices ? num_indices : 0, indices ? size_indices : 0, scale.x, scale.y, mode_u,
                            mode_v);
}

bool VYN_RenderGeometry(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_Vertex *vertices, int num_vertices,
                        const int *indices, int num_indices)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!vertices) {
        return VYN_SetInvalidParamError("vertices");
    }
    const int stride = (int)sizeof(VYN_Vertex);
    // All three pointers step by the size of a whole vertex, and the int indices are declared as 4
    // bytes wide.
    return VYN_RenderGeometryRaw(renderer, texture, &vertices->position.x, stride, &vertices->color, stride,
                                 &vertices->tex_coord.x, stride, num_vertices, indices, num_indices,
                                 indices ? 4 : 0);
}

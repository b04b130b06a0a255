/*
 * Draws tiled textures and nine-grids, in which the corners keep their own pieces and the edges
 * and centre stretch or tile. Both nine-grid calls share one function that validates, prepares the
 * texture once, splits source and destination into nine pieces and copies them in turn. Tiling
 * itself is left to CopyNativeTiled, which needs a positive scale and must be told whether the
 * source is the whole texture.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

namespace {

bool CoversWholeTexture(const VYN_Texture *texture, const VYN_FRect &r)
{
    return r.x == 0.0f && r.y == 0.0f && r.w == (float)texture->w && r.h == (float)texture->h;
}

// A piece of a nine-grid, clipped to the texture like any copy; an empty piece draws nothing.
bool CopyPiece9(VYN_Renderer *renderer, VYN_Texture *native, const CopyPiece &piece, bool tiled, float tile_scale)
{
    VYN_FRect src;
    if (!ClipSourceRect(native, &piece.src, &src)) {
        return true;
    }
    if (tiled) {
        // Passing false keeps a piece off the wrapping path, which would repeat the entire texture
        // instead of just this piece.
        return CopyNativeTiled(renderer, native, src, false, tile_scale, piece.dst);
    }
    return CopyNative(renderer, native, src, piece.dst);
}

bool NineGrid(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect, float left_width,
              float right_width, float top_height, float bottom_height, float scale, const VYN_FRect *dstrect,
              bool tiled, float tile_scale)
{
    if (!VYN_CheckRenderer(renderer) || !CheckDrawTexture(renderer, texture)) {
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // The untiled call skips the test.
    if (tiled && !(tile_scale > 0.0f)) {
        return VYN_SetInvalidParamError("tileScale");
    }
    VYN_FRect src;
    if (!ClipSourceRect(texture, srcrect, &src)) {
        return true;
    }
    const VYN_FRect dst = DestinationOrViewport(renderer, dstrect);
    VYN_Texture *native = VYN_PrepareTextureDraw(texture);
    if (!native) {
        return false;
    }
    CopyPiece pieces[9];
    NineGridPieces(src, left_width, right_width, top_height, bottom_height, scale, dst, pieces);
    for (int i = 0; i < 9; ++i) {
        // Corners (pieces 1-4) always stretch; the centre and the edges may tile.
        const bool tile_piece = tiled && (i == 0 || i >= 5);
        // A failure stops the loop, and pieces already queued are not taken back.
        if (!CopyPiece9(renderer, native, pieces[i], tile_piece, tile_scale)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool VYN_RenderTextureTiled(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect, float scale,
                            const VYN_FRect *dstrect)
{
    if (!VYN_CheckRenderer(renderer) || !CheckDrawTexture(renderer, texture)) {
        return false;
    }
    // The scale is a divisor when the number of repeats is worked out, so zero must not get
    // through; NaN is refused too.
    if (!(scale > 0.0f)) {
        return VYN_SetInvalidParamError("scale");
    }
    VYN_FRect src;
    if (!ClipSourceRect(texture, srcrect, &src)) {
        return true;
    }
    const VYN_FRect dst = DestinationOrViewport(renderer, dstrect);
    VYN_Texture *native = VYN_PrepareTextureDraw(texture);
    if (!native) {
        return false;
    }
    // The clipped rectangle is compared, so one larger than the texture still counts as whole:
    // {-5, -5, 100, 100} on a 64 by 64 texture clips to {0, 0, 64, 64}.
    const bool whole = !srcrect || CoversWholeTexture(texture, src);
    return CopyNativeTiled(renderer, native, src, whole, scale, dst);
}

bool VYN_RenderTexture9Grid(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect,
                            float left_width, float right_width, float top_height, float bottom_height, float scale,
                            const VYN_FRect *dstrect)
{
    // With tiling off the tile scale is not used; 1.0 only fills the argument.
    return NineGrid(renderer, texture, srcrect, left_width, right_width, top_height, bottom_height, scale, dstrect,
                    false, 1.0f);
}

bool VYN_RenderTexture9GridTiled(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect,
                                 float left_width, float right_width, float top_height, float bottom_height,
                                 float scale, const VYN_FRect *dstrect, float tileScale)
{
    return NineGrid(renderer, texture, srcrect, left_width, right_width, top_height, bottom_height, scale, dstrect,
                    true, tileScale);
}

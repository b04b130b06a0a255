/*
 * Computes the nine source and destination pairs of a nine-grid, and inspects geometry input
 * before it is drawn. These are pure calculations on their arguments: they keep no state and set
 * no error, leaving the caller to act on the result.
 */
#include "VYN_internal.h"
#include "render_draw_internal.h"

namespace vyn::draw {

namespace {

VYN_FRect Make(float x, float y, float w, float h) { return VYN_FRect{x, y, w, h}; }

// Rounding up keeps scaled borders at whole sizes: 5 at scale 1.5 is 7.5 and becomes 8.
float ScaledBorder(float size, float scale)
{
    // A non-positive scale, or 1, leaves the borders as given.
    return (scale <= 0.0f || scale == 1.0f) ? size : VYN_ceilf(size * scale);
}

} // namespace

void NineGridPieces(const VYN_FRect &src, float left_width, float right_width, float top_height,
                    float bottom_height, float scale, const VYN_FRect &dst, CopyPiece out[9])
{
    const float dl = ScaledBorder(left_width, scale);
    const float dr = ScaledBorder(right_width, scale);
    const float dt = ScaledBorder(top_height, scale);
    const float db = ScaledBorder(bottom_height, scale);

    // Source measures use the borders as given, destination measures the scaled ones. A 30-wide
    // source with borders of 10 at scale 2, drawn 100 wide, has a source middle of 10, a
    // destination middle of 60 and a right column starting 80 in. The borders are expected to fit
    // inside both rectangles.
    const float s_mid_w = src.w - left_width - right_width;
    const float s_mid_h = src.h - top_height - bottom_height;
    const float s_right = src.x + src.w - right_width;
    const float s_bottom = src.y + src.h - bottom_height;
    const float d_mid_w = dst.w - dl - dr;
    const float d_mid_h = dst.h - dt - db;
    const float d_right = dst.x + dst.w - dr;
    const float d_bottom = dst.y + dst.h - db;

    // centre
    out[0] = {Make(src.x + left_width, src.y + top_height, s_mid_w, s_mid_h),
              Make(dst.x + dl, dst.y + dt, d_mid_w, d_mid_h)};
    // corners: top-left, top-right, bottom-right, bottom-left
    out[1] = {Make(src.x, src.y, left_width, top_height), Make(dst.x, dst.y, dl, dt)};
    out[2] = {Make(s_right, src.y, right_width, top_height), Make(d_right, dst.y, dr, dt)};
    out[3] = {Make(s_right, s_bottom, right_width, bottom_height), Make(d_right, d_bottom, dr, db)};
    out[4] = {Make(src.x, s_bottom, left_width, bottom_height), Make(dst.x, d_bottom, dl, db)};
    // edges: left, right, top, bottom
    out[5] = {Make(src.x, src.y + top_height, left_width, s_mid_h), Make(dst.x, dst.y + dt, dl, d_mid_h)};
    out[6] = {Make(s_right, src.y + top_height, right_width, s_mid_h), Make(d_right, dst.y + dt, dr, d_mid_h)};
    out[7] = {Make(src.x + left_width, src.y, s_mid_w, top_height), Make(dst.x + dl, dst.y, d_mid_w, dt)};
    out[8] = {Make(src.x + left_width, s_bottom, s_mid_w, bottom_height), Make(dst.x + dl, d_bottom, d_mid_w, db)};
}

bool TexcoordsNeedWrap(const float *uv, int uv_stride, int num_vertices, int axis)
{
    // The stride counts bytes, so the walk uses a byte pointer; copying each float out means it
    // need not be aligned.
    const uint8_t *p = (const uint8_t *)uv + (size_t)axis * sizeof(float);
    for (int i = 0; i < num_vertices; ++i, p += uv_stride) {
        float c;
        VYN_memcpy(&c, p, sizeof(c));
        if (!(c >= 0.0f && c <= 1.0f)) {  // also true for NaN
            return true;
        }
    }
    // No vertices also ends here, which the AUTO mode treats as clamp.
    return false;
}

bool IndicesInBounds(const void *indices, int num_indices, int size_indices, int num_vertices)
{
    // A vertex count of zero or less gives limit 0, so any index at all is rejected, while an
    // empty index list still passes.
    const uint32_t limit = num_vertices > 0 ? (uint32_t)num_vertices : 0u;
    for (int i = 0; i < num_indices; ++i) {
        uint32_t v;
        switch (size_indices) {
        case 1: v = ((const uint8_t *)indices)[i]; break;
        case 2: v = ((const uint16_t *)indices)[i]; break;
        // Reading as unsigned lets one comparison catch negative indices too: -1 becomes
        // 4294967295, which is above any possible limit.
        default: v = ((const uint32_t *)indices)[i]; break;
        }
        if (v >= limit) {
            return false;
        }
    }
    return true;
}

} // namespace vyn::draw

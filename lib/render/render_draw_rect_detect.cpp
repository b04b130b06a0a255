/*
 * Turns pairs of neighbouring triangles that form an axis-aligned, single-coloured rectangle into
 * a fill or a texture copy, and sends the rest on as triangles. The main loop holds back one
 * triangle and compares it with the next. A matching pair is drawn at once, while a triangle that
 * finds no partner joins a pending index list. That list is flushed before each rectangle and at
 * the end, so the drawing order of the input is kept.
 */
#include "VYN_internal.h"
#include "render/render_draw_internal.h"
#include "render/render_draw_paths.h"

using namespace vyn::draw;

namespace {

struct Vertex {
    float x, y;
    float u, v;
    VYN_FColor c;
};

// A view of the caller's vertex arrays. It copies only pointers and strides, so the arrays must
// outlive the detector that holds it.
struct Input {
    const float *xy;
    int xy_stride;
    const VYN_FColor *color;
    int color_stride;
    const float *uv;
    int uv_stride;

    // Strides count bytes, hence the byte pointer arithmetic. A stride of 0 gives each index the
    // same element, as with one colour for the whole mesh. Without texture coordinates u and v are
    // 0, so comparisons on them succeed.
    Vertex At(int i) const
    {
        Vertex out;
        const float *p = (const float *)((const uint8_t *)xy + (size_t)i * (size_t)xy_stride);
        out.x = p[0];
        out.y = p[1];
        if (uv) {
            const float *t = (const float *)((const uint8_t *)uv + (size_t)i * (size_t)uv_stride);
            out.u = t[0];
            out.v = t[1];
        } else {
            out.u = out.v = 0.0f;
        }
        out.c = *(const VYN_FColor *)((const uint8_t *)color + (size_t)i * (size_t)color_stride);
        return out;
    }
};

bool SameColor(const VYN_FColor &a, const VYN_FColor &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The comparison is exact, with no tolerance. Colour is included, so vertices at the same place
// with different colours stay distinct.
bool SameVertex(const Vertex &a, const Vertex &b)
{
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && SameColor(a.c, b.c);
}

// NaN fails both comparisons and counts as outside.
bool InUnitRange(float t) { return t >= 0.0f && t <= 1.0f; }

// Finds the diagonal the two triangles share and the opposite corners. False unless exactly
// two vertices are shared.
bool SharedDiagonal(const int prev[3], const int cur[3], int *s0, int *s1, int *a, int *b)
{
    // For {0, 1, 2} and {0, 2, 3} the shared vertices are 0 and 2, and the lone corners are 1 and
    // 3.
    int shared[3], nshared = 0, lone_prev = -1, lone_cur = -1;
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        for (int j = 0; j < 3; ++j) {
            if (prev[i] == cur[j]) {
                found = true;
            }
        }
        if (found) {
            shared[nshared++] = prev[i];
        } else {
            lone_prev = prev[i];
        }
    }
    if (nshared != 2) {
        return false;
    }
    for (int j = 0; j < 3; ++j) {
        if (cur[j] != shared[0] && cur[j] != shared[1]) {
            lone_cur = cur[j];
        }
    }
    // A triangle that repeats a vertex, such as {0, 2, 0}, can share two indices yet have no third
    // corner; it is no half of a quad.
    if (lone_cur < 0 || lone_prev < 0) {
        return false;
    }
    *s0 = shared[0];
    *s1 = shared[1];
    *a = lone_prev;
    *b = lone_cur;
    return true;
}

// The corner of an axis-aligned rectangle with diagonal p-q that lies at (p.x, q.y) must
// carry the texture coordinates (p.u, q.v), so the quad maps the texture without shear.
bool IsCorner(const Vertex &corner, const Vertex &p, const Vertex &q)
{
    return corner.x == p.x && corner.y == q.y && corner.u == p.u && corner.v == q.v;
}

// Collects triangle indices and draws rectangles for the main loop. The caller must finish with
// FlushTriangles, since nothing is queued on destruction and pending triangles would be lost.
class RectDetector {
public:
    RectDetector(VYN_Renderer *renderer, VYN_Texture *native, const Input &in, int num_vertices)
        : renderer_(renderer), native_(native), in_(in), num_vertices_(num_vertices)
    {
    }

    // Queues the unpaired triangles collected so far as one geometry command, keeping the
    // drawing order with the rectangles around them.
    bool FlushTriangles()
    {
        if (pending_.size() == 0) {
            return true;
        }
        const VYN_FPoint scale = renderer_->view->current_scale;
        // The whole vertex arrays go along and the pending list only selects from them, so its
        // entries must be indices into the original input. They are stored as int, hence index
        // size 4.
        const bool ok = QueueCmdGeometry(renderer_, native_, in_.xy, in_.xy_stride, in_.color, in_.color_stride,
                                         native_ ? in_.uv : nullptr, in_.uv_stride, num_vertices_, pending_.data(),
                                         pending_.size(), 4, scale.x, scale.y, VYN_TEXTURE_ADDRESS_CLAMP,
                                         VYN_TEXTURE_ADDRESS_CLAMP);
        // The list is emptied even when queuing failed, so the same triangles are not sent twice.
        pending_.clear();
        return ok;
    }

    bool AddTriangle(const int vertex[3]) { return pending_.push(vertex[0]) && pending_.push(vertex[1]) && pending_.push(vertex[2]); }

    // Draws the pair as one rectangle when it is one; false in *drawn otherwise.
    bool TryRectangle(int s0, int s1, int a, int b, bool *drawn)
    {
        *drawn = false;
        const Vertex p = in_.At(s0), q = in_.At(s1), va = in_.At(a), vb = in_.At(b);
        // The two lone corners must sit on opposite sides of the diagonal, in either order. With p
        // (0, 0) and q (10, 10), va (10, 0) and vb (0, 10) match the second alternative. A return
        // of true with *drawn false means only that the pair is no rectangle.
        if (!((IsCorner(va, p, q) && IsCorner(vb, q, p)) || (IsCorner(va, q, p) && IsCorner(vb, p, q)))) {
            return true;
        }
        // A fill or copy has a single colour, so a gradient has to stay as triangles.
        if (!SameColor(p.c, q.c) || !SameColor(p.c, va.c) || !SameColor(p.c, vb.c)) {
            return true;
        }
        // The copy needs a source inside the texture. Testing p and q is enough, because the
        // corner test made the other two vertices reuse their u and v values.
        if (native_ && !(InUnitRange(p.u) && InUnitRange(p.v) && InUnitRange(q.u) && InUnitRange(q.v))) {
            return true;
        }
        // Earlier triangles must be queued before this rectangle to stay beneath it. Flushing only
        // after all the tests keeps a rejected pair from splitting the batch.
        if (!FlushTriangles()) {
            return false;
        }
        *drawn = true;
        // The diagonal may run in any direction: p (30, 40) and q (10, 10) give {10, 10, 20, 30}.
        const VYN_FRect dst = {p.x < q.x ? p.x : q.x, p.y < q.y ? p.y : q.y, VYN_fabsf(q.x - p.x),
                               VYN_fabsf(q.y - p.y)};
        if (!native_) {
            // An empty rectangle counts as drawn, so its two triangles are dropped instead of
            // being added to the list.
            if (dst.w == 0.0f || dst.h == 0.0f) {
                return true;
            }
            // The fill keeps the application's draw blend mode, as the triangles would have.
            const VYN_FColor saved = renderer_->color;
            // The fill uses the renderer's draw colour, so the vertex colour is put there for the
            // call and the old one is restored whether or not it succeeds.
            renderer_->color = p.c;
            const VYN_FPoint s = renderer_->view->current_scale;
            const VYN_FRect scaled = {dst.x * s.x, dst.y * s.y, dst.w * s.x, dst.h * s.y};
            const bool ok = FillRectsScaled(renderer_, &scaled, 1);
            renderer_->color = saved;
            return ok;
        }
        const float tw = (float)native_->w, th = (float)native_->h;
        // Texture coordinates become texels: on a texture 64 wide, u from 0.25 to 0.75 gives x 16
        // and width 32.
        const VYN_FRect src = {(p.u < q.u ? p.u : q.u) * tw, (p.v < q.v ? p.v : q.v) * th, VYN_fabsf(q.u - p.u) * tw,
                               VYN_fabsf(q.v - p.v) * th};
        int flip = VYN_FLIP_NONE;
        // The product is negative when u falls while x rises, or the reverse, which means
        // mirrored. With x going 0 to 10 and u going 1 to 0 it is -10. The order of p and q does
        // not matter, as swapping them changes both signs.
        if ((q.x - p.x) * (q.u - p.u) < 0.0f) {
            flip |= VYN_FLIP_HORIZONTAL;
        }
        if ((q.y - p.y) * (q.v - p.v) < 0.0f) {
            flip |= VYN_FLIP_VERTICAL;
        }
        // Copies take their colour from the texture, so the vertex colour stands in for it during
        // the call.
        const VYN_FColor saved = native_->color;
        native_->color = p.c;
        bool ok;
        if (flip == VYN_FLIP_NONE) {
            ok = CopyNative(renderer_, native_, src, dst);
        } else {
            // At angle 0 the centre does not move anything; this path is taken only for its flip.
            ok = CopyNativeRotated(renderer_, native_, src, dst, 0.0, VYN_FPoint{dst.w / 2.0f, dst.h / 2.0f},
                                   (VYN_FlipMode)flip);
        }
        native_->color = saved;
        return ok;
    }

private:
    VYN_Renderer *renderer_;
    VYN_Texture *native_;
    Input in_;
    int num_vertices_;
    Scratch<int, 48> pending_;
};

} // namespace

namespace vyn::draw {

bool RenderGeometryDetectingRects(VYN_Renderer *renderer, VYN_Texture *native, const float *xy, int xy_stride,
                                  const VYN_FColor *color, int color_stride, const float *uv, int uv_stride,
                                  int num_vertices, const void *indices, int num_indices, int size_indices)
{
    const Input in = {xy, xy_stride, color, color_stride, uv, uv_stride};
    RectDetector detector(renderer, native, in, num_vertices);
    const int count = indices ? num_indices : num_vertices;
    int prev[3] = {-1, -1, -1};
    bool have_prev = false;
    // An incomplete last triangle is ignored: 8 entries give triangles at 0 and 3 only.
    for (int t = 0; t + 2 < count; t += 3) {
        int cur[3];
        for (int k = 0; k < 3; ++k) {
            cur[k] = indices ? IndexAt(indices, size_indices, t + k) : t + k;
        }
        if (!indices && have_prev) {
            // Without indices, a repeated vertex is recognised by its value.
            for (int k = 0; k < 3; ++k) {
                // Vertices equal in value get the earlier triangle's index, so SharedDiagonal can
                // compare plain numbers. If vertex 3 equals 0 and 4 equals 2, {3, 4, 5} becomes
                // {0, 2, 5}. The swap does not change the picture, since position, texture
                // coordinates and colour are the same.
                const Vertex v = in.At(cur[k]);
                for (int j = 0; j < 3; ++j) {
                    if (SameVertex(v, in.At(prev[j]))) {
                        cur[k] = prev[j];
                        break;
                    }
                }
            }
        }
        if (have_prev) {
            int s0, s1, a, b;
            if (SharedDiagonal(prev, cur, &s0, &s1, &a, &b)) {
                bool drawn;
                if (!detector.TryRectangle(s0, s1, a, b, &drawn)) {
                    return false;
                }
                if (drawn) {
                    // Both triangles are used up, so the next one starts a new pair rather than
                    // being matched against half of this rectangle.
                    have_prev = false;
                    continue;
                }
            }
            // Only the older triangle is given up. The current one becomes prev below and may
            // still pair with its successor.
            if (!detector.AddTriangle(prev)) {
                return false;
            }
        }
        VYN_memcpy(prev, cur, sizeof(prev));
        have_prev = true;
    }
    // The last triangle may still be waiting for a partner and has to be added before the final
    // flush.
    if (have_prev && !detector.AddTriangle(prev)) {
        return false;
    }
    return detector.FlushTriangles();
}

} // namespace vyn::draw

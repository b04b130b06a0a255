// The software backend's queue slots: packed, integer payloads in the vertex arena.
#include "VYN_internal.h"

#include "render/software/render_sw_internal.h"

namespace {

// Stores where the elements begin in cmd->first as a byte offset, which the run side adds to the
// arena base before casting back to the same payload type. When the allocation fails, the result
// is null and cmd->first keeps its old value.
template <class T>
T *Reserve(VYN_Renderer *renderer, RenderCommand *cmd, size_t count)
{
    size_t first = 0;
    T *out = static_cast<T *>(VYN_AllocateRenderVertices(renderer, count * sizeof(T), alignof(T), &first));
    if (out) cmd->first = first;
    return out;
}

VYN_Rect Truncate(const VYN_FRect &r)
{
    return VYN_Rect{ SW_Truncate(r.x), SW_Truncate(r.y), SW_Truncate(r.w), SW_Truncate(r.h) };
}

} // namespace

bool SW_QueueDrawPoints(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FPoint *points, int count)
{
    VYN_Point *out = Reserve<VYN_Point>(renderer, cmd, (size_t)count);
    if (!out) return false;
    cmd->data.draw.count = (size_t)count;
    for (int i = 0; i < count; ++i) out[i] = { SW_Truncate(points[i].x), SW_Truncate(points[i].y) };
    return true;
}

bool SW_QueueFillRects(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FRect *rects, int count)
{
    VYN_Rect *out = Reserve<VYN_Rect>(renderer, cmd, (size_t)count);
    if (!out) return false;
    cmd->data.draw.count = (size_t)count;
    for (int i = 0; i < count; ++i) {
        VYN_Rect r = Truncate(rects[i]);
        // A negative width extends to the left of x, so the rectangle is turned round: x 10 with w
        // -4 becomes x 6 with w 4. Negating cannot overflow because Truncate keeps w within
        // +-2^30.
        if (r.w < 0) {
            r.x = (int)VYN_max((int64_t)r.x + r.w, (int64_t)INT32_MIN);
            r.w = -r.w;
        }
        if (r.h < 0) {
            r.y = (int)VYN_max((int64_t)r.y + r.h, (int64_t)INT32_MIN);
            r.h = -r.h;
        }
        out[i] = r;
    }
    return true;
}

bool SW_QueueCopy(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *, const VYN_FRect *srcrect,
                  const VYN_FRect *dstrect)
{
    SW_CopyPayload *out = Reserve<SW_CopyPayload>(renderer, cmd, 1);
    if (!out) return false;
    cmd->data.draw.count = 1;
    out->src = Truncate(*srcrect);
    out->dst = Truncate(*dstrect);
    return true;
}

bool SW_QueueCopyEx(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *, const VYN_FRect *srcquad,
                    const VYN_FRect *dstrect, double angle, const VYN_FPoint *center, VYN_FlipMode flip,
                    float scale_x, float scale_y)
{
    SW_CopyExPayload *out = Reserve<SW_CopyExPayload>(renderer, cmd, 1);
    if (!out) return false;
    cmd->data.draw.count = 1;
    out->src = Truncate(*srcquad);
    // SW_RenderCopyEx rotates at this unscaled size and applies scale_x and scale_y only when it
    // places the result.
    out->dst = Truncate(*dstrect);
    out->angle = angle;
    out->center = *center;
    out->flip = (int)flip;
    out->scale_x = scale_x;
    out->scale_y = scale_y;
    return true;
}

namespace {

// An index size other than 1, 2 or 4 yields i itself, as if the vertices were not indexed.
inline int IndexAt(const void *indices, int size_indices, int i)
{
    switch (size_indices) {
    case 1: return static_cast<const uint8_t *>(indices)[i];
    case 2: return static_cast<const uint16_t *>(indices)[i];
    case 4: return (int)static_cast<const uint32_t *>(indices)[i];
    default: return i;
    }
}

// The stride counts bytes, not elements, so attributes may be interleaved; a stride of 0 yields
// the same element for every index.
template <class T>
const T *Strided(const void *base, int stride, int index)
{
    return reinterpret_cast<const T *>(static_cast<const uint8_t *>(base) + (ptrdiff_t)stride * index);
}

VYN_Color VertexColor(const VYN_FColor &c, float color_scale)
{
    return VYN_Color{ SW_ColorByte(c.r * color_scale), SW_ColorByte(c.g * color_scale), SW_ColorByte(c.b * color_scale),
                      SW_ColorByte(c.a) };
}

} // namespace

bool SW_QueueGeometry(VYN_Renderer *renderer, RenderCommand *cmd, VYN_Texture *texture, const float *xy,
                      int xy_stride, const VYN_FColor *color, int color_stride, const float *uv, int uv_stride,
                      int num_vertices, const void *indices, int num_indices, int size_indices, float scale_x,
                      float scale_y)
{
    // Indexed input is expanded here, so a quad of 4 vertices and 6 indices stores 6 entries and
    // RunGeometry can read consecutive triples.
    const int count = indices ? num_indices : num_vertices;
    const float color_scale = cmd->data.draw.color_scale;
    cmd->data.draw.count = (size_t)count;
    if (texture) {
        SW_TexturedVertex *out = Reserve<SW_TexturedVertex>(renderer, cmd, (size_t)count);
        if (!out) return false;
        for (int i = 0; i < count; ++i) {
            const int j = indices ? IndexAt(indices, size_indices, i) : i;
            const float *p = Strided<float>(xy, xy_stride, j);
            const float *t = Strided<float>(uv, uv_stride, j);
            out[i].u = SW_Truncate(t[0] * (float)texture->w);
            out[i].v = SW_Truncate(t[1] * (float)texture->h);
            // The limit applies after scaling and before doubling: 10.7 becomes 10 and is stored
            // as 20, and no stored position exceeds 2^25 in magnitude.
            out[i].x = SW_Truncate(p[0] * scale_x, SW_GEOMETRY_LIMIT) * 2;
            out[i].y = SW_Truncate(p[1] * scale_y, SW_GEOMETRY_LIMIT) * 2;
            out[i].color = VertexColor(*Strided<VYN_FColor>(color, color_stride, j), color_scale);
        }
        return true;
    }
    // Untextured vertices leave out u and v. RunGeometry picks the layout by
    // cmd->data.draw.texture, so that field must agree with the texture argument here.
    SW_GeometryVertex *out = Reserve<SW_GeometryVertex>(renderer, cmd, (size_t)count);
    if (!out) return false;
    for (int i = 0; i < count; ++i) {
        const int j = indices ? IndexAt(indices, size_indices, i) : i;
        const float *p = Strided<float>(xy, xy_stride, j);
        out[i].x = SW_Truncate(p[0] * scale_x, SW_GEOMETRY_LIMIT) * 2;
        out[i].y = SW_Truncate(p[1] * scale_y, SW_GEOMETRY_LIMIT) * 2;
        out[i].color = VertexColor(*Strided<VYN_FColor>(color, color_stride, j), color_scale);
    }
    return true;
}

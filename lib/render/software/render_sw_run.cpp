// Executes the software backend's queue on the current output surface.
#include "VYN_internal.h"

#include "pixels/surface/surface_ops.h"
#include "render/software/render_sw_internal.h"
#include "render/software/sw_primitives.h"

namespace {

// State carried from command to command during one run of the queue. cliprect is relative to the
// viewport and counts only while clipping is set; clip_dirty means the surface's own clip
// rectangle may no longer match these fields.
struct DrawState {
    VYN_Rect viewport;
    VYN_Rect cliprect;
    bool clipping;
    bool clip_dirty;
};

// Brings the surface's clip rectangle up to date just before a draw, so several viewport and clip
// changes in a row cost one update.
void ApplyClip(VYN_Surface *surface, DrawState &st)
{
    if (!st.clip_dirty) return;
    VYN_Rect rect = st.viewport;
    if (st.clipping) {
        // The clip moves with the viewport and is then cut to it. With a viewport at 100,50 of 200
        // x 100, a clip at 150,10 of 100 x 100 moves to 250,60 and ends up 50 x 90.
        const VYN_Rect moved = { SW_Clamp32((int64_t)st.cliprect.x + st.viewport.x),
                                 SW_Clamp32((int64_t)st.cliprect.y + st.viewport.y), st.cliprect.w, st.cliprect.h };
        if (!Surface_IntersectRect(&st.viewport, &moved, &rect)) rect = { 0, 0, 0, 0 };
    }
    VYN_SetSurfaceClipRect(surface, &rect);
    st.clip_dirty = false;
}

// The surface belongs to the texture and outlives the command, so modulation and blend mode set
// for one command are still there for the next. Copies and textured geometry therefore set all of
// them before drawing.
VYN_Surface *TextureSurface(VYN_Texture *texture) { return static_cast<VYN_Surface *>(texture->internal); }

// The draw colour of a command: colour scale on r, g, b; alpha unscaled.
VYN_Color DrawColor(const RenderCommand *cmd)
{
    const float s = cmd->data.draw.color_scale;
    const VYN_FColor &c = cmd->data.draw.color;
    return VYN_Color{ SW_ColorByte(c.r * s), SW_ColorByte(c.g * s), SW_ColorByte(c.b * s), SW_ColorByte(c.a) };
}

// A copy's texture surface takes the command's modulation and blend mode.
void PrepareTextureSurface(VYN_Surface *texture, const RenderCommand *cmd)
{
    // This has to run before SW_RenderCopy or SW_RenderCopyEx, which take no colour or blend
    // arguments and rely on what the texture surface carries.
    const VYN_Color c = DrawColor(cmd);
    VYN_SetSurfaceColorMod(texture, c.r, c.g, c.b);
    VYN_SetSurfaceAlphaMod(texture, c.a);
    VYN_SetSurfaceBlendMode(texture, cmd->data.draw.blend);
}

// Draws single points or a connected run of them from the same payload. The points are moved by
// the viewport in place in the arena, so a payload can be run only once: a second pass would add
// the offset again.
void RunPoints(VYN_Surface *surface, const RenderCommand *cmd, uint8_t *base, const DrawState &st, bool lines)
{
    VYN_Point *points = reinterpret_cast<VYN_Point *>(base + cmd->first);
    const int count = (int)cmd->data.draw.count;
    for (int i = 0; i < count; ++i) {
        points[i].x = SW_Clamp32((int64_t)points[i].x + st.viewport.x);
        points[i].y = SW_Clamp32((int64_t)points[i].y + st.viewport.y);
    }
    const VYN_Color c = DrawColor(cmd);
    const VYN_BlendMode blend = cmd->data.draw.blend;
    // Without blending the colour is the same for each pixel, so it is mapped to the surface's
    // format once; the blending functions take the separate components instead.
    if (blend == VYN_BLENDMODE_NONE) {
        const uint32_t pixel = VYN_MapSurfaceRGBA(surface, c.r, c.g, c.b, c.a);
        if (lines) SW_DrawLines(surface, points, count, pixel);
        else SW_DrawPoints(surface, points, count, pixel);
    } else if (lines) {
        SW_BlendLines(surface, points, count, blend, c.r, c.g, c.b, c.a);
    } else {
        SW_BlendPoints(surface, points, count, blend, c.r, c.g, c.b, c.a);
    }
}

// Shifts the queued rectangles in place, as RunPoints does. Only the origin moves;
// SW_QueueFillRects has already made widths and heights non-negative.
void RunFillRects(VYN_Surface *surface, const RenderCommand *cmd, uint8_t *base, const DrawState &st)
{
    VYN_Rect *rects = reinterpret_cast<VYN_Rect *>(base + cmd->first);
    const int count = (int)cmd->data.draw.count;
    for (int i = 0; i < count; ++i) {
        rects[i].x = SW_Clamp32((int64_t)rects[i].x + st.viewport.x);
        rects[i].y = SW_Clamp32((int64_t)rects[i].y + st.viewport.y);
    }
    const VYN_Color c = DrawColor(cmd);
    const VYN_BlendMode blend = cmd->data.draw.blend;
    if (blend == VYN_BLENDMODE_NONE) {
        VYN_FillSurfaceRects(surface, rects, count, VYN_MapSurfaceRGBA(surface, c.r, c.g, c.b, c.a));
    } else {
        SW_BlendFillRects(surface, rects, count, blend, c.r, c.g, c.b, c.a);
    }
}

bool WrapMode(VYN_TextureAddressMode mode) { return mode == VYN_TEXTURE_ADDRESS_WRAP; }

// Takes the vertices three at a time as separate triangles. One or two left over at the end are
// ignored, so a count of 7 draws two triangles.
void RunGeometry(VYN_Surface *surface, const RenderCommand *cmd, uint8_t *base, const DrawState &st)
{
    const int count = (int)cmd->data.draw.count;
    // Offsets within the geometry limit keep the doubled positions in range.
    const int ox = 2 * VYN_clamp(st.viewport.x, -SW_GEOMETRY_LIMIT, SW_GEOMETRY_LIMIT);
    const int oy = 2 * VYN_clamp(st.viewport.y, -SW_GEOMETRY_LIMIT, SW_GEOMETRY_LIMIT);
    VYN_Texture *texture = cmd->data.draw.texture;
    if (texture) {
        VYN_Surface *src = TextureSurface(texture);
        // The vertex colours carry the modulation; the blend mode comes with the command.
        VYN_SetSurfaceColorMod(src, 255, 255, 255);
        VYN_SetSurfaceAlphaMod(src, 255);
        VYN_SetSurfaceBlendMode(src, cmd->data.draw.blend);
        const bool wrap_u = WrapMode(cmd->data.draw.texture_address_mode_u);
        const bool wrap_v = WrapMode(cmd->data.draw.texture_address_mode_v);
        SW_TexturedVertex *v = reinterpret_cast<SW_TexturedVertex *>(base + cmd->first);
        for (int i = 0; i + 2 < count; i += 3, v += 3) {
            VYN_Point pos[3], tex[3];
            VYN_Color colors[3];
            for (int k = 0; k < 3; ++k) {
                // Both terms are in half pixels: a vertex at pixel 10 in a viewport at 100 gives
                // 20 + 200 = 220. Each term is at most 2^25 in magnitude, so the sum fits an int.
                // The payload itself stays unchanged.
                pos[k] = { v[k].x + ox, v[k].y + oy };
                tex[k] = { v[k].u, v[k].v };
                colors[k] = v[k].color;
            }
            SW_BlitTriangle(src, tex, surface, pos, colors, wrap_u, wrap_v);
        }
        return;
    }
    SW_GeometryVertex *v = reinterpret_cast<SW_GeometryVertex *>(base + cmd->first);
    for (int i = 0; i + 2 < count; i += 3, v += 3) {
        VYN_Point pos[3];
        VYN_Color colors[3];
        for (int k = 0; k < 3; ++k) {
            pos[k] = { v[k].x + ox, v[k].y + oy };
            colors[k] = v[k].color;
        }
        SW_FillTriangle(surface, pos, cmd->data.draw.blend, colors);
    }
}

} // namespace

// Walks the command list in order: state commands only update st, and draw commands first call
// ApplyClip and then read their payload at base + cmd->first. Without an output surface the queue
// is skipped and the result is still true.
bool SW_RunCommandQueue(VYN_Renderer *renderer, RenderCommand *cmd, void *vertices, size_t)
{
    VYN_Surface *surface = SW_ActivateRenderer(renderer);
    if (!surface) return true;
    uint8_t *base = static_cast<uint8_t *>(vertices);
    // Each run starts with the whole surface as viewport and clipping off. clip_dirty starts true
    // so that the first draw replaces whatever clip rectangle the surface still has.
    DrawState st = { { 0, 0, surface->w, surface->h }, { 0, 0, 0, 0 }, false, true };

    // A failing primitive does not stop the queue: the rest of the frame still draws.
    for (; cmd; cmd = cmd->next) {
        switch (cmd->command) {
        case RENDERCMD_SETVIEWPORT:
            st.viewport = cmd->data.viewport.rect;
            st.clip_dirty = true;
            break;
        case RENDERCMD_SETCLIPRECT:
            st.clipping = cmd->data.cliprect.enabled;
            st.cliprect = st.clipping ? cmd->data.cliprect.rect : VYN_Rect{ 0, 0, 0, 0 };
            st.clip_dirty = true;
            break;
        case RENDERCMD_SETDRAWCOLOR:
            // Every draw carries its own colour and colour scale.
            break;
        case RENDERCMD_CLEAR: {
            const float s = cmd->data.color.color_scale;
            const VYN_FColor &c = cmd->data.color.color;
            // A clear covers the whole surface whatever the viewport and clip are, so the clip is
            // lifted first. Marking it dirty afterwards makes the next draw put it back.
            VYN_SetSurfaceClipRect(surface, nullptr);
            VYN_FillSurfaceRect(surface, nullptr,
                                VYN_MapSurfaceRGBA(surface, SW_ColorByte(c.r * s), SW_ColorByte(c.g * s),
                                                   SW_ColorByte(c.b * s), SW_ColorByte(c.a)));
            st.clip_dirty = true;
            break;
        }
        case RENDERCMD_DRAW_POINTS:
        case RENDERCMD_DRAW_LINES:
            ApplyClip(surface, st);
            RunPoints(surface, cmd, base, st, cmd->command == RENDERCMD_DRAW_LINES);
            break;
        case RENDERCMD_FILL_RECTS:
            ApplyClip(surface, st);
            RunFillRects(surface, cmd, base, st);
            break;
        case RENDERCMD_COPY: {
            ApplyClip(surface, st);
            VYN_Surface *src = TextureSurface(cmd->data.draw.texture);
            const SW_CopyPayload *copy = reinterpret_cast<const SW_CopyPayload *>(base + cmd->first);
            PrepareTextureSurface(src, cmd);
            // The viewport offset goes into a local copy, leaving the payload as queued. The
            // look-ahead below depends on this, since it reads the next payload before that
            // command runs and adds the offset itself.
            VYN_Rect dst = copy->dst;
            dst.x = SW_Clamp32((int64_t)dst.x + st.viewport.x);
            dst.y = SW_Clamp32((int64_t)dst.y + st.viewport.y);
            // Only a directly following copy is looked at. No state command lies between the two,
            // so the current viewport and clip are also the ones that copy will use.
            if (cmd->next && cmd->next->command == RENDERCMD_COPY) {
                VYN_Rect next = reinterpret_cast<const SW_CopyPayload *>(base + cmd->next->first)->dst;
                next.x = SW_Clamp32((int64_t)next.x + st.viewport.x);
                next.y = SW_Clamp32((int64_t)next.y + st.viewport.y);
                SW_PrefetchCopyTarget(surface, &next);
            }
            SW_RenderCopy(surface, src, &copy->src, &dst, cmd->data.draw.texture_scale_mode);
            break;
        }
        case RENDERCMD_COPY_EX: {
            ApplyClip(surface, st);
            VYN_Surface *src = TextureSurface(cmd->data.draw.texture);
            SW_CopyExPayload copy = *reinterpret_cast<const SW_CopyExPayload *>(base + cmd->first);
            PrepareTextureSurface(src, cmd);
            // SW_RenderCopyEx multiplies dst by the scale, so the viewport offset is divided by it
            // beforehand: with scale 2, viewport x 100 and dst.x 10, the sum is 60 and lands at
            // 120, which is 10 x 2 + 100. A scale that is not positive skips the division, and
            // SW_RenderCopyEx then draws nothing.
            if (copy.scale_x > 0.0f && copy.scale_y > 0.0f) {
                copy.dst.x = SW_Clamp32((int64_t)copy.dst.x + SW_Truncate(st.viewport.x / (double)copy.scale_x));
                copy.dst.y = SW_Clamp32((int64_t)copy.dst.y + SW_Truncate(st.viewport.y / (double)copy.scale_y));
            }
            SW_RenderCopyEx(surface, src, &copy, cmd->data.draw.texture_scale_mode);
            break;
        }
        case RENDERCMD_GEOMETRY:
            ApplyClip(surface, st);
            RunGeometry(surface, cmd, base, st);
            break;
        default:
            break;
        }
    }
    return true;
}

// The command queue: pooled commands, the vertex arena, the state caches and flushing.
#include "VYN_internal.h"

#include "render/render_internal.h"

namespace {

// Takes a command from the pool, or from the heap when the pool is empty, and appends it to the
// queue. It is linked in before the caller fills it, so a caller that fails later must turn it
// into a NO_OP rather than free it. Null leaves the queue as it was.
RenderCommand *AllocateRenderCommand(VYN_Renderer *renderer)
{
    RenderCommand *cmd = renderer->render_commands_pool;
    if (cmd) {
        renderer->render_commands_pool = cmd->next;
    } else {
        cmd = static_cast<RenderCommand *>(VYN_calloc(1, sizeof(*cmd)));
        if (!cmd) {
            return nullptr;
        }
    }
    // A pooled command still carries its old payload and its link into the pool. Clearing it makes
    // next null, which the tail of the queue needs, and sets the command to NO_OP.
    VYN_zerop(cmd);
    if (renderer->render_commands_tail) {
        renderer->render_commands_tail->next = cmd;
    } else {
        renderer->render_commands = cmd;
    }
    renderer->render_commands_tail = cmd;
    return cmd;
}

bool SameRect(const VYN_Rect &a, const VYN_Rect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Exact comparison is enough here: a false mismatch only costs one redundant command.
bool SameColor(const VYN_FColor &a, const VYN_FColor &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Queues the viewport unless the last one queued since the flush is the same. The cache is updated
// only once the backend has accepted the command, so a refused viewport is tried again by the next
// draw.
bool QueueCmdSetViewport(VYN_Renderer *renderer)
{
    const VYN_Rect &viewport = renderer->view->pixel_viewport;
    if (renderer->viewport_queued && SameRect(viewport, renderer->last_queued_viewport)) {
        return true;
    }
    RenderCommand *cmd = AllocateRenderCommand(renderer);
    if (!cmd) {
        return false;
    }
    cmd->command = RENDERCMD_SETVIEWPORT;
    cmd->first = 0;
    cmd->data.viewport.rect = viewport;
    if (renderer->QueueSetViewport && !renderer->QueueSetViewport(renderer, cmd)) {
        // The command is already in the singly linked queue, so it is neutralised in place.
        cmd->command = RENDERCMD_NO_OP;
        return false;
    }
    renderer->last_queued_viewport = viewport;
    renderer->viewport_queued = true;
    return true;
}

// Works like the viewport step, but has no backend queue hook, so only the allocation can fail.
// The rectangle is compared even while clipping is off, so changing it then still queues a
// command.
bool QueueCmdSetClipRect(VYN_Renderer *renderer)
{
    const RenderView *view = renderer->view;
    const bool enabled = view->clipping_enabled;
    if (renderer->cliprect_queued && enabled == renderer->last_queued_cliprect_enabled &&
        SameRect(view->pixel_clip_rect, renderer->last_queued_cliprect)) {
        return true;
    }
    RenderCommand *cmd = AllocateRenderCommand(renderer);
    if (!cmd) {
        return false;
    }
    cmd->command = RENDERCMD_SETCLIPRECT;
    cmd->data.cliprect.enabled = enabled;
    cmd->data.cliprect.rect = view->pixel_clip_rect;
    renderer->last_queued_cliprect = view->pixel_clip_rect;
    renderer->last_queued_cliprect_enabled = enabled;
    renderer->cliprect_queued = true;
    return true;
}

// Backends that draw with the last SETDRAWCOLOR must also see a changed colour scale, so the
// scale is part of the cache key.
bool QueueCmdSetDrawColor(VYN_Renderer *renderer, const VYN_FColor &color)
{
    if (renderer->color_queued && SameColor(color, renderer->last_queued_color) &&
        renderer->color_scale == renderer->last_queued_color_scale) {
        return true;
    }
    RenderCommand *cmd = AllocateRenderCommand(renderer);
    if (!cmd) {
        return false;
    }
    cmd->command = RENDERCMD_SETDRAWCOLOR;
    cmd->first = 0;
    cmd->data.color.color_scale = renderer->color_scale;
    cmd->data.color.color = color;
    if (renderer->QueueSetDrawColor && !renderer->QueueSetDrawColor(renderer, cmd)) {
        cmd->command = RENDERCMD_NO_OP;
        return false;
    }
    renderer->last_queued_color = color;
    renderer->last_queued_color_scale = renderer->color_scale;
    renderer->color_queued = true;
    return true;
}

// Queues the state a draw depends on, then the draw command itself, and returns it for the backend
// to add vertices. A texture supplies its own colour modulation, blend and scale mode; without one
// the renderer's draw colour and blend mode apply.
RenderCommand *PrepQueueCmdDraw(VYN_Renderer *renderer, RenderCommandType type, VYN_Texture *texture)
{
    VYN_FColor color = texture ? texture->color : renderer->color;
    const VYN_BlendMode blend = texture ? texture->blendMode : renderer->blendMode;

    // Geometry carries a colour per vertex, so a SETDRAWCOLOR would be wasted.
    if (type != RENDERCMD_GEOMETRY && !QueueCmdSetDrawColor(renderer, color)) {
        return nullptr;
    }
    // State commands must precede the draw, because the backend receives the queue as a list in
    // this order. If one fails, those already queued stay, and their caches still match the queue.
    if (!QueueCmdSetViewport(renderer) || !QueueCmdSetClipRect(renderer)) {
        return nullptr;
    }
    RenderCommand *cmd = AllocateRenderCommand(renderer);
    if (!cmd) {
        return nullptr;
    }
    cmd->command = type;
    cmd->first = 0;
    cmd->data.draw.count = 0;
    cmd->data.draw.color_scale = renderer->color_scale;
    cmd->data.draw.color = color;
    cmd->data.draw.blend = blend;
    cmd->data.draw.texture = texture;
    cmd->data.draw.texture_scale_mode = texture ? texture->scale_mode : VYN_SCALEMODE_NEAREST;
    // Clamping is the default for every draw; QueueCmdGeometry overwrites both modes before it
    // calls the backend.
    cmd->data.draw.texture_address_mode_u = VYN_TEXTURE_ADDRESS_CLAMP;
    cmd->data.draw.texture_address_mode_v = VYN_TEXTURE_ADDRESS_CLAMP;
    cmd->data.draw.gpu_render_state = renderer->gpu_render_state;
    if (renderer->gpu_render_state) {
        // Marks the state as used by pending work, so FlushRenderCommandsIfGPURenderStateNeeded
        // knows to flush. Textures get their stamp in VYN_PrepareTextureDraw instead.
        renderer->gpu_render_state->last_command_generation = renderer->render_command_generation;
    }
    return cmd;
}

// Passes the backend's verdict through and disables the command when its vertices could not be
// queued, so the flush does not draw from incomplete data.
bool Finish(RenderCommand *cmd, bool ok)
{
    if (!ok) {
        cmd->command = RENDERCMD_NO_OP;
    }
    return ok;
}

// Called before any state is queued, so an unsupported draw leaves the queue untouched.
bool MissingSlot()
{
    return VYN_SetUnsupportedError();
}

} // namespace

// Hands out space from one growing block that all queued commands share until the flush.
void *VYN_AllocateRenderVertices(VYN_Renderer *renderer, size_t numbytes, size_t alignment, size_t *offset)
{
    const size_t used = renderer->vertex_data_used;
    // The mask works only for powers of two. With 20 bytes used and an alignment of 16, 20 & 15 is
    // 4, so the padding is 12 and the offset becomes 32. An alignment of 0 adds none.
    const size_t padding = (alignment && (used & (alignment - 1))) ? alignment - (used & (alignment - 1)) : 0;
    // Adds the full alignment rather than the exact padding, which is always smaller, so the test
    // can only overestimate.
    const size_t needed = used + numbytes + alignment;
    if (needed > renderer->vertex_data_allocation) {
        size_t newsize = renderer->vertex_data_allocation ? renderer->vertex_data_allocation * 2 : 2048;
        // Doubling keeps reallocations rare. From an allocation of 2048 and a need of 5000, the
        // size goes to 4096 and then 8192.
        while (newsize < needed) {
            newsize *= 2;
        }
        void *ptr = VYN_realloc(renderer->vertex_data, newsize);
        // A failed realloc keeps the old block, and no field has changed yet, so commands already
        // queued still have valid vertices.
        if (!ptr) {
            return nullptr;
        }
        renderer->vertex_data = ptr;
        renderer->vertex_data_allocation = newsize;
    }
    if (offset) {
        *offset = used + padding;
    }
    // Only the padding and the requested bytes are consumed, not the spare alignment counted
    // above.
    renderer->vertex_data_used += padding + numbytes;
    return static_cast<uint8_t *>(renderer->vertex_data) + used + padding;
}

// Runs the queue once, then returns to an empty state whether or not the backend succeeded: a
// failed batch is dropped, not retried. An empty queue returns early and leaves the generation
// unchanged.
bool FlushRenderCommands(VYN_Renderer *renderer)
{
    if (!renderer->render_commands) {
        return true;
    }
    bool result = true;
    // Every target change flushes, so the whole queue draws into the current target. A hidden
    // window drops only work bound for the window: draws into target textures still run, or
    // reading them back would return stale pixels.
    if (renderer->RunCommandQueue && (!renderer->hidden || renderer->target)) {
        result = renderer->RunCommandQueue(renderer, renderer->render_commands, renderer->vertex_data,
                                           renderer->vertex_data_used);
    }
    if (renderer->render_commands_tail) {
        // Splices the whole queue in front of the pool without walking it: a queue A, B, C and a
        // pool P become the pool A, B, C, P. The commands are reused, not freed.
        renderer->render_commands_tail->next = renderer->render_commands_pool;
        renderer->render_commands_pool = renderer->render_commands;
        renderer->render_commands_tail = nullptr;
        renderer->render_commands = nullptr;
    }
    // The block itself stays allocated for the next batch. The offsets held by the recycled
    // commands mean nothing from here on.
    renderer->vertex_data_used = 0;
    // The next batch must not rely on state from this one, so its first draw queues colour,
    // viewport and clip again.
    renderer->color_queued = false;
    renderer->viewport_queued = false;
    renderer->cliprect_queued = false;
    // Stamps equal to the old generation now read as "not pending". This is what lets the IfNeeded
    // functions below compare two numbers instead of searching the queue.
    renderer->render_command_generation++;
    return result;
}

// Call this before changing or destroying a texture that queued draws may still use. With the
// generation at 7 and a stamp of 7 it flushes and the generation becomes 8; a second call sees 7
// against 8 and does nothing.
bool FlushRenderCommandsIfTextureNeeded(VYN_Texture *texture)
{
    VYN_Renderer *renderer = texture->renderer;
    if (texture->last_command_generation == renderer->render_command_generation) {
        return FlushRenderCommands(renderer);
    }
    return true;
}

// The renderer is a parameter because a RenderPalette has no pointer back to its owner.
bool FlushRenderCommandsIfPaletteNeeded(VYN_Renderer *renderer, RenderPalette *palette)
{
    if (palette->last_command_generation == renderer->render_command_generation) {
        return FlushRenderCommands(renderer);
    }
    return true;
}

bool FlushRenderCommandsIfGPURenderStateNeeded(VYN_GPURenderState *state)
{
    VYN_Renderer *renderer = state->renderer;
    if (state->last_command_generation == renderer->render_command_generation) {
        return FlushRenderCommands(renderer);
    }
    return true;
}

// Carries its own colour and needs neither vertices nor a backend queue hook. It queues no draw
// colour, viewport or clip, and leaves their caches as they are.
bool QueueCmdClear(VYN_Renderer *renderer)
{
    RenderCommand *cmd = AllocateRenderCommand(renderer);
    if (!cmd) {
        return false;
    }
    cmd->command = RENDERCMD_CLEAR;
    cmd->first = 0;
    cmd->data.color.color_scale = renderer->color_scale;
    cmd->data.color.color = renderer->color;
    return true;
}

bool QueueCmdDrawPoints(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    if (!renderer->QueueDrawPoints) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_DRAW_POINTS, nullptr);
    // A null command means the preparation failed; the backend is then not called. The other draw
    // functions follow the same pattern.
    return cmd && Finish(cmd, renderer->QueueDrawPoints(renderer, cmd, points, count));
}

bool QueueCmdDrawLines(VYN_Renderer *renderer, const VYN_FPoint *points, int count)
{
    if (!renderer->QueueDrawLines) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_DRAW_LINES, nullptr);
    return cmd && Finish(cmd, renderer->QueueDrawLines(renderer, cmd, points, count));
}

bool QueueCmdFillRects(VYN_Renderer *renderer, const VYN_FRect *rects, int count)
{
    if (!renderer->QueueFillRects) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_FILL_RECTS, nullptr);
    return cmd && Finish(cmd, renderer->QueueFillRects(renderer, cmd, rects, count));
}

// Both rectangles go to the backend as they are; colour, blend and scale mode come from the
// texture through PrepQueueCmdDraw.
bool QueueCmdCopy(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcrect, const VYN_FRect *dstrect)
{
    if (!renderer->QueueCopy) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_COPY, texture);
    return cmd && Finish(cmd, renderer->QueueCopy(renderer, cmd, texture, srcrect, dstrect));
}

bool QueueCmdCopyEx(VYN_Renderer *renderer, VYN_Texture *texture, const VYN_FRect *srcquad,
                    const VYN_FRect *dstrect, double angle, const VYN_FPoint *center, VYN_FlipMode flip,
                    float scale_x, float scale_y)
{
    if (!renderer->QueueCopyEx) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_COPY_EX, texture);
    // The scale is passed on separately, so the backend can rotate the unscaled rectangle about
    // its centre before scaling it.
    return cmd && Finish(cmd, renderer->QueueCopyEx(renderer, cmd, texture, srcquad, dstrect, angle, center, flip,
                                                    scale_x, scale_y));
}

bool QueueCmdGeometry(VYN_Renderer *renderer, VYN_Texture *texture, const float *xy, int xy_stride,
                      const VYN_FColor *color, int color_stride, const float *uv, int uv_stride, int num_vertices,
                      const void *indices, int num_indices, int size_indices, float scale_x, float scale_y,
                      VYN_TextureAddressMode texture_address_mode_u, VYN_TextureAddressMode texture_address_mode_v)
{
    if (!renderer->QueueGeometry) {
        return MissingSlot();
    }
    RenderCommand *cmd = PrepQueueCmdDraw(renderer, RENDERCMD_GEOMETRY, texture);
    if (!cmd) {
        return false;
    }
    // Must be set before the backend call below, which may already look at the command.
    cmd->data.draw.texture_address_mode_u = texture_address_mode_u;
    cmd->data.draw.texture_address_mode_v = texture_address_mode_v;
    return Finish(cmd, renderer->QueueGeometry(renderer, cmd, texture, xy, xy_stride, color, color_stride, uv,
                                               uv_stride, num_vertices, indices, num_indices, size_indices,
                                               scale_x, scale_y));
}

// The viewport and clip are queued again after a target or view change.
bool VYN_QueueRenderViewState(VYN_Renderer *renderer)
{
    // Each step skips itself when its cached value still matches, so repeated calls add nothing. A
    // failed viewport stops the clip from being queued.
    return QueueCmdSetViewport(renderer) && QueueCmdSetClipRect(renderer);
}

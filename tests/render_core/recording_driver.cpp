/*
 * Implements a rendering backend that stores what the render core hands it instead of drawing.
 * Create fills the renderer's callback table, the queue callbacks set each command's count and,
 * for points, lines and fills, its vertex offset, and Run walks the queued list and appends one
 * entry per command to a single shared recording. Tests read that recording through TheRecording.
 * Flags in the same object make creation, one fill or presenting fail, so a test has to set them
 * before the call that should fail.
 */
#include "recording_driver.h"

namespace render_test {

namespace {

Recording g_recording;

bool QueueNothing(VYN_Renderer *, RenderCommand *)
{
    return true;
}

bool QueuePoints(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FPoint *points, int count)
{
    // Receives the byte offset of the reserved block within the renderer's vertex buffer. The
    // command keeps the offset and not the pointer, since the buffer can grow while commands are
    // still queued.
    size_t first = 0;
    void *verts = VYN_AllocateRenderVertices(renderer, sizeof(VYN_FPoint) * size_t(count), 0, &first);
    if (!verts) {
        return false;
    }
    VYN_memcpy(verts, points, sizeof(VYN_FPoint) * size_t(count));
    cmd->first = first;
    cmd->data.draw.count = size_t(count);
    return true;
}

bool QueueFill(VYN_Renderer *renderer, RenderCommand *cmd, const VYN_FRect *rects, int count)
{
    if (g_recording.fail_next_fill) {
        // Cleared before the refusal is returned, so one fill fails and the next one queues
        // normally.
        g_recording.fail_next_fill = false;
        return VYN_SetError("recording: fill refused");
    }
    size_t first = 0;
    void *verts = VYN_AllocateRenderVertices(renderer, sizeof(VYN_FRect) * size_t(count), 0, &first);
    if (!verts) {
        return false;
    }
    VYN_memcpy(verts, rects, sizeof(VYN_FRect) * size_t(count));
    cmd->first = first;
    cmd->data.draw.count = size_t(count);
    return true;
}

bool QueueCopy(VYN_Renderer *, RenderCommand *cmd, VYN_Texture *, const VYN_FRect *, const VYN_FRect *)
{
    cmd->data.draw.count = 1;
    return true;
}

bool QueueGeometry(VYN_Renderer *, RenderCommand *cmd, VYN_Texture *, const float *, int, const VYN_FColor *, int,
                   const float *, int, int num_vertices, const void *, int num_indices, int, float, float)
{
    // Indexed geometry counts its indices, the rest its vertices: 4 vertices with 6 indices record
    // 6, and 4 vertices with no indices record 4.
    cmd->data.draw.count = size_t(num_indices ? num_indices : num_vertices);
    return true;
}

bool Run(VYN_Renderer *renderer, RenderCommand *cmd, void *, size_t)
{
    ++g_recording.runs;
    for (; cmd; cmd = cmd->next) {
        // Starts with a zero count and colour, which commands such as viewport changes and no-ops
        // keep. The generation is read while the queue runs, so all entries of one run carry the
        // same number.
        RecordedCommand rec = { cmd->command, 0, { 0, 0, 0, 0 }, 0.0f, renderer->render_command_generation };
        switch (cmd->command) {
        case RENDERCMD_SETDRAWCOLOR:
        case RENDERCMD_CLEAR:
            rec.color = cmd->data.color.color;
            rec.color_scale = cmd->data.color.color_scale;
            break;
        case RENDERCMD_DRAW_POINTS:
        case RENDERCMD_DRAW_LINES:
        case RENDERCMD_FILL_RECTS:
        case RENDERCMD_COPY:
        case RENDERCMD_COPY_EX:
        case RENDERCMD_GEOMETRY:
            rec.count = cmd->data.draw.count;
            rec.color = cmd->data.draw.color;
            rec.color_scale = cmd->data.draw.color_scale;
            break;
        default:
            break;
        }
        g_recording.commands.push_back(rec);
    }
    return true;
}

bool CreateTexture(VYN_Renderer *, VYN_Texture *, VYN_PropertiesID)
{
    return true;
}

bool UpdateTexture(VYN_Renderer *, VYN_Texture *, const VYN_Rect *, const void *, int)
{
    ++g_recording.texture_updates;
    return true;
}

bool Present(VYN_Renderer *)
{
    ++g_recording.presents;
    // The call is counted before the flag is looked at, so a failed present shows up in the total
    // too.
    return g_recording.fail_present ? VYN_SetError("recording: present failed") : true;
}

// Read-back as a GPU backend gives it: always with an alpha channel.
VYN_Surface *ReadPixels(VYN_Renderer *, const VYN_Rect *rect)
{
    return VYN_CreateSurface(rect->w, rect->h, VYN_PIXELFORMAT_ARGB8888);
}

bool SetTarget(VYN_Renderer *, VYN_Texture *)
{
    return true;
}

void DestroyTexture(VYN_Renderer *, VYN_Texture *) {}
void DestroyRenderer(VYN_Renderer *) {}

bool Create(VYN_Renderer *renderer, VYN_Window *, VYN_PropertiesID props)
{
    // Counted ahead of the refusal, so a test can tell a driver that was tried and failed from one
    // that was skipped.
    ++g_recording.creates;
    if (g_recording.fail_create) {
        return VYN_SetError("recording: refused");
    }
    if (!VYN_SetupRendererColorspace(renderer, props)) {
        return false;
    }
    renderer->QueueSetViewport = QueueNothing;
    renderer->QueueSetDrawColor = QueueNothing;
    renderer->QueueDrawPoints = QueuePoints;
    // Lines share the points callback because both arrive as a plain array of VYN_FPoint.
    renderer->QueueDrawLines = QueuePoints;
    renderer->QueueFillRects = QueueFill;
    renderer->QueueCopy = QueueCopy;
    renderer->QueueGeometry = QueueGeometry;
    renderer->RunCommandQueue = Run;
    renderer->CreateTexture = CreateTexture;
    renderer->UpdateTexture = UpdateTexture;
    renderer->RenderPresent = Present;
    renderer->SetRenderTarget = SetTarget;
    renderer->RenderReadPixels = ReadPixels;
    renderer->DestroyTexture = DestroyTexture;
    renderer->DestroyRenderer = DestroyRenderer;
    renderer->name = RecordingDriver.name;
    return VYN_AddSupportedTextureFormat(renderer, VYN_PIXELFORMAT_ARGB8888) &&
           VYN_AddSupportedTextureFormat(renderer, VYN_PIXELFORMAT_XRGB8888);
}

} // namespace

Recording &TheRecording()
{
    return g_recording;
}

const RenderDriver RecordingDriver = { Create, "recording" };

} // namespace render_test

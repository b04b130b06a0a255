// Execution: flush, read-back, present with vsync simulation, vsync settings, backend hooks.
#include "VYN_internal.h"

#include "pixels/surface/surface_internal.h"
#include "render/render_core_private.h"
#include "video/video_internal.h"

namespace {

// Maps the pixel format a target was created with and the format the backend read back to the
// label the surface should carry. Only a pair with the same channel order matches: shown XRGB8888
// with got ARGB8888 gives XRGB8888, while shown XRGB8888 with got ABGR8888 gives UNKNOWN, because
// relabelling would swap channels. UNKNOWN tells VYN_RenderReadPixels to leave the surface alone.
VYN_PixelFormat XVariantOf(VYN_PixelFormat shown, VYN_PixelFormat got)
{
    struct Pair {
        VYN_PixelFormat x, a;
    };
    static const Pair pairs[] = {
        { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888 },
        { VYN_PIXELFORMAT_XBGR8888, VYN_PIXELFORMAT_ABGR8888 },
        { VYN_PIXELFORMAT_RGBX8888, VYN_PIXELFORMAT_RGBA8888 },
        { VYN_PIXELFORMAT_BGRX8888, VYN_PIXELFORMAT_BGRA8888 },
    };
    for (const Pair &p : pairs) {
        if (shown == p.x && got == p.a) {
            return p.x;
        }
    }
    return VYN_PIXELFORMAT_UNKNOWN;
}

// Sleeps out the rest of the current frame interval, then moves last_present forward for the next
// call. An interval of 0 turns pacing off altogether.
void SimulateVSync(VYN_Renderer *renderer)
{
    const uint64_t interval = renderer->simulate_vsync_interval_ns;
    if (!interval) {
        return;
    }
    uint64_t now = VYN_GetTicksNS();
    // On the first call last_present is 0, so elapsed is the whole tick count; the test for a
    // nonzero last_present below then starts the grid at now.
    uint64_t elapsed = now - renderer->last_present;
    if (elapsed < interval) {
        VYN_DelayPrecise(interval - elapsed);
        now = VYN_GetTicksNS();
        elapsed = now - renderer->last_present;
    }
    // The division counts whole intervals. With an interval of 16 ms, last_present at 100 ms and
    // now at 135 ms, elapsed is 35 ms, two intervals fit and last_present becomes 132 ms, so the
    // next frame is due at 148 ms. After a gap of more than one second the grid restarts at now.
    if (renderer->last_present && elapsed <= 1000000000ull) {
        // Keep the frame grid instead of drifting by the time the frame took.
        renderer->last_present += interval * (elapsed / interval);
    } else {
        renderer->last_present = now;
    }
}

// Queues the window's shape as one last texture draw over the frame. The texture is kept between
// presents and rebuilt only when the window property holds a different surface pointer. Without a
// shape there is nothing to draw and the result is true.
bool DrawShape(VYN_Renderer *renderer)
{
    VYN_Surface *shape = static_cast<VYN_Surface *>(
        VYN_GetPointerProperty(VYN_GetWindowProperties(renderer->window), "VYN.window.shape", nullptr));
    if (shape != renderer->shape_surface) {
        if (renderer->shape_texture) {
            VYN_DestroyTexture(renderer->shape_texture);
            renderer->shape_texture = nullptr;
        }
        if (shape) {
            renderer->shape_texture = VYN_CreateTextureFromSurface(renderer, shape);
            if (!renderer->shape_texture) {
                return false;
            }
            // Destination scaled by the shape's alpha, in colour and alpha.
            VYN_SetTextureBlendMode(renderer->shape_texture, 0x05110511u);
        }
        // Recorded only after the texture exists, so a failed creation is tried again at the next
        // present.
        renderer->shape_surface = shape;
    }
    if (renderer->shape_texture) {
        return VYN_RenderTexture(renderer, renderer->shape_texture, nullptr, nullptr);
    }
    return true;
}

} // namespace

// Besides running the queue, this makes the backend forget the state it has cached, so that an
// application can issue its own graphics calls afterwards. The hook runs even when the flush
// failed or the queue was empty.
bool VYN_FlushRenderer(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const bool ok = FlushRenderCommands(renderer);
    if (renderer->InvalidateCachedState) {
        renderer->InvalidateCachedState(renderer);
    }
    return ok;
}

// Reads back part of the current target. The rectangle is in pixels of the target, not relative to
// the viewport, and is cut to the viewport, so the surface can be smaller than requested.
VYN_Surface *VYN_RenderReadPixels(VYN_Renderer *renderer, const VYN_Rect *rect)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    if (!renderer->RenderReadPixels) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    if (renderer->hidden && !renderer->target) {
        // The window's queue is not drawn while it is hidden: its pixels would be stale.
        VYN_SetError("Can't read pixels of a hidden window");
        return nullptr;
    }
    // Draws still in the queue have not reached the target yet, so they must run before the pixels
    // are read.
    if (!FlushRenderCommands(renderer)) {
        return nullptr;
    }
    VYN_Rect real = renderer->view->pixel_viewport;
    if (rect) {
        VYN_Rect clipped;
        // With a viewport of {10, 10, 100, 50} and a request of {0, 0, 40, 40}, the area read is
        // {10, 10, 30, 30}. An empty overlap is an error, not an empty surface.
        if (!VYN_GetRectIntersection(rect, &real, &clipped)) {
            VYN_SetError("Can't read outside the current viewport");
            return nullptr;
        }
        real = clipped;
    }
    VYN_Surface *surface = renderer->RenderReadPixels(renderer, &real);
    if (!surface) {
        return nullptr;
    }
    VYN_Texture *target = renderer->target;
    VYN_PropertiesID sprops = VYN_GetSurfaceProperties(surface);
    VYN_SetFloatProperty(sprops, VYN_PROP_SURFACE_SDR_WHITE_POINT_FLOAT,
                         target ? target->SDR_white_point : renderer->SDR_white_point);
    VYN_SetFloatProperty(sprops, VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT,
                         target ? target->HDR_headroom : renderer->HDR_headroom);
    if (target) {
        // The target can be the native counterpart of a wrapper texture. The format the
        // application asked for is then the parent's.
        VYN_Texture *parent =
            static_cast<VYN_Texture *>(VYN_GetPointerProperty(target->props, "VYN.internal.texture.parent", nullptr));
        const VYN_PixelFormat shown = parent ? parent->format : target->format;
        const VYN_PixelFormat relabel = XVariantOf(shown, surface->format);
        if (relabel != VYN_PIXELFORMAT_UNKNOWN) {
            // Same bytes, the alpha channel is just not meaningful.
            surface->format = relabel;
            // The format, its details pointer and the map describe the same layout, so all three
            // change together.
            Surface_Internal(surface)->fmt = VYN_GetPixelFormatDetails(relabel);
            Surface_InvalidateMap(surface);
        }
    }
    return surface;
}

// Finishes a frame: shape, flush, backend present, then pacing. Only the windowless "gpu" renderer
// may present while a target is set.
bool VYN_RenderPresent(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const bool offscreen_gpu = !renderer->window && renderer->name && VYN_strcmp(renderer->name, "gpu") == 0;
    if (renderer->target && !offscreen_gpu) {
        return VYN_SetError("You can't present on a render target");
    }
    // The shape draw is itself a queued command, so it has to come before the flush below.
    if (renderer->transparent_window && renderer->window) {
        DrawShape(renderer);
    }
    FlushRenderCommands(renderer);

    bool presented = true;
    // A hidden window is never handed to the backend's present, which could otherwise have
    // supplied the pacing. An application that asked for vsync is slowed here instead of spinning.
    if (renderer->hidden) {
        if (renderer->simulate_vsync || renderer->wanted_vsync) {
            SimulateVSync(renderer);
        }
        return true;
    }
    presented = !renderer->RenderPresent || renderer->RenderPresent(renderer);
    // A present that failed may have returned without waiting, so a caller that wanted vsync is
    // paced here too.
    if (renderer->simulate_vsync || (!presented && renderer->wanted_vsync)) {
        SimulateVSync(renderer);
    }
    // The pacing stays, but a failed swap or submit is the caller's business.
    return presented;
}

// Tries the window surface's vsync for the software renderer, then the backend, and last the
// simulation in VYN_RenderPresent.
bool VYN_SetRenderVSync(VYN_Renderer *renderer, int vsync)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    // Kept apart from simulate_vsync: it also paces hidden windows and failed presents when the
    // backend does the real vsync.
    renderer->wanted_vsync = vsync != 0;
    bool done = false;
    if (renderer->software) {
        if (renderer->window) {
            VYN_PropertiesID wprops = VYN_GetWindowProperties(renderer->window);
            if (VYN_GetPointerProperty(wprops, "VYN.internal.window.texturedata", nullptr) &&
                VYN_SetWindowSurfaceVSync(renderer->window, vsync)) {
                renderer->simulate_vsync = false;
                done = true;
            }
        } else if (vsync != 0) {
            return VYN_SetUnsupportedError();
        }
    }
    if (!done) {
        if (!renderer->SetVSync || !renderer->SetVSync(renderer, vsync)) {
            // The simulation can only be off or on. Other values, such as 2 or -1, need the
            // backend, and fail when it refuses them.
            if (vsync == 0 || vsync == 1) {
                renderer->simulate_vsync = (vsync == 1);
            } else {
                return VYN_SetUnsupportedError();
            }
        }
    }
    // Reached only after a mode was accepted, so VYN_GetRenderVSync does not report a refused one.
    VYN_SetNumberProperty(VYN_GetRendererProperties(renderer), VYN_PROP_RENDERER_VSYNC_NUMBER, vsync);
    return true;
}

// Reads the property that VYN_SetRenderVSync stores. The output is zeroed first, so it is defined
// even when the renderer check fails; a null vsync is accepted.
bool VYN_GetRenderVSync(VYN_Renderer *renderer, int *vsync)
{
    if (vsync) {
        *vsync = 0;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (vsync) {
        *vsync = int(VYN_GetNumberProperty(VYN_GetRendererProperties(renderer), VYN_PROP_RENDERER_VSYNC_NUMBER, 0));
    }
    return true;
}

// Null means either an invalid renderer or a backend without a Metal layer.
void *VYN_GetRenderMetalLayer(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    FlushRenderCommands(renderer);
    return renderer->GetMetalLayer ? renderer->GetMetalLayer(renderer) : nullptr;
}

// The queue is flushed first so that whatever the caller encodes lands after the draws already
// requested.
void *VYN_GetRenderMetalCommandEncoder(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    FlushRenderCommands(renderer);
    return renderer->GetMetalCommandEncoder ? renderer->GetMetalCommandEncoder(renderer) : nullptr;
}

// Hands the values to the backend unchanged and does not flush; a backend without the slot reports
// the call as unsupported.
bool VYN_AddVulkanRenderSemaphores(VYN_Renderer *renderer, uint32_t wait_stage_mask, int64_t wait_semaphore,
                                   int64_t signal_semaphore)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!renderer->AddVulkanRenderSemaphores) {
        return VYN_SetUnsupportedError();
    }
    return renderer->AddVulkanRenderSemaphores(renderer, wait_stage_mask, wait_semaphore, signal_semaphore);
}

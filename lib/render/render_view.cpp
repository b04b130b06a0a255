// View state: output size, derived pixel rectangles and logical presentation.
#include "VYN_internal.h"

#include <math.h>

#include "render/render_core_private.h"
#include "video/video_internal.h"

// The backend's own answer takes precedence over the window's pixel size. With neither available
// the size is 0 by 0 and the call still succeeds, so a true result does not promise a usable size.
bool RenderGetOutputSize(VYN_Renderer *renderer, int *w, int *h)
{
    if (renderer->GetOutputSize) {
        return renderer->GetOutputSize(renderer, w, h);
    }
    if (renderer->window) {
        return VYN_GetWindowSizeInPixels(renderer->window, w, h);
    }
    *w = 0;
    *h = 0;
    return true;
}

// Refreshes the full output size of the main view and the ratio of output pixels to window units.
// It writes main_view even while another view is current.
void RenderUpdateMainViewDimensions(VYN_Renderer *renderer)
{
    int window_w = 0, window_h = 0, output_w = 0, output_h = 0;
    if (renderer->window) {
        VYN_GetWindowSize(renderer->window, &window_w, &window_h);
    }
    RenderGetOutputSize(renderer, &output_w, &output_h);
    renderer->main_view.pixel_w = output_w;
    renderer->main_view.pixel_h = output_h;
    // Guards the division when there is no window or it has no area. A window 800 wide with 1600
    // output pixels gives a scale of 2.
    if (window_w > 0 && window_h > 0) {
        renderer->dpi_scale.x = float(output_w) / float(window_w);
        renderer->dpi_scale.y = float(output_h) / float(window_h);
    } else {
        renderer->dpi_scale.x = 1.0f;
        renderer->dpi_scale.y = 1.0f;
    }
}

void RenderInitView(RenderView *view, int w, int h)
{
    VYN_zerop(view);
    view->pixel_w = w;
    view->pixel_h = h;
    // A negative size means the viewport covers the whole view. The zero left by clearing the
    // struct would mean an empty viewport instead.
    view->viewport.w = -1;
    view->viewport.h = -1;
    // Scales must not stay at zero, because they are multiplied into the pixel rectangles and
    // divided by when sizes are read back.
    view->scale.x = view->scale.y = 1.0f;
    view->logical_scale.x = view->logical_scale.y = 1.0f;
    view->current_scale.x = view->current_scale.y = 1.0f;
    view->logical_dst_rect = VYN_FRect{ 0.0f, 0.0f, float(w), float(h) };
    RenderUpdateViewRects(view);
}

// Derives the pixel rectangles from viewport, clip, scale, offset and pixel size, so it must run
// after a change to any of these. Positions round down and sizes round up: x 1 and w 5 at scale
// 1.5 with no offset become 1 and 8.
void RenderUpdateViewRects(RenderView *view)
{
    const VYN_FPoint s = view->current_scale;
    view->pixel_viewport.x = int(floorf(float(view->viewport.x) * s.x + view->logical_offset.x));
    view->pixel_viewport.y = int(floorf(float(view->viewport.y) * s.y + view->logical_offset.y));
    view->pixel_viewport.w = view->viewport.w < 0 ? view->pixel_w : int(ceilf(s.x * float(view->viewport.w)));
    view->pixel_viewport.h = view->viewport.h < 0 ? view->pixel_h : int(ceilf(s.y * float(view->viewport.h)));

    // The clip is relative to the viewport: no offset.
    view->pixel_clip_rect.x = int(floorf(float(view->clip_rect.x) * s.x));
    view->pixel_clip_rect.y = int(floorf(float(view->clip_rect.y) * s.y));
    view->pixel_clip_rect.w = int(ceilf(float(view->clip_rect.w) * s.x));
    view->pixel_clip_rect.h = int(ceilf(float(view->clip_rect.h) * s.y));
}

// Recomputes where the logical area lands in the output and everything that follows from it, then
// queues the new view state. It works on the current view: the output size for the main view, the
// target's size otherwise.
bool RenderUpdateLogicalPresentation(VYN_Renderer *renderer)
{
    RenderView *view = renderer->view;
    const bool is_main_view = (view == &renderer->main_view);
    const int lw = view->logical_w, lh = view->logical_h;
    float W = 0.0f, H = 0.0f;
    if (is_main_view) {
        int ow = 0, oh = 0;
        RenderGetOutputSize(renderer, &ow, &oh);
        W = float(ow);
        H = float(oh);
    } else {
        W = float(renderer->target->w);
        H = float(renderer->target->h);
    }

    view->logical_src_rect = VYN_FRect{ 0.0f, 0.0f, float(lw), float(lh) };
    VYN_FRect &dst = view->logical_dst_rect;
    const VYN_RendererLogicalPresentation mode = view->logical_presentation_mode;

    if (mode == VYN_LOGICAL_PRESENTATION_DISABLED) {
        dst = VYN_FRect{ 0.0f, 0.0f, W, H };
        view->logical_scale = VYN_FPoint{ 1.0f, 1.0f };
        view->logical_offset = VYN_FPoint{ 0.0f, 0.0f };
        view->current_scale = view->scale;
    } else {
        // Tested before the other modes because the aspect ratios below divide by the logical
        // height.
        if (lw <= 0 || lh <= 0) {
            dst = VYN_FRect{ 0.0f, 0.0f, W, H };
        } else if (mode == VYN_LOGICAL_PRESENTATION_STRETCH) {
            dst = VYN_FRect{ 0.0f, 0.0f, W, H };
        } else if (mode == VYN_LOGICAL_PRESENTATION_INTEGER_SCALE) {
            const float want_aspect = float(lw) / float(lh);
            const float real_aspect = W / H;
            // The tighter axis decides. For 320x200 in 1920x1080 that is the height: 1080 / 200
            // gives 5, so the area is 1600x1000 at 160, 40.
            int factor = (want_aspect > real_aspect) ? int(W) / lw : int(H) / lh;
            // An output smaller than the logical size would give 0. With 1 the area overhangs and
            // its offset turns negative: 320 in 300 starts at -10.
            if (factor < 1) {
                factor = 1;
            }
            dst.w = floorf(float(lw) * float(factor));
            dst.x = (W - dst.w) * 0.5f;
            dst.h = floorf(float(lh) * float(factor));
            dst.y = (H - dst.h) * 0.5f;
        } else {
            const float want_aspect = float(lw) / float(lh);
            const float real_aspect = W / H;
            // Nearly equal aspects fill the output exactly, which avoids thin bars caused by
            // rounding.
            if (fabsf(want_aspect - real_aspect) < 0.0001f) {
                dst = VYN_FRect{ 0.0f, 0.0f, W, H };
            } else if ((mode == VYN_LOGICAL_PRESENTATION_LETTERBOX && want_aspect > real_aspect) ||
                       (mode == VYN_LOGICAL_PRESENTATION_OVERSCAN && want_aspect <= real_aspect)) {
                // Fits the width. Overscan of 640x480 in 1920x1080 gives a height of 1440 and y
                // -180, so top and bottom are cut off.
                dst.x = 0.0f;
                dst.w = W;
                dst.h = floorf(W / float(lw) * float(lh));
                dst.y = (H - dst.h) * 0.5f;
            } else {
                // Fits the height. Letterbox for the same sizes gives a width of 1440 and x 240,
                // leaving bars at both sides.
                dst.y = 0.0f;
                dst.h = H;
                dst.w = floorf(H / float(lh) * float(lw));
                dst.x = (W - dst.w) * 0.5f;
            }
        }
        view->logical_scale.x = lw > 0 ? dst.w / float(lw) : 0.0f;
        view->logical_scale.y = lh > 0 ? dst.h / float(lh) : 0.0f;
        view->logical_offset = VYN_FPoint{ dst.x, dst.y };
        view->current_scale.x = view->logical_scale.x * view->scale.x;
        view->current_scale.y = view->logical_scale.y * view->scale.y;
    }

    // Must precede the two assignments below: it sets the pixel size to the full output, which
    // they then narrow to the presentation area.
    if (is_main_view) {
        RenderUpdateMainViewDimensions(renderer);
    }
    view->pixel_w = int(dst.w);
    view->pixel_h = int(dst.h);
    RenderUpdateViewRects(view);
    return VYN_QueueRenderViewState(renderer);
}

// The position is zero because the rectangle is relative to the viewport itself. An unset viewport
// is converted back from pixels: 1440 at scale 2.25 gives 640.
void VYN_GetRenderViewportInCurrentUnits(VYN_Renderer *renderer, VYN_FRect *rect)
{
    const RenderView *view = renderer->view;
    rect->x = 0.0f;
    rect->y = 0.0f;
    rect->w = view->viewport.w >= 0 ? float(view->viewport.w) : float(view->pixel_w) / view->current_scale.x;
    rect->h = view->viewport.h >= 0 ? float(view->viewport.h) : float(view->pixel_h) / view->current_scale.y;
}

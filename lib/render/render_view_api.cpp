// The exported view calls: viewport, clip, scale, logical presentation, coordinates, events.
#include "VYN_internal.h"

#include <math.h>

#include "render/render_core_private.h"
#include "video/video_internal.h"

// Sets the viewport of the current view. The pixel rectangles are derived before the state is
// queued, an order the clip and scale setters share.
bool VYN_SetRenderViewport(VYN_Renderer *renderer, const VYN_Rect *rect)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    RenderView *view = renderer->view;
    if (rect) {
        // A negative size has to be refused, because it is the internal mark for an unset
        // viewport, which callers request with a null rect.
        if (rect->w < 0 || rect->h < 0) {
            return VYN_SetError("rect has a negative size");
        }
        view->viewport = *rect;
    } else {
        view->viewport = VYN_Rect{ 0, 0, -1, -1 };
    }
    RenderUpdateViewRects(view);
    return VYN_QueueRenderViewState(renderer);
}

bool VYN_GetRenderViewport(VYN_Renderer *renderer, VYN_Rect *rect)
{
    // Cleared before the renderer is checked, so a failed call still leaves a defined, empty
    // rectangle.
    if (rect) {
        VYN_zerop(rect);
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (rect) {
        const RenderView *view = renderer->view;
        *rect = view->viewport;
        // Callers don't see the internal -1. The size is computed from pixels and rounded up: 1001
        // at scale 2 gives 501.
        if (view->viewport.w < 0) {
            rect->w = int(ceilf(float(view->pixel_w) / view->current_scale.x));
        }
        if (view->viewport.h < 0) {
            rect->h = int(ceilf(float(view->pixel_h) / view->current_scale.y));
        }
    }
    return true;
}

// False also comes back for an invalid renderer, so it does not by itself prove that the viewport
// is unset.
bool VYN_RenderViewportSet(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    return renderer->view->viewport.w >= 0 && renderer->view->viewport.h >= 0;
}

bool VYN_GetRenderSafeArea(VYN_Renderer *renderer, VYN_Rect *rect)
{
    if (rect) {
        VYN_zerop(rect);
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    VYN_Rect viewport;
    VYN_GetRenderViewport(renderer, &viewport);
    // Window insets have no meaning for a render target or a renderer without a window, so the
    // whole viewport is returned.
    if (renderer->target || !renderer->window) {
        if (rect) {
            *rect = viewport;
        }
        return true;
    }
    VYN_Rect safe;
    if (!VYN_GetWindowSafeArea(renderer->window, &safe)) {
        return false;
    }
    // Two opposite corners are converted and the size is taken from their difference, because the
    // conversion includes offsets that must not be applied to a width or height.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    VYN_RenderCoordinatesFromWindow(renderer, float(safe.x), float(safe.y), &x0, &y0);
    VYN_RenderCoordinatesFromWindow(renderer, float(safe.x + safe.w), float(safe.y + safe.h), &x1, &y1);
    const VYN_Rect area = { int(ceilf(x0)), int(ceilf(y0)), int(ceilf(x1 - x0)), int(ceilf(y1 - y0)) };
    VYN_Rect result;
    // No overlap is reported as an error, not as an empty rectangle. The rect argument may be
    // null, in which case only the result is of use.
    if (!VYN_GetRectIntersection(&viewport, &area, &result)) {
        return VYN_SetError("No safe area within viewport");
    }
    if (rect) {
        *rect = result;
    }
    return true;
}

bool VYN_SetRenderClipRect(VYN_Renderer *renderer, const VYN_Rect *rect)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    RenderView *view = renderer->view;
    // Null and negative sizes both switch clipping off, unlike the viewport setter, which reports
    // an error. A size of zero is a real clip with no area.
    if (rect && rect->w >= 0 && rect->h >= 0) {
        view->clipping_enabled = true;
        view->clip_rect = *rect;
    } else {
        view->clipping_enabled = false;
        view->clip_rect = VYN_Rect{ 0, 0, 0, 0 };
    }
    RenderUpdateViewRects(view);
    return VYN_QueueRenderViewState(renderer);
}

bool VYN_GetRenderClipRect(VYN_Renderer *renderer, VYN_Rect *rect)
{
    if (rect) {
        VYN_zerop(rect);
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (rect) {
        *rect = renderer->view->clip_rect;
    }
    return true;
}

// Needed to tell a disabled clip from an enabled one at 0, 0 with no size, since
// VYN_GetRenderClipRect returns the same values for both.
bool VYN_RenderClipEnabled(VYN_Renderer *renderer)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    return renderer->view->clipping_enabled;
}

bool VYN_SetRenderScale(VYN_Renderer *renderer, float scaleX, float scaleY)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    RenderView *view = renderer->view;
    // An unchanged scale returns early, without recomputing anything or queueing a view state.
    if (view->scale.x == scaleX && view->scale.y == scaleY) {
        return true;
    }
    view->scale = VYN_FPoint{ scaleX, scaleY };
    // The effective scale is the product of both: a logical scale of 2.25 with a user scale of 2
    // gives 4.5. RenderUpdateLogicalPresentation forms the same product, so the two must stay in
    // step.
    view->current_scale.x = scaleX * view->logical_scale.x;
    view->current_scale.y = scaleY * view->logical_scale.y;
    RenderUpdateViewRects(view);
    return VYN_QueueRenderViewState(renderer);
}

// Reports the scale the caller set, without the share that comes from logical presentation.
// Outputs start at 1, which is what remains if the renderer is invalid.
bool VYN_GetRenderScale(VYN_Renderer *renderer, float *scaleX, float *scaleY)
{
    if (scaleX) {
        *scaleX = 1.0f;
    }
    if (scaleY) {
        *scaleY = 1.0f;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (scaleX) {
        *scaleX = renderer->view->scale.x;
    }
    if (scaleY) {
        *scaleY = renderer->view->scale.y;
    }
    return true;
}

bool VYN_SetRenderLogicalPresentation(VYN_Renderer *renderer, int w, int h, VYN_RendererLogicalPresentation mode)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    RenderView *view = renderer->view;
    view->logical_presentation_mode = mode;
    // Disabling discards the given size, so the getter reports 0 by 0 for this mode.
    if (mode == VYN_LOGICAL_PRESENTATION_DISABLED) {
        w = h = 0;
    }
    view->logical_w = w;
    view->logical_h = h;
    return RenderUpdateLogicalPresentation(renderer);
}

// Each output may be null. Those given are reset first and so hold the disabled state when the
// renderer check fails.
bool VYN_GetRenderLogicalPresentation(VYN_Renderer *renderer, int *w, int *h, VYN_RendererLogicalPresentation *mode)
{
    if (w) {
        *w = 0;
    }
    if (h) {
        *h = 0;
    }
    if (mode) {
        *mode = VYN_LOGICAL_PRESENTATION_DISABLED;
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const RenderView *view = renderer->view;
    if (w) {
        *w = view->logical_w;
    }
    if (h) {
        *h = view->logical_h;
    }
    if (mode) {
        *mode = view->logical_presentation_mode;
    }
    return true;
}

// The rectangle is in output pixels. It can start at negative coordinates with overscan, and it
// covers the whole output when presentation is disabled.
bool VYN_GetRenderLogicalPresentationRect(VYN_Renderer *renderer, VYN_FRect *rect)
{
    if (rect) {
        VYN_zerop(rect);
    }
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (rect) {
        *rect = renderer->view->logical_dst_rect;
    }
    return true;
}

namespace {

bool PresentationEnabled(const RenderView &view)
{
    return view.logical_presentation_mode != VYN_LOGICAL_PRESENTATION_DISABLED;
}

// Goes from window units to output pixels, then logical units, then render units. With dpi scale
// 2, a 640 to 1440 presentation at x 240, user scale 2 and viewport x 10, window x 480 becomes
// 960, 320, 160 and finally 150. It reads main_view even while a target is set, because window
// positions relate to the window's output.
void FromWindow(VYN_Renderer *renderer, float wx, float wy, float *x, float *y)
{
    const RenderView &view = renderer->main_view;
    float px = wx * renderer->dpi_scale.x;
    float py = wy * renderer->dpi_scale.y;
    if (PresentationEnabled(view)) {
        px = (px - view.logical_dst_rect.x) * view.logical_src_rect.w / view.logical_dst_rect.w;
        py = (py - view.logical_dst_rect.y) * view.logical_src_rect.h / view.logical_dst_rect.h;
    }
    *x = px / view.scale.x - float(view.viewport.x);
    *y = py / view.scale.y - float(view.viewport.y);
}

// Converts a distance, so the presentation offset and the viewport position are left out. With dpi
// scale 1 and the same presentation, a movement of 9 becomes 4 before the user scale.
void RelativeFromWindow(VYN_Renderer *renderer, float dx, float dy, float *x, float *y)
{
    const RenderView &view = renderer->main_view;
    float px = dx * renderer->dpi_scale.x;
    float py = dy * renderer->dpi_scale.y;
    if (PresentationEnabled(view)) {
        px = px * view.logical_src_rect.w / view.logical_dst_rect.w;
        py = py * view.logical_src_rect.h / view.logical_dst_rect.h;
    }
    *x = px / view.scale.x;
    *y = py / view.scale.y;
}

} // namespace

bool VYN_RenderCoordinatesFromWindow(VYN_Renderer *renderer, float window_x, float window_y, float *x, float *y)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    float rx = 0, ry = 0;
    FromWindow(renderer, window_x, window_y, &rx, &ry);
    if (x) {
        *x = rx;
    }
    if (y) {
        *y = ry;
    }
    return true;
}

// Undoes FromWindow step by step in reverse order: with the values given there, 150 becomes 160,
// 320, 960 and then window x 480. A change to either function needs its mirror in the other.
bool VYN_RenderCoordinatesToWindow(VYN_Renderer *renderer, float x, float y, float *window_x, float *window_y)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    const RenderView &view = renderer->main_view;
    float px = (x + float(view.viewport.x)) * view.scale.x;
    float py = (y + float(view.viewport.y)) * view.scale.y;
    if (PresentationEnabled(view)) {
        px = view.logical_dst_rect.x + px * view.logical_dst_rect.w / view.logical_src_rect.w;
        py = view.logical_dst_rect.y + py * view.logical_dst_rect.h / view.logical_src_rect.h;
    }
    if (window_x) {
        *window_x = px / renderer->dpi_scale.x;
    }
    if (window_y) {
        *window_y = py / renderer->dpi_scale.y;
    }
    return true;
}

// Rewrites the event in place, so converting the same event twice would apply the transformation
// twice. Events of other types or for another window are left alone and still return true.
bool VYN_ConvertEventToRenderCoordinates(VYN_Renderer *renderer, VYN_Event *event)
{
    if (!VYN_CheckRenderer(renderer)) {
        return false;
    }
    if (!event) {
        return VYN_SetInvalidParamError("event");
    }
    VYN_Window *window = renderer->window;
    const VYN_WindowID window_id = window ? window->id : 0;
    const uint32_t type = event->type;

    if (type == VYN_EVENT_MOUSE_MOTION) {
        // The window itself is tested as well, because without one window_id is 0 and could match
        // an event that carries no window.
        if (window && event->motion.windowID == window_id) {
            // Source and destination are the same fields. This works because FromWindow takes its
            // inputs by value and writes the results last.
            FromWindow(renderer, event->motion.x, event->motion.y, &event->motion.x, &event->motion.y);
            RelativeFromWindow(renderer, event->motion.xrel, event->motion.yrel, &event->motion.xrel,
                               &event->motion.yrel);
        }
    } else if (type == VYN_EVENT_MOUSE_BUTTON_DOWN || type == VYN_EVENT_MOUSE_BUTTON_UP) {
        if (window && event->button.windowID == window_id) {
            FromWindow(renderer, event->button.x, event->button.y, &event->button.x, &event->button.y);
        }
    } else if (type == VYN_EVENT_MOUSE_WHEEL) {
        if (window && event->wheel.windowID == window_id) {
            // Only the pointer position is converted; the scroll amounts are not coordinates and
            // stay unchanged.
            FromWindow(renderer, event->wheel.mouse_x, event->wheel.mouse_y, &event->wheel.mouse_x,
                       &event->wheel.mouse_y);
        }
    } else if (type >= VYN_EVENT_PEN_DOWN && type <= VYN_EVENT_PEN_AXIS) {
        // Every pen event of this range starts with the same header and position.
        if (window && event->pmotion.windowID == window_id) {
            FromWindow(renderer, event->pmotion.x, event->pmotion.y, &event->pmotion.x, &event->pmotion.y);
        }
    } else if (type == VYN_EVENT_FINGER_DOWN || type == VYN_EVENT_FINGER_UP || type == VYN_EVENT_FINGER_MOTION ||
               type == VYN_EVENT_FINGER_CANCELED) {
        if (window) {
            int w = 0, h = 0;
            VYN_GetWindowSize(window, &w, &h);
            // Finger positions arrive as fractions of the window, so they are scaled to window
            // units first: 0.6 in a window 800 wide is 480. Afterwards the fields hold render
            // coordinates and no longer lie between 0 and 1.
            FromWindow(renderer, event->tfinger.x * float(w), event->tfinger.y * float(h), &event->tfinger.x,
                       &event->tfinger.y);
            // Finger movement is also a fraction of the window, but as a distance it takes the
            // conversion without offsets.
            RelativeFromWindow(renderer, event->tfinger.dx * float(w), event->tfinger.dy * float(h),
                               &event->tfinger.dx, &event->tfinger.dy);
        }
    } else if (type == VYN_EVENT_DROP_FILE || type == VYN_EVENT_DROP_TEXT || type == VYN_EVENT_DROP_COMPLETE ||
               type == VYN_EVENT_DROP_POSITION) {
        if (window && event->drop.windowID == window_id) {
            FromWindow(renderer, event->drop.x, event->drop.y, &event->drop.x, &event->drop.y);
        }
    }
    return true;
}

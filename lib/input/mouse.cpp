// Pointer state: focus, motion, buttons and clicks, wheel, and the state queries.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "input/mouse_state.h"
#include "input/touch_internal.h"
#include "video/video_internal.h"

namespace {

// g_state holds the pointer state, while g_hooks holds optional driver callbacks, which the code
// here tests for null before calling.
VYN_MouseState g_state;
VYN_Mouse g_hooks;

// Pen and touch IDs lie at the top of the ID range. ID 0, used for motion generated by focus
// changes, counts as a real mouse.
bool IsRealMouse(VYN_MouseID id) { return id < VYN_PEN_MOUSEID; }

// ---- Helpers ------------------------------------------------------------------------------

VYN_MouseButtonFlags AllButtons(bool include_touch)
{
    VYN_MouseButtonFlags mask = 0;
    for (int i = 0; i < g_state.num_sources; ++i) {
        if (include_touch || g_state.sources[i].mouseID != VYN_TOUCH_MOUSEID) {
            mask |= g_state.sources[i].buttonstate;
        }
    }
    return mask;
}

VYN_MouseInputSource *FindSource(VYN_MouseID id)
{
    for (int i = 0; i < g_state.num_sources; ++i) {
        if (g_state.sources[i].mouseID == id) {
            return &g_state.sources[i];
        }
    }
    return nullptr;
}

VYN_MouseButtonFlags ButtonsOf(VYN_MouseID id)
{
    const VYN_MouseInputSource *source = FindSource(id);
    return source ? source->buttonstate : 0;
}

// Finds the record that a button report should change. A press uses the record of its own ID and
// creates one if needed; a release prefers its own record if that holds the button. Null means
// that a record could not be allocated, or that a release matched nothing. Growing the array may
// move it, so pointers from earlier calls must be fetched again.
VYN_MouseInputSource *SourceForButton(VYN_MouseID id, uint8_t button, bool down)
{
    const VYN_MouseButtonFlags mask = VYN_BUTTON_MASK(button);
    VYN_MouseInputSource *own = FindSource(id);
    if (own && (down || (own->buttonstate & mask))) {
        return own;
    }
    if (!down) {
        // A release may come through another ID than the press (e.g. after relative mode).
        for (int i = 0; i < g_state.num_sources; ++i) {
            if (g_state.sources[i].buttonstate & mask) {
                return &g_state.sources[i];
            }
        }
        return own;
    }
    auto *sources = static_cast<VYN_MouseInputSource *>(
        VYN_realloc(g_state.sources, size_t(g_state.num_sources + 1) * sizeof(VYN_MouseInputSource)));
    if (!sources) {
        return nullptr;
    }
    g_state.sources = sources;
    VYN_MouseInputSource *source = &sources[g_state.num_sources++];
    VYN_zerop(source);
    source->mouseID = id;
    return source;
}

// The array is indexed by button number, so it grows to button + 1 entries: button 3 with 2
// entries present makes it 4 long and zeroes the last 2. If growing fails, the old array stays
// valid and the result is null.
VYN_MouseClickState *ClickState(VYN_MouseInputSource *source, uint8_t button)
{
    if (button >= source->num_clickstates) {
        const int count = button + 1;
        auto *states = static_cast<VYN_MouseClickState *>(
            VYN_realloc(source->clickstate, size_t(count) * sizeof(VYN_MouseClickState)));
        if (!states) {
            return nullptr;
        }
        VYN_memset(&states[source->num_clickstates], 0,
                   size_t(count - source->num_clickstates) * sizeof(VYN_MouseClickState));
        source->clickstate = states;
        source->num_clickstates = count;
    }
    return &source->clickstate[button];
}

// Individual mice are told apart only in real relative mode; otherwise, and during warp emulation,
// they are reported as 0. Pen and touch keep their IDs throughout.
VYN_MouseID EventMouseID(VYN_MouseID id)
{
    if (!IsRealMouse(id)) {
        return id;
    }
    if (!g_state.relative_mode || g_state.warp_emulation_active) {
        return 0;
    }
    return id;
}

// The last pixel covers the range from high up to but not including high + 1. With high at 99,
// 99.5 passes unchanged, while 100.0 becomes the last position if that was, say, 99.7, and 99 if
// it was not between 99 and 100.
void ClampAxis(float *value, int low, int high, float last)
{
    if (*value >= float(high) + 1.0f) {
        // Keep a fractional position just inside the edge, but never a point outside it.
        *value = (last > float(high) && last < float(high) + 1.0f) ? last : float(high);
    } else if (*value < float(low)) {
        *value = float(low);
    }
}

// Limits a point to the window and, if one is set, to its mouse rectangle. In a window 100 wide, a
// rectangle with x = 20 and w = 30 allows pixels 20 to 49. A capturing window is exempt, since its
// pointer may lie outside.
void ClampPosition(VYN_Window *window, float *x, float *y)
{
    if (!window || (window->flags & VYN_WINDOW_MOUSE_CAPTURE)) {
        return;
    }
    int x_min = 0, y_min = 0, x_max = window->w - 1, y_max = window->h - 1;
    const VYN_Rect &r = window->mouse_rect;
    if (r.w > 0 && r.h > 0) {
        x_min = VYN_max(x_min, r.x);
        y_min = VYN_max(y_min, r.y);
        x_max = VYN_min(x_max, r.x + r.w - 1);
        y_max = VYN_min(y_max, r.y + r.h - 1);
    }
    ClampAxis(x, x_min, x_max, g_state.last_x);
    ClampAxis(y, y_min, y_max, g_state.last_y);
}

// Converts to fractions of the window size for touch events. An empty dimension gives 0 instead of
// a division by zero.
void NormalisedPosition(VYN_Window *window, float x, float y, float *nx, float *ny)
{
    *nx = window->w > 0 ? x / float(window->w) : 0.0f;
    *ny = window->h > 0 ? y / float(window->h) : 0.0f;
}

// Moves mouse focus for a pointer at (x, y) in window; false when the point left the window.
bool UpdateMouseFocus(VYN_Window *window, float x, float y, bool send_mouse_motion)
{
    const bool inside = (window->flags & VYN_WINDOW_MOUSE_CAPTURE) ||
                        (x >= 0.0f && y >= 0.0f && x < float(window->w) && y < float(window->h));
    if (!inside) {
        if (window == g_state.focus) {
            if (send_mouse_motion) {
                // Sent before the focus is cleared, so the last motion, clamped to the edge, still
                // carries this window's ID.
                VYN_PrivateSendMouseMotion(0, window, 0, false, x, y);
            }
            VYN_SetMouseFocus(nullptr);
        }
        return false;
    }
    if (window != g_state.focus) {
        // The focus moves first so that the motion that follows carries the new window's ID.
        VYN_SetMouseFocus(window);
        if (send_mouse_motion) {
            VYN_PrivateSendMouseMotion(0, window, 0, false, x, y);
        }
    }
    return true;
}

} // namespace

// Common end point for motion, after any focus change. It turns the report into a position and a
// delta, updates the shared state and then queues the event. The state is updated even if the
// event is disabled, so the query functions stay correct.
void VYN_PrivateSendMouseMotion(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, bool relative,
                                float x, float y)
{
    VYN_MouseState &m = g_state;
    // While the left button is held, absolute mouse motion also moves the emulated finger.
    if (m.mouse_touch_events && IsRealMouse(mouseID) && window && !relative && m.touch_left_down) {
        float nx, ny;
        NormalisedPosition(window, x, y, &nx, &ny);
        VYN_SendTouchMotion(timestamp, VYN_MOUSE_TOUCHID, 1, window, nx, ny, 1.0f);
    }
    if (mouseID == VYN_TOUCH_MOUSEID && !VYN_TouchMouseEventsEnabled()) {
        return;
    }

    float xrel = 0.0f, yrel = 0.0f;
    if (relative) {
        if (m.relative_mode) {
            // A transform installed by the application replaces both the system scale and the
            // speed scale.
            if (m.transform) {
                m.transform(m.transform_data, timestamp, window, mouseID, &x, &y);
            } else {
                if (m.enable_relative_system_scale && g_hooks.ApplySystemScale) {
                    g_hooks.ApplySystemScale(g_hooks.system_scale_data, timestamp, window, mouseID, &x, &y);
                }
                if (m.enable_relative_speed_scale) {
                    x *= m.relative_speed_scale;
                    y *= m.relative_speed_scale;
                }
            }
        } else if (m.enable_normal_speed_scale) {
            x *= m.normal_speed_scale;
            y *= m.normal_speed_scale;
        }
        // Whole units are passed on and the fraction is kept for later: two reports of 0.6 give 0
        // with 0.6 left over, then 1 with 0.2 left over. Slow motion is delayed this way, not
        // lost.
        if (m.integer_mode_flags & 1) {
            m.residual_motion_x += x;
            m.residual_motion_y += y;
            x = VYN_truncf(m.residual_motion_x);
            y = VYN_truncf(m.residual_motion_y);
            m.residual_motion_x -= x;
            m.residual_motion_y -= y;
        }
        // The delta is taken before clamping, so pushing against the window edge still reports
        // movement while the position stands still.
        xrel = x;
        yrel = y;
        x = m.last_x + xrel;
        y = m.last_y + yrel;
        ClampPosition(window, &x, &y);
        if (m.has_position && xrel == 0.0f && yrel == 0.0f) {
            return;
        }
    } else {
        if (m.integer_mode_flags & 1) {
            x = VYN_truncf(x);
            y = VYN_truncf(y);
        }
        ClampPosition(window, &x, &y);
        // Without a previous position the delta stays 0 and the report goes on, so the first
        // motion after a focus change is delivered even though nothing seems to have moved.
        if (m.has_position) {
            xrel = x - m.last_x;
            yrel = y - m.last_y;
            if (xrel == 0.0f && yrel == 0.0f) {
                return;
            }
        }
    }
    // A finger landing somewhere new is a jump, not a drag, so without a button down it sets the
    // position but adds no movement.
    if (mouseID == VYN_TOUCH_MOUSEID && ButtonsOf(mouseID) == 0) {
        xrel = yrel = 0.0f;
    }

    // Two separate running sums: the first pair is drained by VYN_GetRelativeMouseState, while the
    // click pair is never reset there, so the double-click distance does not depend on who polls.
    m.x_accu += xrel;
    m.y_accu += yrel;
    m.click_motion_x += xrel;
    m.click_motion_y += yrel;
    if (relative && m.has_position) {
        m.x += xrel;
        m.y += yrel;
        ClampPosition(window, &m.x, &m.y);
    } else {
        m.x = x;
        m.y = y;
    }
    m.has_position = true;
    m.last_x = m.x;
    m.last_y = m.y;

    if (m.cursor_visible && !m.relative_mode && g_hooks.MoveCursor && m.cur_cursor) {
        g_hooks.MoveCursor(m.cur_cursor);
    }

    if (!VYN_EventEnabled(VYN_EVENT_MOUSE_MOTION)) {
        return;
    }
    // In relative mode an absolute report updates the position but is normally not announced. If
    // warp motion is wanted, it goes out with a zero delta so that it does not look like movement
    // of the device.
    if (!relative && m.relative_mode) {
        if (!m.relative_warp_motion) {
            return;
        }
        xrel = yrel = 0.0f;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_MOUSE_MOTION;
    event.common.timestamp = timestamp;
    event.motion.windowID = m.focus ? m.focus->id : 0;
    event.motion.which = EventMouseID(mouseID);
    event.motion.state = ButtonsOf(mouseID);
    event.motion.x = m.x;
    event.motion.y = m.y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    VYN_PushEvent(&event);
}

namespace {

void VYNCALL PendingWork(void) { VYN_UpdateMouseAnimation(); }

} // namespace

VYN_MouseState &VYN_GetMouseState_(void)
{
    return g_state;
}

VYN_Mouse *VYN_GetMouse(void)
{
    return &g_hooks;
}

bool VYN_PenTouchDeviceAdded(void) { return g_state.added_pen_touch_device; }
void VYN_SetPenTouchDeviceAdded(bool added) { g_state.added_pen_touch_device = added; }

// ---- Start-up and shut-down ---------------------------------------------------------------

bool VYN_InitMouse(void)
{
    VYN_zero(g_state);
    g_state.double_click_time = 500;
    g_state.double_click_radius = 32;
    g_state.relative_mode_center = true;
    g_state.warp_emulation_hint = true;
    g_state.mouse_touch_events = true;
    g_state.pen_mouse_events = true;
    g_state.auto_capture = true;
    VYN_AddMouseHintCallbacks();
    g_state.cursor_visible = true;
    g_state.initialized = true;
    VYN_event_hooks.mouse_pending_work.store(PendingWork);
    return true;
}

// A second call does nothing, because the first clears initialized along with the rest. The pump
// hook is removed first, and capture, relative mode and cursors are undone while the state and the
// driver hooks they may rely on still exist.
void VYN_QuitMouse(void)
{
    VYN_MouseState &m = g_state;
    if (!m.initialized) {
        return;
    }
    VYN_event_hooks.mouse_pending_work.store(nullptr);
    if (m.added_mouse_touch_device) {
        VYN_DelTouch(VYN_MOUSE_TOUCHID);
        m.added_mouse_touch_device = false;
    }
    if (m.added_pen_touch_device) {
        VYN_DelTouch(VYN_PEN_TOUCHID);
        m.added_pen_touch_device = false;
    }
    if (m.capture_window) {
        VYN_UpdateMouseCapture(true);
    }
    VYN_SetRelativeMouseMode(false);
    VYN_ShowCursor();
    VYN_FreeAllCursors();
    // Each source owns its click array, so these are freed before the array of sources.
    for (int i = 0; i < m.num_sources; ++i) {
        VYN_free(m.sources[i].clickstate);
    }
    VYN_free(m.sources);
    VYN_RemoveMouseHintCallbacks();
    VYN_zero(m);
    VYN_zero(g_hooks);
}

// ---- Focus --------------------------------------------------------------------------------

VYN_Window *VYN_GetMouseFocus(void)
{
    return g_state.focus;
}

void VYN_SetMouseFocus(VYN_Window *window)
{
    VYN_MouseState &m = g_state;
    if (m.focus == window) {
        return;
    }
    VYN_Window *old = m.focus;
    // Changed before either event is sent, so VYN_GetMouseFocus already returns the new window
    // while the leave event is handled.
    m.focus = window;
    if (old && VYN_ObjectValid(old, VYN_OBJECT_WINDOW)) {
        VYN_SendWindowEvent(old, VYN_EVENT_WINDOW_MOUSE_LEAVE, 0, 0);
    }
    // Positions are relative to a window, so the old one is no base for a delta. Otherwise,
    // crossing into another window would show up as a large jump.
    m.has_position = false;
    if (window) {
        VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MOUSE_ENTER, 0, 0);
    }
    VYN_RedrawCursor();
}

// ---- Reports ------------------------------------------------------------------------------

void VYN_SendMouseMotion(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, bool relative, float x,
                         float y)
{
    if (!g_state.initialized) {
        return;
    }
    // Relative motion cannot tell which window the pointer is over, so it leaves the focus alone.
    // If the pointer is outside, UpdateMouseFocus has already done all that is needed, including
    // the last motion for a real mouse.
    if (window && !relative && !UpdateMouseFocus(window, x, y, IsRealMouse(mouseID))) {
        return;
    }
    VYN_PrivateSendMouseMotion(timestamp, window, mouseID, relative, x, y);
}

// Handles a button in a fixed order: emulated finger, focus, button state, click count, event, and
// then focus and capture again.
void VYN_SendMouseButton(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, uint8_t button, bool down)
{
    VYN_MouseState &m = g_state;
    // The button number is used for a mask bit and as an index, so this check also limits a click
    // array to 33 entries.
    if (!m.initialized || button < 1 || button > 32) {
        return;
    }
    VYN_MouseInputSource *source = SourceForButton(mouseID, button, down);
    if (!source) {
        return;
    }
    if (m.mouse_touch_events && IsRealMouse(mouseID) && button == VYN_BUTTON_LEFT) {
        // Recorded even without a window, so that later motion knows whether the emulated finger
        // is down.
        m.touch_left_down = down;
        if (window) {
            float nx, ny;
            NormalisedPosition(window, m.x, m.y, &nx, &ny);
            VYN_SendTouch(timestamp, VYN_MOUSE_TOUCHID, 1, window, down ? VYN_EVENT_FINGER_DOWN : VYN_EVENT_FINGER_UP,
                          nx, ny, 1.0f);
        }
    }
    if (mouseID == VYN_TOUCH_MOUSEID && !VYN_TouchMouseEventsEnabled()) {
        return;
    }
    if (down && window) {
        UpdateMouseFocus(window, m.x, m.y, true);
        source = SourceForButton(mouseID, button, down); // the focus change may have moved records
        if (!source) {
            return;
        }
    }
    const VYN_MouseButtonFlags mask = VYN_BUTTON_MASK(button);
    const VYN_MouseButtonFlags before = source->buttonstate;
    const VYN_MouseButtonFlags after = down ? (before | mask) : (before & ~mask);
    // A press of a held button or a release of a free one changes nothing and ends here, without
    // an event.
    if (after == before) {
        return;
    }
    source->buttonstate = after;

    uint8_t clicks = 1;
    // If the click record cannot be allocated, the event still goes out as a single click.
    if (VYN_MouseClickState *click = ClickState(source, button)) {
        if (down) {
            const uint64_t now = VYN_GetTicks();
            // Compares net movement since the last press, so moving away and back again counts as
            // no distance.
            const double dx = VYN_fabs(m.click_motion_x - click->click_motion_x);
            const double dy = VYN_fabs(m.click_motion_y - click->click_motion_y);
            // With the default of 500, a press at 1400 after one at 1000 counts as a double click,
            // but one at 1500 starts again at 1. The radius is checked on each axis separately.
            if (now >= click->last_timestamp + m.double_click_time || dx > m.double_click_radius ||
                dy > m.double_click_radius || click->click_count == 0) {
                click->click_count = 1;
            } else if (click->click_count < 255) {
                ++click->click_count;
            }
            click->last_timestamp = now;
            click->click_motion_x = m.click_motion_x;
            click->click_motion_y = m.click_motion_y;
        }
        // A release repeats the count of its press, so both halves of a double click report 2.
        clicks = click->click_count ? click->click_count : 1;
    }

    const uint32_t type = down ? VYN_EVENT_MOUSE_BUTTON_DOWN : VYN_EVENT_MOUSE_BUTTON_UP;
    if (VYN_EventEnabled(type)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = type;
        event.common.timestamp = timestamp;
        event.button.windowID = m.focus ? m.focus->id : 0;
        event.button.which = EventMouseID(mouseID);
        event.button.button = button;
        event.button.down = down;
        event.button.clicks = clicks;
        event.button.x = m.x;
        event.button.y = m.y;
        VYN_PushEvent(&event);
    }
    // Done after the event, so that the release still names the window that had the focus even if
    // the pointer has left it.
    if (!down && window) {
        UpdateMouseFocus(window, m.x, m.y, false);
    }
    if (m.auto_capture) {
        VYN_UpdateMouseCapture(false);
    }
}

void VYN_SendMouseWheel(uint64_t timestamp, VYN_Window *window, VYN_MouseID mouseID, float x, float y,
                        VYN_MouseWheelDirection direction)
{
    VYN_MouseState &m = g_state;
    if (!m.initialized) {
        return;
    }
    // Scrolling over a window gives it the mouse focus, even if the wheel event itself is then not
    // sent.
    if (window) {
        VYN_SetMouseFocus(window);
    }
    if ((x == 0.0f && y == 0.0f) || !VYN_EventEnabled(VYN_EVENT_MOUSE_WHEEL)) {
        return;
    }
    // Collects fractions until they make a whole step: three reports of 0.4 give 0, 0 and 1, with
    // 0.2 left over. The integer fields always carry these steps, and the float fields do so only
    // in integer mode.
    m.residual_scroll_x += x;
    m.residual_scroll_y += y;
    const int ix = int(m.residual_scroll_x);
    const int iy = int(m.residual_scroll_y);
    m.residual_scroll_x -= float(ix);
    m.residual_scroll_y -= float(iy);

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_MOUSE_WHEEL;
    event.common.timestamp = timestamp;
    event.wheel.windowID = m.focus ? m.focus->id : 0;
    event.wheel.which = (m.relative_mode && !m.warp_emulation_active) ? mouseID : 0;
    if (m.integer_mode_flags & 2) {
        event.wheel.x = float(ix);
        event.wheel.y = float(iy);
    } else {
        event.wheel.x = x;
        event.wheel.y = y;
    }
    event.wheel.integer_x = ix;
    event.wheel.integer_y = iy;
    event.wheel.direction = uint32_t(direction);
    event.wheel.mouse_x = m.x;
    event.wheel.mouse_y = m.y;
    VYN_PushEvent(&event);
}

// ---- Queries ------------------------------------------------------------------------------

bool VYN_HasMouse(void)
{
    return false;
}

VYN_MouseID *VYN_GetMice(int *count)
{
    if (count) {
        *count = 0;
    }
    auto *list = static_cast<VYN_MouseID *>(VYN_calloc(1, sizeof(VYN_MouseID)));
    return list;
}

const char *VYN_GetMouseNameForID(VYN_MouseID instance_id)
{
    if (instance_id == VYN_PEN_MOUSEID) {
        return "Pen";
    }
    // Matches EventMouseID, which reports mice as 0 outside relative mode, so the ID from such an
    // event still has a name.
    if (instance_id == 0) {
        return "Mouse";
    }
    // The touch ID stands for touch input as a whole, so it takes the name of the first touch
    // device, or "Touch" if there is none.
    if (instance_id == VYN_TOUCH_MOUSEID) {
        int count = 0;
        VYN_TouchID *devices = VYN_GetTouchDevices(&count);
        const char *name = (devices && count > 0) ? VYN_GetTouchDeviceName(devices[0]) : nullptr;
        VYN_free(devices);
        return name ? name : "Touch";
    }
    VYN_SetError("Mouse %u not found", instance_id);
    return nullptr;
}

VYN_MouseButtonFlags VYN_GetMouseState(float *x, float *y)
{
    if (x) {
        *x = g_state.x;
    }
    if (y) {
        *y = g_state.y;
    }
    return AllButtons(true);
}

VYN_MouseButtonFlags VYN_GetRelativeMouseState(float *x, float *y)
{
    if (x) {
        *x = g_state.x_accu;
    }
    if (y) {
        *y = g_state.y_accu;
    }
    // Reading empties the sums, even when x and y are null, so each call returns only the movement
    // since the previous one and two callers would split it between them.
    g_state.x_accu = 0.0f;
    g_state.y_accu = 0.0f;
    return AllButtons(true);
}

// Without a driver hook the result is the window-relative state from VYN_GetMouseState. The hook
// writes to locals, so it gets valid pointers even if the caller passes null.
VYN_MouseButtonFlags VYN_GetGlobalMouseState(float *x, float *y)
{
    if (g_hooks.GetGlobalMouseState) {
        float gx = 0.0f, gy = 0.0f;
        if (x) {
            *x = 0.0f;
        }
        if (y) {
            *y = 0.0f;
        }
        const VYN_MouseButtonFlags buttons = g_hooks.GetGlobalMouseState(&gx, &gy);
        if (x) {
            *x = gx;
        }
        if (y) {
            *y = gy;
        }
        return buttons;
    }
    return VYN_GetMouseState(x, y);
}

bool VYN_SetRelativeMouseTransform(VYN_MouseMotionTransformCallback callback, void *userdata)
{
    // The callback and its data must not change while relative motion may be using them. Passing a
    // null callback beforehand brings back the built-in scaling.
    if (g_state.relative_mode) {
        return VYN_SetError("Can't set mouse transform while relative mode is active");
    }
    g_state.transform = callback;
    g_state.transform_data = userdata;
    return true;
}

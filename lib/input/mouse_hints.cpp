// Pointer settings read from hints.
#include "VYN_internal.h"

#include <atomic>

#include "input/mouse_state.h"
#include "input/touch_internal.h"

namespace {

// Turns text settings into pointer behaviour through callbacks that are registered and removed by
// walking one table. A callback parses its text, falls back to a default when there is none, and
// stores the result in the shared pointer state. Some settings also take effect at once, by
// leaving relative mode, adding or dropping a touch device, updating capture or redrawing the
// cursor. The touch-to-mouse switch is kept apart in an atomic because other threads read it.
VYN_MouseState &g_state = VYN_GetMouseState_();
// Read from touch input threads without the pointer state's (absent) lock.
std::atomic<bool> g_touch_mouse_events{true};


void VYNCALL OnDoubleClickTime(void *, const char *, const char *, const char *hint)
{
    // Null and empty text both select 500, and the null test must come first because the second
    // test dereferences the pointer.
    g_state.double_click_time = (hint && *hint) ? uint32_t(VYN_atoi(hint)) : 500;
}

void VYNCALL OnDoubleClickRadius(void *, const char *, const char *, const char *hint)
{
    g_state.double_click_radius = (hint && *hint) ? VYN_atoi(hint) : 32;
}

void VYNCALL OnNormalSpeedScale(void *, const char *, const char *, const char *hint)
{
    // The flag also guards the parse below, so VYN_atof never receives null. Text "2.0" gives true
    // and 2.0, while empty text gives false and a neutral 1.0.
    g_state.enable_normal_speed_scale = hint && *hint;
    g_state.normal_speed_scale = g_state.enable_normal_speed_scale ? float(VYN_atof(hint)) : 1.0f;
}

void VYNCALL OnRelativeSpeedScale(void *, const char *, const char *, const char *hint)
{
    g_state.enable_relative_speed_scale = hint && *hint;
    g_state.relative_speed_scale = g_state.enable_relative_speed_scale ? float(VYN_atof(hint)) : 1.0f;
}

void VYNCALL OnRelativeSystemScale(void *, const char *, const char *, const char *hint)
{
    g_state.enable_relative_system_scale = VYN_GetStringBoolean(hint, false);
}

void VYNCALL OnRelativeModeCenter(void *, const char *, const char *, const char *hint)
{
    g_state.relative_mode_center = VYN_GetStringBoolean(hint, true);
}

void VYNCALL OnWarpEmulation(void *, const char *, const char *, const char *hint)
{
    g_state.warp_emulation_hint = VYN_GetStringBoolean(hint, true);
    // Relative mode is left only if emulation switched it on; without the second test, turning
    // this hint off would also end relative mode that the application chose itself.
    if (!g_state.warp_emulation_hint && g_state.warp_emulation_active) {
        VYN_SetRelativeMouseMode(false);
        g_state.warp_emulation_active = false;
    }
}

void VYNCALL OnTouchMouseEvents(void *, const char *, const char *, const char *hint)
{
    g_touch_mouse_events.store(VYN_GetStringBoolean(hint, true));
}

void VYNCALL OnMouseTouchEvents(void *, const char *, const char *, const char *hint)
{
    g_state.mouse_touch_events = VYN_GetStringBoolean(hint, true);
    if (g_state.mouse_touch_events) {
        // The added flag keeps VYN_AddTouch and VYN_DelTouch paired, so receiving the same value
        // twice neither adds the device again nor removes it twice.
        if (!g_state.added_mouse_touch_device) {
            VYN_AddTouch(VYN_MOUSE_TOUCHID, VYN_TOUCH_DEVICE_DIRECT, "mouse_input");
            g_state.added_mouse_touch_device = true;
        }
    } else if (g_state.added_mouse_touch_device) {
        VYN_DelTouch(VYN_MOUSE_TOUCHID);
        g_state.added_mouse_touch_device = false;
    }
}

void VYNCALL OnPenMouseEvents(void *, const char *, const char *, const char *hint)
{
    g_state.pen_mouse_events = VYN_GetStringBoolean(hint, true);
}

void VYNCALL OnAutoCapture(void *, const char *, const char *, const char *hint)
{
    const bool auto_capture = VYN_GetStringBoolean(hint, true);
    if (auto_capture != g_state.auto_capture) {
        // Stored before the update, because VYN_UpdateMouseCapture reads this field to decide
        // whether held buttons should capture the pointer.
        g_state.auto_capture = auto_capture;
        VYN_UpdateMouseCapture(false);
    }
}

void VYNCALL OnRelativeWarpMotion(void *, const char *, const char *, const char *hint)
{
    g_state.relative_warp_motion = VYN_GetStringBoolean(hint, false);
}

void VYNCALL OnRelativeCursorVisible(void *, const char *, const char *, const char *hint)
{
    g_state.relative_cursor_visible = VYN_GetStringBoolean(hint, false);
    // The redraw comes after the store so that a cursor already on screen is re-applied under the
    // new setting.
    VYN_RedrawCursor();
}

void VYNCALL OnIntegerMode(void *, const char *, const char *, const char *hint)
{
    g_state.integer_mode_flags = (hint && *hint) ? VYN_atoi(hint) : 0;
}

struct HintEntry {
    const char *name;
    VYN_HintCallback callback;
};

// Registration and removal share this table, so a new entry here is covered by both.
const HintEntry kHints[] = {
    {"VYN_MOUSE_DOUBLE_CLICK_TIME", OnDoubleClickTime},
    {"VYN_MOUSE_DOUBLE_CLICK_RADIUS", OnDoubleClickRadius},
    {"VYN_MOUSE_NORMAL_SPEED_SCALE", OnNormalSpeedScale},
    {"VYN_MOUSE_RELATIVE_SPEED_SCALE", OnRelativeSpeedScale},
    {"VYN_MOUSE_RELATIVE_SYSTEM_SCALE", OnRelativeSystemScale},
    {"VYN_MOUSE_RELATIVE_MODE_CENTER", OnRelativeModeCenter},
    {"VYN_MOUSE_EMULATE_WARP_WITH_RELATIVE", OnWarpEmulation},
    {"VYN_TOUCH_MOUSE_EVENTS", OnTouchMouseEvents},
    {"VYN_MOUSE_TOUCH_EVENTS", OnMouseTouchEvents},
    {"VYN_PEN_MOUSE_EVENTS", OnPenMouseEvents},
    {"VYN_MOUSE_AUTO_CAPTURE", OnAutoCapture},
    {"VYN_MOUSE_RELATIVE_WARP_MOTION", OnRelativeWarpMotion},
    {"VYN_MOUSE_RELATIVE_CURSOR_VISIBLE", OnRelativeCursorVisible},
    {"VYN_MOUSE_INTEGER_MODE", OnIntegerMode},
};

} // namespace

void VYN_AddMouseHintCallbacks(void)
{
    // Returns to the default so a value from an earlier registration does not linger. It precedes
    // the loop so that it cannot overwrite what a callback stores.
    g_touch_mouse_events.store(true);
    for (const HintEntry &h : kHints) {
        VYN_AddHintCallback(h.name, h.callback, nullptr);
    }
}

void VYN_RemoveMouseHintCallbacks(void)
{
    for (const HintEntry &h : kHints) {
        // Name, callback and null user data repeat what was registered. Values already stored in
        // the pointer state stay as they are.
        VYN_RemoveHintCallback(h.name, h.callback, nullptr);
    }
}

bool VYN_TouchMouseEventsEnabled(void) { return g_touch_mouse_events.load(); }
bool VYN_MouseTouchEventsEnabled(void) { return g_state.mouse_touch_events; }
bool VYN_PenMouseEventsEnabled(void) { return g_state.pen_mouse_events; }

// Readable descriptions of events, event logging, and the window an event refers to.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

// Verbosity of Log_Event: 0 or less logs nothing, 1 leaves out the types IsFrequent lists, and
// anything higher logs those too.
std::atomic<int> log_level{0};

namespace {

// Pairs an event type with its printable name.
struct TypeName {
    uint32_t type;
    const char *name;
};

// Builds the constant and its text from one word, so the two cannot drift apart: QUIT becomes {
// VYN_EVENT_QUIT, "VYN_EVENT_QUIT" }.
#define VYN_TYPE_NAME(x) { VYN_EVENT_##x, "VYN_EVENT_" #x }
// This table does more than supply names. WindowFieldOf treats a type listed here as known, so a
// new event type without an entry is described as unknown and makes VYN_GetWindowFromEvent report
// an error, unless it falls in the window or user range or has its own case there. User events are
// left out on purpose of the lookup: NameFor handles their whole range.
constexpr TypeName kTypeNames[] = {
    VYN_TYPE_NAME(FIRST), VYN_TYPE_NAME(QUIT), VYN_TYPE_NAME(TERMINATING), VYN_TYPE_NAME(LOW_MEMORY),
    VYN_TYPE_NAME(WILL_ENTER_BACKGROUND), VYN_TYPE_NAME(DID_ENTER_BACKGROUND),
    VYN_TYPE_NAME(WILL_ENTER_FOREGROUND), VYN_TYPE_NAME(DID_ENTER_FOREGROUND),
    VYN_TYPE_NAME(LOCALE_CHANGED), VYN_TYPE_NAME(SYSTEM_THEME_CHANGED),
    VYN_TYPE_NAME(DISPLAY_ORIENTATION), VYN_TYPE_NAME(DISPLAY_ADDED), VYN_TYPE_NAME(DISPLAY_REMOVED),
    VYN_TYPE_NAME(DISPLAY_MOVED), VYN_TYPE_NAME(DISPLAY_DESKTOP_MODE_CHANGED),
    VYN_TYPE_NAME(DISPLAY_CURRENT_MODE_CHANGED), VYN_TYPE_NAME(DISPLAY_CONTENT_SCALE_CHANGED),
    VYN_TYPE_NAME(DISPLAY_USABLE_BOUNDS_CHANGED),
    VYN_TYPE_NAME(WINDOW_SHOWN), VYN_TYPE_NAME(WINDOW_HIDDEN), VYN_TYPE_NAME(WINDOW_EXPOSED),
    VYN_TYPE_NAME(WINDOW_MOVED), VYN_TYPE_NAME(WINDOW_RESIZED), VYN_TYPE_NAME(WINDOW_PIXEL_SIZE_CHANGED),
    VYN_TYPE_NAME(WINDOW_METAL_VIEW_RESIZED), VYN_TYPE_NAME(WINDOW_MINIMIZED), VYN_TYPE_NAME(WINDOW_MAXIMIZED),
    VYN_TYPE_NAME(WINDOW_RESTORED), VYN_TYPE_NAME(WINDOW_MOUSE_ENTER), VYN_TYPE_NAME(WINDOW_MOUSE_LEAVE),
    VYN_TYPE_NAME(WINDOW_FOCUS_GAINED), VYN_TYPE_NAME(WINDOW_FOCUS_LOST), VYN_TYPE_NAME(WINDOW_CLOSE_REQUESTED),
    VYN_TYPE_NAME(WINDOW_HIT_TEST), VYN_TYPE_NAME(WINDOW_ICCPROF_CHANGED), VYN_TYPE_NAME(WINDOW_DISPLAY_CHANGED),
    VYN_TYPE_NAME(WINDOW_DISPLAY_SCALE_CHANGED), VYN_TYPE_NAME(WINDOW_SAFE_AREA_CHANGED),
    VYN_TYPE_NAME(WINDOW_OCCLUDED), VYN_TYPE_NAME(WINDOW_ENTER_FULLSCREEN), VYN_TYPE_NAME(WINDOW_LEAVE_FULLSCREEN),
    VYN_TYPE_NAME(WINDOW_DESTROYED), VYN_TYPE_NAME(WINDOW_HDR_STATE_CHANGED),
    VYN_TYPE_NAME(KEY_DOWN), VYN_TYPE_NAME(KEY_UP), VYN_TYPE_NAME(TEXT_EDITING), VYN_TYPE_NAME(TEXT_INPUT),
    VYN_TYPE_NAME(KEYMAP_CHANGED), VYN_TYPE_NAME(KEYBOARD_ADDED), VYN_TYPE_NAME(KEYBOARD_REMOVED),
    VYN_TYPE_NAME(TEXT_EDITING_CANDIDATES), VYN_TYPE_NAME(SCREEN_KEYBOARD_SHOWN),
    VYN_TYPE_NAME(SCREEN_KEYBOARD_HIDDEN),
    VYN_TYPE_NAME(MOUSE_MOTION), VYN_TYPE_NAME(MOUSE_BUTTON_DOWN), VYN_TYPE_NAME(MOUSE_BUTTON_UP),
    VYN_TYPE_NAME(MOUSE_WHEEL), VYN_TYPE_NAME(MOUSE_ADDED), VYN_TYPE_NAME(MOUSE_REMOVED),
    VYN_TYPE_NAME(JOYSTICK_AXIS_MOTION), VYN_TYPE_NAME(JOYSTICK_BALL_MOTION), VYN_TYPE_NAME(JOYSTICK_HAT_MOTION),
    VYN_TYPE_NAME(JOYSTICK_BUTTON_DOWN), VYN_TYPE_NAME(JOYSTICK_BUTTON_UP), VYN_TYPE_NAME(JOYSTICK_ADDED),
    VYN_TYPE_NAME(JOYSTICK_REMOVED), VYN_TYPE_NAME(JOYSTICK_BATTERY_UPDATED),
    VYN_TYPE_NAME(JOYSTICK_UPDATE_COMPLETE),
    VYN_TYPE_NAME(GAMEPAD_AXIS_MOTION), VYN_TYPE_NAME(GAMEPAD_BUTTON_DOWN), VYN_TYPE_NAME(GAMEPAD_BUTTON_UP),
    VYN_TYPE_NAME(GAMEPAD_ADDED), VYN_TYPE_NAME(GAMEPAD_REMOVED), VYN_TYPE_NAME(GAMEPAD_REMAPPED),
    VYN_TYPE_NAME(GAMEPAD_TOUCHPAD_DOWN), VYN_TYPE_NAME(GAMEPAD_TOUCHPAD_MOTION),
    VYN_TYPE_NAME(GAMEPAD_TOUCHPAD_UP), VYN_TYPE_NAME(GAMEPAD_SENSOR_UPDATE),
    VYN_TYPE_NAME(GAMEPAD_UPDATE_COMPLETE), VYN_TYPE_NAME(GAMEPAD_STEAM_HANDLE_UPDATED),
    VYN_TYPE_NAME(FINGER_DOWN), VYN_TYPE_NAME(FINGER_UP), VYN_TYPE_NAME(FINGER_MOTION),
    VYN_TYPE_NAME(FINGER_CANCELED), VYN_TYPE_NAME(PINCH_BEGIN), VYN_TYPE_NAME(PINCH_UPDATE),
    VYN_TYPE_NAME(PINCH_END), VYN_TYPE_NAME(CLIPBOARD_UPDATE),
    VYN_TYPE_NAME(DROP_FILE), VYN_TYPE_NAME(DROP_TEXT), VYN_TYPE_NAME(DROP_BEGIN), VYN_TYPE_NAME(DROP_COMPLETE),
    VYN_TYPE_NAME(DROP_POSITION),
    VYN_TYPE_NAME(AUDIO_DEVICE_ADDED), VYN_TYPE_NAME(AUDIO_DEVICE_REMOVED),
    VYN_TYPE_NAME(AUDIO_DEVICE_FORMAT_CHANGED), VYN_TYPE_NAME(SENSOR_UPDATE),
    VYN_TYPE_NAME(PEN_PROXIMITY_IN), VYN_TYPE_NAME(PEN_PROXIMITY_OUT), VYN_TYPE_NAME(PEN_DOWN),
    VYN_TYPE_NAME(PEN_UP), VYN_TYPE_NAME(PEN_BUTTON_DOWN), VYN_TYPE_NAME(PEN_BUTTON_UP),
    VYN_TYPE_NAME(PEN_MOTION), VYN_TYPE_NAME(PEN_AXIS),
    VYN_TYPE_NAME(CAMERA_DEVICE_ADDED), VYN_TYPE_NAME(CAMERA_DEVICE_REMOVED),
    VYN_TYPE_NAME(CAMERA_DEVICE_APPROVED), VYN_TYPE_NAME(CAMERA_DEVICE_DENIED),
    VYN_TYPE_NAME(RENDER_TARGETS_RESET), VYN_TYPE_NAME(RENDER_DEVICE_RESET), VYN_TYPE_NAME(RENDER_DEVICE_LOST),
};
#undef VYN_TYPE_NAME

// A linear search that returns NULL for a type without an entry. NameFor and WindowFieldOf use
// that NULL to pick their fallbacks.
const char *TypeNameOf(uint32_t type)
{
    for (const TypeName &entry : kTypeNames) {
        if (entry.type == type) {
            return entry.name;
        }
    }
    return nullptr;
}

// Indexed by the axis number of a pen event, so the order must follow the axis values.
const char *kPenAxisNames[] = { "PRESSURE", "XTILT", "YTILT", "DISTANCE", "ROTATION", "SLIDER",
                                "TANGENTIAL_PRESSURE" };

// Reads the timestamp through the common member, whichever member the event uses. The cast makes
// the argument match %lu on platforms where a 64-bit integer is not an unsigned long.
inline unsigned long TS(const VYN_Event *e) { return static_cast<unsigned long>(e->common.timestamp); }
inline const char *PressedText(bool down) { return down ? "pressed" : "released"; }
inline const char *BoolText(bool b) { return b ? "true" : "false"; }
// Passing NULL for %s is undefined in C, so text that may be missing goes through here first.
inline const char *OrNull(const char *s) { return s ? s : "(null)"; }

// Writes the details part of the description (everything after the name) with the
// formatter; returns its length. With redact, typed text is replaced by its length so
// logging never writes what was typed (password fields included) to the system log.
int FormatDetails(const VYN_Event *e, char *buf, size_t len, bool redact)
{
    const uint32_t type = e->type;
    // Exact types are handled first; the display, window and user ranges follow after the switch.
    // Types that share a case are read through one member of the union, which works only as long
    // as their fields have the same layout.
    switch (type) {
    case VYN_EVENT_FIRST:
        return VYN_snprintf(buf, len, " (THIS IS PROBABLY A BUG!)");
    case VYN_EVENT_QUIT:
        return VYN_snprintf(buf, len, " (timestamp=%lu)", TS(e));
    case VYN_EVENT_TERMINATING: case VYN_EVENT_LOW_MEMORY: case VYN_EVENT_WILL_ENTER_BACKGROUND:
    case VYN_EVENT_DID_ENTER_BACKGROUND: case VYN_EVENT_WILL_ENTER_FOREGROUND:
    case VYN_EVENT_DID_ENTER_FOREGROUND: case VYN_EVENT_LOCALE_CHANGED: case VYN_EVENT_SYSTEM_THEME_CHANGED:
    case VYN_EVENT_KEYMAP_CHANGED: case VYN_EVENT_SCREEN_KEYBOARD_SHOWN: case VYN_EVENT_SCREEN_KEYBOARD_HIDDEN:
    case VYN_EVENT_CLIPBOARD_UPDATE:
        // Writes just the terminator and returns 0, so the description of these events is the bare
        // name.
        return VYN_snprintf(buf, len, "%s", "");
    case VYN_EVENT_KEY_DOWN: case VYN_EVENT_KEY_UP:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u state=%s repeat=%s scancode=%u keycode=%u mod=0x%x)",
                            TS(e), e->key.windowID, e->key.which, PressedText(e->key.down),
                            BoolText(e->key.repeat), e->key.scancode, e->key.key, e->key.mod);
    case VYN_EVENT_TEXT_EDITING:
        // The length is in bytes, not characters: a single "é" in UTF-8 shows as 2 bytes. Missing
        // text counts as 0.
        if (redact) {
            return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u text=[%d bytes] start=%d length=%d)",
                                TS(e), e->edit.windowID,
                                e->edit.text ? static_cast<int>(VYN_strlen(e->edit.text)) : 0,
                                e->edit.start, e->edit.length);
        }
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u text='%s' start=%d length=%d)", TS(e),
                            e->edit.windowID, OrNull(e->edit.text), e->edit.start, e->edit.length);
    case VYN_EVENT_TEXT_INPUT:
        // Same rule as for text being edited: with redact set, only the byte count appears.
        if (redact) {
            return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u text=[%d bytes])", TS(e),
                                e->text.windowID, e->text.text ? static_cast<int>(VYN_strlen(e->text.text)) : 0);
        }
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u text='%s')", TS(e), e->text.windowID,
                            OrNull(e->text.text));
    case VYN_EVENT_TEXT_EDITING_CANDIDATES:
        // Only the number of candidates and the selected one are printed, never their text, so
        // redact makes no difference here.
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u num_candidates=%d selected_candidate=%d)",
                            TS(e), e->edit_candidates.windowID, e->edit_candidates.num_candidates,
                            e->edit_candidates.selected_candidate);
    case VYN_EVENT_KEYBOARD_ADDED: case VYN_EVENT_KEYBOARD_REMOVED:
    case VYN_EVENT_MOUSE_ADDED: case VYN_EVENT_MOUSE_REMOVED:
    case VYN_EVENT_CAMERA_DEVICE_ADDED: case VYN_EVENT_CAMERA_DEVICE_REMOVED:
    case VYN_EVENT_CAMERA_DEVICE_APPROVED: case VYN_EVENT_CAMERA_DEVICE_DENIED:
        // Keyboards, mice and cameras all go through kdevice, which requires their device ID to
        // sit at the same place in each member.
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%u)", TS(e), e->kdevice.which);
    case VYN_EVENT_JOYSTICK_ADDED: case VYN_EVENT_JOYSTICK_REMOVED: case VYN_EVENT_JOYSTICK_UPDATE_COMPLETE:
    case VYN_EVENT_GAMEPAD_ADDED: case VYN_EVENT_GAMEPAD_REMOVED: case VYN_EVENT_GAMEPAD_REMAPPED:
    case VYN_EVENT_GAMEPAD_UPDATE_COMPLETE: case VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED:
        // Joystick and gamepad device events share jdevice. The ID is cast to int to match %d.
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d)", TS(e), static_cast<int>(e->jdevice.which));
    case VYN_EVENT_MOUSE_MOTION:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u state=%u x=%g y=%g xrel=%g yrel=%g)", TS(e),
                            e->motion.windowID, e->motion.which, e->motion.state, e->motion.x, e->motion.y,
                            e->motion.xrel, e->motion.yrel);
    case VYN_EVENT_MOUSE_BUTTON_DOWN: case VYN_EVENT_MOUSE_BUTTON_UP:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u button=%u state=%s clicks=%u x=%g y=%g)", TS(e),
                            e->button.windowID, e->button.which, e->button.button, PressedText(e->button.down),
                            e->button.clicks, e->button.x, e->button.y);
    case VYN_EVENT_MOUSE_WHEEL:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u x=%g y=%g integer_x=%d integer_y=%d direction=%s)",
                            TS(e), e->wheel.windowID, e->wheel.which, e->wheel.x, e->wheel.y, e->wheel.integer_x,
                            e->wheel.integer_y, e->wheel.direction == 1 ? "flipped" : "normal");
    case VYN_EVENT_JOYSTICK_AXIS_MOTION: case VYN_EVENT_GAMEPAD_AXIS_MOTION:
        // Gamepad axis events are read through the joystick member too, so the two layouts must
        // stay alike.
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d axis=%u value=%d)", TS(e),
                            static_cast<int>(e->jaxis.which), e->jaxis.axis, e->jaxis.value);
    case VYN_EVENT_JOYSTICK_BALL_MOTION:
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d ball=%u xrel=%d yrel=%d)", TS(e),
                            static_cast<int>(e->jball.which), e->jball.ball, e->jball.xrel, e->jball.yrel);
    case VYN_EVENT_JOYSTICK_HAT_MOTION:
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d hat=%u value=%u)", TS(e),
                            static_cast<int>(e->jhat.which), e->jhat.hat, e->jhat.value);
    case VYN_EVENT_JOYSTICK_BUTTON_DOWN: case VYN_EVENT_JOYSTICK_BUTTON_UP:
    case VYN_EVENT_GAMEPAD_BUTTON_DOWN: case VYN_EVENT_GAMEPAD_BUTTON_UP:
        // As with the axes, gamepad buttons are read through the joystick member.
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d button=%u state=%s)", TS(e),
                            static_cast<int>(e->jbutton.which), e->jbutton.button, PressedText(e->jbutton.down));
    case VYN_EVENT_JOYSTICK_BATTERY_UPDATED:
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d state=%u percent=%d)", TS(e),
                            static_cast<int>(e->jbattery.which), static_cast<unsigned>(e->jbattery.state),
                            e->jbattery.percent);
    case VYN_EVENT_GAMEPAD_TOUCHPAD_DOWN: case VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION: case VYN_EVENT_GAMEPAD_TOUCHPAD_UP:
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%d touchpad=%d finger=%d x=%f y=%f pressure=%f)",
                            TS(e), static_cast<int>(e->gtouchpad.which), e->gtouchpad.touchpad,
                            e->gtouchpad.finger, e->gtouchpad.x, e->gtouchpad.y, e->gtouchpad.pressure);
    case VYN_EVENT_GAMEPAD_SENSOR_UPDATE:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu which=%d sensor=%d data[0]=%f data[1]=%f data[2]=%f)", TS(e),
                            static_cast<int>(e->gsensor.which), e->gsensor.sensor, e->gsensor.data[0],
                            e->gsensor.data[1], e->gsensor.data[2]);
    case VYN_EVENT_FINGER_DOWN: case VYN_EVENT_FINGER_UP: case VYN_EVENT_FINGER_MOTION:
    case VYN_EVENT_FINGER_CANCELED:
        // Touch and finger IDs are cast for the same reason as the timestamp: the arguments must
        // match %lu.
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu touchid=%lu fingerid=%lu x=%f y=%f dx=%f dy=%f pressure=%f)", TS(e),
                            static_cast<unsigned long>(e->tfinger.touchID),
                            static_cast<unsigned long>(e->tfinger.fingerID), e->tfinger.x, e->tfinger.y,
                            e->tfinger.dx, e->tfinger.dy, e->tfinger.pressure);
    case VYN_EVENT_PINCH_BEGIN: case VYN_EVENT_PINCH_UPDATE: case VYN_EVENT_PINCH_END:
        return VYN_snprintf(buf, len, " (timestamp=%lu scale=%f)", TS(e), e->pinch.scale);
    case VYN_EVENT_DROP_FILE: case VYN_EVENT_DROP_TEXT: case VYN_EVENT_DROP_BEGIN: case VYN_EVENT_DROP_COMPLETE:
    case VYN_EVENT_DROP_POSITION:
        // The data can be a long path or a whole text, so this line can outgrow the local array in
        // Describe and be formatted a second time.
        return VYN_snprintf(buf, len, " (data='%s' timestamp=%lu windowid=%u x=%f y=%f)", OrNull(e->drop.data),
                            TS(e), e->drop.windowID, e->drop.x, e->drop.y);
    case VYN_EVENT_AUDIO_DEVICE_ADDED: case VYN_EVENT_AUDIO_DEVICE_REMOVED:
    case VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED:
        return VYN_snprintf(buf, len, " (timestamp=%lu which=%u recording=%s)", TS(e), e->adevice.which,
                            BoolText(e->adevice.recording));
    case VYN_EVENT_SENSOR_UPDATE:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu which=%d data[0]=%f data[1]=%f data[2]=%f data[3]=%f data[4]=%f data[5]=%f)",
                            TS(e), static_cast<int>(e->sensor.which), e->sensor.data[0], e->sensor.data[1],
                            e->sensor.data[2], e->sensor.data[3], e->sensor.data[4], e->sensor.data[5]);
    case VYN_EVENT_PEN_PROXIMITY_IN: case VYN_EVENT_PEN_PROXIMITY_OUT:
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u which=%u)", TS(e), e->pproximity.windowID,
                            e->pproximity.which);
    case VYN_EVENT_PEN_DOWN: case VYN_EVENT_PEN_UP:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u pen_state=%u x=%g y=%g eraser=%s state=%s)", TS(e),
                            e->ptouch.windowID, e->ptouch.which, e->ptouch.pen_state, e->ptouch.x, e->ptouch.y,
                            e->ptouch.eraser ? "yes" : "no", e->ptouch.down ? "down" : "up");
    case VYN_EVENT_PEN_BUTTON_DOWN: case VYN_EVENT_PEN_BUTTON_UP:
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u pen_state=%u x=%g y=%g button=%u state=%s)", TS(e),
                            e->pbutton.windowID, e->pbutton.which, e->pbutton.pen_state, e->pbutton.x,
                            e->pbutton.y, e->pbutton.button, PressedText(e->pbutton.down));
    case VYN_EVENT_PEN_MOTION:
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u which=%u pen_state=%u x=%g y=%g)", TS(e),
                            e->pmotion.windowID, e->pmotion.which, e->pmotion.pen_state, e->pmotion.x,
                            e->pmotion.y);
    case VYN_EVENT_PEN_AXIS: {
        const uint32_t axis = e->paxis.axis;
        // The axis is unsigned, so one comparison guards the array. The table has 7 names: axis 6
        // gives TANGENTIAL_PRESSURE, while 7 and above give [UNKNOWN].
        const char *name = axis < sizeof(kPenAxisNames) / sizeof(kPenAxisNames[0]) ? kPenAxisNames[axis] : "[UNKNOWN]";
        return VYN_snprintf(buf, len,
                            " (timestamp=%lu windowid=%u which=%u pen_state=%u x=%g y=%g axis=%s value=%g)", TS(e),
                            e->paxis.windowID, e->paxis.which, e->paxis.pen_state, e->paxis.x, e->paxis.y, name,
                            e->paxis.value);
    }
    case VYN_EVENT_RENDER_TARGETS_RESET: case VYN_EVENT_RENDER_DEVICE_RESET: case VYN_EVENT_RENDER_DEVICE_LOST:
        // All three types are in kTypeNames, so the name is never NULL here.
        return VYN_snprintf(buf, len, " (timestamp=%lu event=%s windowid=%u)", TS(e), TypeNameOf(type),
                            e->render.windowID);
    default:
        break;
    }
    // Display events are recognised by range, since they all use the same fields; the event name
    // tells them apart.
    if (type >= VYN_EVENT_DISPLAY_FIRST && type <= VYN_EVENT_DISPLAY_LAST) {
        return VYN_snprintf(buf, len, " (timestamp=%lu display=%u event=%s data1=%d, data2=%d)", TS(e),
                            e->display.displayID, TypeNameOf(type), e->display.data1, e->display.data2);
    }
    // Window events work the same way: one format serves the whole range.
    if (type >= VYN_EVENT_WINDOW_FIRST && type <= VYN_EVENT_WINDOW_LAST) {
        return VYN_snprintf(buf, len, " (timestamp=%lu windowid=%u event=%s data1=%d data2=%d)", TS(e),
                            e->window.windowID, TypeNameOf(type), e->window.data1, e->window.data2);
    }
    if (type >= VYN_EVENT_USER && type <= VYN_EVENT_LAST) {
        // The details follow directly after the name from NameFor, so the offset comes first: type
        // VYN_EVENT_USER + 5 reads "VYN_EVENT_USER+5 (timestamp=...". The first user type gets no
        // suffix. A plus sign, at most 10 digits and the terminator need 12 bytes, so 16 are
        // enough.
        char plus[16] = "";
        if (type > VYN_EVENT_USER) {
            VYN_snprintf(plus, sizeof(plus), "+%u", type - VYN_EVENT_USER);
        }
        return VYN_snprintf(buf, len, "%s (timestamp=%lu windowid=%u code=%d data1=%p data2=%p)", plus, TS(e),
                            e->user.windowID, e->user.code, e->user.data1, e->user.data2);
    }
    // Nothing is known about the fields of such an event, so only the type number is printed, in
    // hex.
    return VYN_snprintf(buf, len, " 0x%x", type);
}

// Chooses the text before the details. The table comes first, then the user range, whose members
// all share one name and differ in the suffix that FormatDetails adds.
const char *NameFor(uint32_t type)
{
    if (const char *name = TypeNameOf(type)) {
        return name;
    }
    if (type >= VYN_EVENT_USER && type <= VYN_EVENT_LAST) {
        return "VYN_EVENT_USER";
    }
    // Types outside both the table and the user range get a bare word, chosen by whether they lie
    // above 0x7FFF; it is the details that show which type it was.
    return type > 0x7FFF ? "USER" : "UNKNOWN";
}

// Joins name and details in the caller's buffer. The result is that of the final VYN_snprintf,
// which as in C is the full length without the terminator even when the text was cut. A result of
// buflen or more therefore tells the caller that the buffer was too small.
int Describe(const VYN_Event *event, char *buf, int buflen, bool redact)
{
    // A negative length would turn into a huge size_t, so it is treated as no room at all.
    const size_t cap = buflen > 0 ? static_cast<size_t>(buflen) : 0;
    if (!event) {
        return VYN_snprintf(buf, cap, "%s", "(null)");
    }
    // The sentinel is described as an empty text of length 0. The buffer is written directly here,
    // so it has to be checked for NULL and for room first.
    if (event->type == VYN_EVENT_POLL_SENTINEL) {
        if (buf && cap > 0) {
            buf[0] = '\0';
        }
        return 0;
    }
    // First attempt on the stack, which spares an allocation whenever the details are short
    // enough.
    char local[256];
    int needed = FormatDetails(event, local, sizeof(local), redact);
    // If formatting fails, the details are dropped and the name alone is reported.
    if (needed < 0) {
        needed = 0;
        local[0] = '\0';
    }
    // The comparison is strict because the terminator needs a byte too: 255 characters fit into
    // the 256 bytes, 256 do not.
    if (static_cast<size_t>(needed) < sizeof(local)) {
        return VYN_snprintf(buf, cap, "%s%s", NameFor(event->type), local);
    }
    // Long text (typed or dropped): format again at full length so nothing but the final cut
    // depends on the caller's buffer.
    char *details = static_cast<char *>(VYN_malloc(static_cast<size_t>(needed) + 1));
    if (!details) {
        // Out of memory: the first 255 characters of the details are still in the local array and
        // are used instead. The returned length then counts only this shortened text.
        return VYN_snprintf(buf, cap, "%s%s", NameFor(event->type), local);
    }
    // The same redact value must be passed as in the first attempt, or the length would not match
    // the allocation and typed text could slip through.
    FormatDetails(event, details, static_cast<size_t>(needed) + 1, redact);
    const int result = VYN_snprintf(buf, cap, "%s%s", NameFor(event->type), details);
    VYN_free(details);
    return result;
}

// Lists the types that Log_Event leaves out at level 1, chiefly motion, axis and sensor updates,
// which would bury the other events in the log.
bool IsFrequent(uint32_t type)
{
    switch (type) {
    case VYN_EVENT_MOUSE_MOTION:
    case VYN_EVENT_JOYSTICK_AXIS_MOTION:
    case VYN_EVENT_JOYSTICK_UPDATE_COMPLETE:
    case VYN_EVENT_GAMEPAD_AXIS_MOTION:
    case VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION:
    case VYN_EVENT_GAMEPAD_SENSOR_UPDATE:
    case VYN_EVENT_GAMEPAD_UPDATE_COMPLETE:
    case VYN_EVENT_FINGER_MOTION:
    case VYN_EVENT_PINCH_UPDATE:
    case VYN_EVENT_SENSOR_UPDATE:
    case VYN_EVENT_PEN_MOTION:
    case VYN_EVENT_PEN_AXIS:
        return true;
    default:
        return false;
    }
}

// Windows are named at offset 16 by most members; touch fingers and pinches differ.
enum class WindowField { kNone, kAt16, kFinger, kPinch, kUnknown };

// Tells where an event of this type keeps its window ID. The window and user ranges are tested
// first, so their members need no cases of their own; a new event type outside them that carries a
// window ID must be added to the switch.
WindowField WindowFieldOf(uint32_t type)
{
    if ((type >= VYN_EVENT_WINDOW_FIRST && type <= VYN_EVENT_WINDOW_LAST) ||
        (type >= VYN_EVENT_USER && type <= VYN_EVENT_LAST)) {
        return WindowField::kAt16;
    }
    switch (type) {
    case VYN_EVENT_KEY_DOWN: case VYN_EVENT_KEY_UP: case VYN_EVENT_TEXT_EDITING:
    case VYN_EVENT_TEXT_EDITING_CANDIDATES: case VYN_EVENT_TEXT_INPUT:
    case VYN_EVENT_MOUSE_MOTION: case VYN_EVENT_MOUSE_BUTTON_DOWN: case VYN_EVENT_MOUSE_BUTTON_UP:
    case VYN_EVENT_MOUSE_WHEEL:
    case VYN_EVENT_PEN_PROXIMITY_IN: case VYN_EVENT_PEN_PROXIMITY_OUT: case VYN_EVENT_PEN_DOWN:
    case VYN_EVENT_PEN_UP: case VYN_EVENT_PEN_BUTTON_DOWN: case VYN_EVENT_PEN_BUTTON_UP:
    case VYN_EVENT_PEN_MOTION: case VYN_EVENT_PEN_AXIS:
    case VYN_EVENT_DROP_FILE: case VYN_EVENT_DROP_TEXT: case VYN_EVENT_DROP_BEGIN:
    case VYN_EVENT_DROP_COMPLETE: case VYN_EVENT_DROP_POSITION:
    case VYN_EVENT_RENDER_TARGETS_RESET: case VYN_EVENT_RENDER_DEVICE_RESET: case VYN_EVENT_RENDER_DEVICE_LOST:
        return WindowField::kAt16;
    case VYN_EVENT_FINGER_DOWN: case VYN_EVENT_FINGER_UP: case VYN_EVENT_FINGER_MOTION:
    case VYN_EVENT_FINGER_CANCELED:
        return WindowField::kFinger;
    case VYN_EVENT_PINCH_BEGIN: case VYN_EVENT_PINCH_UPDATE: case VYN_EVENT_PINCH_END:
        return WindowField::kPinch;
    default:
        // A type with a name but no case above is a known event without a window, such as
        // VYN_EVENT_QUIT. One without a name is unknown, which VYN_GetWindowFromEvent reports as
        // an error.
        return TypeNameOf(type) ? WindowField::kNone : WindowField::kUnknown;
    }
}

} // namespace

// Writes one line per event to the log, depending on log_level. The event must not be NULL once
// logging is on, since its type is read right after the level check.
void Log_Event(const VYN_Event *event)
{
    // Relaxed order is enough, since the level guards no other data. With logging off the call
    // costs just this load, because the test below stops at the level.
    const int level = log_level.load(std::memory_order_relaxed);
    if (level <= 0 || event->type == VYN_EVENT_POLL_SENTINEL) {
        return;
    }
    if (level == 1 && IsFrequent(event->type)) {
        return;
    }
    // Longer descriptions are cut to 255 characters in the log.
    char text[256];
    // Redaction is on here, unlike in VYN_GetEventDescription, so typed text reaches the log only
    // as a byte count.
    Describe(event, text, sizeof(text), true);
    // The text goes in as an argument and not as the format, so a percent sign in a dropped file
    // name is printed as it is.
    VYN_Log("VYN EVENT: %s", text);
}

} // namespace vyn::events

using namespace vyn::events;

// Typed text appears in full here, so a caller that writes the result to a log also writes what
// the user typed. The return value follows the rules of Describe, and a NULL event gives "(null)".
int VYN_GetEventDescription(const VYN_Event *event, char *buf, int buflen)
{
    return Describe(event, buf, buflen, false);
}

// Finds the window ID by event type and turns it into a window through a hook. NULL has several
// meanings: only a NULL event and an unknown type set an error here, while an event without a
// window does not.
VYN_Window *VYN_GetWindowFromEvent(const VYN_Event *event)
{
    if (!event) {
        VYN_SetInvalidParamError("event");
        return nullptr;
    }
    uint32_t windowID = 0;
    switch (WindowFieldOf(event->type)) {
    case WindowField::kAt16:
        // One member serves all these types, because their window IDs share the same offset: for a
        // key event this reads the same bytes as key.windowID.
        windowID = event->window.windowID;
        break;
    case WindowField::kFinger:
        windowID = event->tfinger.windowID;
        break;
    case WindowField::kPinch:
        windowID = event->pinch.windowID;
        break;
    case WindowField::kNone:
        // Having no window is a normal answer for a known type, so no error is set.
        return nullptr;
    case WindowField::kUnknown:
        VYN_SetError("Unknown event type");
        return nullptr;
    }
    // The hook is loaded once into a local, so the pointer that is tested is also the one that is
    // called, even if another thread changes the hook in between.
    auto from_id = VYN_event_hooks.window_from_id.load();
    // An ID of 0 names no window, so the hook is not asked about it. Without a hook there is
    // nothing to look the ID up with, and the result is NULL as well.
    return (from_id && windowID != 0) ? from_id(windowID) : nullptr;
}

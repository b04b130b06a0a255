// The event layout is part of the interface: every member's field offsets are fixed.
#include <gtest/gtest.h>

#include <cstddef>

#include "VYN.h"

namespace {

// Fixes the binary layout of VYN_Event and the numeric values of selected event types, which code
// built separately against the header depends on. The offsets are checked by static_assert, so a
// moved field stops the build, with a message such as "key.scancode" naming it. The type codes are
// compared in a test at run time. A failure here means the interface has changed, so adjusting the
// number only hides the break from existing callers.
#define AT(member, field, offset) static_assert(offsetof(VYN_Event, member.field) == (offset), #member "." #field)

// A larger member would change the size of the whole union-like event, and with it the stride of
// event arrays.
static_assert(sizeof(VYN_Event) == 128);
// These three fill the first 16 bytes, which is why the members' own fields start at 16.
AT(common, type, 0);
AT(common, reserved, 4);
AT(common, timestamp, 8);
AT(display, displayID, 16); AT(display, data1, 20); AT(display, data2, 24);
AT(window, windowID, 16); AT(window, data1, 20); AT(window, data2, 24);
AT(kdevice, which, 16);
AT(key, windowID, 16); AT(key, which, 20); AT(key, scancode, 24); AT(key, key, 28); AT(key, mod, 32);
AT(key, raw, 34); AT(key, down, 36); AT(key, repeat, 37);
// The pointer sits at 24, not right after the window id at 20, because it needs 8-byte alignment.
// The gap from 20 to 24 is part of the layout.
AT(edit, windowID, 16); AT(edit, text, 24); AT(edit, start, 32); AT(edit, length, 36);
AT(edit_candidates, windowID, 16); AT(edit_candidates, candidates, 24);
AT(edit_candidates, num_candidates, 32); AT(edit_candidates, selected_candidate, 36);
AT(text, windowID, 16); AT(text, text, 24);
AT(mdevice, which, 16);
AT(motion, windowID, 16); AT(motion, which, 20); AT(motion, state, 24); AT(motion, x, 28); AT(motion, y, 32);
AT(motion, xrel, 36); AT(motion, yrel, 40);
AT(button, windowID, 16); AT(button, which, 20); AT(button, button, 24); AT(button, down, 25);
AT(button, clicks, 26); AT(button, x, 28); AT(button, y, 32);
AT(wheel, windowID, 16); AT(wheel, which, 20); AT(wheel, x, 24); AT(wheel, y, 28); AT(wheel, direction, 32);
AT(wheel, mouse_x, 36); AT(wheel, mouse_y, 40); AT(wheel, integer_x, 44); AT(wheel, integer_y, 48);
AT(jaxis, which, 16); AT(jaxis, axis, 20); AT(jaxis, value, 24);
AT(jball, which, 16); AT(jball, ball, 20); AT(jball, xrel, 24); AT(jball, yrel, 26);
AT(jhat, which, 16); AT(jhat, hat, 20); AT(jhat, value, 21);
AT(jbutton, which, 16); AT(jbutton, button, 20); AT(jbutton, down, 21);
AT(jdevice, which, 16);
AT(jbattery, which, 16); AT(jbattery, state, 20); AT(jbattery, percent, 24);
AT(gaxis, which, 16); AT(gaxis, axis, 20); AT(gaxis, value, 24);
AT(gbutton, which, 16); AT(gbutton, button, 20); AT(gbutton, down, 21);
AT(gdevice, which, 16);
AT(gtouchpad, which, 16); AT(gtouchpad, touchpad, 20); AT(gtouchpad, finger, 24); AT(gtouchpad, x, 28);
AT(gtouchpad, y, 32); AT(gtouchpad, pressure, 36);
AT(gsensor, which, 16); AT(gsensor, sensor, 20); AT(gsensor, data, 24); AT(gsensor, sensor_timestamp, 40);
// The window id comes last here, at 52, and second in the pinch event, at 20. Code can't assume
// that it is always at 16.
AT(tfinger, touchID, 16); AT(tfinger, fingerID, 24); AT(tfinger, x, 32); AT(tfinger, y, 36); AT(tfinger, dx, 40);
AT(tfinger, dy, 44); AT(tfinger, pressure, 48); AT(tfinger, windowID, 52);
AT(pinch, scale, 16); AT(pinch, windowID, 20);
AT(clipboard, owner, 16); AT(clipboard, num_mime_types, 20); AT(clipboard, mime_types, 24);
// y ends at 28 and the pointer after it starts at 32, another alignment gap.
AT(drop, windowID, 16); AT(drop, x, 20); AT(drop, y, 24); AT(drop, source, 32); AT(drop, data, 40);
AT(adevice, which, 16); AT(adevice, recording, 20);
AT(sensor, which, 16); AT(sensor, data, 20); AT(sensor, sensor_timestamp, 48);
AT(pproximity, windowID, 16); AT(pproximity, which, 20); AT(pproximity, pen_state, 24);
AT(ptouch, windowID, 16); AT(ptouch, which, 20); AT(ptouch, pen_state, 24); AT(ptouch, x, 28); AT(ptouch, y, 32);
AT(ptouch, eraser, 36); AT(ptouch, down, 37);
// Pen state, x and y keep the same offsets, 24, 28 and 32, in the touch, button, motion and axis
// events.
AT(pbutton, pen_state, 24); AT(pbutton, x, 28); AT(pbutton, y, 32); AT(pbutton, button, 36); AT(pbutton, down, 37);
AT(pmotion, pen_state, 24); AT(pmotion, x, 28); AT(pmotion, y, 32);
AT(paxis, pen_state, 24); AT(paxis, x, 28); AT(paxis, y, 32); AT(paxis, axis, 36); AT(paxis, value, 40);
AT(cdevice, which, 16);
AT(render, windowID, 16);
AT(user, windowID, 16); AT(user, code, 20); AT(user, data1, 24); AT(user, data2, 32);

#undef AT

// The rows sample the groups, often far from a group's start, where a type inserted earlier would
// show as a shifted value. The last two mark the ends of the user range.
TEST(EventLayout, TypeCodesFollowTheirGroups)
{
    struct { uint32_t code; uint32_t expected; } table[] = {
        { VYN_EVENT_QUIT, 0x100 }, { VYN_EVENT_SYSTEM_THEME_CHANGED, 0x108 },
        { VYN_EVENT_DISPLAY_USABLE_BOUNDS_CHANGED, 0x158 }, { VYN_EVENT_WINDOW_HDR_STATE_CHANGED, 0x21A },
        { VYN_EVENT_SCREEN_KEYBOARD_HIDDEN, 0x309 }, { VYN_EVENT_MOUSE_REMOVED, 0x405 },
        { VYN_EVENT_JOYSTICK_UPDATE_COMPLETE, 0x608 }, { VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED, 0x65B },
        { VYN_EVENT_FINGER_CANCELED, 0x703 }, { VYN_EVENT_PINCH_END, 0x712 }, { VYN_EVENT_CLIPBOARD_UPDATE, 0x900 },
        { VYN_EVENT_DROP_POSITION, 0x1004 }, { VYN_EVENT_AUDIO_DEVICE_FORMAT_CHANGED, 0x1102 },
        { VYN_EVENT_SENSOR_UPDATE, 0x1200 }, { VYN_EVENT_PEN_AXIS, 0x1307 }, { VYN_EVENT_CAMERA_DEVICE_DENIED, 0x1403 },
        { VYN_EVENT_RENDER_DEVICE_LOST, 0x2002 }, { VYN_EVENT_USER, 0x8000 }, { VYN_EVENT_LAST, 0xFFFF },
    };
    for (const auto &row : table) {
        EXPECT_EQ(row.code, row.expected);
    }
}

} // namespace

// Touch, mouse and pen input from the host, handed to the input layer for the one window.
#include "VYN_internal.h"

#include <android/log.h>

#include "android/jni_internal.h"
#include "android/native_hooks.h"
#include "input/mouse_internal.h"
#include "input/pen_internal.h"
#include "input/touch_internal.h"
#include "video/android/android_video.h"

namespace {

// Translates the host's touch, mouse and pen reports into input events for the driver's window.
// Each handler holds the activity mutex while it sends, and without a window it sends nothing;
// only the announcement of a touch device does without both. Touch and pen devices are registered
// on their first event if they are not known yet. Mouse reports carry the full button state, so
// the handler compares it with the state kept in Android_video to find the button that changed,
// while the pen handler compares with the state the pen layer holds.
constexpr VYN_MouseID kMouseID = 1;

// These are the action numbers of Android's MotionEvent, so they must keep their values.
enum : int {
    ACTION_DOWN = 0,
    ACTION_UP = 1,
    ACTION_MOVE = 2,
    ACTION_CANCEL = 3,
    ACTION_POINTER_DOWN = 5,
    ACTION_POINTER_UP = 6,
    ACTION_HOVER_MOVE = 7,
    ACTION_SCROLL = 8,
    ACTION_HOVER_ENTER = 9,
    ACTION_HOVER_EXIT = 10,
};

// Android device IDs 0, -1 and -2 would collide with the reserved touch IDs.
VYN_TouchID TouchIDOf(int device)
{
    // Device 0 becomes 1 and 5 becomes 6, while -1 becomes -3 and -2 becomes -4, so no two devices
    // share an ID. The sum is done in 64 bits so that the largest device number cannot overflow.
    return static_cast<VYN_TouchID>(device >= 0 ? int64_t(device) + 1 : int64_t(device) - 2);
}

// The first changed Android button, as a mouse button (0: none).
uint8_t MouseButtonOf(int changed)
{
    // The order of the tests is a priority: if several bits changed at once, as in 0x05, only the
    // first match, here left, is reported.
    if (changed & 0x01) return 1; // primary: left
    if (changed & 0x02) return 3; // secondary: right
    if (changed & 0x04) return 2; // tertiary: middle
    if (changed & 0x10) return 4; // forward
    if (changed & 0x08) return 5; // back
    return 0;
}

void JNICALL OnTouch(JNIEnv *, jclass, jint device, jint pointer, jint action, jfloat x, jfloat y, jfloat pressure)
{
    Android_LockActivity();
    VYN_Window *window = Android_video.window;
    const VYN_TouchID touch = TouchIDOf(device);
    // Adding the device on every event covers one the host never announced; a negative result
    // means it could not be added, and the event is dropped.
    if (window && VYN_AddTouch(touch, VYN_TOUCH_DEVICE_DIRECT, "") >= 0) {
        // Pointer 0 becomes finger 1, which keeps 0 from being used as a finger ID.
        const VYN_FingerID finger = static_cast<VYN_FingerID>(int64_t(pointer) + 1);
        switch (action) {
        case ACTION_DOWN:
        // Android reports the first finger down with one action and further fingers with the
        // other; both mean the same here because each finger has its own ID.
        case ACTION_POINTER_DOWN:
            VYN_SendTouch(0, touch, finger, window, VYN_EVENT_FINGER_DOWN, x, y, pressure);
            break;
        case ACTION_UP:
        case ACTION_POINTER_UP:
            VYN_SendTouch(0, touch, finger, window, VYN_EVENT_FINGER_UP, x, y, pressure);
            break;
        case ACTION_CANCEL:
            VYN_SendTouch(0, touch, finger, window, VYN_EVENT_FINGER_CANCELED, x, y, pressure);
            break;
        case ACTION_MOVE:
            VYN_SendTouchMotion(0, touch, finger, window, x, y, pressure);
            break;
        default:
            break;
        }
    }
    Android_UnlockActivity();
}

void JNICALL OnAddTouch(JNIEnv *env, jclass, jint device, jstring name)
{
    char *text = Android_JNI_CopyString(env, name);
    // Needs no window, so a device can be announced before there is one. If there is no name, an
    // empty one is passed.
    VYN_AddTouch(TouchIDOf(device), VYN_TOUCH_DEVICE_DIRECT, text ? text : "");
    VYN_free(text);
}

void JNICALL OnMouse(JNIEnv *, jclass, jint buttons, jint action, jfloat x, jfloat y, jboolean relative)
{
    Android_LockActivity();
    if (VYN_Window *window = Android_video.window) {
        switch (action) {
        case ACTION_DOWN:
        case ACTION_UP: {
            const bool down = action == ACTION_DOWN;
            const int last = Android_video.last_mouse_buttons;
            // With 0x01 held, a press reporting 0x03 leaves 0x02, so right goes down; a release
            // from 0x03 to 0x01 also leaves 0x02, and right goes up.
            const int changed = down ? (buttons & ~last) : (last & ~buttons);
            const uint8_t button = MouseButtonOf(changed);
            Android_video.last_mouse_buttons = buttons;
            // The motion goes first so that the button event happens at the new position. It is
            // sent even when no known button changed.
            VYN_SendMouseMotion(0, window, kMouseID, relative == JNI_TRUE, x, y);
            if (button != 0) {
                VYN_SendMouseButton(0, window, kMouseID, button, down);
            }
            break;
        }
        case ACTION_MOVE:
        case ACTION_HOVER_MOVE:
            VYN_SendMouseMotion(0, window, kMouseID, relative == JNI_TRUE, x, y);
            break;
        case ACTION_SCROLL:
            // For a scroll, x and y are the wheel amounts, not a position.
            VYN_SendMouseWheel(0, window, kMouseID, x, y, VYN_MOUSEWHEEL_NORMAL);
            break;
        default:
            break;
        }
    }
    Android_UnlockActivity();
}

void JNICALL OnPen(JNIEnv *, jclass, jint pen, jint device_type, jint buttons, jint action, jfloat x, jfloat y,
                   jfloat pressure)
{
    Android_LockActivity();
    VYN_Window *window = Android_video.window;
    if (!window) {
        Android_UnlockActivity();
        return;
    }
    const uint64_t handle = static_cast<uint64_t>(int64_t(pen) + 1);
    VYN_PenID id = VYN_FindPenByHandle(handle);
    // The first report from a pen registers it under its handle, and later reports find it there.
    if (!id) {
        VYN_PenInfo info;
        VYN_zero(info);
        info.capabilities = 0x81; // pressure and eraser
        info.max_tilt = 0.0f;
        info.wacom_id = 0;
        info.num_buttons = 2;
        info.subtype = 2;
        info.device_type = static_cast<VYN_PenDeviceType>(device_type);
        id = VYN_AddPenDevice(0, nullptr, window, &info, handle, true);
        if (!id) {
            __android_log_print(ANDROID_LOG_ERROR, "VYN", "error: can't add a pen device %d", pen);
            // This early return has to unlock by itself, as does the one for a missing window;
            // otherwise the mutex would stay held.
            Android_UnlockActivity();
            return;
        }
    }
    // Position and pressure are sent for every action, ahead of touch or proximity, so a touch
    // starts where the pen now is.
    VYN_SendPenMotion(0, id, window, x, y);
    VYN_SendPenAxis(0, id, window, VYN_PEN_AXIS_PRESSURE, pressure);
    const VYN_PenInputFlags current = VYN_GetPenStatus(id, nullptr, 0);
    for (uint8_t button = 1; button <= 5; ++button) {
        // Button n is bit n, so bit 0 is never sent as a button. If buttons is 0x04 and the pen's
        // state has no bits set, only button 2 differs and is sent as pressed.
        const uint32_t bit = 1u << button;
        if ((uint32_t(buttons) & bit) != (current & bit)) {
            VYN_SendPenButton(0, id, window, button, (uint32_t(buttons) & bit) != 0);
        }
    }
    const bool eraser = (uint32_t(buttons) & VYN_PEN_INPUT_ERASER_TIP) != 0;
    switch (action) {
    case ACTION_DOWN:
    case ACTION_POINTER_DOWN:
        VYN_SendPenTouch(0, id, window, eraser, true);
        break;
    case ACTION_UP:
    case ACTION_POINTER_UP:
        VYN_SendPenTouch(0, id, window, eraser, false);
        break;
    case ACTION_HOVER_ENTER:
        VYN_SendPenProximity(0, id, window, true, false);
        break;
    // A cancelled stroke is reported as the pen leaving, just like the end of hovering, and not as
    // a normal lift.
    case ACTION_CANCEL:
    case ACTION_HOVER_EXIT:
        VYN_SendPenProximity(0, id, window, false, false);
        break;
    // A plain move needs nothing more: its position, pressure and buttons have already been sent.
    default:
        break;
    }
    Android_UnlockActivity();
}

} // namespace

// Called last by Android_InstallNatives, which does not look at the result; it is true in every
// case.
bool Android_InstallPointerNatives(void)
{
    Android_native_hooks.touch.store(OnTouch);
    Android_native_hooks.add_touch.store(OnAddTouch);
    Android_native_hooks.mouse.store(OnMouse);
    Android_native_hooks.pen.store(OnPen);
    return true;
}

// Clears the hooks in the reverse order of installation; Android_RemoveNatives calls this before
// it clears its own.
void Android_RemovePointerNatives(void)
{
    Android_native_hooks.pen.store(nullptr);
    Android_native_hooks.mouse.store(nullptr);
    Android_native_hooks.add_touch.store(nullptr);
    Android_native_hooks.touch.store(nullptr);
}

// The application feeds a virtual joystick's state here; it is sent at the next update.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"
#include "joystick/virtual/virtual_joystick.h"

namespace {

// The open virtual record behind a joystick handle, or NULL with the error set.
VirtualJoystickRecord *RecordFor(VYN_Joystick *joystick)
{
    // Validity is tested before any field of the handle is read. The caller must already hold the
    // joystick lock and keep it while using the returned record.
    if (!VYN_IsJoystickValid(joystick)) {
        VYN_SetInvalidParamError("joystick");
        return nullptr;
    }
    // hwdata belongs to whichever driver opened the joystick, so the cast in VirtualRecordOf is
    // right only for virtual ones.
    if (!joystick->is_virtual) {
        VYN_SetError("joystick isn't virtual");
        return nullptr;
    }
    VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    // A valid handle can outlive its device; hwdata is null once the record has been unlinked.
    if (!record) {
        VYN_SetError("Invalid joystick");
    }
    return record;
}

int ClampToInt16(int value)
{
    return VYN_clamp(value, VYN_JOYSTICK_AXIS_MIN, VYN_JOYSTICK_AXIS_MAX);
}

} // namespace

bool VYN_SetJoystickVirtualAxis(VYN_Joystick *joystick, int axis, int16_t value)
{
    // Taken before RecordFor, so that the record cannot be detached between the lookup and the
    // write.
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    // Valid axes run from 0 to naxes - 1; the other setters bound their index by their own count
    // in the same way.
    if (axis < 0 || axis >= record->desc.naxes) {
        return VYN_SetError("Invalid axis index");
    }
    // Overwrites, so several calls before an update leave only the last value to be sent.
    record->axes[axis] = value;
    record->changes |= VIRTUAL_AXES_CHANGED;
    return true;
}

bool VYN_SetJoystickVirtualBall(VYN_Joystick *joystick, int ball, int16_t xrel, int16_t yrel)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    if (ball < 0 || ball >= record->desc.nballs) {
        return VYN_SetError("Invalid ball index");
    }
    // Balls accumulate where the other controls overwrite: moves of 5 and 3 before an update go
    // out as 8. The sum is made in int and then clamped, so 32000 plus 1000 stops at
    // VYN_JOYSTICK_AXIS_MAX instead of wrapping.
    record->balls[ball].dx = ClampToInt16(record->balls[ball].dx + xrel);
    record->balls[ball].dy = ClampToInt16(record->balls[ball].dy + yrel);
    record->changes |= VIRTUAL_BALLS_CHANGED;
    return true;
}

bool VYN_SetJoystickVirtualButton(VYN_Joystick *joystick, int button, bool down)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    if (button < 0 || button >= record->desc.nbuttons) {
        return VYN_SetError("Invalid button index");
    }
    // A press and release that both fall between two updates leave just the released state, so the
    // press is never sent.
    record->buttons[button] = down;
    record->changes |= VIRTUAL_BUTTONS_CHANGED;
    return true;
}

bool VYN_SetJoystickVirtualHat(VYN_Joystick *joystick, int hat, uint8_t value)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    if (hat < 0 || hat >= record->desc.nhats) {
        return VYN_SetError("Invalid hat index");
    }
    record->hats[hat] = value;
    record->changes |= VIRTUAL_HATS_CHANGED;
    return true;
}

bool VYN_SetJoystickVirtualTouchpad(VYN_Joystick *joystick, int touchpad, int finger, bool down, float x, float y,
                                    float pressure)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    if (touchpad < 0 || touchpad >= record->desc.ntouchpads) {
        return VYN_SetError("Invalid touchpad index");
    }
    VirtualTouchpad &pad = record->touchpads[touchpad];
    // Finger counts differ between touchpads, so the touchpad index has to be checked first.
    if (finger < 0 || finger >= pad.nfingers) {
        return VYN_SetError("Invalid finger index");
    }
    VYN_JoystickTouchpadFingerInfo &info = pad.fingers[finger];
    info.down = down;
    info.x = x;
    info.y = y;
    info.pressure = pressure;
    record->changes |= VIRTUAL_TOUCHPADS_CHANGED;
    return true;
}

// Queues each reading, oldest first, instead of keeping only the latest. SendQueuedState empties
// the queue.
bool VYN_SendJoystickVirtualSensorData(VYN_Joystick *joystick, int type, uint64_t sensor_timestamp, const float *data,
                                       int num_values)
{
    VYN_JoystickLockGuard lock;
    VirtualJoystickRecord *record = RecordFor(joystick);
    if (!record) {
        return false;
    }
    // Tested before growth: dropping one reading leaves 1023 in a capacity of 1024, so a full
    // queue does not ask for more memory.
    if (record->num_sensor_events == kMaxPendingVirtualSensorEvents) {
        // Keep the newest readings.
        VYN_memmove(&record->sensor_events[0], &record->sensor_events[1],
                    sizeof(VirtualSensorEvent) * size_t(record->num_sensor_events - 1));
        --record->num_sensor_events;
    }
    if (record->num_sensor_events == record->max_sensor_events) {
        // Capacity starts at 8 and doubles through 16, 32 and so on up to 1024.
        const int grown = record->max_sensor_events ? VYN_min(record->max_sensor_events * 2, kMaxPendingVirtualSensorEvents) : 8;
        auto *events = static_cast<VirtualSensorEvent *>(
            VYN_realloc(record->sensor_events, size_t(grown) * sizeof(VirtualSensorEvent)));
        // Pointer and capacity are replaced only after success, so a failed growth loses no queued
        // reading.
        if (!events) {
            return false;
        }
        record->sensor_events = events;
        record->max_sensor_events = grown;
    }
    VirtualSensorEvent &event = record->sensor_events[record->num_sensor_events++];
    VYN_zero(event);
    event.type = type;
    event.sensor_timestamp = sensor_timestamp;
    // An event holds three floats: a count of 5 is cut to 3, while a negative count or null data
    // gives 0 and leaves the zeroed values.
    event.num_values = data ? VYN_clamp(num_values, 0, 3) : 0;
    for (int i = 0; i < event.num_values; ++i) {
        event.data[i] = data[i];
    }
    return true;
}

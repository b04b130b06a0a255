// Backend reports become state changes and events here, after the filtering rules: axis
// start-up values and jitter, input withheld in the background, unchanged values dropped.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

// Until an axis has really moved, changes this small are noise from a resting stick.
constexpr int kMaxInitialJitter = 409;
// A first report at an extreme followed by one this close to the middle means the extreme
// was a power-on artefact; the later value is the real start.
constexpr int kNearCentre = 8190;

// The senders also store the result in update_complete, where 0 means that nothing is waiting to
// be announced.
uint64_t Stamp(uint64_t timestamp)
{
    return timestamp ? timestamp : VYN_GetTicksNS();
}

// False covers both a disabled event type and a failed push. The senders store the new state
// first, so a false result from them does not prove that the state stayed the same.
bool Push(VYN_Event &event)
{
    if (!VYN_EventEnabled(event.type)) {
        return false;
    }
    return VYN_PushEvent(&event);
}

int Abs(int v)
{
    return v < 0 ? -v : v;
}

} // namespace

// The first report fixes an axis's start and rest value, small changes are then swallowed, and the
// first larger one sends the start value followed by the new one. From a start of 100, a report of
// 400 is dropped (300 away), while 510 (410 away) sends 100 and then 510.
bool VYN_SendJoystickAxis(uint64_t timestamp, VYN_Joystick *joystick, uint8_t axis, int16_t value)
{
    VYN_AssertJoysticksLocked();
    if (axis >= joystick->naxes) {
        return false;
    }
    VYN_JoystickAxisInfo &info = joystick->axes[axis];
    const bool spurious_start = info.initial_value == 32767 || info.initial_value == -32768 || info.initial_value == -32767;
    // A start of 32767 followed by 120 makes 120 the start. A different value away from the
    // middle, even one dropped as jitter, sets has_second_value and rules this out: after 32767,
    // 32700, 120 the start is still 32767.
    if (!info.has_initial_value || (!info.has_second_value && spurious_start && Abs(value) <= kNearCentre)) {
        info.initial_value = value;
        info.value = value;
        info.zero = value;
        info.has_initial_value = true;
    } else if (value == info.value && !info.sending_initial_value) {
        return false;
    } else {
        info.has_second_value = true;
    }

    if (!info.sent_initial_value) {
        // Dropped reports return before info.value is stored, so slow drift is measured from the
        // start value and not from the previous report. Virtual joysticks skip the test.
        if (Abs(value - info.value) <= kMaxInitialJitter && !VYN_IsJoystickVirtualGUID(joystick->guid)) {
            return false;
        }
        // Set before the nested call, which repeats a value equal to info.value. Without it the
        // jitter test would drop the start value or, for a virtual joystick, the call would
        // recurse without end.
        info.sent_initial_value = true;
        info.sending_initial_value = true;
        VYN_SendJoystickAxis(timestamp, joystick, axis, info.initial_value);
        info.sending_initial_value = false;
    }

    // In the background only moves towards rest pass, so axes still come to rest.
    if (VYN_JoystickEventsShouldBeIgnored()) {
        // With rest at 0 and the axis at 20000, 15000 passes but 25000 does not, nor does -5000,
        // which lies beyond rest on the other side.
        if (info.sending_initial_value || (value > info.zero && value >= info.value) ||
            (value < info.zero && value <= info.value)) {
            return false;
        }
    }

    timestamp = Stamp(timestamp);
    info.value = value;
    joystick->update_complete = timestamp;

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_JOYSTICK_AXIS_MOTION;
    event.common.timestamp = timestamp;
    event.jaxis.which = joystick->instance_id;
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return Push(event);
}

// Motion is relative, so there is no check for an unchanged value. The event carries this report's
// movement, while the stored totals grow until VYN_GetJoystickBall resets them: +3 and +4 give two
// events and a total of 7.
bool VYN_SendJoystickBall(uint64_t timestamp, VYN_Joystick *joystick, uint8_t ball, int16_t xrel, int16_t yrel)
{
    VYN_AssertJoysticksLocked();
    if (ball >= joystick->nballs) {
        return false;
    }
    if (VYN_JoystickEventsShouldBeIgnored()) {
        return false;
    }
    timestamp = Stamp(timestamp);
    joystick->balls[ball].dx += xrel;
    joystick->balls[ball].dy += yrel;
    joystick->update_complete = timestamp;

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_JOYSTICK_BALL_MOTION;
    event.common.timestamp = timestamp;
    event.jball.which = joystick->instance_id;
    event.jball.ball = ball;
    event.jball.xrel = xrel;
    event.jball.yrel = yrel;
    return Push(event);
}

bool VYN_SendJoystickHat(uint64_t timestamp, VYN_Joystick *joystick, uint8_t hat, uint8_t value)
{
    VYN_AssertJoysticksLocked();
    if (hat >= joystick->nhats || value == joystick->hats[hat]) {
        return false;
    }
    // Centring passes even in the background, so a direction held on going there can still be
    // released. A move to another direction is withheld and leaves the stored one in place.
    if (value != VYN_HAT_CENTERED && VYN_JoystickEventsShouldBeIgnored()) {
        return false;
    }
    timestamp = Stamp(timestamp);
    joystick->hats[hat] = value;
    joystick->update_complete = timestamp;

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_JOYSTICK_HAT_MOTION;
    event.common.timestamp = timestamp;
    event.jhat.which = joystick->instance_id;
    event.jhat.hat = hat;
    event.jhat.value = value;
    return Push(event);
}

bool VYN_SendJoystickButton(uint64_t timestamp, VYN_Joystick *joystick, uint8_t button, bool down)
{
    VYN_AssertJoysticksLocked();
    // Exchanges 0 with 1 and 2 with 3 before the checks below, so the state and the event agree: a
    // report for button 2 is stored and sent as button 3.
    if (joystick->swap_face_buttons && button < 4) {
        static const uint8_t kSwapped[4] = { 1, 0, 3, 2 };
        button = kSwapped[button];
    }
    if (button >= joystick->nbuttons || (joystick->buttons[button] != 0) == down) {
        return false;
    }
    // Only presses are withheld. A release whose press was withheld has already been dropped above
    // as unchanged.
    if (down && VYN_JoystickEventsShouldBeIgnored()) {
        return false;
    }
    timestamp = Stamp(timestamp);
    joystick->buttons[button] = down ? 1 : 0;
    joystick->update_complete = timestamp;

    VYN_Event event;
    VYN_zero(event);
    event.type = down ? VYN_EVENT_JOYSTICK_BUTTON_DOWN : VYN_EVENT_JOYSTICK_BUTTON_UP;
    event.common.timestamp = timestamp;
    event.jbutton.which = joystick->instance_id;
    event.jbutton.button = button;
    event.jbutton.down = down;
    return Push(event);
}

// The stored finger state picks the event: a changed down flag gives down or up, a finger that
// stays down with a new position or pressure gives motion, and the rest is dropped.
bool VYN_SendJoystickTouchpad(uint64_t timestamp, VYN_Joystick *joystick, int touchpad, int finger, bool down,
                              float x, float y, float pressure)
{
    VYN_AssertJoysticksLocked();
    if (touchpad < 0 || touchpad >= joystick->ntouchpads) {
        return false;
    }
    VYN_JoystickTouchpadInfo &pad = joystick->touchpads[touchpad];
    if (finger < 0 || finger >= pad.nfingers) {
        return false;
    }
    VYN_JoystickTouchpadFingerInfo &info = pad.fingers[finger];
    if (!down) {
        if (x == 0.0f && y == 0.0f) {
            x = info.x; // a lift reported without a position leaves the finger where it was
            y = info.y;
        }
        pressure = 0.0f;
    }
    // Clamped before the comparison, so a finger beyond the edge counts as still: 1.2 and then 1.3
    // are both 1.0.
    x = VYN_clamp(x, 0.0f, 1.0f);
    y = VYN_clamp(y, 0.0f, 1.0f);
    pressure = VYN_clamp(pressure, 0.0f, 1.0f);

    uint32_t type;
    if (down == info.down) {
        if (!down || (x == info.x && y == info.y && pressure == info.pressure)) {
            return false;
        }
        type = VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION;
    } else {
        type = down ? VYN_EVENT_GAMEPAD_TOUCHPAD_DOWN : VYN_EVENT_GAMEPAD_TOUCHPAD_UP;
    }
    if (type != VYN_EVENT_GAMEPAD_TOUCHPAD_UP && VYN_JoystickEventsShouldBeIgnored()) {
        return false;
    }
    timestamp = Stamp(timestamp);
    info.down = down;
    info.x = x;
    info.y = y;
    info.pressure = pressure;
    joystick->update_complete = timestamp;

    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    event.gtouchpad.which = joystick->instance_id;
    event.gtouchpad.touchpad = touchpad;
    event.gtouchpad.finger = finger;
    event.gtouchpad.x = x;
    event.gtouchpad.y = y;
    event.gtouchpad.pressure = pressure;
    return Push(event);
}

// Only the first sensor of the type is considered, and it must be enabled. Repeated equal readings
// are still sent.
bool VYN_SendJoystickSensor(uint64_t timestamp, VYN_Joystick *joystick, int type, uint64_t sensor_timestamp,
                            const float *data, int num_values)
{
    VYN_AssertJoysticksLocked();
    if (VYN_JoystickEventsShouldBeIgnored()) {
        return false;
    }
    for (int i = 0; i < joystick->nsensors; ++i) {
        VYN_JoystickSensorInfo &sensor = joystick->sensors[i];
        if (sensor.type != type) {
            continue;
        }
        if (!sensor.enabled) {
            return false;
        }
        // Missing values read as zero: with num_values 2, the third value is 0 in both the state
        // and the event.
        const int n = VYN_clamp(num_values, 0, 3);
        VYN_zeroa(sensor.data);
        for (int k = 0; k < n; ++k) {
            sensor.data[k] = data[k];
        }
        timestamp = Stamp(timestamp);
        joystick->update_complete = timestamp;

        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_GAMEPAD_SENSOR_UPDATE;
        event.common.timestamp = timestamp;
        event.gsensor.which = joystick->instance_id;
        event.gsensor.sensor = type;
        for (int k = 0; k < n; ++k) {
            event.gsensor.data[k] = data[k];
        }
        event.gsensor.sensor_timestamp = sensor_timestamp;
        return Push(event);
    }
    return false;
}

// Battery changes are reported in the background too, and they do not mark the joystick for an
// update-complete event.
void VYN_SendJoystickPowerInfo(VYN_Joystick *joystick, VYN_PowerState state, int percent)
{
    VYN_AssertJoysticksLocked();
    if (int(state) == joystick->battery_state && percent == joystick->battery_percent) {
        return;
    }
    joystick->battery_state = int(state);
    joystick->battery_percent = percent;

    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_JOYSTICK_BATTERY_UPDATED;
    event.jbattery.which = joystick->instance_id;
    event.jbattery.state = int32_t(state);
    event.jbattery.percent = percent;
    Push(event);
}

void VYN_SendJoystickConnectionState(VYN_Joystick *joystick, VYN_JoystickConnectionState state)
{
    VYN_AssertJoysticksLocked();
    joystick->connection_state = int(state);
}

// Sends ordinary reports through the functions above, so controls already at rest produce no
// event. The background filters let resting values pass, so this works there as well. Ball totals
// and sensor readings are left alone.
void VYN_PrivateJoystickForceRecentering(VYN_Joystick *joystick)
{
    VYN_AssertJoysticksLocked();
    const uint64_t timestamp = VYN_GetTicksNS();
    for (int i = 0; i < joystick->naxes; ++i) {
        // Before the first report there is no rest value, and sending one would record it as the
        // axis's start.
        if (joystick->axes[i].has_initial_value) {
            VYN_SendJoystickAxis(timestamp, joystick, uint8_t(i), joystick->axes[i].zero);
        }
    }
    for (int i = 0; i < joystick->nbuttons; ++i) {
        VYN_SendJoystickButton(timestamp, joystick, uint8_t(i), false);
    }
    for (int i = 0; i < joystick->nhats; ++i) {
        VYN_SendJoystickHat(timestamp, joystick, uint8_t(i), VYN_HAT_CENTERED);
    }
    for (int t = 0; t < joystick->ntouchpads; ++t) {
        const VYN_JoystickTouchpadInfo &pad = joystick->touchpads[t];
        for (int f = 0; f < pad.nfingers; ++f) {
            VYN_SendJoystickTouchpad(timestamp, joystick, t, f, false, 0.0f, 0.0f, 0.0f);
        }
    }
}

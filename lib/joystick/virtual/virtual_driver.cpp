// Virtual joysticks as a joystick backend: the core opens, updates and closes them like any
// other device; requests go to the application's callbacks.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"
#include "joystick/virtual/virtual_joystick.h"

namespace {

// Hands calls from the joystick core to the record of an application-defined device. Queries made
// by device index look the record up by position, while calls on an opened joystick reach it
// through hwdata, which Open sets and Close clears. Requests such as rumble or LED colour pass to
// callbacks in the record's descriptor, along with its userdata. State travels the other way: the
// setters leave values and change bits in the record, and Update turns them into joystick events.
bool Init(void)
{
    return true;
}

int GetCount(void)
{
    return VIRTUAL_CountRecords();
}

// Devices appear when the application attaches them, so there is no hardware to scan for.
void Detect(void)
{
}

// The arguments are ignored: no virtual device claims to be the one asked about.
bool IsDevicePresent(uint16_t, uint16_t, uint16_t, const char *)
{
    return false;
}

// The pointer is the record's own string, not a copy; an index without a record gives nullptr.
const char *GetDeviceName(int device_index)
{
    const VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    return record ? record->name : nullptr;
}

const char *GetDevicePath(int)
{
    return nullptr;
}

int GetDeviceSteamVirtualGamepadSlot(int)
{
    return -1;
}

int GetDevicePlayerIndex(int)
{
    return -1;
}

// Forwards the number to the application's callback and stores nothing, so GetDevicePlayerIndex
// still answers -1 afterwards. A missing record or callback is silently ignored.
void SetDevicePlayerIndex(int device_index, int player_index)
{
    const VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    if (record && record->desc.SetPlayerIndex) {
        record->desc.SetPlayerIndex(record->desc.userdata, player_index);
    }
}

VYN_GUID GetDeviceGUID(int device_index)
{
    const VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    if (record) {
        return record->guid;
    }
    VYN_GUID guid;
    // A failed lookup yields a zeroed GUID rather than an uninitialised one.
    VYN_zero(guid);
    return guid;
}

VYN_JoystickID GetDeviceInstanceID(int device_index)
{
    const VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    return record ? record->instance_id : 0;
}

// Links record and joystick in both directions, then copies the descriptor's counts and adds its
// touchpads and sensors. Both links are undone on failure.
bool Open(VYN_Joystick *joystick, int device_index)
{
    VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    if (!record) {
        return VYN_SetError("No such device");
    }
    // VirtualRecordOf casts this pointer back, so nothing but a VirtualJoystickRecord may be
    // stored here. The joystick borrows the record and does not own it.
    joystick->hwdata = reinterpret_cast<JoystickHWData *>(record);
    record->joystick = joystick;
    const VYN_VirtualJoystickDesc &desc = record->desc;
    joystick->naxes = desc.naxes;
    joystick->nballs = desc.nballs;
    joystick->nbuttons = desc.nbuttons;
    joystick->nhats = desc.nhats;
    // Finger counts come from the record's own array because the descriptor copy has its touchpad
    // and sensor pointers cleared.
    for (int i = 0; i < desc.ntouchpads; ++i) {
        if (!VYN_PrivateJoystickAddTouchpad(joystick, record->touchpads[i].nfingers)) {
            goto fail;
        }
    }
    for (int i = 0; i < desc.nsensors; ++i) {
        if (!VYN_PrivateJoystickAddSensor(joystick, record->sensors[i].type, record->sensors[i].rate)) {
            goto fail;
        }
    }
    // The capability properties mirror which callbacks exist, so support can be learned without
    // trying a call.
    if (desc.SetLED || desc.Rumble || desc.RumbleTriggers) {
        const VYN_PropertiesID props = VYN_GetJoystickProperties(joystick);
        if (desc.SetLED) {
            VYN_SetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RGB_LED_BOOLEAN, true);
        }
        if (desc.Rumble) {
            VYN_SetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN, true);
        }
        if (desc.RumbleTriggers) {
            VYN_SetBooleanProperty(props, VYN_PROP_JOYSTICK_CAP_TRIGGER_RUMBLE_BOOLEAN, true);
        }
    }
    return true;

fail:
    // Both pointers must go: a leftover hwdata would make later calls treat the joystick as open,
    // and a leftover record->joystick would refer to one that never opened.
    record->joystick = nullptr;
    joystick->hwdata = nullptr;
    return false;
}

// There are two distinct failures: no record means the device went away while the joystick stayed
// open, and no callback means the device does not support the request. Otherwise the callback's
// own result is returned. RumbleTriggers, SetLED and SendEffect follow the same pattern.
bool Rumble(VYN_Joystick *joystick, uint16_t low, uint16_t high)
{
    const VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return VYN_SetError("Rumble failed, device disconnected");
    }
    if (!record->desc.Rumble) {
        return VYN_SetUnsupportedError();
    }
    return record->desc.Rumble(record->desc.userdata, low, high);
}

bool RumbleTriggers(VYN_Joystick *joystick, uint16_t left, uint16_t right)
{
    const VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return VYN_SetError("Rumble failed, device disconnected");
    }
    if (!record->desc.RumbleTriggers) {
        return VYN_SetUnsupportedError();
    }
    return record->desc.RumbleTriggers(record->desc.userdata, left, right);
}

bool SetLED(VYN_Joystick *joystick, uint8_t red, uint8_t green, uint8_t blue)
{
    const VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return VYN_SetError("SetLED failed, device disconnected");
    }
    if (!record->desc.SetLED) {
        return VYN_SetUnsupportedError();
    }
    return record->desc.SetLED(record->desc.userdata, red, green, blue);
}

bool SendEffect(VYN_Joystick *joystick, const void *data, int size)
{
    const VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return VYN_SetError("SendEffect failed, device disconnected");
    }
    if (!record->desc.SendEffect) {
        return VYN_SetUnsupportedError();
    }
    return record->desc.SendEffect(record->desc.userdata, data, size);
}

// Unlike rumble or LED requests, a missing callback is no error here: the flag alone decides
// whether SendQueuedState delivers sensor readings.
bool SetSensorsEnabled(VYN_Joystick *joystick, bool enabled)
{
    VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return VYN_SetError("SetSensorsEnabled failed, device disconnected");
    }
    // A callback that refuses leaves sensors_enabled as it was.
    if (record->desc.SetSensorsEnabled && !record->desc.SetSensorsEnabled(record->desc.userdata, enabled)) {
        return false;
    }
    record->sensors_enabled = enabled;
    return true;
}

// Turns the queued state into events, kind by kind, all stamped with one time. A change bit covers
// a whole kind: setting one axis of six sends all six.
void SendQueuedState(VYN_Joystick *joystick, VirtualJoystickRecord *record)
{
    const uint64_t timestamp = VYN_GetTicksNS();
    const VYN_VirtualJoystickDesc &desc = record->desc;
    if (record->changes & VIRTUAL_AXES_CHANGED) {
        for (int i = 0; i < desc.naxes; ++i) {
            VYN_SendJoystickAxis(timestamp, joystick, uint8_t(i), record->axes[i]);
        }
    }
    if (record->changes & VIRTUAL_BALLS_CHANGED) {
        for (int i = 0; i < desc.nballs; ++i) {
            VYN_JoystickBallData &ball = record->balls[i];
            if (ball.dx || ball.dy) {
                // Motion is relative, so it is zeroed once sent; otherwise the next ball change
                // would send it again. The narrowing to int16_t loses nothing because the setter
                // clamps each sum.
                VYN_SendJoystickBall(timestamp, joystick, uint8_t(i), int16_t(ball.dx), int16_t(ball.dy));
                ball.dx = 0;
                ball.dy = 0;
            }
        }
    }
    if (record->changes & VIRTUAL_BUTTONS_CHANGED) {
        for (int i = 0; i < desc.nbuttons; ++i) {
            VYN_SendJoystickButton(timestamp, joystick, uint8_t(i), record->buttons[i]);
        }
    }
    if (record->changes & VIRTUAL_HATS_CHANGED) {
        for (int i = 0; i < desc.nhats; ++i) {
            VYN_SendJoystickHat(timestamp, joystick, uint8_t(i), record->hats[i]);
        }
    }
    if (record->changes & VIRTUAL_TOUCHPADS_CHANGED) {
        for (int t = 0; t < desc.ntouchpads; ++t) {
            const VirtualTouchpad &pad = record->touchpads[t];
            for (int f = 0; f < pad.nfingers; ++f) {
                const VYN_JoystickTouchpadFingerInfo &finger = pad.fingers[f];
                VYN_SendJoystickTouchpad(timestamp, joystick, t, f, finger.down, finger.x, finger.y, finger.pressure);
            }
        }
    }
    // Sensor readings have no change bit; the count itself marks pending work. While sensors are
    // disabled the readings are discarded, so enabling them later does not release a burst of old
    // data.
    if (record->num_sensor_events > 0) {
        if (record->sensors_enabled) {
            for (int i = 0; i < record->num_sensor_events; ++i) {
                const VirtualSensorEvent &event = record->sensor_events[i];
                VYN_SendJoystickSensor(timestamp, joystick, event.type, event.sensor_timestamp, event.data,
                                       event.num_values);
            }
        }
        record->num_sensor_events = 0;
    }
    // Left set, these bits would resend the same state at every update.
    record->changes = 0;
}

void Update(VYN_Joystick *joystick)
{
    VirtualJoystickRecord *record = VirtualRecordOf(joystick);
    if (!record) {
        return;
    }
    // The callback runs before sending, so values it sets through the virtual setters go out in
    // this same update.
    if (record->desc.Update) {
        record->desc.Update(record->desc.userdata);
        // The callback may have detached the device.
        record = VirtualRecordOf(joystick);
        if (!record) {
            return;
        }
    }
    SendQueuedState(joystick, record);
}

// Only breaks the link; the record stays in the list. If the device is already gone there is no
// record and nothing to do.
void Close(VYN_Joystick *joystick)
{
    if (VirtualJoystickRecord *record = VirtualRecordOf(joystick)) {
        record->joystick = nullptr;
        joystick->hwdata = nullptr;
    }
}

void Quit(void)
{
    VIRTUAL_FreeAllRecords();
}

} // namespace

// Entries are matched by position. Rumble and RumbleTriggers have the same signature, so swapping
// them would still compile.
const JoystickDriver VYN_VIRTUAL_JoystickDriver = {
    Init,
    GetCount,
    Detect,
    IsDevicePresent,
    GetDeviceName,
    GetDevicePath,
    GetDeviceSteamVirtualGamepadSlot,
    GetDevicePlayerIndex,
    SetDevicePlayerIndex,
    GetDeviceGUID,
    GetDeviceInstanceID,
    Open,
    Rumble,
    RumbleTriggers,
    SetLED,
    SendEffect,
    SetSensorsEnabled,
    Update,
    Close,
    Quit,
    VIRTUAL_GetGamepadMapping,
};

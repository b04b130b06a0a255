// The application's view of an open gamepad: identity (forwarded to its joystick), state
// through the bindings, labels, touchpads, sensors, rumble and LEDs, events on and off.
#include "VYN_internal.h"

#include "core/error_internal.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

// Returns from the enclosing function with the given result. It goes after the lock guard and
// before the first access to the gamepad, so that the object cannot be closed by another lock
// holder between check and use.
#define CHECK_GAMEPAD(gamepad, result)                                     \
    if (!VYN_ObjectValid(gamepad, VYN_OBJECT_GAMEPAD)) {                   \
        VYN_SetInvalidParamError("gamepad");                               \
        return result;                                                     \
    }

namespace {

// Both event functions below walk this list, so a new gamepad event type must be added here to be
// switched and queried with the others.
const uint32_t kGamepadEventTypes[] = {
    VYN_EVENT_GAMEPAD_AXIS_MOTION,     VYN_EVENT_GAMEPAD_BUTTON_DOWN,     VYN_EVENT_GAMEPAD_BUTTON_UP,
    VYN_EVENT_GAMEPAD_ADDED,           VYN_EVENT_GAMEPAD_REMOVED,         VYN_EVENT_GAMEPAD_REMAPPED,
    VYN_EVENT_GAMEPAD_TOUCHPAD_DOWN,   VYN_EVENT_GAMEPAD_TOUCHPAD_MOTION, VYN_EVENT_GAMEPAD_TOUCHPAD_UP,
    VYN_EVENT_GAMEPAD_SENSOR_UPDATE,
};

// Returns the first sensor of the type as a pointer into the joystick's own array, or null if it
// has none.
VYN_JoystickSensorInfo *FindSensor(VYN_Joystick *joystick, int type)
{
    for (int i = 0; i < joystick->nsensors; ++i) {
        if (joystick->sensors[i].type == type) {
            return &joystick->sensors[i];
        }
    }
    return nullptr;
}

// True when the joystick has a separate accel or gyro object for this type. Such sensors are left
// out of the driver's on/off handling in VYN_SetGamepadSensorEnabled.
bool IsFused(VYN_Joystick *joystick, int type)
{
    return (type == VYN_JOYSTICK_SENSOR_ACCEL && joystick->accel) || (type == VYN_JOYSTICK_SENSOR_GYRO && joystick->gyro);
}

} // namespace

// Finds only gamepads that are already open; an id that is merely connected gives null and an
// error.
VYN_Gamepad *VYN_GetGamepadFromID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    VYN_Gamepad *gamepad = VYN_FindOpenGamepad(instance_id);
    if (!gamepad) {
        VYN_SetError("Gamepad %u not found", unsigned(instance_id));
    }
    return gamepad;
}

// Id 0 stands for no joystick at that index and gives null without setting an error here. The
// nested call takes the joystick lock a second time.
VYN_Gamepad *VYN_GetGamepadFromPlayerIndex(int player_index)
{
    VYN_JoystickLockGuard lock;
    const VYN_JoystickID id = VYN_GetJoystickIDForPlayerIndex(player_index);
    return id ? VYN_GetGamepadFromID(id) : nullptr;
}

VYN_Joystick *VYN_GetGamepadJoystick(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    return gamepad->joystick;
}

// These are the joystick's properties, so a value set through either handle is seen through both.
VYN_PropertiesID VYN_GetGamepadProperties(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_GetJoystickProperties(gamepad->joystick);
}

const char *VYN_GetGamepadName(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    // A missing name is passed on as an empty string instead of a null pointer.
    return VYN_InternThreadString(gamepad->name ? gamepad->name : "");
}

const char *VYN_GetGamepadPath(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    return VYN_GetJoystickPath(gamepad->joystick);
}

// Reads the type stored in the gamepad, whereas VYN_GetRealGamepadType asks again by the
// joystick's instance id; the two can differ.
VYN_GamepadType VYN_GetGamepadType(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, VYN_GAMEPAD_TYPE_UNKNOWN);
    return gamepad->type;
}

VYN_GamepadType VYN_GetRealGamepadType(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, VYN_GAMEPAD_TYPE_UNKNOWN);
    return VYN_GetRealGamepadTypeForJoystickID(gamepad->joystick->instance_id);
}

int VYN_GetGamepadPlayerIndex(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, -1);
    return VYN_GetJoystickPlayerIndex(gamepad->joystick);
}

bool VYN_SetGamepadPlayerIndex(VYN_Gamepad *gamepad, int player_index)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_SetJoystickPlayerIndex(gamepad->joystick, player_index);
}

uint16_t VYN_GetGamepadVendor(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_GetJoystickVendor(gamepad->joystick);
}

uint16_t VYN_GetGamepadProduct(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_GetJoystickProduct(gamepad->joystick);
}

uint16_t VYN_GetGamepadProductVersion(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_GetJoystickProductVersion(gamepad->joystick);
}

uint16_t VYN_GetGamepadFirmwareVersion(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_GetJoystickFirmwareVersion(gamepad->joystick);
}

const char *VYN_GetGamepadSerial(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    return VYN_GetJoystickSerial(gamepad->joystick);
}

uint64_t VYN_GetGamepadSteamHandle(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return gamepad->joystick->steam_handle;
}

VYN_JoystickConnectionState VYN_GetGamepadConnectionState(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, VYN_JOYSTICK_CONNECTION_INVALID);
    return VYN_GetJoystickConnectionState(gamepad->joystick);
}

// The output is set to -1 before the handle is checked, so it is defined even when the call fails.
VYN_PowerState VYN_GetGamepadPowerInfo(VYN_Gamepad *gamepad, int *percent)
{
    VYN_JoystickLockGuard lock;
    if (percent) {
        *percent = -1;
    }
    CHECK_GAMEPAD(gamepad, VYN_POWERSTATE_UNKNOWN);
    return VYN_GetJoystickPowerInfo(gamepad->joystick, percent);
}

bool VYN_GamepadConnected(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_JoystickConnected(gamepad->joystick);
}

// The count is cleared first, so a failed call leaves 0 there. A gamepad without bindings gives a
// list that holds only the terminator, not null.
VYN_GamepadBinding **VYN_GetGamepadBindings(VYN_Gamepad *gamepad, int *count)
{
    if (count) {
        *count = 0;
    }
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    const int n = gamepad->num_bindings;
    // One allocation: the pointer array (NULL-terminated), then the copies.
    const size_t bytes = sizeof(VYN_GamepadBinding *) * size_t(n + 1) + sizeof(VYN_GamepadBinding) * size_t(n);
    VYN_GamepadBinding **list = static_cast<VYN_GamepadBinding **>(VYN_malloc(bytes));
    if (!list) {
        return nullptr;
    }
    // The copies start right after the n + 1 pointers. With n = 2, list[0] and list[1] point at
    // the copies and list[2] is the terminator. Everything lies in one block, so a single free
    // releases it, and the copies do not follow later changes to the gamepad's bindings.
    VYN_GamepadBinding *copies = reinterpret_cast<VYN_GamepadBinding *>(list + n + 1);
    for (int i = 0; i < n; ++i) {
        copies[i] = gamepad->bindings[i];
        list[i] = &copies[i];
    }
    list[n] = nullptr;
    if (count) {
        *count = n;
    }
    return list;
}

// The result is newly created on each call. A mapping that is set on the gamepad but no longer in
// the database counts as not available.
char *VYN_GetGamepadMapping(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, nullptr);
    if (!gamepad->mapping || !VYN_IsGamepadMappingInDatabase(gamepad->mapping)) {
        VYN_SetError("Mapping not available");
        return nullptr;
    }
    VYN_GUID guid = gamepad->mapping->guid;
    // The default mapping is shared by devices, so its own GUID would not identify this one; the
    // joystick's GUID is written into the string instead.
    if (gamepad->mapping == VYN_GetDefaultGamepadMapping()) {
        guid = gamepad->joystick->guid;
    }
    return VYN_CreateGamepadMappingString(gamepad->mapping, guid);
}

void VYN_SetGamepadEventsEnabled(bool enabled)
{
    VYN_JoystickLockGuard lock;
    for (uint32_t type : kGamepadEventTypes) {
        VYN_SetEventEnabled(type, enabled);
    }
}

// One enabled type is enough, so true does not mean that all of them are on.
bool VYN_GamepadEventsEnabled(void)
{
    VYN_JoystickLockGuard lock;
    for (uint32_t type : kGamepadEventTypes) {
        if (VYN_EventEnabled(type)) {
            return true;
        }
    }
    return false;
}

// Gamepads have no update of their own: their state is derived from the joysticks, so refreshing
// those is sufficient.
void VYN_UpdateGamepads(void)
{
    VYN_UpdateJoysticks();
}

// Answers from the bindings and not from the hardware: an axis counts as present if some binding
// outputs to it. An axis value out of range matches nothing and gives false.
bool VYN_GamepadHasAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.output_type == VYN_GAMEPAD_BINDTYPE_AXIS && b.output.axis.axis == axis) {
            return true;
        }
    }
    return false;
}

int16_t VYN_GetGamepadAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return VYN_ReadGamepadAxis(gamepad, axis);
}

// Like VYN_GamepadHasAxis, this looks for a binding that outputs to the button, so a remapping can
// change the answer.
bool VYN_GamepadHasButton(VYN_Gamepad *gamepad, VYN_GamepadButton button)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.output_type == VYN_GAMEPAD_BINDTYPE_BUTTON && b.output.button == button) {
            return true;
        }
    }
    return false;
}

bool VYN_GetGamepadButton(VYN_Gamepad *gamepad, VYN_GamepadButton button)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_ReadGamepadButton(gamepad, button);
}

// The label depends on the pad's face style, so the same button position can carry different
// labels on different pads.
VYN_GamepadButtonLabel VYN_GetGamepadButtonLabel(VYN_Gamepad *gamepad, VYN_GamepadButton button)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN);
    return VYN_GetGamepadButtonLabelForFaceStyle(gamepad->face_style, button);
}

int VYN_GetNumGamepadTouchpads(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    return gamepad->joystick->ntouchpads;
}

// A bad touchpad index also returns 0, but sets an error.
int VYN_GetNumGamepadTouchpadFingers(VYN_Gamepad *gamepad, int touchpad)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0);
    VYN_Joystick *joystick = gamepad->joystick;
    if (touchpad < 0 || touchpad >= joystick->ntouchpads) {
        VYN_SetInvalidParamError("touchpad");
        return 0;
    }
    return joystick->touchpads[touchpad].nfingers;
}

// Each output pointer may be null if the value is not wanted. When an index is rejected, no output
// is written.
bool VYN_GetGamepadTouchpadFinger(VYN_Gamepad *gamepad, int touchpad, int finger, bool *down, float *x, float *y,
                                  float *pressure)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    VYN_Joystick *joystick = gamepad->joystick;
    if (touchpad < 0 || touchpad >= joystick->ntouchpads) {
        return VYN_SetInvalidParamError("touchpad");
    }
    const VYN_JoystickTouchpadInfo &info = joystick->touchpads[touchpad];
    // The finger limit belongs to the touchpad chosen above, so the touchpad index has to be
    // checked before this one.
    if (finger < 0 || finger >= info.nfingers) {
        return VYN_SetInvalidParamError("finger");
    }
    const VYN_JoystickTouchpadFingerInfo &f = info.fingers[finger];
    if (down) {
        *down = f.down;
    }
    if (x) {
        *x = f.x;
    }
    if (y) {
        *y = f.y;
    }
    if (pressure) {
        *pressure = f.pressure;
    }
    return true;
}

bool VYN_GamepadHasSensor(VYN_Gamepad *gamepad, int type)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return FindSensor(gamepad->joystick, type) != nullptr;
}

// Records the wish per sensor, while the driver has one switch for all the sensors it serves. The
// flag changes only once the driver call, where one is needed, has succeeded.
bool VYN_SetGamepadSensorEnabled(VYN_Gamepad *gamepad, int type, bool enabled)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    VYN_Joystick *joystick = gamepad->joystick;
    VYN_JoystickSensorInfo *sensor = FindSensor(joystick, type);
    if (!sensor) {
        return VYN_SetUnsupportedError();
    }
    // Besides saving work, this return keeps the count below correct: past this point the sensor
    // is not yet counted when enabling and is still counted when disabling.
    if (sensor->enabled == enabled) {
        return true;
    }
    if (!IsFused(joystick, type)) {
        // The driver's sensors go on with the first one enabled and off with the last.
        int active = 0;
        for (int i = 0; i < joystick->nsensors; ++i) {
            if (joystick->sensors[i].enabled && !IsFused(joystick, joystick->sensors[i].type)) {
                ++active;
            }
        }
        // With a driver-served accel and gyro, enabling the accel finds 0 active and turns the
        // driver on, and enabling the gyro finds 1 and does nothing. Disabling the gyro then finds
        // 2 and does nothing, and disabling the accel finds 1 and turns the driver off.
        const bool transition = enabled ? active == 0 : active == 1;
        // A driver without this callback is not asked, and only the flag is set.
        if (transition && joystick->driver->SetSensorsEnabled &&
            !joystick->driver->SetSensorsEnabled(joystick, enabled)) {
            // The flag keeps its old value, so the same request can be repeated and will reach the
            // driver again.
            return false;
        }
    }
    sensor->enabled = enabled;
    return true;
}

// A sensor that does not exist reads as disabled, without an error being set here.
bool VYN_GamepadSensorEnabled(VYN_Gamepad *gamepad, int type)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    const VYN_JoystickSensorInfo *sensor = FindSensor(gamepad->joystick, type);
    return sensor && sensor->enabled;
}

// A rate of 0 can also mean that the gamepad has no such sensor; VYN_GamepadHasSensor tells the
// two apart.
float VYN_GetGamepadSensorDataRate(VYN_Gamepad *gamepad, int type)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, 0.0f);
    const VYN_JoystickSensorInfo *sensor = FindSensor(gamepad->joystick, type);
    return sensor ? sensor->rate : 0.0f;
}

// Copies the values last stored for the sensor, without checking that it is enabled.
bool VYN_GetGamepadSensorData(VYN_Gamepad *gamepad, int type, float *data, int num_values)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    const VYN_JoystickSensorInfo *sensor = FindSensor(gamepad->joystick, type);
    if (!sensor) {
        return VYN_SetUnsupportedError();
    }
    // A sensor holds three values here: asking for 6 writes 3 and leaves the rest of the buffer
    // untouched, asking for 2 writes 2. A count of zero or less writes nothing and still returns
    // true.
    const int n = VYN_min(num_values, 3);
    for (int i = 0; i < n; ++i) {
        data[i] = sensor->data[i];
    }
    return true;
}

// Acts on the joystick itself, so rumble requests made through the gamepad and through its
// joystick address the same device.
bool VYN_RumbleGamepad(VYN_Gamepad *gamepad, uint16_t low_frequency_rumble, uint16_t high_frequency_rumble,
                       uint32_t duration_ms)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_RumbleJoystick(gamepad->joystick, low_frequency_rumble, high_frequency_rumble, duration_ms);
}

bool VYN_RumbleGamepadTriggers(VYN_Gamepad *gamepad, uint16_t left_rumble, uint16_t right_rumble, uint32_t duration_ms)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_RumbleJoystickTriggers(gamepad->joystick, left_rumble, right_rumble, duration_ms);
}

bool VYN_SetGamepadLED(VYN_Gamepad *gamepad, uint8_t red, uint8_t green, uint8_t blue)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_SetJoystickLED(gamepad->joystick, red, green, blue);
}

// The data is passed on as it is; nothing at this level checks its layout or size.
bool VYN_SendGamepadEffect(VYN_Gamepad *gamepad, const void *data, int size)
{
    VYN_JoystickLockGuard lock;
    CHECK_GAMEPAD(gamepad, false);
    return VYN_SendJoystickEffect(gamepad->joystick, data, size);
}

// Opening and closing joysticks, the list of open joysticks, and the state arrays.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/joystick_internal.h"

namespace {

// Turns a listed device into a reference-counted VYN_Joystick and takes it apart at the last
// close. Opening finds the driver, lets its Open fill in the counts, links the object into g_open,
// then copies the identity strings and allocates the state arrays those counts call for. Resting
// axis values, Steam data and fused sensors follow, and a first driver update ends the sequence.
// Opening an id that is already open shares the existing object. Open and close take the joystick
// lock themselves; the list and array helpers leave that to their caller.
VYN_Joystick *g_open = nullptr; // newest first

// A count of zero or less is a success that leaves the pointer null, so a device without hats or
// balls still opens.
template <class T>
bool AllocateArray(T **array, int count)
{
    if (count <= 0) {
        return true;
    }
    *array = static_cast<T *>(VYN_calloc(size_t(count), sizeof(T)));
    return *array != nullptr;
}

// Stops at the first failure. Arrays already allocated stay attached to the joystick and are freed
// by the close that follows.
bool AllocateState(VYN_Joystick *joystick)
{
    return AllocateArray(&joystick->axes, joystick->naxes) && AllocateArray(&joystick->balls, joystick->nballs) &&
           AllocateArray(&joystick->hats, joystick->nhats) && AllocateArray(&joystick->buttons, joystick->nbuttons);
}

// Reads the GUID, so joystick->guid must be set before this runs.
bool AxesCenteredAtZero(const VYN_Joystick *joystick)
{
    if (joystick->naxes == 2) {
        return true; // two-axis devices are sticks that rest in the middle
    }
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(joystick->guid, &vendor, &product, nullptr, nullptr);
    return VYN_IsVIDPIDInClass(VYN_VIDPID_ZERO_CENTERED, vendor, product);
}

// Where a device's axes rest before its first report.
void SetInitialAxisValues(VYN_Joystick *joystick)
{
    // Setting the flag is enough here, because calloc already left value, initial_value and zero
    // at 0.
    if (AxesCenteredAtZero(joystick)) {
        for (int i = 0; i < joystick->naxes; ++i) {
            joystick->axes[i].has_initial_value = true;
        }
    }
    const uint8_t signature = VYN_GetJoystickGUIDSignature(joystick->guid);
    const bool known_layout = signature == 'h' || signature == 'r' || signature == 'w' || signature == 'x';
    // The loop below writes six entries, so shorter axis arrays must be left alone.
    if (!known_layout || joystick->naxes < 6) {
        return;
    }
    // Sticks rest at 0, triggers at the bottom of their range.
    const int left_trigger = signature == 'x' ? 2 : 4;
    const int right_trigger = 5;
    for (int i = 0; i < 6; ++i) {
        VYN_JoystickAxisInfo &axis = joystick->axes[i];
        // With signature 'x' axes 2 and 5 start at the minimum; with the other three signatures it
        // is axes 4 and 5.
        const int16_t rest = (i == left_trigger || i == right_trigger) ? int16_t(VYN_JOYSTICK_AXIS_MIN) : int16_t(0);
        // zero has to match the resting value because recentering sends axes back to it; a trigger
        // with zero at 0 would come to rest half pulled.
        axis.value = axis.initial_value = axis.zero = rest;
        axis.has_initial_value = true;
    }
}

void ApplySteamInfo(VYN_Joystick *joystick)
{
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(joystick->instance_id)) {
        joystick->steam_handle = info->handle;
        joystick->swap_face_buttons = VYN_SteamInfoSwapsFaceButtons(info);
    }
}

// Releases memory only. The object must already be unregistered and out of g_open, and hwdata is
// left to the driver. Finger arrays go before the touchpad array that points to them.
void FreeJoystick(VYN_Joystick *joystick)
{
    VYN_free(joystick->name);
    VYN_free(joystick->path);
    VYN_free(joystick->serial);
    VYN_free(joystick->axes);
    VYN_free(joystick->balls);
    VYN_free(joystick->hats);
    VYN_free(joystick->buttons);
    for (int i = 0; i < joystick->ntouchpads; ++i) {
        VYN_free(joystick->touchpads[i].fingers);
    }
    VYN_free(joystick->touchpads);
    VYN_free(joystick->sensors);
    VYN_free(joystick);
}

} // namespace

VYN_Joystick *VYN_GetOpenJoysticks(void)
{
    return g_open;
}

// Adds no reference, so the result may be used only while the lock keeps another thread from
// closing it.
VYN_Joystick *VYN_FindOpenJoystick(VYN_JoystickID instance_id)
{
    for (VYN_Joystick *joystick = g_open; joystick; joystick = joystick->next) {
        if (joystick->instance_id == instance_id) {
            return joystick;
        }
    }
    return nullptr;
}

bool VYN_IsJoystickValid(VYN_Joystick *joystick)
{
    return VYN_ObjectValid(joystick, VYN_OBJECT_JOYSTICK);
}

VYN_Joystick *VYN_OpenJoystick(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    const JoystickDriver *driver = nullptr;
    int device_index = 0;
    // Checked before the open list, so a device its driver no longer lists cannot be opened again,
    // even while an earlier open still holds the object.
    if (!VYN_GetDriverAndJoystickIndex(instance_id, &driver, &device_index)) {
        return nullptr;
    }
    if (VYN_Joystick *open = VYN_FindOpenJoystick(instance_id)) {
        ++open->ref_count;
        return open;
    }

    auto *joystick = static_cast<VYN_Joystick *>(VYN_calloc(1, sizeof(VYN_Joystick)));
    if (!joystick) {
        return nullptr;
    }
    joystick->driver = driver;
    joystick->instance_id = instance_id;
    joystick->attached = true;
    joystick->connection_state = VYN_JOYSTICK_CONNECTION_INVALID;
    joystick->battery_percent = -1;
    // The stored colour starts as 0, 0, 0. An expiry that is already due makes VYN_SetJoystickLED
    // send even a first request for black.
    joystick->led_expiration = VYN_GetTicks();
    joystick->is_virtual = driver == &VYN_VIRTUAL_JoystickDriver;
    // Registered before driver->Open so that calls made from there pass VYN_IsJoystickValid.
    VYN_RegisterObject(joystick, VYN_OBJECT_JOYSTICK, true);

    if (!driver->Open(joystick, device_index)) {
        // The object is not linked yet and has no reference, so it is undone by hand; the driver's
        // Close is not called for a failed Open.
        VYN_RegisterObject(joystick, VYN_OBJECT_JOYSTICK, false);
        if (joystick->props) {
            VYN_DestroyProperties(joystick->props);
        }
        FreeJoystick(joystick);
        return nullptr;
    }
    joystick->ref_count = 1;
    // Linked first so that a failure below is undone by the ordinary close.
    joystick->next = g_open;
    g_open = joystick;

    const char *name = driver->GetDeviceName(device_index);
    const char *path = driver->GetDevicePath ? driver->GetDevicePath(device_index) : nullptr;
    joystick->name = name ? VYN_strdup(name) : nullptr;
    joystick->path = path ? VYN_strdup(path) : nullptr;
    joystick->guid = driver->GetDeviceGUID(device_index);
    // A driver may report no name or path; only a failed copy counts as an error.
    if ((name && !joystick->name) || (path && !joystick->path) || !AllocateState(joystick)) {
        VYN_CloseJoystick(joystick);
        return nullptr;
    }
    SetInitialAxisValues(joystick);
    ApplySteamInfo(joystick);
    // The driver's Open has added any sensors of its own by now, so system sensors step in only
    // for gamepads without them.
    if (joystick->nsensors == 0 && VYN_IsGamepadJoystick(instance_id)) {
        VYN_OpenJoystickFusedSensors(joystick);
    }
    // Left until last because input reported by the update needs the state arrays and resting
    // values in place.
    if (driver->Update) {
        driver->Update(joystick);
    }
    return joystick;
}

// Also called by VYN_OpenJoystick with the lock held, so the joystick mutex has to be recursive.
void VYN_CloseJoystick(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_IsJoystickValid(joystick)) {
        VYN_SetInvalidParamError("joystick");
        return;
    }
    // After two opens the first close goes from 2 to 1 and returns; the second reaches 0 and tears
    // the object down.
    if (--joystick->ref_count > 0) {
        return;
    }
    if (joystick->props) {
        VYN_DestroyProperties(joystick->props);
        joystick->props = 0;
    }
    // Stopping rumble validates the object and calls the driver, so it must come before both the
    // driver's Close and the unregistering.
    VYN_StopJoystickRumble(joystick);
    VYN_CloseJoystickFusedSensors(joystick);
    if (joystick->driver->Close) {
        joystick->driver->Close(joystick);
    }
    joystick->hwdata = nullptr;
    VYN_RegisterObject(joystick, VYN_OBJECT_JOYSTICK, false);

    // Walking the links rather than the nodes lets the head be removed like any other entry.
    for (VYN_Joystick **link = &g_open; *link; link = &(*link)->next) {
        if (*link == joystick) {
            *link = joystick->next;
            break;
        }
    }
    FreeJoystick(joystick);
}

bool VYN_PrivateJoystickAddTouchpad(VYN_Joystick *joystick, int nfingers)
{
    auto *touchpads = static_cast<VYN_JoystickTouchpadInfo *>(
        VYN_realloc(joystick->touchpads, size_t(joystick->ntouchpads + 1) * sizeof(VYN_JoystickTouchpadInfo)));
    if (!touchpads) {
        return false;
    }
    joystick->touchpads = touchpads;
    VYN_JoystickTouchpadInfo &touchpad = touchpads[joystick->ntouchpads];
    // realloc leaves the new entry uninitialised, so both fields are set before anything can fail.
    touchpad.nfingers = 0;
    touchpad.fingers = nullptr;
    if (nfingers > 0) {
        touchpad.fingers =
            static_cast<VYN_JoystickTouchpadFingerInfo *>(VYN_calloc(size_t(nfingers), sizeof(VYN_JoystickTouchpadFingerInfo)));
        if (!touchpad.fingers) {
            return false;
        }
        touchpad.nfingers = nfingers;
    }
    // Counted only once complete: if the finger allocation fails, FreeJoystick never looks at the
    // extra entry.
    ++joystick->ntouchpads;
    return true;
}

// May move the sensor array, so pointers into it do not survive a call.
bool VYN_PrivateJoystickAddSensor(VYN_Joystick *joystick, int type, float rate)
{
    auto *sensors = static_cast<VYN_JoystickSensorInfo *>(
        VYN_realloc(joystick->sensors, size_t(joystick->nsensors + 1) * sizeof(VYN_JoystickSensorInfo)));
    if (!sensors) {
        return false;
    }
    joystick->sensors = sensors;
    VYN_JoystickSensorInfo &sensor = sensors[joystick->nsensors++];
    VYN_zero(sensor);
    sensor.type = type;
    sensor.rate = rate;
    return true;
}

void VYN_PrivateJoystickSensorRate(VYN_Joystick *joystick, int type, float rate)
{
    for (int i = 0; i < joystick->nsensors; ++i) {
        if (joystick->sensors[i].type == type) {
            joystick->sensors[i].rate = rate;
        }
    }
}

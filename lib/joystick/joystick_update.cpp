// One joystick update: backends poll and send, rumble timers run, update-complete events go
// out, and backends look for arrivals and removals. Also run by the event pump.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/hid/hid_joystick_bootstrap.h"
#include "joystick/joystick_internal.h"

namespace {

// Runs one pass over the joysticks under the joystick lock. Steam details are refreshed first,
// then each attached open joystick is polled and its timers run, and only afterwards are
// update-complete events sent and devices looked for. The senders leave a timestamp in
// update_complete, which the pass turns into one event per joystick. This table serves the
// functions that switch and query joystick events as a group.
const uint32_t kJoystickEventTypes[] = {
    VYN_EVENT_JOYSTICK_AXIS_MOTION, VYN_EVENT_JOYSTICK_BALL_MOTION, VYN_EVENT_JOYSTICK_HAT_MOTION,
    VYN_EVENT_JOYSTICK_BUTTON_DOWN, VYN_EVENT_JOYSTICK_BUTTON_UP,   VYN_EVENT_JOYSTICK_ADDED,
    VYN_EVENT_JOYSTICK_REMOVED,     VYN_EVENT_JOYSTICK_BATTERY_UPDATED,
};

// Runs before polling, so button reports in the same pass already use the new swap_face_buttons.
// That flag is updated even when the handle stays the same; the event needs a changed handle.
void RefreshSteamHandles()
{
    if (!VYN_UpdateSteamVirtualGamepadInfo()) {
        return;
    }
    for (VYN_Joystick *joystick = VYN_GetOpenJoysticks(); joystick; joystick = joystick->next) {
        if (!VYN_IsGamepadJoystick(joystick->instance_id)) {
            continue;
        }
        const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(joystick->instance_id);
        const uint64_t handle = info ? info->handle : 0;
        joystick->swap_face_buttons = VYN_SteamInfoSwapsFaceButtons(info);
        if (handle != joystick->steam_handle) {
            joystick->steam_handle = handle;
            if (VYN_EventEnabled(VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED)) {
                VYN_Event event;
                VYN_zero(event);
                event.type = VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED;
                event.gdevice.which = joystick->instance_id;
                VYN_PushEvent(&event);
            }
        }
    }
}

// However many inputs changed, a joystick gets one event, stamped with the last change stored.
// While the type is disabled the marks stay, and the first pass after enabling it sends them.
void SendUpdateComplete()
{
    if (!VYN_EventEnabled(VYN_EVENT_JOYSTICK_UPDATE_COMPLETE)) {
        return;
    }
    for (VYN_Joystick *joystick = VYN_GetOpenJoysticks(); joystick; joystick = joystick->next) {
        if (!joystick->update_complete) {
            continue;
        }
        VYN_Event event;
        VYN_zero(event);
        event.type = VYN_EVENT_JOYSTICK_UPDATE_COMPLETE;
        event.common.timestamp = joystick->update_complete;
        event.jdevice.which = joystick->instance_id;
        VYN_PushEvent(&event);
        joystick->update_complete = 0;
    }
}

} // namespace

void VYN_UpdateJoysticks(void)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_JoysticksInitialized()) {
        return;
    }
    RefreshSteamHandles();
    VYN_HIDAPI_UpdateDevices();

    const uint64_t now = VYN_GetTicks();
    for (VYN_Joystick *joystick = VYN_GetOpenJoysticks(); joystick; joystick = joystick->next) {
        if (!joystick->attached) {
            continue;
        }
        if (joystick->driver->Update) {
            joystick->driver->Update(joystick);
        }
        if (joystick->delayed_guide_button) {
            VYN_GamepadHandleDelayedGuideButton(joystick);
        }
        VYN_UpdateJoystickTimers(joystick, now);
    }
    SendUpdateComplete();

    // Detection comes last, so events for arrivals and removals found here follow this pass's
    // input.
    const int drivers = VYN_GetJoystickDriverCount();
    for (int i = 0; i < drivers; ++i) {
        const JoystickDriver *driver = VYN_GetJoystickDriver(i);
        if (driver->Detect) {
            driver->Detect();
        }
    }
}

// Touchpad, sensor and update-complete events are not in the table and keep their own setting.
// Disabling stops the events but not the state, which the senders go on storing.
void VYN_SetJoystickEventsEnabled(bool enabled)
{
    VYN_JoystickLockGuard lock;
    for (uint32_t type : kJoystickEventTypes) {
        VYN_SetEventEnabled(type, enabled);
    }
}

// One enabled type is enough, so true does not mean that the whole group is on.
bool VYN_JoystickEventsEnabled(void)
{
    VYN_JoystickLockGuard lock;
    for (uint32_t type : kJoystickEventTypes) {
        if (VYN_EventEnabled(type)) {
            return true;
        }
    }
    return false;
}

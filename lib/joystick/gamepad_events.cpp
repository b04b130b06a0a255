// Translation of joystick events into gamepad events through the gamepad's bindings (an
// event watcher on the queue), the guide button's release delay, and the gamepad events.
#include "VYN_internal.h"

#include "joystick/gamepad_hooks.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

// A guide tap shorter than this would be missed by applications polling once per frame.
constexpr uint64_t kGuideReleaseDelayMS = 250;

// Sends the rest state of a binding's output: 0 for an axis, released for a button. HandleAxis
// needs it when the input leaves a binding, and HandleHat when a direction is let go.
void ResetOutput(uint64_t timestamp, VYN_Gamepad *gamepad, const VYN_GamepadBinding &b)
{
    if (b.output_type == VYN_GAMEPAD_BINDTYPE_AXIS) {
        VYN_SendGamepadAxis(timestamp, gamepad, b.output.axis.axis, 0);
    } else if (b.output_type == VYN_GAMEPAD_BINDTYPE_BUTTON) {
        VYN_SendGamepadButton(timestamp, gamepad, b.output.button, false);
    }
}

// The range is compared too, so two bindings that drive different halves of one axis count as
// different outputs, and moving between them resets the axis first.
bool SameOutput(const VYN_GamepadBinding &a, const VYN_GamepadBinding &b)
{
    if (a.output_type != b.output_type) {
        return false;
    }
    if (a.output_type == VYN_GAMEPAD_BINDTYPE_AXIS) {
        return a.output.axis.axis == b.output.axis.axis && a.output.axis.axis_min == b.output.axis.axis_min &&
               a.output.axis.axis_max == b.output.axis.axis_max;
    }
    return a.output.button == b.output.button;
}

// Several bindings can share a joystick axis by value range, and the first whose range holds the
// value wins. If the negative half drives one button and the positive half another, a jump from
// -20000 to 20000 releases the first button before the second is handled.
void HandleAxis(uint64_t timestamp, VYN_Gamepad *gamepad, int axis, int value)
{
    VYN_GamepadBinding *match = nullptr;
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.input_type == VYN_GAMEPAD_BINDTYPE_AXIS && b.input.axis.axis == axis &&
            VYN_GamepadAxisInInputRange(b, value)) {
            match = &b;
            break;
        }
    }
    if (axis >= gamepad->joystick->naxes) {
        return;
    }
    // These pointers lead into gamepad->bindings, so code that rebuilds that array must also clear
    // them.
    VYN_GamepadBinding *last = gamepad->last_match_axis[axis];
    // The reset goes out before the new value; in the other order its 0 would overwrite the new
    // position when both bindings drive the same axis.
    if (last && (!match || !SameOutput(*last, *match))) {
        ResetOutput(timestamp, gamepad, *last);
    }
    if (match) {
        if (match->output_type == VYN_GAMEPAD_BINDTYPE_AXIS) {
            VYN_SendGamepadAxis(timestamp, gamepad, match->output.axis.axis, int16_t(VYN_ScaleGamepadAxis(*match, value)));
        } else {
            VYN_SendGamepadButton(timestamp, gamepad, match->output.button, VYN_GamepadAxisPastMiddle(*match, value));
        }
    }
    gamepad->last_match_axis[axis] = match;
}

void HandleHat(uint64_t timestamp, VYN_Gamepad *gamepad, int hat, uint8_t value)
{
    if (hat >= gamepad->joystick->nhats) {
        return;
    }
    const uint8_t previous = gamepad->last_hat_mask[hat];
    // Only directions that changed are acted on. Going from mask 1 to 3 leaves 2, so a binding on
    // bit 1 stays quiet while one on bit 2 is pressed. The new mask is stored after the loop as
    // the baseline for the next event.
    const uint8_t changed = uint8_t(previous ^ value);
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.input_type != VYN_GAMEPAD_BINDTYPE_HAT || b.input.hat.hat != hat || !(changed & b.input.hat.hat_mask)) {
            continue;
        }
        if (!(value & b.input.hat.hat_mask)) {
            ResetOutput(timestamp, gamepad, b);
        } else if (b.output_type == VYN_GAMEPAD_BINDTYPE_AXIS) {
            VYN_SendGamepadAxis(timestamp, gamepad, b.output.axis.axis, int16_t(b.output.axis.axis_max));
        } else {
            VYN_SendGamepadButton(timestamp, gamepad, b.output.button, true);
        }
    }
    gamepad->last_hat_mask[hat] = value;
}

// Stops at the first binding for the button, whereas HandleHat serves every match. On release an
// axis output goes to axis_min rather than 0, so a range of -32768 to 32767 returns to -32768.
void HandleButton(uint64_t timestamp, VYN_Gamepad *gamepad, int button, bool down)
{
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.input_type != VYN_GAMEPAD_BINDTYPE_BUTTON || b.input.button != button) {
            continue;
        }
        if (b.output_type == VYN_GAMEPAD_BINDTYPE_AXIS) {
            VYN_SendGamepadAxis(timestamp, gamepad, b.output.axis.axis,
                                int16_t(down ? b.output.axis.axis_max : b.output.axis.axis_min));
        } else {
            VYN_SendGamepadButton(timestamp, gamepad, b.output.button, down);
        }
        break;
    }
}

} // namespace

// Builds and queues the event without recording the value; when the event type is disabled,
// nothing is queued.
void VYN_SendGamepadAxis(uint64_t timestamp, VYN_Gamepad *gamepad, VYN_GamepadAxis axis, int16_t value)
{
    if (!VYN_EventEnabled(VYN_EVENT_GAMEPAD_AXIS_MOTION)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_GAMEPAD_AXIS_MOTION;
    event.common.timestamp = timestamp;
    event.gaxis.which = gamepad->joystick->instance_id;
    event.gaxis.axis = uint8_t(axis);
    event.gaxis.value = value;
    VYN_PushEvent(&event);
}

void VYN_SendGamepadButton(uint64_t timestamp, VYN_Gamepad *gamepad, VYN_GamepadButton button, bool down)
{
    VYN_Joystick *joystick = gamepad->joystick;
    if (button == VYN_GAMEPAD_BUTTON_GUIDE) {
        // The delay is measured on the tick clock and not on `timestamp`, because the delayed
        // release arrives with timestamp 0.
        const uint64_t now = VYN_GetTicks();
        if (down) {
            if (joystick->delayed_guide_button) {
                return; // the earlier tap's release is still to come
            }
            // Despite its name this field holds the time of the press, not a flag.
            gamepad->guide_button_down = now;
        } else {
            // After a press at tick 1000, a release at 1100 comes before 1250, so it is flagged
            // and withheld. A release call from 1250 on clears the flag and goes out.
            if (now < gamepad->guide_button_down + kGuideReleaseDelayMS) {
                joystick->delayed_guide_button = true;
                return;
            }
            joystick->delayed_guide_button = false;
        }
    }
    // The guide bookkeeping above runs before this check, so the press time and the pending flag
    // stay current even while button events are disabled.
    const uint32_t type = down ? VYN_EVENT_GAMEPAD_BUTTON_DOWN : VYN_EVENT_GAMEPAD_BUTTON_UP;
    if (!VYN_EventEnabled(type)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = type;
    event.common.timestamp = timestamp;
    event.gbutton.which = joystick->instance_id;
    event.gbutton.button = uint8_t(button);
    event.gbutton.down = down;
    VYN_PushEvent(&event);
}

bool VYNCALL VYN_GamepadEventWatcher(void *, VYN_Event *event)
{
    // Unrelated events leave before the lock is taken. That covers the gamepad events pushed from
    // here, should they pass through this watcher too, so they cannot cause recursion.
    switch (event->type) {
    case VYN_EVENT_JOYSTICK_AXIS_MOTION:
    case VYN_EVENT_JOYSTICK_HAT_MOTION:
    case VYN_EVENT_JOYSTICK_BUTTON_DOWN:
    case VYN_EVENT_JOYSTICK_BUTTON_UP:
    case VYN_EVENT_JOYSTICK_UPDATE_COMPLETE:
        break;
    default:
        return true;
    }
    VYN_JoystickLockGuard lock;
    // `jdevice.which` is read for all the accepted types, which relies on each of them keeping the
    // joystick ID at the same place in the event union.
    VYN_Gamepad *gamepad = VYN_FindOpenGamepad(event->jdevice.which);
    if (!gamepad) {
        return true;
    }
    const uint64_t timestamp = event->common.timestamp;
    switch (event->type) {
    case VYN_EVENT_JOYSTICK_AXIS_MOTION: HandleAxis(timestamp, gamepad, event->jaxis.axis, event->jaxis.value); break;
    case VYN_EVENT_JOYSTICK_HAT_MOTION: HandleHat(timestamp, gamepad, event->jhat.hat, event->jhat.value); break;
    case VYN_EVENT_JOYSTICK_BUTTON_DOWN:
    case VYN_EVENT_JOYSTICK_BUTTON_UP:
        HandleButton(timestamp, gamepad, event->jbutton.button, event->jbutton.down);
        break;
    case VYN_EVENT_JOYSTICK_UPDATE_COMPLETE:
        if (VYN_EventEnabled(VYN_EVENT_GAMEPAD_UPDATE_COMPLETE)) {
            VYN_Event complete;
            VYN_zero(complete);
            complete.type = VYN_EVENT_GAMEPAD_UPDATE_COMPLETE;
            complete.common.timestamp = timestamp;
            complete.gdevice.which = gamepad->joystick->instance_id;
            VYN_PushEvent(&complete);
        }
        break;
    default: break;
    }
    return true;
}

// Sends the withheld release by calling VYN_SendGamepadButton again. If the delay is not over yet,
// that call just sets the flag again; otherwise it clears the flag and queues the event.
void VYN_GamepadHandleDelayedGuideButton(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    VYN_Gamepad *gamepad = VYN_FindOpenGamepad(joystick->instance_id);
    if (gamepad && gamepad->joystick == joystick) {
        VYN_SendGamepadButton(0, gamepad, VYN_GAMEPAD_BUTTON_GUIDE, false);
    } else {
        // With no open gamepad on this joystick there is nobody to release the button for, so the
        // flag is dropped instead of staying pending.
        joystick->delayed_guide_button = false;
    }
}

// Sends nothing while the gamepad subsystem is inactive or a joystick is still in the middle of
// being added.
void VYN_PrivateGamepadAdded(VYN_JoystickID instance_id)
{
    if (!VYN_GamepadSubsystemActive() || VYN_IsJoystickBeingAdded() || !VYN_EventEnabled(VYN_EVENT_GAMEPAD_ADDED)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_GAMEPAD_ADDED;
    event.gdevice.which = instance_id;
    VYN_PushEvent(&event);
}

// Has to run while the gamepad can still be found as open. Buttons that read as down and axes away
// from 0 are sent to rest before the removal event, so an application is not left with a held
// input. This step does not depend on the subsystem check that guards the removal event.
void VYN_PrivateGamepadRemoved(VYN_JoystickID instance_id)
{
    if (VYN_Gamepad *gamepad = VYN_FindOpenGamepad(instance_id)) {
        for (int button = 0; button < VYN_GAMEPAD_BUTTON_COUNT; ++button) {
            if (VYN_ReadGamepadButton(gamepad, VYN_GamepadButton(button))) {
                VYN_SendGamepadButton(0, gamepad, VYN_GamepadButton(button), false);
            }
        }
        for (int axis = 0; axis < VYN_GAMEPAD_AXIS_COUNT; ++axis) {
            if (VYN_ReadGamepadAxis(gamepad, VYN_GamepadAxis(axis)) != 0) {
                VYN_SendGamepadAxis(0, gamepad, VYN_GamepadAxis(axis), 0);
            }
        }
    }
    if (!VYN_GamepadSubsystemActive() || !VYN_EventEnabled(VYN_EVENT_GAMEPAD_REMOVED)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_GAMEPAD_REMOVED;
    event.gdevice.which = instance_id;
    VYN_PushEvent(&event);
}

// The application's view of an open joystick's inputs.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

// Lets the application read the state that the send functions stored after their filtering. Each
// getter takes the joystick lock, checks the pointer with this macro, checks any index and then
// reads. The macro returns from the enclosing function, so the lock has to be a guard that
// releases itself, and it comes first so that check and read happen under the same lock.
#define CHECK_JOYSTICK(joystick, result)                \
    if (!VYN_IsJoystickValid(joystick)) {               \
        VYN_SetInvalidParamError("joystick");           \
        return result;                                  \
    }

int VYN_GetNumJoystickAxes(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, -1);
    return joystick->naxes;
}

int VYN_GetNumJoystickBalls(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, -1);
    return joystick->nballs;
}

int VYN_GetNumJoystickHats(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, -1);
    return joystick->nhats;
}

int VYN_GetNumJoystickButtons(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, -1);
    return joystick->nbuttons;
}

// A start value shows up here even before any axis event is sent. 0 is also the failure result, so
// only the error tells it from a centred axis.
int16_t VYN_GetJoystickAxis(VYN_Joystick *joystick, int axis)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    if (axis < 0 || axis >= joystick->naxes) {
        VYN_SetError("Joystick only has %d axes", joystick->naxes);
        return 0;
    }
    return joystick->axes[axis].value;
}

// False without an error means that the axis has not reported yet; state is written even then.
bool VYN_GetJoystickAxisInitialState(VYN_Joystick *joystick, int axis, int16_t *state)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, false);
    if (axis < 0 || axis >= joystick->naxes) {
        return VYN_SetError("Joystick only has %d axes", joystick->naxes);
    }
    if (state) {
        *state = joystick->axes[axis].initial_value;
    }
    return joystick->axes[axis].has_initial_value;
}

// Reading also resets: after reports of +3 and +4, dx is 7 once and 0 on the next call. Both
// totals are cleared even when dx or dy is null, so the one not asked for is lost.
bool VYN_GetJoystickBall(VYN_Joystick *joystick, int ball, int *dx, int *dy)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, false);
    if (ball < 0 || ball >= joystick->nballs) {
        return VYN_SetError("Joystick only has %d balls", joystick->nballs);
    }
    if (dx) {
        *dx = joystick->balls[ball].dx;
    }
    if (dy) {
        *dy = joystick->balls[ball].dy;
    }
    joystick->balls[ball].dx = 0;
    joystick->balls[ball].dy = 0;
    return true;
}

uint8_t VYN_GetJoystickHat(VYN_Joystick *joystick, int hat)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    if (hat < 0 || hat >= joystick->nhats) {
        VYN_SetError("Joystick only has %d hats", joystick->nhats);
        return 0;
    }
    return joystick->hats[hat];
}

bool VYN_GetJoystickButton(VYN_Joystick *joystick, int button)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, false);
    if (button < 0 || button >= joystick->nbuttons) {
        return VYN_SetError("Joystick only has %d buttons", joystick->nbuttons);
    }
    return joystick->buttons[button] != 0;
}

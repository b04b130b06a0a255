// Rumble, trigger rumble, LEDs and raw effects. Devices stop rumbling on their own after a
// while, so an active rumble is re-sent every two seconds until it expires; an LED colour is
// re-sent when asked again after five seconds.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

// Passes rumble, LED and raw effect requests to the driver and keeps the timers that the regular
// update acts on. Motors and triggers share one implementation, Rumble and UpdateChannel, which
// reach their own fields and driver function through a RumbleChannel. Rumble records strengths and
// deadlines, VYN_UpdateJoystickTimers later ends or repeats them, and VYN_StopJoystickRumble
// silences timed rumble before a close. Deadlines are in VYN_GetTicks milliseconds.
constexpr uint64_t kRumbleResendMS = 2000;
constexpr uint32_t kMaxRumbleDurationMS = 65535;
constexpr uint64_t kLEDResendMS = 5000;

// 0 means "no timer", so a time that computes to 0 (or 1) is kept as 1.
uint64_t Timer(uint64_t when)
{
    return when < 2 ? 1 : when;
}

// Holds member pointers rather than values, so one constant describes a channel for every
// joystick.
struct RumbleChannel {
    uint16_t VYN_Joystick::*first;
    uint16_t VYN_Joystick::*second;
    uint64_t VYN_Joystick::*expiration;
    uint64_t VYN_Joystick::*resend;
    bool (*JoystickDriver::*send)(VYN_Joystick *, uint16_t, uint16_t);
};

constexpr RumbleChannel kMotors = { &VYN_Joystick::low_frequency_rumble, &VYN_Joystick::high_frequency_rumble,
                                    &VYN_Joystick::rumble_expiration, &VYN_Joystick::rumble_resend,
                                    &JoystickDriver::Rumble };
constexpr RumbleChannel kTriggers = { &VYN_Joystick::left_trigger_rumble, &VYN_Joystick::right_trigger_rumble,
                                      &VYN_Joystick::trigger_rumble_expiration, &VYN_Joystick::trigger_rumble_resend,
                                      &JoystickDriver::RumbleTriggers };

bool Rumble(const RumbleChannel &ch, VYN_Joystick *joystick, uint16_t first, uint16_t second, uint32_t duration_ms)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_IsJoystickValid(joystick)) {
        return VYN_SetInvalidParamError("joystick");
    }
    // Unchanged strengths are not sent again; the call just renews the expiry. A 500 ms rumble
    // started at 1000 and repeated at 1300 ends at 1800 instead of 1500, while the re-send stays
    // due at 3000.
    if (first != joystick->*ch.first || second != joystick->*ch.second) {
        auto send = joystick->driver->*ch.send;
        if (!send) {
            joystick->*ch.resend = 0;
            return VYN_SetUnsupportedError();
        }
        if (!send(joystick, first, second)) {
            // The stored strengths and expiry keep their old values after a failure; only the
            // re-send is switched off.
            joystick->*ch.resend = 0;
            return false;
        }
        joystick->*ch.resend = Timer(VYN_GetTicks() + kRumbleResendMS);
    }
    joystick->*ch.first = first;
    joystick->*ch.second = second;
    if ((first || second) && duration_ms) {
        // Longer requests are cut: 100000 ms becomes 65535.
        joystick->*ch.expiration = Timer(VYN_GetTicks() + VYN_min(duration_ms, kMaxRumbleDurationMS));
    } else {
        joystick->*ch.expiration = 0;
        joystick->*ch.resend = 0;
    }
    return true;
}

void UpdateChannel(const RumbleChannel &ch, VYN_Joystick *joystick, uint64_t now_ms)
{
    if (joystick->*ch.expiration && now_ms >= joystick->*ch.expiration) {
        Rumble(ch, joystick, 0, 0, 0);
        // Keeps the block below from re-sending in this pass if the stop failed. The expiry is
        // still set in that case, so the next update tries to stop the rumble again.
        joystick->*ch.resend = 0;
    }
    if (joystick->*ch.resend && now_ms >= joystick->*ch.resend) {
        if (auto send = joystick->driver->*ch.send) {
            send(joystick, joystick->*ch.first, joystick->*ch.second);
        }
        // Counted from now, not from the missed deadline: due at 3000 but run at 3010, the next is
        // due at 5010. A failed send also waits this long.
        joystick->*ch.resend = Timer(now_ms + kRumbleResendMS);
    }
}

} // namespace

bool VYN_RumbleJoystick(VYN_Joystick *joystick, uint16_t low_frequency_rumble, uint16_t high_frequency_rumble,
                        uint32_t duration_ms)
{
    return Rumble(kMotors, joystick, low_frequency_rumble, high_frequency_rumble, duration_ms);
}

bool VYN_RumbleJoystickTriggers(VYN_Joystick *joystick, uint16_t left_rumble, uint16_t right_rumble,
                                uint32_t duration_ms)
{
    return Rumble(kTriggers, joystick, left_rumble, right_rumble, duration_ms);
}

void VYN_UpdateJoystickTimers(VYN_Joystick *joystick, uint64_t now_ms)
{
    UpdateChannel(kMotors, joystick, now_ms);
    UpdateChannel(kTriggers, joystick, now_ms);
}

// Goes through Rumble, so the joystick must still be registered and its driver open.
void VYN_StopJoystickRumble(VYN_Joystick *joystick)
{
    if (joystick->rumble_expiration) {
        Rumble(kMotors, joystick, 0, 0, 0);
    }
    if (joystick->trigger_rumble_expiration) {
        Rumble(kTriggers, joystick, 0, 0, 0);
    }
}

bool VYN_SetJoystickLED(VYN_Joystick *joystick, uint8_t red, uint8_t green, uint8_t blue)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_IsJoystickValid(joystick)) {
        return VYN_SetInvalidParamError("joystick");
    }
    const uint64_t now = VYN_GetTicks();
    const bool same = red == joystick->led_red && green == joystick->led_green && blue == joystick->led_blue;
    // A colour set at 10000 and requested again at 12000 succeeds without reaching the driver;
    // from 15000 on it is sent again.
    if (same && now < joystick->led_expiration) {
        return true;
    }
    if (!joystick->driver->SetLED) {
        return VYN_SetUnsupportedError();
    }
    if (!joystick->driver->SetLED(joystick, red, green, blue)) {
        // Not remembered: a retry must reach the device instead of "succeeding" unsent.
        return false;
    }
    joystick->led_red = red;
    joystick->led_green = green;
    joystick->led_blue = blue;
    joystick->led_expiration = now + kLEDResendMS;
    return true;
}

// Nothing is stored or repeated: each call goes straight to the driver, with the joystick lock
// held throughout.
bool VYN_SendJoystickEffect(VYN_Joystick *joystick, const void *data, int size)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_IsJoystickValid(joystick)) {
        return VYN_SetInvalidParamError("joystick");
    }
    if (!joystick->driver->SendEffect) {
        return VYN_SetUnsupportedError();
    }
    return joystick->driver->SendEffect(joystick, data, size);
}

// The kind of device (gamepad, wheel, flight stick, ...) from its GUID, and the test that
// keeps non-joystick devices out.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/hid/hid_joystick_bootstrap.h"
#include "joystick/joystick_internal.h"

namespace {

// XInput device subtypes 1..19 (signature 'x'); this platform never produces them.
const VYN_JoystickType kXInputSubtypes[19] = {
    VYN_JOYSTICK_TYPE_GAMEPAD,      VYN_JOYSTICK_TYPE_WHEEL,     VYN_JOYSTICK_TYPE_ARCADE_STICK,
    VYN_JOYSTICK_TYPE_FLIGHT_STICK, VYN_JOYSTICK_TYPE_DANCE_PAD, VYN_JOYSTICK_TYPE_GUITAR,
    VYN_JOYSTICK_TYPE_GUITAR,       VYN_JOYSTICK_TYPE_DRUM_KIT,  VYN_JOYSTICK_TYPE_UNKNOWN,
    VYN_JOYSTICK_TYPE_UNKNOWN,      VYN_JOYSTICK_TYPE_GUITAR,    VYN_JOYSTICK_TYPE_UNKNOWN,
    VYN_JOYSTICK_TYPE_UNKNOWN,      VYN_JOYSTICK_TYPE_UNKNOWN,   VYN_JOYSTICK_TYPE_UNKNOWN,
    VYN_JOYSTICK_TYPE_UNKNOWN,      VYN_JOYSTICK_TYPE_UNKNOWN,   VYN_JOYSTICK_TYPE_UNKNOWN,
    VYN_JOYSTICK_TYPE_ARCADE_PAD,
};

} // namespace

// The vendor and product lists come first, so a listed wheel is a wheel whatever type its GUID
// carries. Next the GUID's signature decides, and a GUID with no signature handled here falls back
// to the known controllers, which count as gamepads.
VYN_JoystickType VYN_GetJoystickGUIDType(VYN_GUID guid)
{
    if (VYN_IsJoystickGUIDStandard(guid)) {
        uint16_t vendor = 0, product = 0;
        VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
        if (VYN_IsVIDPIDInClass(VYN_VIDPID_WHEEL, vendor, product)) {
            return VYN_JOYSTICK_TYPE_WHEEL;
        }
        if (VYN_IsVIDPIDInClass(VYN_VIDPID_ARCADE_STICK, vendor, product)) {
            return VYN_JOYSTICK_TYPE_ARCADE_STICK;
        }
        if (VYN_IsVIDPIDInClass(VYN_VIDPID_FLIGHT_STICK, vendor, product)) {
            return VYN_JOYSTICK_TYPE_FLIGHT_STICK;
        }
        if (VYN_IsVIDPIDInClass(VYN_VIDPID_THROTTLE, vendor, product)) {
            return VYN_JOYSTICK_TYPE_THROTTLE;
        }
    }
    switch (VYN_GetJoystickGUIDSignature(guid)) {
    case 'g':
    case 'v':
    case 'w':
        // These signatures keep the type itself in the last byte. VYN_AttachVirtualJoystick, for
        // example, passes its description's type for a GUID signed 'v'.
        return VYN_JoystickType(guid.data[15]);
    case 'h':
        return VYN_HIDAPI_GetJoystickTypeFromGUID(guid);
    case 'x':
        // Subtypes count from 1 and the table from 0: subtype 8 reads entry 7, a drum kit. 0 and
        // values above 19 would fall outside the table.
        if (guid.data[15] >= 1 && guid.data[15] <= 19) {
            return kXInputSubtypes[guid.data[15] - 1];
        }
        return VYN_JOYSTICK_TYPE_UNKNOWN;
    default:
        break;
    }
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    if (VYN_GetControllerTypeFromVIDPID(vendor, product, nullptr, false) != VYN_CONTROLLER_TYPE_UNKNOWN) {
        return VYN_JOYSTICK_TYPE_GAMEPAD;
    }
    return VYN_JOYSTICK_TYPE_UNKNOWN;
}

// True means that the device is to be left out. One matching test is enough, and only a device
// that gets past the first two reaches the general gamepad rules.
bool VYN_ShouldIgnoreJoystick(uint16_t vendor_id, uint16_t product_id, uint16_t version, const char *name)
{
    if (VYN_IsVIDPIDInClass(VYN_VIDPID_BLOCKED, vendor_id, product_id)) {
        return true;
    }
    // The hint is off by default, which leaves this class out. Turning it on only skips this test;
    // the rules below can still refuse the device.
    if (!VYN_GetHintBoolean(VYN_HINT_JOYSTICK_ROG_CHAKRAM, false) &&
        VYN_IsVIDPIDInClass(VYN_VIDPID_ROG_GAMEPAD_MICE, vendor_id, product_id)) {
        return true;
    }
    return VYN_ShouldIgnoreGamepadDevice(vendor_id, product_id, version, name);
}

// The gamepad mapping a virtual gamepad gets from its masks: each gamepad element that the
// masks announce takes the next joystick button or axis in order.
#include "VYN_internal.h"

#include "joystick/virtual/virtual_joystick.h"

namespace {

constexpr int kGamepadButtons = 26;
constexpr int kGamepadAxes = 6;

} // namespace

bool VIRTUAL_GetGamepadMapping(int device_index, VYN_DriverGamepadMapping *out)
{
    const VirtualJoystickRecord *record = VIRTUAL_RecordByIndex(device_index);
    if (!record || record->desc.type != VYN_JOYSTICK_TYPE_GAMEPAD) {
        return false;
    }
    VYN_zerop(out);
    int next_button = 0;
    for (int i = 0; i < kGamepadButtons && next_button < record->desc.nbuttons; ++i) {
        if (record->desc.button_mask & (1u << i)) {
            out->buttons[i].kind = VYN_DRIVER_BINDING_BUTTON;
            out->buttons[i].target = uint8_t(next_button++);
        }
    }
    int next_axis = 0;
    for (int i = 0; i < kGamepadAxes && next_axis < record->desc.naxes; ++i) {
        if (record->desc.axis_mask & (1u << i)) {
            out->axes[i].kind = VYN_DRIVER_BINDING_AXIS;
            out->axes[i].target = uint8_t(next_axis++);
        }
    }
    return true;
}

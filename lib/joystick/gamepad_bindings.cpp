// The bindings of a gamepad: parsed from the mapping body ("element:binding" fields), and
// the gamepad state read back through them from the joystick's state.
#include "VYN_internal.h"

#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

constexpr int kAxisMin = -32768;
constexpr int kAxisMax = 32767;

// Triggers are the axes whose output runs from 0 to 32767 and not over the full signed range.
bool IsTrigger(VYN_GamepadAxis axis)
{
    return axis == VYN_GAMEPAD_AXIS_LEFT_TRIGGER || axis == VYN_GAMEPAD_AXIS_RIGHT_TRIGGER;
}

// Element names with the label rewrites a mapping may ask for.
const char *RewriteElement(const char *element, int swap)
{
    if (swap == 1) { // GameCube labels: b and x
        if (VYN_strcmp(element, "b") == 0) {
            return "x";
        }
        if (VYN_strcmp(element, "x") == 0) {
            return "b";
        }
    } else if (swap == 2) { // button labels: a/b and x/y
        static const char *const kPairs[][2] = { { "a", "b" }, { "b", "a" }, { "x", "y" }, { "y", "x" } };
        for (const auto &pair : kPairs) {
            if (VYN_strcmp(element, pair[0]) == 0) {
                return pair[1];
            }
        }
    }
    return element;
}

// Accepts an axis as "a2", with an optional leading sign and trailing '~', a button as "b3", or a
// hat with its mask as "h0.4". On false the caller must drop the binding.
bool ParseInput(const char *text, VYN_GamepadBinding &binding)
{
    int half = 0;
    if (*text == '+') {
        half = 1;
        ++text;
    } else if (*text == '-') {
        half = -1;
        ++text;
    }
    char *end = nullptr;
    if (*text == 'a' && half >= -1) {
        const long axis = VYN_strtol(text + 1, &end, 10);
        if (end == text + 1 || axis < 0) {
            return false;
        }
        binding.input_type = VYN_GAMEPAD_BINDTYPE_AXIS;
        binding.input.axis.axis = int(axis);
        // The range runs from rest to full deflection, so min may be greater than max: "+a2" gives
        // 0 to 32767, "-a2" gives 0 to -32768, and "a2~" gives 32767 to -32768.
        binding.input.axis.axis_min = half == 1 ? 0 : (half == -1 ? 0 : kAxisMin);
        binding.input.axis.axis_max = half == 1 ? kAxisMax : (half == -1 ? kAxisMin : kAxisMax);
        if (*end == '~') {
            const int swap = binding.input.axis.axis_min;
            binding.input.axis.axis_min = binding.input.axis.axis_max;
            binding.input.axis.axis_max = swap;
        }
        return true;
    }
    // A sign makes sense only for an axis, so "+b3" is refused.
    if (half != 0) {
        return false;
    }
    if (*text == 'b') {
        const long button = VYN_strtol(text + 1, &end, 10);
        if (end == text + 1 || button < 0) {
            return false;
        }
        binding.input_type = VYN_GAMEPAD_BINDTYPE_BUTTON;
        binding.input.button = int(button);
        return true;
    }
    if (*text == 'h' && VYN_isdigit(text[1]) && VYN_strchr(text, '.')) {
        const long hat = VYN_strtol(text + 1, &end, 10);
        if (*end != '.') {
            return false;
        }
        // The mask is decimal: "h0.8" means hat 0 with mask 8.
        const long mask = VYN_strtol(end + 1, &end, 10);
        binding.input_type = VYN_GAMEPAD_BINDTYPE_HAT;
        binding.input.hat.hat = int(hat);
        binding.input.hat.hat_mask = int(mask);
        return true;
    }
    return false;
}

// Returns false only when memory runs out. Unknown elements and unreadable inputs are skipped with
// true, so one bad field does not stop the rest of the mapping.
bool AddBinding(VYN_Gamepad *gamepad, const char *element_text, const char *input_text, int swap)
{
    VYN_GamepadBinding binding;
    // Needed for the memcmp below, which also compares bytes that this kind of binding does not
    // set.
    VYN_zero(binding);
    int half = 0;
    if (*element_text == '+') {
        half = 1;
        ++element_text;
    } else if (*element_text == '-') {
        half = -1;
        ++element_text;
    }
    const char *element = RewriteElement(element_text, swap);
    const VYN_GamepadAxis axis = VYN_GetGamepadAxisFromString(element);
    const VYN_GamepadButton button = VYN_GetGamepadButtonFromString(element);
    if (axis != VYN_GAMEPAD_AXIS_INVALID) {
        binding.output_type = VYN_GAMEPAD_BINDTYPE_AXIS;
        binding.output.axis.axis = axis;
        // A trigger ignores a sign on its name. For other axes "+leftx" covers 0 to 32767 and
        // "-leftx" covers 0 to -32768.
        if (IsTrigger(axis) || half == 1) {
            binding.output.axis.axis_min = 0;
            binding.output.axis.axis_max = kAxisMax;
        } else if (half == -1) {
            binding.output.axis.axis_min = 0;
            binding.output.axis.axis_max = kAxisMin;
        } else {
            binding.output.axis.axis_min = kAxisMin;
            binding.output.axis.axis_max = kAxisMax;
        }
    } else if (button != VYN_GAMEPAD_BUTTON_INVALID) {
        binding.output_type = VYN_GAMEPAD_BINDTYPE_BUTTON;
        binding.output.button = button;
    } else {
        return true; // not an element (a condition field, or an unknown name)
    }
    if (!ParseInput(input_text, binding)) {
        return true;
    }
    // Only exact duplicates are dropped. One element may have several bindings, and the read
    // functions go through them in mapping order.
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        if (VYN_memcmp(&gamepad->bindings[i], &binding, sizeof(binding)) == 0) {
            return true;
        }
    }
    void *grown = VYN_realloc(gamepad->bindings, size_t(gamepad->num_bindings + 1) * sizeof(VYN_GamepadBinding));
    if (!grown) {
        return false;
    }
    gamepad->bindings = static_cast<VYN_GamepadBinding *>(grown);
    gamepad->bindings[gamepad->num_bindings++] = binding;
    return true;
}

// HID-driver pads that number their d-pad as buttons 11-14 (the gamepad's own numbers) have
// those presses read from hat 0 instead, and the buttons above moved down.
void RemapHIDDpadButtons(VYN_Gamepad *gamepad)
{
    const VYN_GamepadBinding *first = nullptr;
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.output_type == VYN_GAMEPAD_BINDTYPE_BUTTON && b.output.button > 10) {
            first = &b;
            break;
        }
    }
    // The first binding to a button above 10 decides for the whole mapping. "dpdown:b12" matches
    // its own number and starts the change, while "dpdown:h0.4" of the standard body leaves
    // everything as it is, including extras from b11 on.
    if (!first || first->input_type != VYN_GAMEPAD_BINDTYPE_BUTTON || first->input.button != int(first->output.button)) {
        return;
    }
    static const int kHatBits[4] = { 0x01, 0x04, 0x08, 0x02 }; // up, down, left, right
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.input_type != VYN_GAMEPAD_BINDTYPE_BUTTON) {
            continue;
        }
        if (b.input.button >= 11 && b.input.button <= 14) {
            // The button number must be read before the input is rewritten as a hat. For example
            // b12 becomes hat 0 with mask 4.
            const int mask = kHatBits[b.input.button - 11];
            b.input_type = VYN_GAMEPAD_BINDTYPE_HAT;
            b.input.hat.hat = 0;
            b.input.hat.hat_mask = mask;
        } else if (b.input.button > 14) {
            // Closes the gap left by the four d-pad buttons, so b15 becomes b11.
            b.input.button -= 4;
        }
    }
}

// Takes the ends in either order, as inverted and negative half ranges have min above max.
bool InRange(int value, int a, int b)
{
    return a <= b ? (value >= a && value <= b) : (value >= b && value <= a);
}

} // namespace

// Replaces the gamepad's bindings with those of the mapping. It returns false only when memory
// runs out; a field that is too long sets the error and ends the parsing, but the bindings read so
// far stay and the result is true. gamepad->joystick must already be set.
bool VYN_ParseGamepadBindings(VYN_Gamepad *gamepad, const char *mapping)
{
    VYN_free(gamepad->bindings);
    gamepad->bindings = nullptr;
    gamepad->num_bindings = 0;

    int swap = 0;
    // The leading comma is part of the match, so a hint at the very start of the text is not
    // found, nor is one written with '!'. If both hints are present, the GameCube one wins.
    if (VYN_strstr(mapping, ",hint:VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS:=1")) {
        swap = 1;
    } else if (VYN_strstr(mapping, ",hint:VYN_GAMECONTROLLER_USE_BUTTON_LABELS:=1")) {
        swap = 2;
    }

    const char *p = mapping;
    while (*p) {
        while (*p == ' ' || *p == ',') {
            ++p;
        }
        if (!*p) {
            break;
        }
        const char *colon = p;
        while (*colon && *colon != ':' && *colon != ',') {
            ++colon;
        }
        // A field without a colon is skipped. Only the first colon splits a field, so later ones
        // belong to the value.
        if (*colon != ':') {
            p = colon;
            continue;
        }
        // Leaves room for 20 characters and the terminator.
        char element[21];
        const size_t element_len = size_t(colon - p);
        if (element_len >= sizeof(element)) {
            char shown[64];
            VYN_strlcpy(shown, p, VYN_min(sizeof(shown), element_len + 1));
            VYN_SetError("Button name too large: %s", shown);
            break;
        }
        VYN_strlcpy(element, p, element_len + 1);
        const char *value = colon + 1;
        while (*value == ' ') {
            ++value;
        }
        const char *end = value;
        while (*end && *end != ',') {
            ++end;
        }
        char input[129];
        const size_t input_len = size_t(end - value);
        if (input_len >= sizeof(input)) {
            char shown[64];
            VYN_strlcpy(shown, value, VYN_min(sizeof(shown), input_len + 1));
            VYN_SetError("Joystick button name too large: %s", shown);
            break;
        }
        VYN_strlcpy(input, value, input_len + 1);
        // Spaces between fields are not part of them.
        size_t n = VYN_strlen(input);
        while (n > 0 && input[n - 1] == ' ') {
            input[--n] = '\0';
        }
        if (!AddBinding(gamepad, element, input, swap)) {
            return false;
        }
        p = end;
    }

    VYN_Joystick *joystick = gamepad->joystick;
    // Runs after the whole text is parsed, because it looks for the first matching binding and
    // then renumbers all of them.
    if (VYN_IsJoystickHIDAPIGUID(joystick->guid)) {
        RemapHIDDpadButtons(gamepad);
    }
    // Triggers read from a whole axis rest at that axis' minimum.
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.input_type == VYN_GAMEPAD_BINDTYPE_AXIS && b.output_type == VYN_GAMEPAD_BINDTYPE_AXIS &&
            IsTrigger(b.output.axis.axis) && b.input.axis.axis < joystick->naxes) {
            VYN_JoystickAxisInfo &info = joystick->axes[b.input.axis.axis];
            // Without this a trigger on a full axis would read as half pressed until the first
            // report, because a raw 0 scales to 16383, while -32768 scales to 0.
            info.value = info.zero = int16_t(b.input.axis.axis_min);
        }
    }
    return true;
}

// Maps the input range linearly onto the output range. Signed differences make inverted ranges
// work too: with "a1~" on a full stick axis, 32767 becomes -32768. The value should lie within the
// input range, and the two input ends must differ, which ParseInput ensures.
int VYN_ScaleGamepadAxis(const VYN_GamepadBinding &b, int value)
{
    const int in_min = b.input.axis.axis_min, in_max = b.input.axis.axis_max;
    const int out_min = b.output.axis.axis_min, out_max = b.output.axis.axis_max;
    // Equal ranges skip the float arithmetic, so the value passes through exactly.
    if (in_min == out_min && in_max == out_max) {
        return value;
    }
    const float normalized = float(value - in_min) / float(in_max - in_min);
    return out_min + int(normalized * float(out_max - out_min));
}

// The direction of the test follows the range. A range of 0 to 32767 passes from 16383 up, 0 to
// -32768 from -16384 down, and a full axis from -1 up.
bool VYN_GamepadAxisPastMiddle(const VYN_GamepadBinding &b, int value)
{
    const int in_min = b.input.axis.axis_min, in_max = b.input.axis.axis_max;
    const int threshold = in_min + (in_max - in_min) / 2;
    return in_min < in_max ? value >= threshold : value <= threshold;
}

bool VYN_GamepadAxisInInputRange(const VYN_GamepadBinding &b, int value)
{
    return InRange(value, b.input.axis.axis_min, b.input.axis.axis_max);
}

// The first binding that yields a non-zero value within its output range wins, and 0 is returned
// if none does. That lets two half-axis bindings share one output, as the half that is not
// deflected gives 0 and the search goes on.
int16_t VYN_ReadGamepadAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis)
{
    VYN_Joystick *joystick = gamepad->joystick;
    for (int i = 0; i < gamepad->num_bindings; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.output_type != VYN_GAMEPAD_BINDTYPE_AXIS || b.output.axis.axis != axis) {
            continue;
        }
        int value = 0;
        switch (b.input_type) {
        case VYN_GAMEPAD_BINDTYPE_AXIS:
            if (b.input.axis.axis < joystick->naxes) {
                const int raw = VYN_GetJoystickAxis(joystick, b.input.axis.axis);
                // A raw value on the other side of a half axis leaves the result at 0.
                if (VYN_GamepadAxisInInputRange(b, raw)) {
                    value = VYN_ScaleGamepadAxis(b, raw);
                }
            }
            break;
        case VYN_GAMEPAD_BINDTYPE_BUTTON:
            // A pressed button gives full deflection in the direction of the binding, so one bound
            // to "-leftx" yields -32768.
            value = VYN_GetJoystickButton(joystick, b.input.button) ? b.output.axis.axis_max : 0;
            break;
        case VYN_GAMEPAD_BINDTYPE_HAT:
            value = (VYN_GetJoystickHat(joystick, b.input.hat.hat) & b.input.hat.hat_mask) ? b.output.axis.axis_max : 0;
            break;
        default:
            break;
        }
        if (value != 0 && InRange(value, b.output.axis.axis_min, b.output.axis.axis_max)) {
            return int16_t(value);
        }
    }
    return 0;
}

// The button is down if any of its bindings is, and the loop stops at the first one that is.
bool VYN_ReadGamepadButton(VYN_Gamepad *gamepad, VYN_GamepadButton button)
{
    VYN_Joystick *joystick = gamepad->joystick;
    bool down = false;
    for (int i = 0; i < gamepad->num_bindings && !down; ++i) {
        const VYN_GamepadBinding &b = gamepad->bindings[i];
        if (b.output_type != VYN_GAMEPAD_BINDTYPE_BUTTON || b.output.button != button) {
            continue;
        }
        switch (b.input_type) {
        case VYN_GAMEPAD_BINDTYPE_AXIS:
            if (b.input.axis.axis < joystick->naxes) {
                const int raw = VYN_GetJoystickAxis(joystick, b.input.axis.axis);
                // Both tests are needed: PastMiddle checks only one side, so the range test keeps
                // values beyond the far end from counting as a press.
                down = VYN_GamepadAxisInInputRange(b, raw) && VYN_GamepadAxisPastMiddle(b, raw);
            }
            break;
        case VYN_GAMEPAD_BINDTYPE_BUTTON: down = VYN_GetJoystickButton(joystick, b.input.button); break;
        case VYN_GAMEPAD_BINDTYPE_HAT:
            down = (VYN_GetJoystickHat(joystick, b.input.hat.hat) & b.input.hat.hat_mask) != 0;
            break;
        default: break;
        }
    }
    return down;
}

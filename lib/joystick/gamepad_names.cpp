// Names of gamepad types, axes and buttons, and button labels by face style.
#include "VYN_internal.h"

#include "joystick/gamepad_internal.h"

namespace {

// Converts gamepad types, axes and buttons to and from the words used in mapping text, and picks
// the label printed on a face button. Each table is indexed by its enum value, so one array serves
// both directions: parsing scans it and formatting indexes it. For labels, a type is first reduced
// to a face style, which then selects a row of the label table.
const char *const kTypeNames[VYN_GAMEPAD_TYPE_COUNT] = {
    "unknown", "standard", "xbox360", "xboxone", "ps3", "ps4", "ps5", "switchpro",
    "joyconleft", "joyconright", "joyconpair", "gamecube",
};

const char *const kAxisNames[VYN_GAMEPAD_AXIS_COUNT] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// A string's position is its enum value, so "misc1" is 15 while "misc2" is 21, after the paddles
// and the touchpad. A value added to the enum needs its string at the same position; a missing one
// would leave a null pointer for the comparison loop.
const char *const kButtonNames[VYN_GAMEPAD_BUTTON_COUNT] = {
    "a",          "b",        "x",         "y",       "back",    "guide",   "start",   "leftstick", "rightstick",
    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1",   "paddle2",
    "paddle3",    "paddle4",  "touchpad",  "misc2",   "misc3",   "misc4",   "misc5",   "misc6",
};

} // namespace

// Ignores case and one leading sign, so "+PS4" reads as "ps4". Null and unrecognised text both
// give UNKNOWN.
VYN_GamepadType VYN_GetGamepadTypeFromString(const char *str)
{
    if (!str) {
        return VYN_GAMEPAD_TYPE_UNKNOWN;
    }
    if (*str == '+' || *str == '-') {
        ++str;
    }
    for (int i = 0; i < VYN_GAMEPAD_TYPE_COUNT; ++i) {
        if (VYN_strcasecmp(str, kTypeNames[i]) == 0) {
            return VYN_GamepadType(i);
        }
    }
    return VYN_GAMEPAD_TYPE_UNKNOWN;
}

// Returns null for the unknown type as well as for values out of range, although the table has a
// word for it.
const char *VYN_GetGamepadStringForType(VYN_GamepadType type)
{
    if (type > VYN_GAMEPAD_TYPE_UNKNOWN && type < VYN_GAMEPAD_TYPE_COUNT) {
        return kTypeNames[type];
    }
    return nullptr;
}

// Skips a leading sign, so a half-axis name such as "-leftx" still resolves to its axis.
VYN_GamepadAxis VYN_GetGamepadAxisFromString(const char *str)
{
    if (!str) {
        return VYN_GAMEPAD_AXIS_INVALID;
    }
    if (*str == '+' || *str == '-') {
        ++str;
    }
    for (int i = 0; i < VYN_GAMEPAD_AXIS_COUNT; ++i) {
        if (VYN_strcasecmp(str, kAxisNames[i]) == 0) {
            return VYN_GamepadAxis(i);
        }
    }
    return VYN_GAMEPAD_AXIS_INVALID;
}

const char *VYN_GetGamepadStringForAxis(VYN_GamepadAxis axis)
{
    if (axis > VYN_GAMEPAD_AXIS_INVALID && axis < VYN_GAMEPAD_AXIS_COUNT) {
        return kAxisNames[axis];
    }
    return nullptr;
}

// Unlike the axis and type parsers, accepts no leading sign: "+a" is invalid.
VYN_GamepadButton VYN_GetGamepadButtonFromString(const char *str)
{
    if (!str) {
        return VYN_GAMEPAD_BUTTON_INVALID;
    }
    for (int i = 0; i < VYN_GAMEPAD_BUTTON_COUNT; ++i) {
        if (VYN_strcasecmp(str, kButtonNames[i]) == 0) {
            return VYN_GamepadButton(i);
        }
    }
    return VYN_GAMEPAD_BUTTON_INVALID;
}

const char *VYN_GetGamepadStringForButton(VYN_GamepadButton button)
{
    if (button > VYN_GAMEPAD_BUTTON_INVALID && button < VYN_GAMEPAD_BUTTON_COUNT) {
        return kButtonNames[button];
    }
    return nullptr;
}

// Labels of the four face buttons by style; other buttons have none.
VYN_GamepadButtonLabel VYN_GetGamepadButtonLabelForFaceStyle(int face_style, VYN_GamepadButton button)
{
    using L = VYN_GamepadButtonLabel;
    // Rows follow GamepadFaceStyle and columns the button values from south to north. Style 3 with
    // button 1 gives label A, where style 1 gives B.
    static const L kLabels[5][4] = {
        { VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN, VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN, VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN,
          VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN },
        { VYN_GAMEPAD_BUTTON_LABEL_A, VYN_GAMEPAD_BUTTON_LABEL_B, VYN_GAMEPAD_BUTTON_LABEL_X, VYN_GAMEPAD_BUTTON_LABEL_Y },
        { VYN_GAMEPAD_BUTTON_LABEL_A, VYN_GAMEPAD_BUTTON_LABEL_X, VYN_GAMEPAD_BUTTON_LABEL_B, VYN_GAMEPAD_BUTTON_LABEL_Y },
        { VYN_GAMEPAD_BUTTON_LABEL_B, VYN_GAMEPAD_BUTTON_LABEL_A, VYN_GAMEPAD_BUTTON_LABEL_Y, VYN_GAMEPAD_BUTTON_LABEL_X },
        { VYN_GAMEPAD_BUTTON_LABEL_CROSS, VYN_GAMEPAD_BUTTON_LABEL_CIRCLE, VYN_GAMEPAD_BUTTON_LABEL_SQUARE,
          VYN_GAMEPAD_BUTTON_LABEL_TRIANGLE },
    };
    // Guards both indexes, since face_style is a plain int and button may be any enum value.
    if (face_style < 0 || face_style > 4 || button < VYN_GAMEPAD_BUTTON_SOUTH || button > VYN_GAMEPAD_BUTTON_NORTH) {
        return VYN_GAMEPAD_BUTTON_LABEL_UNKNOWN;
    }
    return kLabels[face_style][button];
}

// Types without a case of their own, the unknown type included, get the ABXY style, so kFaceNone
// is never returned here.
int VYN_GetGamepadFaceStyleForType(VYN_GamepadType type)
{
    switch (type) {
    case VYN_GAMEPAD_TYPE_PS3:
    case VYN_GAMEPAD_TYPE_PS4:
    case VYN_GAMEPAD_TYPE_PS5: return kFaceSony;
    case VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO:
    case VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case VYN_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return kFaceBAYX;
    case VYN_GAMEPAD_TYPE_GAMECUBE: return kFaceAXBY;
    default: return kFaceABXY;
    }
}

// A PS5 type gives kFaceSony, row 4, so the south button is labelled as a cross.
VYN_GamepadButtonLabel VYN_GetGamepadButtonLabelForType(VYN_GamepadType type, VYN_GamepadButton button)
{
    return VYN_GetGamepadButtonLabelForFaceStyle(VYN_GetGamepadFaceStyleForType(type), button);
}

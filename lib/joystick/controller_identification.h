// What the joystick core asks of the controller identification tables (controller types by
// VID/PID, the VID/PID class lists, the gamepad ignore rules, vendor-name replacements and
// the Steam virtual gamepad information). Until those tables are part of the build,
// controller_identification_fallback.cpp answers as if every table were empty.
#pragma once

#include "VYN_stdinc.h"

// Controller types of the identification table.
enum : int {
    VYN_CONTROLLER_TYPE_UNKNOWN = 30, // no table entry
    VYN_CONTROLLER_TYPE_XBOX360 = 31,
    VYN_CONTROLLER_TYPE_XBOXONE = 32,
    VYN_CONTROLLER_TYPE_PS3 = 33,
    VYN_CONTROLLER_TYPE_PS4 = 34,
    VYN_CONTROLLER_TYPE_SWITCH_PRO = 38,
    VYN_CONTROLLER_TYPE_PS5 = 45,
};

// Gamepad types by number, as the gamepad layer numbers them.
namespace vyn::gamepad_type {
enum : int {
    Unknown = 0, Standard = 1, Xbox360 = 2, XboxOne = 3, PS3 = 4, PS4 = 5, PS5 = 6,
    SwitchPro = 7, JoyConLeft = 8, JoyConRight = 9, JoyConPair = 10, GameCube = 11,
};
}

// The VID/PID class lists.
enum VYN_VIDPIDClass {
    VYN_VIDPID_OLD_XBOXONE,
    VYN_VIDPID_ARCADE_STICK,
    VYN_VIDPID_BLOCKED,
    VYN_VIDPID_FLIGHT_STICK,
    VYN_VIDPID_GAMECUBE,
    VYN_VIDPID_ROG_GAMEPAD_MICE,
    VYN_VIDPID_THROTTLE,
    VYN_VIDPID_WHEEL,
    VYN_VIDPID_ZERO_CENTERED,
};

// A vendor-name prefix and what the device-name builder puts in its place.
struct VYN_VendorNameReplacement {
    const char *prefix;
    const char *replacement;
};

// One slot of the Steam virtual gamepad information.
struct VYN_SteamVirtualGamepadInfo {
    int slot;
    char *name;
    uint16_t vendor_id;
    uint16_t product_id;
    int type; // gamepad type number
    uint64_t handle;
};

#include "VYN_begin_code.h"

// The class lists with their hints; loaded at joystick start-up.
bool VYN_LoadVIDPIDClassLists(void);
void VYN_FreeVIDPIDClassLists(void);
bool VYN_IsVIDPIDInClass(VYN_VIDPIDClass list, uint16_t vendor_id, uint16_t product_id);
// A list in the hint syntax ("0x" pairs, or "@file"), e.g. the sensor-fusion hint.
bool VYN_VIDPIDListTextContains(const char *text, uint16_t vendor_id, uint16_t product_id);

int VYN_GetControllerTypeFromVIDPID(uint16_t vendor_id, uint16_t product_id, const char *name, bool for_ui);
int VYN_GuessGamepadTypeFromVIDPID(uint16_t vendor_id, uint16_t product_id, const char *name, bool for_display);
bool VYN_ShouldIgnoreGamepadDevice(uint16_t vendor_id, uint16_t product_id, uint16_t version, const char *name);
const VYN_VendorNameReplacement *VYN_GetVendorNameReplacements(int *count);

void VYN_InitSteamVirtualGamepadInfo(void);
bool VYN_UpdateSteamVirtualGamepadInfo(void); // true when the table was rebuilt
const VYN_SteamVirtualGamepadInfo *VYN_GetSteamVirtualGamepadInfo(int slot);
void VYN_QuitSteamVirtualGamepadInfo(void);

#include "VYN_end_code.h"

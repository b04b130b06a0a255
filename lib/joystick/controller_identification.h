// What the joystick core asks of the controller identification tables (controller types by
// VID/PID, the VID/PID class lists, the gamepad ignore rules, vendor-name replacements and
// the Steam virtual gamepad information), kept in controller_identification_*.cpp.
#pragma once

#include "VYN_stdinc.h"

// Controller types of the identification table.
enum : int {
    VYN_CONTROLLER_TYPE_STEAM = 2,
    VYN_CONTROLLER_TYPE_STEAM_V2 = 3,
    VYN_CONTROLLER_TYPE_STEAM_DECK = 4,
    VYN_CONTROLLER_TYPE_STEAM_KIND10 = 10,
    VYN_CONTROLLER_TYPE_UNKNOWN = 30, // no table entry
    VYN_CONTROLLER_TYPE_XBOX360 = 31,
    VYN_CONTROLLER_TYPE_XBOXONE = 32,
    VYN_CONTROLLER_TYPE_PS3 = 33,
    VYN_CONTROLLER_TYPE_PS4 = 34,
    VYN_CONTROLLER_TYPE_APPLE = 36,
    VYN_CONTROLLER_TYPE_SWITCH_PRO = 38,
    VYN_CONTROLLER_TYPE_JOYCON_LEFT = 39,
    VYN_CONTROLLER_TYPE_JOYCON_RIGHT = 40,
    VYN_CONTROLLER_TYPE_JOYCON_PAIR = 41,
    VYN_CONTROLLER_TYPE_SWITCH_INPUT_ONLY = 42,
    VYN_CONTROLLER_TYPE_MOBILE_TOUCH = 43,
    VYN_CONTROLLER_TYPE_SWITCH_XBOX_MODE = 44,
    VYN_CONTROLLER_TYPE_PS5 = 45,
    VYN_CONTROLLER_TYPE_PS4_XBOX_MODE = 46,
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
    VYN_VIDPID_GAMECONTROLLER_IGNORE,        // no built-ins
    VYN_VIDPID_GAMECONTROLLER_IGNORE_EXCEPT, // no built-ins
    VYN_VIDPID_CLASS_COUNT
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
// The name the type table gives the device, or NULL.
const char *VYN_GetControllerNameFromVIDPID(uint16_t vendor_id, uint16_t product_id);
// Whether the class list has any entries (built in or from its hints).
bool VYN_VIDPIDClassHasEntries(VYN_VIDPIDClass list);
// Whether the name matches one of the gamepad ignore patterns.
bool VYN_IsGamepadNameIgnored(const char *name);

// Device families.
bool VYN_IsJoystickXboxOneElite(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickXboxOneWithShareButton(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickDualSenseEdge(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchPro(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchProInputOnly(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchJoyConLeft(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchJoyConRight(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchJoyConGrip(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNintendoSwitchJoyConPair(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickAmazonLunaController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickGoogleStadiaController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickNVIDIASHIELDController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickSteamVirtualGamepad(uint16_t vendor_id, uint16_t product_id, uint16_t version);
bool VYN_IsJoystickSteamController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickSteamDeck(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickSteamKind10(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickHoriSteamController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickSInputController(uint16_t vendor_id, uint16_t product_id);
bool VYN_IsJoystickFlydigiController(uint16_t vendor_id, uint16_t product_id);

void VYN_InitSteamVirtualGamepadInfo(void);
bool VYN_UpdateSteamVirtualGamepadInfo(void); // true when the table was rebuilt
const VYN_SteamVirtualGamepadInfo *VYN_GetSteamVirtualGamepadInfo(int slot);
void VYN_QuitSteamVirtualGamepadInfo(void);
// Builds a slot table from the file's text (modified in place); the caller frees each name
// and the array with VYN_free.
void VYN_ParseSteamVirtualGamepadInfo(char *data, VYN_SteamVirtualGamepadInfo **slots, int *count);

#include "VYN_end_code.h"

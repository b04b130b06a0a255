// Controller types by vendor/product id (with the "VYN_GAMECONTROLLERTYPE" override), the
// gamepad type guessed from them, and the device-family predicates built on the table.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/controller_identification_table.h"

namespace {

// The override hint names devices as "0xVVVV/0xPPPP=Type", in lower or upper case hex.
int OverrideType(uint16_t vendor_id, uint16_t product_id)
{
    // A result of -1 means that the hint does not mention the device, and the caller goes on to
    // the table.
    const char *hint = VYN_GetHint("VYN_GAMECONTROLLERTYPE");
    if (!hint || !*hint) {
        return -1;
    }
    char key[32];
    // Ids are padded to four digits: 0x045E and 0x028E give "0x045e/0x028e=", 14 characters. A
    // hint that writes "0x45e" does not match.
    VYN_snprintf(key, sizeof(key), "0x%.4x/0x%.4x=", vendor_id, product_id);
    const char *found = VYN_strstr(hint, key);
    if (!found) {
        // Second try with capital digits. Each try uses one case for both ids, so "0x045E/0x028e="
        // matches neither.
        VYN_snprintf(key, sizeof(key), "0x%.4X/0x%.4X=", vendor_id, product_id);
        found = VYN_strstr(hint, key);
    }
    if (!found) {
        return -1;
    }
    const char *value = found + VYN_strlen(key);
    // The prefix is optional and its case does not matter: "PS4" and "k_eControllerType_PS4"
    // select the same type.
    static const char kPrefix[] = "k_eControllerType_";
    if (VYN_strncasecmp(value, kPrefix, sizeof(kPrefix) - 1) == 0) {
        value += sizeof(kPrefix) - 1;
    }
    static const struct {
        const char *name;
        int type;
    } kNames[] = {
        { "Xbox360", VYN_CONTROLLER_TYPE_XBOX360 }, { "XboxOne", VYN_CONTROLLER_TYPE_XBOXONE },
        { "PS3", VYN_CONTROLLER_TYPE_PS3 },         { "PS4", VYN_CONTROLLER_TYPE_PS4 },
        { "PS5", VYN_CONTROLLER_TYPE_PS5 },         { "SwitchPro", VYN_CONTROLLER_TYPE_SWITCH_PRO },
        { "Steam", VYN_CONTROLLER_TYPE_STEAM },
    };
    for (const auto &entry : kNames) {
        // Compares only as many characters as the entry has, because the value runs on to the end
        // of the hint and may be followed by further devices.
        if (VYN_strncasecmp(value, entry.name, VYN_strlen(entry.name)) == 0) {
            return entry.type;
        }
    }
    // The device is named but the type is not recognised. This differs from -1 so that the caller,
    // given a non-negative constant, uses it in place of the table entry.
    return VYN_CONTROLLER_TYPE_UNKNOWN;
}

// Goes through the public lookup, so every predicate built on it follows the override hint; those
// that compare ids directly do not.
int TypeOf(uint16_t vendor_id, uint16_t product_id)
{
    return VYN_GetControllerTypeFromVIDPID(vendor_id, product_id, nullptr, false);
}

} // namespace

// The override wins over the table. The name and the flag are unnamed parameters and have no
// influence on the result.
int VYN_GetControllerTypeFromVIDPID(uint16_t vendor_id, uint16_t product_id, const char *, bool)
{
    const int overridden = OverrideType(vendor_id, product_id);
    if (overridden >= 0) {
        return overridden;
    }
    const VYN_ControllerTypeEntry *entry = VYN_FindControllerTypeEntry(vendor_id, product_id);
    return entry ? entry->type : VYN_CONTROLLER_TYPE_UNKNOWN;
}

// Null means either that the ids are not in the table or that their entry has no name. The type
// override plays no part here.
const char *VYN_GetControllerNameFromVIDPID(uint16_t vendor_id, uint16_t product_id)
{
    const VYN_ControllerTypeEntry *entry = VYN_FindControllerTypeEntry(vendor_id, product_id);
    return entry ? entry->name : nullptr;
}

// The fixed ids are tested before the table, so the override hint cannot change the result for
// them. for_display chooses between what the device is shown as and what it is handled as.
int VYN_GuessGamepadTypeFromVIDPID(uint16_t vendor_id, uint16_t product_id, const char *name, bool for_display)
{
    using namespace vyn::gamepad_type;
    // Without ids only the name is left to go by, and it must match one of the three strings
    // exactly.
    if (vendor_id == 0 && product_id == 0) {
        if (name && (VYN_strcmp(name, "Lic Pro Controller") == 0 || VYN_strcmp(name, "Nintendo Wireless Gamepad") == 0 ||
                     VYN_strcmp(name, "Wireless Gamepad") == 0)) {
            return SwitchPro;
        }
        return Standard;
    }
    if (vendor_id == 0x0001 && product_id == 0x0001) {
        return Standard;
    }
    if (vendor_id == 0x057E) {
        switch (product_id) {
        case 0x2006:
        case 0x2067:
            return JoyConLeft;
        case 0x2007:
        case 0x2066:
            // The name tells an NES controller from a right Joy-Con, as both can arrive here with
            // the same ids.
            return (name && VYN_strstr(name, "NES Controller")) ? Standard : JoyConRight;
        // One id serves several arrangements, so the name decides: "(L)" gives left, "L+R" gives
        // the pair, and anything else, or no name, gives right. "Joy-Con (L+R)" does not contain
        // "(L)", so it gets past the first test and ends as the pair.
        case 0x200E:
            if (!name) {
                return JoyConRight;
            }
            if (VYN_strstr(name, "(L)")) {
                return JoyConLeft;
            }
            if (!VYN_strstr(name, "L+R")) {
                return JoyConRight;
            }
            return JoyConPair;
        case 0x2008:
        case 0x2068:
            return JoyConPair;
        // Other products of this vendor go on to the GameCube class and the table.
        default:
            break;
        }
    }
    // Reported only for display; otherwise the device takes whatever type the table or the
    // override gives it.
    if (for_display && VYN_IsVIDPIDInClass(VYN_VIDPID_GAMECUBE, vendor_id, product_id)) {
        return GameCube;
    }
    switch (TypeOf(vendor_id, product_id)) {
    case VYN_CONTROLLER_TYPE_XBOX360: return Xbox360;
    case VYN_CONTROLLER_TYPE_XBOXONE: return XboxOne;
    case VYN_CONTROLLER_TYPE_PS3: return PS3;
    case VYN_CONTROLLER_TYPE_PS4: return PS4;
    case VYN_CONTROLLER_TYPE_PS5: return PS5;
    case VYN_CONTROLLER_TYPE_SWITCH_PRO:
    case VYN_CONTROLLER_TYPE_SWITCH_INPUT_ONLY: return SwitchPro;
    // A pad in Xbox mode is shown under its own brand but handled as Xbox360. The PS4 counterpart
    // below is handled as Standard instead.
    case VYN_CONTROLLER_TYPE_SWITCH_XBOX_MODE: return for_display ? SwitchPro : Xbox360;
    case VYN_CONTROLLER_TYPE_PS4_XBOX_MODE: return for_display ? PS4 : Standard;
    // Also catches table types without a case above, such as the Steam and single Joy-Con ones.
    default: return Standard;
    }
}

// Compares fixed ids, so forcing a type through the hint does not turn a device into an Elite pad
// or stop it from being one.
bool VYN_IsJoystickXboxOneElite(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x045E &&
           (product_id == 0x02E3 || product_id == 0x0B00 || product_id == 0x0B05 || product_id == 0x0B22);
}

// Works by exclusion: an Xbox One type counts as having the button unless its ids are in the
// old-model class. New models need no entry of their own for this, but an older one missing from
// the class would be reported wrongly.
bool VYN_IsJoystickXboxOneWithShareButton(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_XBOXONE &&
           !VYN_IsVIDPIDInClass(VYN_VIDPID_OLD_XBOXONE, vendor_id, product_id);
}

bool VYN_IsJoystickDualSenseEdge(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x054C && product_id == 0x0DF2;
}

// Input-only pads count as Switch Pro too; use the next predicate to tell them apart.
bool VYN_IsJoystickNintendoSwitchPro(uint16_t vendor_id, uint16_t product_id)
{
    const int type = TypeOf(vendor_id, product_id);
    return type == VYN_CONTROLLER_TYPE_SWITCH_PRO || type == VYN_CONTROLLER_TYPE_SWITCH_INPUT_ONLY;
}

bool VYN_IsJoystickNintendoSwitchProInputOnly(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_SWITCH_INPUT_ONLY;
}

// Based on the table type, while VYN_GuessGamepadTypeFromVIDPID works from fixed ids. An override
// makes this false, because the hint knows no Joy-Con type name.
bool VYN_IsJoystickNintendoSwitchJoyConLeft(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_JOYCON_LEFT;
}

bool VYN_IsJoystickNintendoSwitchJoyConRight(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_JOYCON_RIGHT;
}

bool VYN_IsJoystickNintendoSwitchJoyConGrip(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x057E && product_id == 0x200E;
}

// The same two ids that VYN_GuessGamepadTypeFromVIDPID maps to JoyConPair; keep both places in
// step.
bool VYN_IsJoystickNintendoSwitchJoyConPair(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x057E && (product_id == 0x2008 || product_id == 0x2068);
}

bool VYN_IsJoystickAmazonLunaController(uint16_t vendor_id, uint16_t product_id)
{
    return (vendor_id == 0x1949 || vendor_id == 0x0171) && product_id == 0x0419;
}

bool VYN_IsJoystickGoogleStadiaController(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x18D1 && product_id == 0x9400;
}

bool VYN_IsJoystickNVIDIASHIELDController(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x0955 && (product_id == 0x7210 || product_id == 0x7214);
}

// The version is accepted but not used. VYN_ShouldIgnoreGamepadDevice relies on this test before
// it looks at its lists.
bool VYN_IsJoystickSteamVirtualGamepad(uint16_t vendor_id, uint16_t product_id, uint16_t)
{
    return vendor_id == 0x28DE && product_id == 0x11FF;
}

// Covers both Steam controller types; the Steam Deck has its own type and predicate.
bool VYN_IsJoystickSteamController(uint16_t vendor_id, uint16_t product_id)
{
    const int type = TypeOf(vendor_id, product_id);
    return type == VYN_CONTROLLER_TYPE_STEAM || type == VYN_CONTROLLER_TYPE_STEAM_V2;
}

bool VYN_IsJoystickSteamDeck(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_STEAM_DECK;
}

bool VYN_IsJoystickSteamKind10(uint16_t vendor_id, uint16_t product_id)
{
    return TypeOf(vendor_id, product_id) == VYN_CONTROLLER_TYPE_STEAM_KIND10;
}

bool VYN_IsJoystickHoriSteamController(uint16_t vendor_id, uint16_t product_id)
{
    return vendor_id == 0x0F0D && (product_id == 0x01AB || product_id == 0x0196);
}

bool VYN_IsJoystickSInputController(uint16_t vendor_id, uint16_t product_id)
{
    // This vendor is settled here, so 0x2E8A with product 0x1014 is false: that product counts
    // only under the other vendor.
    if (vendor_id == 0x2E8A) {
        return product_id == 0x10C6 || product_id == 0x10DD || product_id == 0x10DF || product_id == 0x10E0 ||
               product_id == 0x10E5;
    }
    return vendor_id == 0x38D2 && product_id == 0x1014;
}

bool VYN_IsJoystickFlydigiController(uint16_t vendor_id, uint16_t product_id)
{
    return (vendor_id == 0x04B4 && product_id == 0x2412) ||
           (vendor_id == 0x37D7 && (product_id == 0x2401 || product_id == 0x2501));
}

// Lookups of open joysticks and their identity: name, path, GUID, ids, type, connection.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/joystick_internal.h"

// Answers queries about open joysticks from their records, the player slot table and, for name,
// vendor and product, live Steam info that takes precedence. Getters that take a handle lock first
// and then run this check, because a handle's validity holds only while the lock is held. On a bad
// handle the macro sets an error and returns the given fallback from the enclosing function, and
// the guard's destructor releases the lock.
#define CHECK_JOYSTICK(joystick, result)                \
    if (!VYN_IsJoystickValid(joystick)) {               \
        VYN_SetInvalidParamError("joystick");           \
        return result;                                  \
    }

VYN_Joystick *VYN_GetJoystickFromID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    // This lookup does not raise ref_count, so the pointer is good only while the joystick is kept
    // open elsewhere.
    VYN_Joystick *joystick = VYN_FindOpenJoystick(instance_id);
    if (!joystick) {
        VYN_SetError("Joystick %u not found", unsigned(instance_id));
    }
    return joystick;
}

VYN_Joystick *VYN_GetJoystickFromPlayerIndex(int player_index)
{
    VYN_JoystickLockGuard lock;
    const VYN_JoystickID instance_id = VYN_GetJoystickIDForPlayerIndex(player_index);
    // Id 0 marks a player index without a device. A device that has the index but is not open
    // passes this test and fails in the lookup below with "not found".
    if (!instance_id) {
        VYN_SetInvalidParamError("player_index");
        return nullptr;
    }
    return VYN_GetJoystickFromID(instance_id);
}

VYN_PropertiesID VYN_GetJoystickProperties(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    // Created on first request and kept in the record, so later calls return the same id; 0 means
    // none has been made yet.
    if (!joystick->props) {
        joystick->props = VYN_CreateProperties();
    }
    return joystick->props;
}

const char *VYN_GetJoystickName(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, nullptr);
    // Asked on each call, so Steam's current name wins over the one stored in the record. When the
    // lookup finds no Steam info, the stored name is used.
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(joystick->instance_id)) {
        return VYN_InternThreadString(info->name);
    }
    return VYN_InternThreadString(joystick->name);
}

const char *VYN_GetJoystickPath(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, nullptr);
    if (!joystick->path) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    return VYN_InternThreadString(joystick->path);
}

int VYN_GetJoystickPlayerIndex(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, -1);
    // The player index is not part of the record; it is looked up by instance id, so changes made
    // elsewhere show here at once.
    return VYN_GetPlayerIndexForJoystickID(joystick->instance_id);
}

bool VYN_SetJoystickPlayerIndex(VYN_Joystick *joystick, int player_index)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, false);
    return VYN_SetJoystickIDForPlayerIndex(player_index, joystick->instance_id);
}

VYN_GUID VYN_GetJoystickGUID(VYN_Joystick *joystick)
{
    VYN_GUID guid;
    // Zeroed before the check because the macro returns this value for an invalid handle.
    VYN_zero(guid);
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, guid);
    return joystick->guid;
}

uint16_t VYN_GetJoystickVendor(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(joystick->instance_id)) {
        return info->vendor_id;
    }
    uint16_t vendor = 0;
    // Reads the GUID kept in the record, unlike VYN_GetJoystickVendorForID, which asks the driver;
    // the answer therefore survives unplugging while the handle is open.
    VYN_GetJoystickGUIDInfo(joystick->guid, &vendor, nullptr, nullptr, nullptr);
    return vendor;
}

uint16_t VYN_GetJoystickProduct(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(joystick->instance_id)) {
        return info->product_id;
    }
    uint16_t product = 0;
    VYN_GetJoystickGUIDInfo(joystick->guid, nullptr, &product, nullptr, nullptr);
    return product;
}

uint16_t VYN_GetJoystickProductVersion(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    uint16_t version = 0;
    // Taken from the GUID even on a Steam slot, where vendor and product come from Steam.
    VYN_GetJoystickGUIDInfo(joystick->guid, nullptr, nullptr, &version, nullptr);
    return version;
}

uint16_t VYN_GetJoystickFirmwareVersion(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    return joystick->firmware_version;
}

const char *VYN_GetJoystickSerial(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, nullptr);
    return VYN_InternThreadString(joystick->serial);
}

VYN_JoystickType VYN_GetJoystickType(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, VYN_JOYSTICK_TYPE_UNKNOWN);
    VYN_JoystickType type = VYN_GetJoystickGUIDType(joystick->guid);
    // A GUID that gives no type may still belong to a device the gamepad layer recognises; it is
    // then reported as a plain gamepad. A specific type from the GUID is never replaced.
    if (type == VYN_JOYSTICK_TYPE_UNKNOWN && VYN_IsGamepadJoystick(joystick->instance_id)) {
        type = VYN_JOYSTICK_TYPE_GAMEPAD;
    }
    return type;
}

VYN_JoystickID VYN_GetJoystickID(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, 0);
    return joystick->instance_id;
}

bool VYN_JoystickConnected(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, false);
    // False has two meanings: an invalid handle, which also sets an error, or an open joystick
    // whose device was removed, which does not.
    return joystick->attached;
}

VYN_JoystickConnectionState VYN_GetJoystickConnectionState(VYN_Joystick *joystick)
{
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, VYN_JOYSTICK_CONNECTION_INVALID);
    return VYN_JoystickConnectionState(joystick->connection_state);
}

VYN_PowerState VYN_GetJoystickPowerInfo(VYN_Joystick *joystick, int *percent)
{
    // Set before the handle check, so the caller's variable is defined even when the call fails. A
    // null pointer is accepted by both writes.
    if (percent) {
        *percent = -1;
    }
    VYN_JoystickLockGuard lock;
    CHECK_JOYSTICK(joystick, VYN_POWERSTATE_UNKNOWN);
    if (percent) {
        *percent = joystick->battery_percent;
    }
    return VYN_PowerState(joystick->battery_state);
}

// Attached devices: arrival and removal as backends report them, the device list and the
// queries by instance id.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/joystick_internal.h"

namespace {

// Turns the arrival and removal reports of backends into player slots, remembered names, gamepad
// notices and events, and answers queries by instance id. No device list is kept here: queries ask
// the drivers afresh, resolving the id to a driver and index under the joystick lock. The two
// handlers that backends reach expect that lock to be held already. This flag is true only inside
// VYN_PrivateJoystickAdded, up to the end of its event push.
bool g_being_added = false;

void PushDeviceEvent(uint32_t type, VYN_JoystickID instance_id)
{
    if (!VYN_EventEnabled(type)) {
        return;
    }
    VYN_Event event;
    // Cleared first so that fields not set below carry no stack garbage into the queue.
    VYN_zero(event);
    event.type = type;
    event.jdevice.which = instance_id;
    VYN_PushEvent(&event);
}

// The live name of a device (Steam's name for its slot, else the driver's), remembered in
// the name table; for a device that is gone, the last remembered name.
const char *NameForID(VYN_JoystickID instance_id)
{
    const char *name = nullptr;
    // When Steam info exists the driver is not asked, even if info->name is null; the remembered
    // name answers then.
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(instance_id)) {
        name = info->name;
    } else {
        const JoystickDriver *driver = nullptr;
        int index = 0;
        if (VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index)) {
            name = driver->GetDeviceName(index);
        }
    }
    if (name) {
        // Storing the name on each live lookup is what lets it be found after the device is gone.
        VYN_RememberJoystickName(instance_id, name);
        return name;
    }
    return VYN_GetRememberedJoystickName(instance_id);
}

} // namespace

const VYN_SteamVirtualGamepadInfo *VYN_GetJoystickSteamInfoForID(VYN_JoystickID instance_id)
{
    const JoystickDriver *driver = nullptr;
    int index = 0;
    // The driver pointer is set only when the lookup succeeds, so the order of these two tests
    // matters.
    if (!VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index) || !driver->GetDeviceSteamVirtualGamepadSlot) {
        return nullptr;
    }
    const int slot = driver->GetDeviceSteamVirtualGamepadSlot(index);
    // Slot 0 is a real slot; only a negative number means that the device has none.
    return slot >= 0 ? VYN_GetSteamVirtualGamepadInfo(slot) : nullptr;
}

bool VYN_SteamInfoSwapsFaceButtons(const VYN_SteamVirtualGamepadInfo *info)
{
    using namespace vyn::gamepad_type;
    // Null info gives false, so callers can pass the result of VYN_GetJoystickSteamInfoForID
    // unchecked.
    return info && (info->type == SwitchPro || info->type == JoyConLeft || info->type == JoyConRight ||
                    info->type == JoyConPair);
}

VYN_JoystickID VYN_GetNextJoystickInstanceID(void)
{
    return VYN_NextObjectID();
}

bool VYN_IsJoystickBeingAdded(void)
{
    return g_being_added;
}

void VYN_PrivateJoystickAdded(VYN_JoystickID instance_id)
{
    VYN_AssertJoysticksLocked();
    // During shutdown an arrival is dropped whole: no player slot, no name and no event.
    if (VYN_JoysticksQuitting()) {
        return;
    }
    g_being_added = true;
    const JoystickDriver *driver = nullptr;
    int index = 0;
    if (VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index)) {
        // The player index comes from the first source that gives one: the Steam slot, then the
        // driver, then, for gamepads only, a free index. With -1 from both the slot and the
        // driver, a gamepad gets a free index and a plain joystick gets none.
        int player_index = driver->GetDeviceSteamVirtualGamepadSlot ? driver->GetDeviceSteamVirtualGamepadSlot(index) : -1;
        if (player_index < 0 && driver->GetDevicePlayerIndex) {
            player_index = driver->GetDevicePlayerIndex(index);
        }
        if (player_index < 0 && VYN_IsGamepadJoystick(instance_id)) {
            player_index = VYN_FindFreePlayerIndex();
        }
        if (player_index >= 0) {
            VYN_SetJoystickIDForPlayerIndex(player_index, instance_id);
        }
        // Called for its side effect: the name is remembered now, so it can still be given after
        // removal.
        NameForID(instance_id);
    }
    PushDeviceEvent(VYN_EVENT_JOYSTICK_ADDED, instance_id);
    // Cleared after the push but before the gamepad layer is told, so VYN_PrivateGamepadAdded runs
    // with VYN_IsJoystickBeingAdded false.
    g_being_added = false;
    if (VYN_IsGamepadJoystick(instance_id)) {
        VYN_PrivateGamepadAdded(instance_id);
    }
}

void VYN_PrivateJoystickRemoved(VYN_JoystickID instance_id)
{
    VYN_AssertJoysticksLocked();
    if (VYN_Joystick *joystick = VYN_FindOpenJoystick(instance_id)) {
        // Recentering runs while the joystick still counts as attached. The open record is not
        // freed here; its holder keeps a valid handle that reports itself as disconnected.
        VYN_PrivateJoystickForceRecentering(joystick);
        joystick->attached = false;
    }
    if (VYN_IsGamepadJoystick(instance_id)) {
        VYN_PrivateGamepadRemoved(instance_id);
    }
    // The gamepad layer hears of a removal before this event, the reverse of the order on arrival.
    PushDeviceEvent(VYN_EVENT_JOYSTICK_REMOVED, instance_id);
    // Released last, so the device still has its player index while the steps above run.
    VYN_FreePlayerSlotOf(instance_id);
}

bool VYN_HasJoystick(void)
{
    VYN_JoystickLockGuard lock;
    const int drivers = VYN_GetJoystickDriverCount();
    for (int i = 0; i < drivers; ++i) {
        const JoystickDriver *driver = VYN_GetJoystickDriver(i);
        if (driver->GetCount && driver->GetCount() > 0) {
            return true;
        }
    }
    return false;
}

VYN_JoystickID *VYN_GetJoysticks(int *count)
{
    VYN_JoystickLockGuard lock;
    const int drivers = VYN_GetJoystickDriverCount();
    int total = 0;
    for (int i = 0; i < drivers; ++i) {
        const JoystickDriver *driver = VYN_GetJoystickDriver(i);
        total += driver->GetCount ? driver->GetCount() : 0;
    }
    // One extra element holds the closing 0: drivers with 2 and 1 devices need room for 4 ids.
    // Without devices the result is a list holding just that 0, so null means that the allocation
    // failed.
    VYN_JoystickID *ids = static_cast<VYN_JoystickID *>(VYN_malloc((size_t(total) + 1) * sizeof(VYN_JoystickID)));
    if (!ids) {
        if (count) {
            *count = 0;
        }
        return nullptr;
    }
    int n = 0;
    for (int i = 0; i < drivers; ++i) {
        const JoystickDriver *driver = VYN_GetJoystickDriver(i);
        const int num = driver->GetCount ? driver->GetCount() : 0;
        // The bound on n keeps the writes inside the array should a driver report more devices now
        // than in the counting pass.
        for (int index = 0; index < num && n < total; ++index) {
            ids[n++] = driver->GetDeviceInstanceID(index);
        }
    }
    ids[n] = 0;
    if (count) {
        *count = n;
    }
    return ids;
}

const char *VYN_GetJoystickNameForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    // Also answers for a removed device whose name was remembered; the error is set only when
    // neither source has one.
    const char *name = NameForID(instance_id);
    if (!name) {
        VYN_SetError("Joystick %u not found", unsigned(instance_id));
        return nullptr;
    }
    return VYN_InternThreadString(name);
}

const char *VYN_GetJoystickPathForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    const JoystickDriver *driver = nullptr;
    int index = 0;
    // An unknown id keeps the "not found" error set by the lookup, while a known device without a
    // path reports an unsupported operation.
    if (!VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index)) {
        return nullptr;
    }
    const char *path = driver->GetDevicePath ? driver->GetDevicePath(index) : nullptr;
    if (!path) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    return VYN_InternThreadString(path);
}

int VYN_GetJoystickPlayerIndexForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    return VYN_GetPlayerIndexForJoystickID(instance_id);
}

VYN_GUID VYN_GetJoystickGUIDForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    VYN_GUID guid;
    // An unknown id returns this zeroed GUID, from which VYN_GetJoystickGUIDInfo reads vendor,
    // product and version as 0.
    VYN_zero(guid);
    const JoystickDriver *driver = nullptr;
    int index = 0;
    if (VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index)) {
        guid = driver->GetDeviceGUID(index);
    }
    return guid;
}

uint16_t VYN_GetJoystickVendorForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(instance_id)) {
        return info->vendor_id;
    }
    uint16_t vendor = 0;
    // VYN_GetJoystickGUIDForID takes the joystick lock again, so the lock has to allow re-entry by
    // the thread that holds it.
    VYN_GetJoystickGUIDInfo(VYN_GetJoystickGUIDForID(instance_id), &vendor, nullptr, nullptr, nullptr);
    return vendor;
}

uint16_t VYN_GetJoystickProductForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(instance_id)) {
        return info->product_id;
    }
    uint16_t product = 0;
    VYN_GetJoystickGUIDInfo(VYN_GetJoystickGUIDForID(instance_id), nullptr, &product, nullptr, nullptr);
    return product;
}

uint16_t VYN_GetJoystickProductVersionForID(VYN_JoystickID instance_id)
{
    uint16_t version = 0;
    // Steam info is not consulted for the version, so on a Steam slot the vendor and product can
    // come from Steam while the version comes from the driver's GUID.
    VYN_GetJoystickGUIDInfo(VYN_GetJoystickGUIDForID(instance_id), nullptr, nullptr, &version, nullptr);
    return version;
}

VYN_JoystickType VYN_GetJoystickTypeForID(VYN_JoystickID instance_id)
{
    // Judged from the GUID alone, without the fallback to the gamepad type that
    // VYN_GetJoystickType has for open joysticks.
    return VYN_GetJoystickGUIDType(VYN_GetJoystickGUIDForID(instance_id));
}

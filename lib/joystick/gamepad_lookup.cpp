// Finding the mapping of a device: database entries by GUID (name CRC first, then without
// it, then without the version), the automatic mapping for its kind, the driver's own
// mapping, and the "default" entry. Also the per-id caches (is it a gamepad, its last name)
// and the device queries by instance id.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

// Chooses the mapping entry for a device id and remembers per id whether that search succeeded and
// which gamepad name it last gave. VYN_GetGamepadMappingForDevice does the search, from exact
// database matches to looser ones, then an automatic or driver mapping that it adds to the
// database, then the default entry. VYN_IsGamepadJoystick stores the outcome in g_cache, and the
// name, type and mapping queries run the same search again. The cache and the database are shared
// state, so the functions that use them need the joystick lock, taken here or by the caller.
// Public functions nest inside each other while holding it, so the lock has to be recursive.
struct CacheEntry {
    VYN_JoystickID id;
    bool answered; // is_gamepad holds a lookup's result
    bool is_gamepad;
    char *name; // last gamepad name, may be null
};

CacheEntry *g_cache = nullptr;
int g_cache_count = 0;
int g_cache_capacity = 0;

// Scans the array linearly for the id and appends a blank entry only when create is true. Returns
// null when the id is absent, or when growing fails, in which case the old array stays intact. An
// append may move the array, so a pointer from an earlier call must not be used after a call with
// create set to true.
CacheEntry *FindCache(VYN_JoystickID id, bool create)
{
    for (int i = 0; i < g_cache_count; ++i) {
        if (g_cache[i].id == id) {
            return &g_cache[i];
        }
    }
    if (!create) {
        return nullptr;
    }
    if (g_cache_count == g_cache_capacity) {
        // Capacity goes 8, 16, 32 and so on; the first growth passes a null g_cache, which makes
        // the realloc a plain allocation.
        const int capacity = g_cache_capacity ? g_cache_capacity * 2 : 8;
        void *grown = VYN_realloc(g_cache, size_t(capacity) * sizeof(CacheEntry));
        if (!grown) {
            return nullptr;
        }
        g_cache = static_cast<CacheEntry *>(grown);
        g_cache_capacity = capacity;
    }
    CacheEntry *entry = &g_cache[g_cache_count++];
    // Memory from realloc is uninitialised, so each field is set here. A null name matters most,
    // because the name is later compared and freed.
    entry->id = id;
    entry->answered = false;
    entry->is_gamepad = false;
    entry->name = nullptr;
    return entry;
}

// Decides whether a lookup may ignore the version. The GUID must have the standard layout, a
// signature other than 'm', and both a vendor and a product that are not zero.
bool HasRealVIDPID(const VYN_GUID &guid)
{
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    return VYN_IsJoystickGUIDStandard(guid) && VYN_GetJoystickGUIDSignature(guid) != 'm' && vendor && product;
}

// Adds "<guid>,<name>,<body>" with the built-in priority.
GamepadMappingItem *AddForGUID(VYN_GUID guid, const char *name, const char *body)
{
    // Room for 32 hex digits and the terminator.
    char guid_text[33];
    VYN_GUIDToString(guid, guid_text, sizeof(guid_text));
    char *text = nullptr;
    // Commas separate the fields, so a comma inside name would push the rest of it into the
    // mapping body.
    if (VYN_asprintf(&text, "%s,%s,%s", guid_text, name, body) < 0 || !text) {
        return nullptr;
    }
    GamepadMappingItem *item = nullptr;
    // The return code is not needed: item stays null unless the call hands back an entry, and the
    // caller reads null as no mapping.
    VYN_PrivateAddGamepadMapping(text, kGamepadPriorityDefault, &item);
    VYN_free(text);
    return item;
}

// Builds the body for this kind of device and stores it under the full GUID. A null body means
// there is no automatic mapping, which lets the search go on to the driver.
GamepadMappingItem *AutomaticMapping(VYN_GUID guid, const char *name)
{
    char *body = VYN_CreateAutomaticGamepadMappingText(guid, name);
    if (!body) {
        return nullptr;
    }
    GamepadMappingItem *item = AddForGUID(guid, VYN_GetAutomaticGamepadMappingName(guid), body);
    VYN_free(body);
    return item;
}

// Asks the device's driver for its layout, turns that into mapping text and adds it as an entry.
// Returns null when the id has no driver, the driver has no GetGamepadMapping callback, or the
// callback declines. The guid parameter is a copy, so clearing its CRC below does not affect the
// caller.
GamepadMappingItem *DriverMapping(VYN_JoystickID instance_id, VYN_GUID guid, const char *name)
{
    const JoystickDriver *driver = nullptr;
    int index = 0;
    if (!VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index) || !driver->GetGamepadMapping) {
        return nullptr;
    }
    VYN_DriverGamepadMapping raw;
    // Zeroed first, so bindings the driver leaves untouched have a defined value when the text is
    // built.
    VYN_zero(raw);
    if (!driver->GetGamepadMapping(index, &raw)) {
        return nullptr;
    }
    char *text = VYN_CreateDriverGamepadMappingText(name, &raw);
    if (!text) {
        return nullptr;
    }
    // The text starts with "none,"; the entry goes under the device GUID without its CRC.
    VYN_SetJoystickGUIDCRC(&guid, 0);
    char guid_text[33];
    VYN_GUIDToString(guid, guid_text, sizeof(guid_text));
    char *full = nullptr;
    // Skipping four characters drops "none" but keeps its comma: "none,Pad,a:b0," becomes the GUID
    // followed by ",Pad,a:b0,".
    VYN_asprintf(&full, "%s%s", guid_text, text + 4);
    VYN_free(text);
    if (!full) {
        return nullptr;
    }
    GamepadMappingItem *item = nullptr;
    VYN_PrivateAddGamepadMapping(full, kGamepadPriorityDefault, &item);
    VYN_free(full);
    return item;
}

// Writes one binding as "element:source," at the end of buffer. A kind that is not a button, hat
// or axis adds nothing, so an unbound element is simply missing from the text. The append is cut
// off at size rather than overrunning the buffer.
void AppendField(char *buffer, size_t size, const char *element, const VYN_DriverInputBinding &binding)
{
    char field[48];
    switch (binding.kind) {
    case VYN_DRIVER_BINDING_BUTTON:
        VYN_snprintf(field, sizeof(field), "%s:b%u,", element, unsigned(binding.target));
        break;
    case VYN_DRIVER_BINDING_HAT:
        // A hat target packs the hat index in the high four bits and the direction mask in the low
        // four: 0x12 gives "h1.2".
        VYN_snprintf(field, sizeof(field), "%s:h%i.%i,", element, int(binding.target >> 4), int(binding.target & 0x0F));
        break;
    case VYN_DRIVER_BINDING_AXIS:
        // The sign before the axis selects one half and a trailing "~" reverses it, so axis 4 with
        // the positive half and reversal gives "+a4~". If both half flags are set, the positive
        // one wins.
        VYN_snprintf(field, sizeof(field), "%s:%sa%u%s,", element,
                     binding.half_axis_positive ? "+" : (binding.half_axis_negative ? "-" : ""),
                     unsigned(binding.target), binding.axis_reversed ? "~" : "");
        break;
    default:
        return;
    }
    VYN_strlcat(buffer, field, size);
}

} // namespace

// Turns a driver's binding table into mapping text that the caller must free. The name is cut to
// 127 bytes and its commas become spaces, since a comma would end the name field early; a null
// name gives an empty field. With the name "Pad,X" and button 0 on south, the text starts
// "none,Pad X,a:b0,".
char *VYN_CreateDriverGamepadMappingText(const char *name, const VYN_DriverGamepadMapping *mapping)
{
    char clean[128];
    VYN_strlcpy(clean, name ? name : "", sizeof(clean));
    for (char *p = clean; *p; ++p) {
        if (*p == ',') {
            *p = ' ';
        }
    }
    char buffer[1024];
    VYN_snprintf(buffer, sizeof(buffer), "none,%s,", clean);
    // The order of the written fields.
    static const VYN_GamepadButton kButtons[] = {
        VYN_GAMEPAD_BUTTON_SOUTH,         VYN_GAMEPAD_BUTTON_EAST,          VYN_GAMEPAD_BUTTON_WEST,
        VYN_GAMEPAD_BUTTON_NORTH,         VYN_GAMEPAD_BUTTON_BACK,          VYN_GAMEPAD_BUTTON_GUIDE,
        VYN_GAMEPAD_BUTTON_START,         VYN_GAMEPAD_BUTTON_LEFT_STICK,    VYN_GAMEPAD_BUTTON_RIGHT_STICK,
        VYN_GAMEPAD_BUTTON_LEFT_SHOULDER, VYN_GAMEPAD_BUTTON_RIGHT_SHOULDER, VYN_GAMEPAD_BUTTON_DPAD_UP,
        VYN_GAMEPAD_BUTTON_DPAD_DOWN,     VYN_GAMEPAD_BUTTON_DPAD_LEFT,     VYN_GAMEPAD_BUTTON_DPAD_RIGHT,
        VYN_GAMEPAD_BUTTON_MISC1,         VYN_GAMEPAD_BUTTON_MISC2,         VYN_GAMEPAD_BUTTON_MISC3,
        VYN_GAMEPAD_BUTTON_MISC4,         VYN_GAMEPAD_BUTTON_MISC5,         VYN_GAMEPAD_BUTTON_MISC6,
        VYN_GAMEPAD_BUTTON_RIGHT_PADDLE1, VYN_GAMEPAD_BUTTON_LEFT_PADDLE1,  VYN_GAMEPAD_BUTTON_RIGHT_PADDLE2,
        VYN_GAMEPAD_BUTTON_LEFT_PADDLE2,
    };
    // The enum value indexes the driver's table, while the array only sets the order of the
    // output; the two orders differ.
    for (VYN_GamepadButton button : kButtons) {
        AppendField(buffer, sizeof(buffer), VYN_GetGamepadStringForButton(button), mapping->buttons[button]);
    }
    for (int axis = 0; axis < VYN_GAMEPAD_AXIS_COUNT; ++axis) {
        AppendField(buffer, sizeof(buffer), VYN_GetGamepadStringForAxis(VYN_GamepadAxis(axis)), mapping->axes[axis]);
    }
    // The touchpad button is left out of kButtons and written here, after the axes.
    AppendField(buffer, sizeof(buffer), "touchpad", mapping->buttons[VYN_GAMEPAD_BUTTON_TOUCHPAD]);
    return VYN_strdup(buffer);
}

// Tries the strictest match first, so an entry for exactly this device beats a general one. The
// two flags are version match and CRC match: both, then version only, then, for real vendor and
// product numbers, CRC only and finally neither. With create false the database is not changed.
// The result may still be null when there is no default entry, and the returned entry belongs to
// the database.
GamepadMappingItem *VYN_GetGamepadMappingForDevice(VYN_JoystickID instance_id, bool create)
{
    const VYN_GUID guid = VYN_GetJoystickGUIDForID(instance_id);
    const char *name = VYN_GetJoystickNameForID(instance_id);
    GamepadMappingItem *item = VYN_FindGamepadMapping(guid, true, true);
    if (!item) {
        item = VYN_FindGamepadMapping(guid, true, false);
    }
    if (!item && HasRealVIDPID(guid)) {
        item = VYN_FindGamepadMapping(guid, false, true);
        if (!item) {
            item = VYN_FindGamepadMapping(guid, false, false);
        }
    }
    // Automatic and driver mappings become database entries, made only when asked to.
    if (!item && create) {
        item = AutomaticMapping(guid, name);
    }
    if (!item && create) {
        item = DriverMapping(instance_id, guid, name);
    }
    if (!item) {
        // Comes last because a default entry fits any device and would otherwise hide the
        // automatic and driver mappings.
        item = VYN_GetDefaultGamepadMapping();
    }
    return item;
}

// Keeps a copy of the name so that it can still be reported after the device has gone. A null name
// is ignored, and an unchanged name keeps its storage. The new copy is made before the old one is
// freed, so a failed allocation leaves the previous name in place.
void VYN_RememberGamepadName(VYN_JoystickID instance_id, const char *name)
{
    CacheEntry *entry = name ? FindCache(instance_id, true) : nullptr;
    if (entry && (!entry->name || VYN_strcmp(entry->name, name) != 0)) {
        char *copy = VYN_strdup(name);
        if (copy) {
            VYN_free(entry->name);
            entry->name = copy;
        }
    }
}

// Overwrites the stored answer for the id. If no entry can be allocated the answer is just not
// cached, and the next query searches again.
void VYN_SetGamepadCacheEntry(VYN_JoystickID instance_id, bool is_gamepad)
{
    if (CacheEntry *entry = FindCache(instance_id, true)) {
        entry->answered = true;
        entry->is_gamepad = is_gamepad;
    }
}

// Resets the capacity along with the pointer, so the cache can be filled again afterwards.
void VYN_ForgetGamepadCache(void)
{
    for (int i = 0; i < g_cache_count; ++i) {
        VYN_free(g_cache[i].name);
    }
    VYN_free(g_cache);
    g_cache = nullptr;
    g_cache_count = g_cache_capacity = 0;
}

// Answers from the cache when it can, and negative answers are cached too. An entry may exist
// without an answer, when only a name was remembered, hence the test of answered. The first query
// for an id can add a mapping to the database.
bool VYN_IsGamepadJoystick(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    if (const CacheEntry *entry = FindCache(instance_id, false)) {
        if (entry->answered) {
            return entry->is_gamepad;
        }
    }
    const bool is_gamepad = VYN_GetGamepadMappingForDevice(instance_id, true) != nullptr;
    VYN_SetGamepadCacheEntry(instance_id, is_gamepad);
    return is_gamepad;
}

bool VYN_IsGamepad(VYN_JoystickID instance_id)
{
    return VYN_IsGamepadJoystick(instance_id);
}

bool VYN_HasGamepad(void)
{
    int count = 0;
    VYN_JoystickID *ids = VYN_GetGamepads(&count);
    VYN_free(ids);
    return count > 0;
}

// Filters the joystick list in place and returns it; the caller frees it. Since n never passes i,
// no unread id is overwritten: ids 3, 5, 7 with 5 rejected become 3, 7, 0. With no gamepads the
// list is still returned, holding only the terminator, and a failed joystick list gives null and a
// count of 0.
VYN_JoystickID *VYN_GetGamepads(int *count)
{
    VYN_JoystickLockGuard lock;
    int total = 0;
    VYN_JoystickID *ids = VYN_GetJoysticks(&total);
    int n = 0;
    if (ids) {
        for (int i = 0; i < total; ++i) {
            if (VYN_IsGamepadJoystick(ids[i])) {
                ids[n++] = ids[i];
            }
        }
        // If every joystick is a gamepad, n equals total, so this relies on the joystick list
        // having a terminator slot of its own.
        ids[n] = 0;
    }
    if (count) {
        *count = n;
    }
    return ids;
}

// Refreshes the remembered name while the device is known to a driver, and otherwise falls back on
// the one stored earlier. A mapping named "*" has no name of its own, so the joystick's name is
// used.
const char *VYN_GetGamepadNameForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    CacheEntry *entry = FindCache(instance_id, false);
    const JoystickDriver *driver = nullptr;
    int index = 0;
    if (VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index)) {
        GamepadMappingItem *item = VYN_GetGamepadMappingForDevice(instance_id, true);
        if (item) {
            const char *name = VYN_strcmp(item->name, "*") == 0 ? VYN_GetJoystickNameForID(instance_id) : item->name;
            VYN_RememberGamepadName(instance_id, name);
            // Remembering the name may have moved the cache array, so the entry is looked up
            // again.
            entry = FindCache(instance_id, false);
        }
    }
    if (entry && entry->name) {
        // A later rename or cache reset frees the cached string, so its own pointer is not handed
        // out.
        return VYN_InternThreadString(entry->name);
    }
    VYN_SetError("Gamepad %u not found", unsigned(instance_id));
    return nullptr;
}

// This and the getters that follow, down to the product version, pass the id straight on without
// checking that it is a gamepad.
const char *VYN_GetGamepadPathForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickPathForID(instance_id);
}

int VYN_GetGamepadPlayerIndexForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickPlayerIndexForID(instance_id);
}

VYN_GUID VYN_GetGamepadGUIDForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickGUIDForID(instance_id);
}

uint16_t VYN_GetGamepadVendorForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickVendorForID(instance_id);
}

uint16_t VYN_GetGamepadProductForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickProductForID(instance_id);
}

uint16_t VYN_GetGamepadProductVersionForID(VYN_JoystickID instance_id)
{
    return VYN_GetJoystickProductVersionForID(instance_id);
}

// Works out the type from the device alone, ignoring mappings. A known type from Steam's
// information wins; otherwise it is guessed from vendor, product and name, and only a "standard"
// guess is refined by the GUID signature. Takes no lock itself, so the caller must hold it.
VYN_GamepadType VYN_GetRealGamepadTypeForJoystickID(VYN_JoystickID instance_id)
{
    if (const VYN_SteamVirtualGamepadInfo *info = VYN_GetJoystickSteamInfoForID(instance_id)) {
        if (info->type != VYN_GAMEPAD_TYPE_UNKNOWN) {
            return VYN_GamepadType(info->type);
        }
    }
    const VYN_GUID guid = VYN_GetJoystickGUIDForID(instance_id);
    uint16_t vendor = 0, product = 0;
    VYN_GetJoystickGUIDInfo(guid, &vendor, &product, nullptr, nullptr);
    const char *name = VYN_GetJoystickNameForID(instance_id);
    VYN_GamepadType type = VYN_GamepadType(VYN_GuessGamepadTypeFromVIDPID(vendor, product, name, true));
    if (type == VYN_GAMEPAD_TYPE_STANDARD) {
        if (VYN_GetJoystickGUIDSignature(guid) == 'x') {
            type = VYN_GAMEPAD_TYPE_XBOXONE;
        }
        // HID-driver devices would ask their driver here; the HID framework names no type yet.
    }
    return type;
}

VYN_GamepadType VYN_GetRealGamepadTypeForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    return VYN_GetRealGamepadTypeForJoystickID(instance_id);
}

// A type named in the mapping text overrides the one detected from the device.
VYN_GamepadType VYN_GetGamepadTypeForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    if (GamepadMappingItem *item = VYN_GetGamepadMappingForDevice(instance_id, true)) {
        const VYN_GamepadType type = VYN_GetMappingGamepadType(item->mapping);
        if (type != VYN_GAMEPAD_TYPE_UNKNOWN) {
            return type;
        }
    }
    return VYN_GetRealGamepadTypeForJoystickID(instance_id);
}

char *VYN_GetGamepadMappingForID(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    GamepadMappingItem *item = VYN_GetGamepadMappingForDevice(instance_id, true);
    if (!item) {
        VYN_SetError("Mapping not available");
        return nullptr;
    }
    VYN_GUID guid = VYN_GetJoystickGUIDForID(instance_id);
    // The default entry's GUID does not identify this device, so the device's own is used for it.
    // Other entries keep theirs, which may differ from the device's in CRC or version.
    if (item != VYN_GetDefaultGamepadMapping()) {
        guid = item->guid;
    }
    return VYN_CreateGamepadMappingString(item, guid);
}

// Stores a mapping for the device's GUID with API priority, so it applies to every device with a
// matching GUID and not just this id. A null mapping becomes "*,*,", which is stored as the GUID
// followed by ",*,".
bool VYN_SetGamepadMapping(VYN_JoystickID instance_id, const char *mapping)
{
    VYN_JoystickLockGuard lock;
    VYN_GUID guid = VYN_GetJoystickGUIDForID(instance_id);
    bool zero = true;
    // An all-zero GUID is taken to mean that the id names no device.
    for (uint8_t byte : guid.data) {
        zero = zero && byte == 0;
    }
    if (zero) {
        return VYN_SetInvalidParamError("instance_id");
    }
    if (!mapping) {
        mapping = "*,*,";
    }
    // The GUID field of the given text is replaced by the device's.
    const char *comma = VYN_strchr(mapping, ',');
    char guid_text[33];
    VYN_GUIDToString(guid, guid_text, sizeof(guid_text));
    char *text = nullptr;
    VYN_asprintf(&text, "%s%s", guid_text, comma ? comma : ",");
    if (!text) {
        return false;
    }
    const int result = VYN_PrivateAddGamepadMapping(text, kGamepadPriorityAPI, nullptr);
    VYN_free(text);
    // Both 1 (added) and 0 (updated or skipped) count as success; only -1 is a failure.
    return result >= 0;
}

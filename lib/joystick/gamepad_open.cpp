// Open gamepads: opening and closing, applying a mapping (name, type, face style, bindings),
// the gamepad subsystem's start and stop, and the mapping database's lifetime with the
// joystick subsystem.
#include "VYN_internal.h"

#include "core/error_internal.h"
#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

// Keeps the linked list of open gamepads and ties it to the mapping database and the event watch.
// VYN_OpenGamepad finds a mapping, opens the joystick, applies the mapping and links the record;
// later opens of the same id only add a reference, which VYN_CloseGamepad takes away. The database
// flag and the subsystem flag are separate, so gamepads can be opened while the subsystem is
// inactive. The list and both flags are guarded by the joystick lock, which the helpers without a
// lock guard expect to be held.
VYN_Gamepad *g_gamepads = nullptr;
bool g_subsystem_active = false;
bool g_mappings_loaded = false;

// Frees only the record and its arrays; the caller closes the joystick and unlinks the record.
// Works on a half-built record too, because the record is zero-allocated.
void FreeGamepad(VYN_Gamepad *gamepad)
{
    VYN_free(gamepad->name);
    VYN_free(gamepad->bindings);
    VYN_free(gamepad->last_match_axis);
    VYN_free(gamepad->last_hat_mask);
    VYN_free(gamepad);
}

} // namespace

VYN_Gamepad *VYN_GetOpenGamepads(void)
{
    return g_gamepads;
}

// Reads each record's joystick, so it must not be called once those joysticks have been freed.
VYN_Gamepad *VYN_FindOpenGamepad(VYN_JoystickID instance_id)
{
    for (VYN_Gamepad *gamepad = g_gamepads; gamepad; gamepad = gamepad->next) {
        if (gamepad->joystick->instance_id == instance_id) {
            return gamepad;
        }
    }
    return nullptr;
}

bool VYN_GamepadSubsystemActive(void)
{
    return g_subsystem_active;
}

VYN_GamepadType VYN_GetMappingGamepadType(const char *mapping)
{
    char value[32];
    if (mapping && VYN_GetMappingField(mapping, "type:", value, sizeof(value))) {
        return VYN_GetGamepadTypeFromString(value);
    }
    return VYN_GAMEPAD_TYPE_UNKNOWN;
}

// Finds the key at the start of a field and copies its value up to the next comma or the end of
// the text. A value too long for buffer is cut, and the result is still true.
bool VYN_GetMappingField(const char *mapping, const char *key, char *buffer, size_t size)
{
    const size_t key_len = VYN_strlen(key);
    for (const char *p = VYN_strstr(mapping, key); p; p = VYN_strstr(p + 1, key)) {
        // Only a whole field counts ("type:" is not the end of another name).
        if (p != mapping && p[-1] != ',' && p[-1] != ' ') {
            continue;
        }
        const char *value = p + key_len;
        const char *end = VYN_strchr(value, ',');
        const size_t len = end ? size_t(end - value) : VYN_strlen(value);
        // The limit counts the terminator: for "type:ps4,a:b0" len is 3, so at most 4 bytes are
        // written and buffer holds "ps4".
        VYN_strlcpy(buffer, value, VYN_min(size, len + 1));
        return true;
    }
    return false;
}

// Points an open gamepad at a mapping and derives its name, type, face style and bindings from it.
// The type must be settled before the face style, which may depend on it. If the name cannot be
// copied, the old one stays.
bool VYN_ApplyGamepadMapping(VYN_Gamepad *gamepad, GamepadMappingItem *mapping)
{
    VYN_Joystick *joystick = gamepad->joystick;
    gamepad->mapping = mapping;
    const char *name = VYN_strcmp(mapping->name, "*") == 0 ? joystick->name : mapping->name;
    char *copy = VYN_strdup(name ? name : "");
    if (copy) {
        VYN_free(gamepad->name);
        gamepad->name = copy;
        VYN_RememberGamepadName(joystick->instance_id, copy);
    }
    gamepad->type = VYN_GetMappingGamepadType(mapping->mapping);
    if (gamepad->type == VYN_GAMEPAD_TYPE_UNKNOWN) {
        gamepad->type = VYN_GetRealGamepadTypeForJoystickID(joystick->instance_id);
    }
    char face[16];
    // The first match decides: a "face:" field, then the GameCube label hint, then the button
    // label hint, then the type.
    if (VYN_GetMappingField(mapping->mapping, "face:", face, sizeof(face))) {
        static const char *const kFaces[] = { "", "abxy", "axby", "bayx", "sony" };
        gamepad->face_style = kFaceNone;
        // The index is the GamepadFaceStyle value, so "bayx" gives 3. Slot 0 is a filler, and an
        // unrecognised word leaves kFaceNone, whose labels are all unknown.
        for (int i = 1; i <= 4; ++i) {
            if (VYN_strcasecmp(face, kFaces[i]) == 0) {
                gamepad->face_style = GamepadFaceStyle(i);
            }
        }
    } else if (VYN_strstr(mapping->mapping, "VYN_GAMECONTROLLER_USE_GAMECUBE_LABELS")) {
        gamepad->face_style = kFaceAXBY;
    } else if (VYN_strstr(mapping->mapping, "VYN_GAMECONTROLLER_USE_BUTTON_LABELS")) {
        gamepad->face_style = kFaceBAYX;
    } else {
        gamepad->face_style = GamepadFaceStyle(VYN_GetGamepadFaceStyleForType(gamepad->type));
    }
    // The remembered matches point at bindings of the previous mapping, so they are cleared before
    // the new ones are parsed.
    for (int i = 0; i < joystick->naxes; ++i) {
        gamepad->last_match_axis[i] = nullptr;
    }
    return VYN_ParseGamepadBindings(gamepad, mapping->mapping);
}

VYN_Gamepad *VYN_OpenGamepad(VYN_JoystickID instance_id)
{
    VYN_JoystickLockGuard lock;
    if (VYN_Gamepad *open = VYN_FindOpenGamepad(instance_id)) {
        ++open->ref_count;
        return open;
    }
    // Looked up before the joystick is opened, so a device without a mapping fails with nothing to
    // undo.
    GamepadMappingItem *mapping = VYN_GetGamepadMappingForDevice(instance_id, true);
    if (!mapping) {
        VYN_SetError("Couldn't find mapping for device (%u)", unsigned(instance_id));
        return nullptr;
    }
    VYN_Gamepad *gamepad = static_cast<VYN_Gamepad *>(VYN_calloc(1, sizeof(VYN_Gamepad)));
    if (!gamepad) {
        return nullptr;
    }
    gamepad->joystick = VYN_OpenJoystick(instance_id);
    if (!gamepad->joystick) {
        VYN_free(gamepad);
        return nullptr;
    }
    VYN_Joystick *joystick = gamepad->joystick;
    if (joystick->naxes > 0) {
        gamepad->last_match_axis =
            static_cast<VYN_GamepadBinding **>(VYN_calloc(size_t(joystick->naxes), sizeof(VYN_GamepadBinding *)));
    }
    if (joystick->nhats > 0) {
        gamepad->last_hat_mask = static_cast<uint8_t *>(VYN_calloc(size_t(joystick->nhats), sizeof(uint8_t)));
    }
    // A null array is an error only when the joystick has axes or hats. The record is not yet
    // registered or linked, so closing the joystick and freeing the memory undoes everything.
    if ((joystick->naxes > 0 && !gamepad->last_match_axis) || (joystick->nhats > 0 && !gamepad->last_hat_mask) ||
        !VYN_ApplyGamepadMapping(gamepad, mapping)) {
        VYN_CloseJoystick(joystick);
        FreeGamepad(gamepad);
        return nullptr;
    }
    gamepad->ref_count = 1;
    VYN_RegisterObject(gamepad, VYN_OBJECT_GAMEPAD, true);
    gamepad->next = g_gamepads;
    g_gamepads = gamepad;
    return gamepad;
}

// Ignores pointers that are not registered gamepads. Only the last reference closes the joystick,
// which the record opened once however often it was shared.
void VYN_CloseGamepad(VYN_Gamepad *gamepad)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_ObjectValid(gamepad, VYN_OBJECT_GAMEPAD)) {
        return;
    }
    if (--gamepad->ref_count > 0) {
        return;
    }
    VYN_CloseJoystick(gamepad->joystick);
    for (VYN_Gamepad **link = &g_gamepads; *link; link = &(*link)->next) {
        if (*link == gamepad) {
            *link = gamepad->next;
            break;
        }
    }
    VYN_RegisterObject(gamepad, VYN_OBJECT_GAMEPAD, false);
    FreeGamepad(gamepad);
}

bool VYN_InitGamepadMappings(void)
{
    VYN_JoystickLockGuard lock;
    if (g_mappings_loaded) {
        return true;
    }
    // Set before loading, so a nested call during the load returns at once instead of loading
    // again.
    g_mappings_loaded = true;
    VYN_LoadGamepadMappingSources();
    return true;
}

void VYN_QuitGamepadMappings(void)
{
    VYN_JoystickLockGuard lock;
    // Gamepads opened without the gamepad subsystem outlive their joysticks, which the
    // joystick shutdown has closed by now: only the gamepad records are left to free.
    while (VYN_Gamepad *gamepad = g_gamepads) {
        g_gamepads = gamepad->next;
        VYN_RegisterObject(gamepad, VYN_OBJECT_GAMEPAD, false);
        FreeGamepad(gamepad);
    }
    // The gamepad records go first because their mapping pointers lead into this database. The
    // flag is cleared last, and the next start loads everything again.
    VYN_FreeGamepadMappingDatabase();
    VYN_ForgetGamepadMappingBatch();
    VYN_ForgetGamepadCache();
    g_mappings_loaded = false;
}

// Rebuilds the database while gamepads stay open. The batch spans both the freeing and the
// loading, so it ends with the new entries in place.
bool VYN_ReloadGamepadMappings(void)
{
    VYN_JoystickLockGuard lock;
    VYN_BeginGamepadMappingBatch();
    for (VYN_Gamepad *gamepad = g_gamepads; gamepad; gamepad = gamepad->next) {
        // Noted while the entry still exists; the pointer is then cleared so that no gamepad
        // refers to a freed entry.
        VYN_NoteGamepadMappingChanged(gamepad->mapping);
        gamepad->mapping = nullptr;
    }
    VYN_FreeGamepadMappingDatabase();
    VYN_FreeVIDPIDClassLists();
    VYN_LoadVIDPIDClassLists();
    VYN_LoadGamepadMappingSources();
    VYN_EndGamepadMappingBatch();
    return true;
}

// Starts the subsystem once and announces gamepads that are already connected. A failed event
// watch leaves it inactive, so the call can be repeated.
bool VYN_InitGamepads(void)
{
    VYN_JoystickLockGuard lock;
    if (g_subsystem_active) {
        return true;
    }
    if (!VYN_AddEventWatch(VYN_GamepadEventWatcher, nullptr)) {
        return false;
    }
    g_subsystem_active = true;
    int count = 0;
    if (VYN_JoystickID *ids = VYN_GetJoysticks(&count)) {
        for (int i = 0; i < count; ++i) {
            if (VYN_IsGamepadJoystick(ids[i])) {
                VYN_PrivateGamepadAdded(ids[i]);
            }
        }
        VYN_free(ids);
    }
    return true;
}

void VYN_QuitGamepads(void)
{
    VYN_JoystickLockGuard lock;
    if (!g_subsystem_active) {
        return;
    }
    // Removals are announced while the subsystem still counts as active and its event watch is in
    // place.
    int count = 0;
    if (VYN_JoystickID *ids = VYN_GetJoysticks(&count)) {
        for (int i = 0; i < count; ++i) {
            if (VYN_IsGamepadJoystick(ids[i])) {
                VYN_PrivateGamepadRemoved(ids[i]);
            }
        }
        VYN_free(ids);
    }
    g_subsystem_active = false;
    VYN_RemoveEventWatch(VYN_GamepadEventWatcher, nullptr);
    while (g_gamepads) {
        // Forces the next close to be the last, however many references remain. That close unlinks
        // the head, so the loop moves on.
        g_gamepads->ref_count = 1;
        VYN_CloseGamepad(g_gamepads);
    }
}

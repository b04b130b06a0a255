// The gamepad layer's internal pieces: the mapping database, batches of mapping changes,
// automatic mappings and the open gamepad record. Everything runs under the joystick lock.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_gamepad.h"
#include "joystick/joystick_driver.h"

// One database entry. The GUID has its name-CRC bytes cleared; a CRC lives in the mapping
// text as a "crc:" field.
struct GamepadMappingItem {
    VYN_GUID guid;
    char *name;
    char *mapping;
    int priority; // 0 built-in, 1 API, 2 user
    uint64_t key; // GUID bytes without CRC and version folded together: a quick first test
    GamepadMappingItem *next;
    GamepadMappingItem *next_same_key; // the next entry with this key (gamepad_mapping_index.h)
};

enum : int { kGamepadPriorityDefault = 0, kGamepadPriorityAPI = 1, kGamepadPriorityUser = 2 };

enum GamepadFaceStyle : int { kFaceNone = 0, kFaceABXY = 1, kFaceAXBY = 2, kFaceBAYX = 3, kFaceSony = 4 };

struct VYN_Gamepad {
    VYN_Joystick *joystick;
    int ref_count;
    char *name; // owned copy: the mapping's name, or the joystick name for "*"
    VYN_GamepadType type;
    GamepadFaceStyle face_style;
    GamepadMappingItem *mapping;
    int num_bindings;
    VYN_GamepadBinding *bindings;
    VYN_GamepadBinding **last_match_axis; // per joystick axis
    uint8_t *last_hat_mask;               // per joystick hat
    uint64_t guide_button_down;           // ms
    VYN_Gamepad *next;
};

// Database (gamepad_database.cpp).
// Adds one mapping string; 1 added, 0 updated or skipped by a condition, -1 error.
int VYN_PrivateAddGamepadMapping(const char *text, int priority, GamepadMappingItem **item_out);
GamepadMappingItem *VYN_FindGamepadMapping(VYN_GUID guid, bool match_version, bool exact_crc);
GamepadMappingItem *VYN_GetDefaultGamepadMapping(void);
GamepadMappingItem *VYN_GetGamepadMappingList(void);
bool VYN_IsGamepadMappingInDatabase(const GamepadMappingItem *item);
void VYN_FreeGamepadMappingDatabase(void);
// "guid,name,mapping" with the platform field; VYN_malloc'd.
char *VYN_CreateGamepadMappingString(const GamepadMappingItem *item, VYN_GUID guid);
// Loads built-ins, the file and hint lines (start-up and reload).
void VYN_LoadGamepadMappingSources(void);
// The built-in entries (gamepad_builtin_mappings.cpp).
const char *const *VYN_GetBuiltinGamepadMappings(int *count);

// Lookup for a device (gamepad_lookup.cpp); `create` allows adding its automatic or driver
// mapping to the database when no entry matches.
GamepadMappingItem *VYN_GetGamepadMappingForDevice(VYN_JoystickID instance_id, bool create);
// The automatic mapping body for a device kind ("none,*,<body>"), or NULL; VYN_malloc'd.
char *VYN_CreateAutomaticGamepadMappingText(VYN_GUID guid, const char *name);
// The driver's own mapping as a mapping text ("none,<name>,<fields>"); VYN_malloc'd.
char *VYN_CreateDriverGamepadMappingText(const char *name, const VYN_DriverGamepadMapping *mapping);

// Caches by instance id (gamepad_lookup.cpp).
void VYN_SetGamepadCacheEntry(VYN_JoystickID instance_id, bool is_gamepad);
void VYN_ForgetGamepadCache(void);
void VYN_RememberGamepadName(VYN_JoystickID instance_id, const char *name);

// Batches (gamepad_batch.cpp).
void VYN_BeginGamepadMappingBatch(void);
void VYN_EndGamepadMappingBatch(void);
void VYN_NoteGamepadMappingChanged(GamepadMappingItem *item);
void VYN_ForgetGamepadMappingBatch(void);

// Open gamepads (gamepad_open.cpp).
VYN_Gamepad *VYN_GetOpenGamepads(void);
VYN_Gamepad *VYN_FindOpenGamepad(VYN_JoystickID instance_id);
bool VYN_ApplyGamepadMapping(VYN_Gamepad *gamepad, GamepadMappingItem *mapping);
bool VYN_GamepadSubsystemActive(void);
// Parses the bindings of a mapping body for a joystick (gamepad_bindings.cpp).
bool VYN_ParseGamepadBindings(VYN_Gamepad *gamepad, const char *mapping);
int16_t VYN_ReadGamepadAxis(VYN_Gamepad *gamepad, VYN_GamepadAxis axis);
bool VYN_ReadGamepadButton(VYN_Gamepad *gamepad, VYN_GamepadButton button);

// Events (gamepad_events.cpp).
bool VYNCALL VYN_GamepadEventWatcher(void *userdata, VYN_Event *event);
void VYN_SendGamepadAxis(uint64_t timestamp, VYN_Gamepad *gamepad, VYN_GamepadAxis axis, int16_t value);
void VYN_SendGamepadButton(uint64_t timestamp, VYN_Gamepad *gamepad, VYN_GamepadButton button, bool down);

// Gamepad type from a mapping's "type:" field, or UNKNOWN.
VYN_GamepadType VYN_GetMappingGamepadType(const char *mapping);
VYN_GamepadType VYN_GetRealGamepadTypeForJoystickID(VYN_JoystickID instance_id);
// Field value after "key" (e.g. "type:") copied into buffer; false when absent.
bool VYN_GetMappingField(const char *mapping, const char *key, char *buffer, size_t size);

// Face styles (gamepad_names.cpp).
VYN_GamepadButtonLabel VYN_GetGamepadButtonLabelForFaceStyle(int face_style, VYN_GamepadButton button);
int VYN_GetGamepadFaceStyleForType(VYN_GamepadType type);
// The name an automatic mapping carries ("*" for most).
const char *VYN_GetAutomaticGamepadMappingName(VYN_GUID guid);
// Axis binding arithmetic (gamepad_bindings.cpp).
int VYN_ScaleGamepadAxis(const VYN_GamepadBinding &binding, int value);
bool VYN_GamepadAxisPastMiddle(const VYN_GamepadBinding &binding, int value);
bool VYN_GamepadAxisInInputRange(const VYN_GamepadBinding &binding, int value);

// The gamepad subsystem (the gamepad bit of VYN_InitFlags).
bool VYN_InitGamepads(void);
void VYN_QuitGamepads(void);

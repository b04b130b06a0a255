// Failure conventions, the object registry and per-thread string copies.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Kinds of the object registry; the printed names come with the leak report.
typedef enum VYN_ObjectType {
    VYN_OBJECT_INVALID = 0,
    VYN_OBJECT_WINDOW = 1,
    VYN_OBJECT_RENDERER = 2,
    VYN_OBJECT_TEXTURE = 3,
    VYN_OBJECT_JOYSTICK = 4,
    VYN_OBJECT_GAMEPAD = 5,
    VYN_OBJECT_HAPTIC = 6,
    VYN_OBJECT_SENSOR = 7,
    VYN_OBJECT_HIDAPI_DEVICE = 8,
    VYN_OBJECT_HIDAPI_JOYSTICK = 9,
    VYN_OBJECT_THREAD = 10,
    VYN_OBJECT_TRAY = 11
} VYN_ObjectType;

// "Parameter '%s' is invalid"; returns false.
bool VYN_SetInvalidParamError(const char *param);
// "That operation is not supported"; returns false.
bool VYN_SetUnsupportedError(void);

bool VYN_RegisterObject(void *object, VYN_ObjectType type, bool valid);
bool VYN_IsObjectRegistered(void *object, VYN_ObjectType type);
// Handle validation at the top of public functions: false for NULL, and with full checks
// on (the default) false when the object is not registered with exactly this kind.
bool VYN_ObjectValid(void *object, VYN_ObjectType type);
int VYN_ListObjects(VYN_ObjectType type, void **objects, int count);
// Logs every object still registered as leaked, then frees the registry.
void VYN_QuitObjectRegistry(void);

uint32_t VYN_NextObjectID(void);
void VYN_LogBackendChoice(const char *kind, const char *name);
const char *VYN_InternThreadString(const char *text);

// Replaces the platform allocator behind error records created from now on (NULL restores
// the platform's own); lets tests make record allocation fail.
void VYN_SetErrorRecordAllocator(VYN_realloc_func realloc_func, VYN_free_func free_func);

#include "VYN_end_code.h"

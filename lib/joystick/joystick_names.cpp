// The last known name of every device seen since start-up, so that a device that went away
// can still be named (for example while its removal event is handled).
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

VYN_HashTable *g_names = nullptr;

const void *Key(VYN_JoystickID instance_id)
{
    return reinterpret_cast<const void *>(uintptr_t(instance_id));
}

} // namespace

bool VYN_InitJoystickNames(void)
{
    if (!g_names) {
        g_names = HashTable_Create(16, false, HashTable_HashID, HashTable_MatchID, HashTable_DestroyValue, nullptr);
    }
    return g_names != nullptr;
}

void VYN_QuitJoystickNames(void)
{
    HashTable_Destroy(g_names);
    g_names = nullptr;
}

void VYN_RememberJoystickName(VYN_JoystickID instance_id, const char *name)
{
    if (!g_names || !name) {
        return;
    }
    const void *old = nullptr;
    if (HashTable_Find(g_names, Key(instance_id), &old) && VYN_strcmp(static_cast<const char *>(old), name) == 0) {
        return;
    }
    if (char *copy = VYN_strdup(name)) {
        if (!HashTable_Insert(g_names, Key(instance_id), copy, true)) {
            VYN_free(copy);
        }
    }
}

const char *VYN_GetRememberedJoystickName(VYN_JoystickID instance_id)
{
    const void *name = nullptr;
    if (g_names && HashTable_Find(g_names, Key(instance_id), &name)) {
        return static_cast<const char *>(name);
    }
    return nullptr;
}

// Steam's description of its virtual gamepads: a text file named by the environment
// variable "SteamVirtualGamepadInfo" with one "[slot N]" section per virtual pad (name,
// VID, PID, type, handle). Re-read from the update loop when it changed, at most every 3 s.
// Slot numbers come from the file, so slots are kept in a list and found by search.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"
#include "joystick/joystick_internal.h"

namespace {

// Owns the array and the name string of each used slot. Copying the struct copies only the
// pointers, so just one copy may be passed to FreeSlots.
struct SlotList {
    VYN_SteamVirtualGamepadInfo *slots = nullptr;
    int count = 0;
    int capacity = 0;
};

// Null means that no info file is in use, and updates then return at once. This and the three
// variables below are accessed under the joystick lock.
char *g_path = nullptr;
// Tick count of the last check in milliseconds; 0 means that no check has been made yet.
uint64_t g_last_check = 0;
VYN_Time g_last_modified = 0;
SlotList g_table;

// Leaves the table empty with null pointers, so a second call finds nothing to free.
void FreeSlots(SlotList &table)
{
    for (int i = 0; i < table.count; ++i) {
        VYN_free(table.slots[i].name);
    }
    VYN_free(table.slots);
    table = SlotList{};
}

// The result points into the array and becomes invalid when Store grows the table or FreeSlots
// releases it.
const VYN_SteamVirtualGamepadInfo *Find(const SlotList &table, int slot)
{
    for (int i = 0; i < table.count; ++i) {
        if (table.slots[i].slot == slot) {
            return &table.slots[i];
        }
    }
    return nullptr;
}

// Takes ownership of info.name; the first section for a slot number wins.
void Store(SlotList &table, VYN_SteamVirtualGamepadInfo &info)
{
    // Rejected sections still have their name freed here, because the caller has handed it over.
    if (info.slot < 0 || Find(table, info.slot)) {
        VYN_free(info.name);
        info.name = nullptr;
        return;
    }
    if (table.count == table.capacity) {
        const int capacity = table.capacity ? table.capacity * 2 : 4;
        void *grown = VYN_realloc(table.slots, size_t(capacity) * sizeof(VYN_SteamVirtualGamepadInfo));
        // A failed realloc leaves the old array intact, so only this section is lost and the
        // earlier slots stay usable.
        if (!grown) {
            VYN_free(info.name);
            info.name = nullptr;
            return;
        }
        table.slots = static_cast<VYN_SteamVirtualGamepadInfo *>(grown);
        table.capacity = capacity;
    }
    table.slots[table.count++] = info;
    // The table now owns the string; clearing the pointer keeps the parser's final free from
    // releasing it a second time.
    info.name = nullptr;
}

// Overwrites info.name without freeing it, since the first call gets uninitialised memory. Later
// calls must therefore come after Store, which leaves the name null.
void ResetSlot(VYN_SteamVirtualGamepadInfo &info, int slot)
{
    VYN_zero(info);
    info.slot = slot;
}

// Splits the line in place at the first '=', so "name=A=B" gives the value "A=B". Blanks around
// the '=' are not trimmed, and unknown keys are skipped.
void ParseLine(char *line, VYN_SteamVirtualGamepadInfo &info)
{
    char *equals = VYN_strchr(line, '=');
    if (!equals) {
        return;
    }
    *equals = '\0';
    const char *key = line;
    const char *value = equals + 1;
    if (VYN_strcmp(key, "name") == 0) {
        // A repeated name key replaces the earlier string, which has to be freed first.
        VYN_free(info.name);
        info.name = VYN_strdup(value);
    } else if (VYN_strcmp(key, "VID") == 0) {
        // Base 0 lets the file write the number in decimal or with a 0x prefix; the cast keeps the
        // low 16 bits.
        info.vendor_id = uint16_t(VYN_strtoul(value, nullptr, 0));
    } else if (VYN_strcmp(key, "PID") == 0) {
        info.product_id = uint16_t(VYN_strtoul(value, nullptr, 0));
    } else if (VYN_strcmp(key, "type") == 0) {
        info.type = int(VYN_GetGamepadTypeFromString(value));
    } else if (VYN_strcmp(key, "handle") == 0) {
        info.handle = VYN_strtoull(value, nullptr, 0);
    }
}

} // namespace

// Parses file contents into a slot table (exposed for tests through the internal header).
void VYN_ParseSteamVirtualGamepadInfo(char *data, VYN_SteamVirtualGamepadInfo **slots_out, int *count_out)
{
    SlotList table;
    VYN_SteamVirtualGamepadInfo info;
    ResetSlot(info, -1);
    // Stays false until the first header, so key lines before any section are dropped.
    bool in_slot = false;
    char *p = data;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
            ++p;
        }
        if (!*p) {
            break;
        }
        char *line = p;
        while (*p && *p != '\r' && *p != '\n') {
            ++p;
        }
        // Cuts the line off for the string functions below, but does not step past the end of the
        // data. With "\r\n" the '\r' is overwritten and the next pass skips the '\n'.
        if (*p) {
            *p++ = '\0';
        }
        int slot = -1;
        if (VYN_sscanf(line, "[slot %d]", &slot) == 1) {
            // A new header is what ends the previous section, so that one must be stored before
            // info is reset.
            if (in_slot) {
                Store(table, info);
            }
            ResetSlot(info, slot);
            in_slot = true;
        } else if (in_slot) {
            ParseLine(line, info);
        }
    }
    // The last section has no header after it and would be lost without this call.
    if (in_slot) {
        Store(table, info);
    }
    VYN_free(info.name);
    *slots_out = table.slots;
    *count_out = table.count;
}

// Holds the joystick lock while calling VYN_UpdateSteamVirtualGamepadInfo, which takes it again,
// so the lock has to be re-entrant.
void VYN_InitSteamVirtualGamepadInfo(void)
{
    VYN_JoystickLockGuard lock;
    if (VYN_GetSandbox() == VYN_SANDBOX_MACOS) {
        return;
    }
    const char *path = VYN_GetEnvironmentVariable(VYN_GetEnvironment(), "SteamVirtualGamepadInfo");
    if (!path || !*path) {
        return;
    }
    VYN_free(g_path);
    g_path = VYN_strdup(path);
    // Clearing both times makes the update below read the file at once, whatever was read before.
    g_last_check = 0;
    g_last_modified = 0;
    VYN_UpdateSteamVirtualGamepadInfo();
}

// Returns true only when a new table was installed. False covers no path, too early, unchanged and
// unreadable alike, and in all those cases the old slots stay.
bool VYN_UpdateSteamVirtualGamepadInfo(void)
{
    VYN_JoystickLockGuard lock;
    if (!g_path) {
        return false;
    }
    const uint64_t now = VYN_GetTicks();
    // With a last check at 10000, calls up to 12999 return here and the one at 13000 looks at the
    // file again.
    if (g_last_check && now < g_last_check + 3000) {
        return false;
    }
    // A tick count of 0 is stored as 1, because 0 stands for "not checked yet".
    g_last_check = now ? now : 1;
    VYN_PathInfo info;
    if (!VYN_GetPathInfo(g_path, &info) || info.modify_time == g_last_modified) {
        return false;
    }
    char *data = static_cast<char *>(VYN_LoadFile(g_path, nullptr));
    if (!data) {
        return false;
    }
    // Recorded only after the load succeeded, so a file that could not be read is tried again at
    // the next check.
    g_last_modified = info.modify_time;
    SlotList table;
    VYN_ParseSteamVirtualGamepadInfo(data, &table.slots, &table.count);
    // The parser reports only pointer and count; using the count as capacity keeps the list
    // consistent without assuming spare room.
    table.capacity = table.count;
    VYN_free(data);
    FreeSlots(g_table);
    g_table = table;
    return true;
}

// The pointer and its name stay valid only until the next successful re-read or the quit call. A
// caller that uses them for longer than the call should hold the joystick lock itself.
const VYN_SteamVirtualGamepadInfo *VYN_GetSteamVirtualGamepadInfo(int slot)
{
    VYN_JoystickLockGuard lock;
    return Find(g_table, slot);
}

// Restores the initial state, so a later init starts afresh.
void VYN_QuitSteamVirtualGamepadInfo(void)
{
    VYN_JoystickLockGuard lock;
    FreeSlots(g_table);
    VYN_free(g_path);
    g_path = nullptr;
    g_last_check = 0;
    g_last_modified = 0;
}

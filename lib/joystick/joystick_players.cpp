// Player slots: slot p holds the instance id of the device playing as player p (0 = free).
// Giving a device a taken slot moves the previous owner to the first free one.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

// Keeps a table from player slot to instance id that grows on demand and is emptied only at
// shutdown. VYN_SetJoystickIDForPlayerIndex does the real work: it makes room, keeps each device
// in one slot, tells the driver and rehouses whoever was displaced. The table has no lock of its
// own and depends on the joystick lock.
VYN_JoystickID *g_players = nullptr;
int g_player_count = 0;

bool Grow(int count)
{
    // A failed realloc leaves the old table and its count untouched.
    auto *grown = static_cast<VYN_JoystickID *>(VYN_realloc(g_players, size_t(count) * sizeof(VYN_JoystickID)));
    if (!grown) {
        return false;
    }
    for (int i = g_player_count; i < count; ++i) {
        grown[i] = 0;
    }
    g_players = grown;
    g_player_count = count;
    return true;
}

} // namespace

int VYN_GetPlayerIndexForJoystickID(VYN_JoystickID instance_id)
{
    if (instance_id == 0) {
        return -1; // 0 marks free slots, it is no device
    }
    for (int i = 0; i < g_player_count; ++i) {
        if (g_players[i] == instance_id) {
            return i;
        }
    }
    return -1;
}

VYN_JoystickID VYN_GetJoystickIDForPlayerIndex(int player_index)
{
    return (player_index >= 0 && player_index < g_player_count) ? g_players[player_index] : 0;
}

int VYN_FindFreePlayerIndex(void)
{
    int i = 0;
    while (i < g_player_count && g_players[i] != 0) {
        ++i;
    }
    return i;
}

void VYN_FreePlayerSlotOf(VYN_JoystickID instance_id)
{
    const int slot = VYN_GetPlayerIndexForJoystickID(instance_id);
    if (slot >= 0) {
        g_players[slot] = 0;
    }
}

// With slots {7, 8, 9}, giving slot 0 to device 9 clears slot 2, writes 9 to slot 0 and moves 7 to
// slot 2: {9, 8, 7}. The nested call targets a free slot, so it displaces nobody and the recursion
// ends. A negative index only takes the device out of its slot.
bool VYN_SetJoystickIDForPlayerIndex(int player_index, VYN_JoystickID instance_id)
{
    VYN_AssertJoysticksLocked();
    // Read before the slot is overwritten, or the displaced device would be lost.
    const VYN_JoystickID previous = VYN_GetJoystickIDForPlayerIndex(player_index);
    if (player_index >= g_player_count && !Grow(player_index + 1)) {
        return false;
    }
    if (player_index >= 0 && g_players[player_index] == instance_id) {
        return true;
    }
    for (int i = 0; i < g_player_count; ++i) {
        if (g_players[i] == instance_id) {
            g_players[i] = 0;
        }
    }
    if (player_index >= 0) {
        g_players[player_index] = instance_id;
    }
    const JoystickDriver *driver = nullptr;
    int index = 0;
    if (VYN_GetDriverAndJoystickIndex(instance_id, &driver, &index) && driver->SetDevicePlayerIndex) {
        driver->SetDevicePlayerIndex(index, player_index);
    }
    if (previous && previous != instance_id) {
        VYN_SetJoystickIDForPlayerIndex(VYN_FindFreePlayerIndex(), previous);
    }
    return true;
}

void VYN_QuitJoystickPlayers(void)
{
    VYN_free(g_players);
    g_players = nullptr;
    g_player_count = 0;
}

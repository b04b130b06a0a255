// Batches of mapping changes: while one is open, changes are only collected; when the
// outermost one closes, every joystick that was present is compared with its mapping before
// the batch, and gamepads are announced as added, removed or remapped.
#include "VYN_internal.h"

#include "joystick/gamepad_hooks.h"
#include "joystick/gamepad_internal.h"
#include "joystick/joystick_internal.h"

namespace {

// State of one joystick when the outermost batch opened. A null mapping means it had none then.
struct Recorded {
    VYN_JoystickID id;
    GamepadMappingItem *mapping;
};

// Number of open batches, with 0 meaning none.
int g_depth = 0;
Recorded *g_recorded = nullptr;
int g_recorded_count = 0;
// Mappings edited in place, which comparing pointers cannot reveal. The array is kept for the next
// batch, and only the count is reset.
GamepadMappingItem **g_changed = nullptr;
int g_changed_count = 0;
int g_changed_capacity = 0;

bool WasChanged(const GamepadMappingItem *item)
{
    for (int i = 0; i < g_changed_count; ++i) {
        if (g_changed[i] == item) {
            return true;
        }
    }
    return false;
}

void PushRemapped(VYN_JoystickID id)
{
    if (!VYN_EventEnabled(VYN_EVENT_GAMEPAD_REMAPPED)) {
        return;
    }
    VYN_Event event;
    VYN_zero(event);
    event.type = VYN_EVENT_GAMEPAD_REMAPPED;
    event.gdevice.which = id;
    VYN_PushEvent(&event);
}

// A mapping gained or lost means added or removed. The same pointer counts as remapped only if it
// was noted as changed.
void Compare(const Recorded &before)
{
    GamepadMappingItem *now = VYN_GetGamepadMappingForDevice(before.id, true);
    if (now && !before.mapping) {
        // The cache entry is set before the added call and cleared after the removed call, so it
        // is true during both.
        VYN_SetGamepadCacheEntry(before.id, true);
        VYN_PrivateGamepadAdded(before.id);
    } else if (!now && before.mapping) {
        VYN_PrivateGamepadRemoved(before.id);
        VYN_SetGamepadCacheEntry(before.id, false);
    } else if (now && (now != before.mapping || WasChanged(now))) {
        if (VYN_Gamepad *gamepad = VYN_FindOpenGamepad(before.id)) {
            VYN_ApplyGamepadMapping(gamepad, now);
        }
        // While a joystick is being added the new mapping is still applied, but no event is sent.
        if (!VYN_IsJoystickBeingAdded()) {
            PushRemapped(before.id);
        }
    }
}

} // namespace

// Only the outermost call takes the snapshot. Joysticks that arrive later are not in it and are
// not compared at the end.
void VYN_BeginGamepadMappingBatch(void)
{
    if (g_depth++ > 0) {
        return;
    }
    int count = 0;
    VYN_JoystickID *ids = VYN_JoysticksInitialized() ? VYN_GetJoysticks(&count) : nullptr;
    g_recorded_count = 0;
    if (ids && count > 0) {
        g_recorded = static_cast<Recorded *>(VYN_malloc(size_t(count) * sizeof(Recorded)));
        // Without memory the count stays 0, and closing the batch announces nothing.
        if (g_recorded) {
            for (int i = 0; i < count; ++i) {
                g_recorded[i].id = ids[i];
                g_recorded[i].mapping = VYN_GetGamepadMappingForDevice(ids[i], false);
            }
            g_recorded_count = count;
        }
    }
    VYN_free(ids);
}

// Ignored outside a batch, and an item already noted is not added twice.
void VYN_NoteGamepadMappingChanged(GamepadMappingItem *item)
{
    if (g_depth == 0 || WasChanged(item)) {
        return;
    }
    if (g_changed_count == g_changed_capacity) {
        const int capacity = g_changed_capacity ? g_changed_capacity * 2 : 8;
        void *grown = VYN_realloc(g_changed, size_t(capacity) * sizeof(GamepadMappingItem *));
        if (!grown) {
            return;
        }
        g_changed = static_cast<GamepadMappingItem **>(grown);
        g_changed_capacity = capacity;
    }
    g_changed[g_changed_count++] = item;
}

void VYN_EndGamepadMappingBatch(void)
{
    if (g_depth == 0) {
        return;
    }
    if (g_depth > 1) {
        --g_depth;
        return;
    }
    // Still counted as open while comparing: a lookup may add an automatic mapping, whose
    // own batch then nests inside this one.
    Recorded *recorded = g_recorded;
    // Held in locals, so VYN_ForgetGamepadMappingBatch cannot free the array during the loop.
    const int count = g_recorded_count;
    g_recorded = nullptr;
    g_recorded_count = 0;
    for (int i = 0; i < count; ++i) {
        Compare(recorded[i]);
    }
    VYN_free(recorded);
    g_depth = 0;
    g_changed_count = 0;
}

// Drops an open batch without comparing. A later VYN_EndGamepadMappingBatch finds depth 0 and
// returns.
void VYN_ForgetGamepadMappingBatch(void)
{
    VYN_free(g_recorded);
    g_recorded = nullptr;
    g_recorded_count = 0;
    VYN_free(g_changed);
    g_changed = nullptr;
    g_changed_count = g_changed_capacity = 0;
    g_depth = 0;
}

// Start and stop of the joystick subsystem, the flags other parts consult, and the pump
// step that updates the joysticks.
#include "VYN_internal.h"

#include <atomic>

#include "events/events_internal.h"
#include "joystick/controller_identification.h"
#include "joystick/gamepad_hooks.h"
#include "joystick/joystick_internal.h"

namespace {

// Brings the joystick subsystem up and down under the joystick lock. Start-up loads the lookup
// data, starts the drivers and only then hooks the update into the event pump; shutdown unhooks
// first and frees the data after the drivers have stopped. The two flags are atomic so that they
// can be read without the lock.
std::atomic<bool> g_initialized{ false };
std::atomic<bool> g_quitting{ false };

void PumpUpdate(void)
{
    VYN_UpdateJoysticks();
}

void DropSupportData(void)
{
    VYN_UnwatchJoystickHints();
    VYN_QuitSteamVirtualGamepadInfo();
    VYN_QuitGamepadMappings();
    VYN_FreeVIDPIDClassLists();
    VYN_QuitJoystickNames();
}

} // namespace

bool VYN_JoysticksInitialized(void)
{
    return g_initialized.load(std::memory_order_relaxed);
}

bool VYN_JoysticksQuitting(void)
{
    return g_quitting.load(std::memory_order_relaxed);
}

bool VYN_InitJoysticks(void)
{
    VYN_JoystickLockGuard lock;
    if (VYN_JoysticksInitialized()) {
        return true;
    }
    if (!VYN_InitJoystickNames()) {
        return false;
    }
    // Set before the drivers start: they add their first devices from Init.
    g_initialized.store(true);
    VYN_LoadVIDPIDClassLists();
    VYN_InitGamepadMappings();
    VYN_WatchJoystickHints();
    VYN_InitSteamVirtualGamepadInfo();

    bool any = false;
    const int drivers = VYN_GetJoystickDriverCount();
    for (int i = 0; i < drivers; ++i) {
        if (VYN_GetJoystickDriver(i)->Init()) {
            any = true;
        }
    }
    if (!any) {
        // This needs g_initialized to be set, or it would return at once. It takes the lock a
        // second time, and it also calls Quit on drivers whose Init failed.
        VYN_QuitJoysticks();
        return false;
    }
    VYN_event_hooks.update_joysticks.store(PumpUpdate);
    return true;
}

void VYN_QuitJoysticks(void)
{
    VYN_JoystickLockGuard lock;
    if (!VYN_JoysticksInitialized()) {
        return;
    }
    // An update that has already fetched the hook finds g_initialized false once it gets the lock,
    // and returns.
    VYN_event_hooks.update_joysticks.store(nullptr);
    g_quitting.store(true);

    int count = 0;
    if (VYN_JoystickID *ids = VYN_GetJoysticks(&count)) {
        for (int i = 0; i < count; ++i) {
            VYN_PrivateJoystickRemoved(ids[i]);
        }
        VYN_free(ids);
    }
    while (VYN_Joystick *joystick = VYN_GetOpenJoysticks()) {
        // Makes this close the last one, however often the application opened the joystick. The
        // loop ends only because closing takes the joystick off the open list.
        joystick->ref_count = 1;
        VYN_CloseJoystick(joystick);
    }
    for (int i = VYN_GetJoystickDriverCount() - 1; i >= 0; --i) {
        VYN_GetJoystickDriver(i)->Quit();
    }
    VYN_QuitJoystickPlayers();
    DropSupportData();

    g_initialized.store(false);
    g_quitting.store(false);
}

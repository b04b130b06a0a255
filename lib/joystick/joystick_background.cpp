// Input while the application is in the background: unless the application allows it, input
// that would start something (a press, a move away from rest) is withheld while windows exist
// and none of them has keyboard focus; input that brings a control back to rest still passes.
#include "VYN_internal.h"

#include <atomic>

#include "VYN_video.h"
#include "joystick/joystick_internal.h"

namespace {

std::atomic<bool> g_allow_background{ false };

void VYNCALL OnAllowBackgroundHint(void *, const char *, const char *, const char *value)
{
    g_allow_background.store(VYN_GetStringBoolean(value, false));
}

// True when at least one window exists and none has input focus.
bool AllWindowsUnfocused()
{
    if (!VYN_WasInit(VYN_INIT_VIDEO)) {
        return false; // no video, no windows
    }
    int count = 0;
    VYN_Window **windows = VYN_GetWindows(&count);
    if (!windows) {
        return false;
    }
    bool focused = false;
    for (int i = 0; i < count; ++i) {
        if (VYN_GetWindowFlags(windows[i]) & VYN_WINDOW_INPUT_FOCUS) {
            focused = true;
            break;
        }
    }
    VYN_free(windows);
    return count > 0 && !focused;
}

} // namespace

void VYN_WatchJoystickHints(void)
{
    VYN_AddHintCallback(VYN_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, OnAllowBackgroundHint, nullptr);
}

void VYN_UnwatchJoystickHints(void)
{
    VYN_RemoveHintCallback(VYN_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, OnAllowBackgroundHint, nullptr);
    g_allow_background.store(false);
}

bool VYN_JoystickEventsShouldBeIgnored(void)
{
    if (g_allow_background.load(std::memory_order_relaxed)) {
        return false;
    }
    return AllWindowsUnfocused();
}

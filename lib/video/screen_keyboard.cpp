// The on-screen keyboard: whether text input brings it up, its shown flag and its events.
#include "VYN_internal.h"

#include "video/screen_keyboard_internal.h"
#include "video/video_internal.h"

namespace {

void SetShown(bool shown, uint32_t event_type)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device || device->screen_keyboard_shown == shown) {
        return;
    }
    device->screen_keyboard_shown = shown;
    if (VYN_EventEnabled(event_type)) {
        VYN_Event event;
        VYN_zero(event);
        event.type = event_type;
        event.common.timestamp = 0; // stamped with the current time when pushed
        VYN_PushEvent(&event);
    }
}

} // namespace

bool VYN_ScreenKeyboardEnabled(void)
{
    const char *hint = VYN_GetHint(VYN_HINT_ENABLE_SCREEN_KEYBOARD);
    if (hint && VYN_strcasecmp(hint, "auto") != 0) {
        return VYN_GetHintBoolean(VYN_HINT_ENABLE_SCREEN_KEYBOARD, false);
    }
    if (!VYN_HasKeyboard()) {
        return true;
    }
    // A physical keyboard is attached: only an explicit "auto" still brings the keyboard up.
    return VYN_GetHintBoolean(VYN_HINT_ENABLE_SCREEN_KEYBOARD, false);
}

void VYN_SendScreenKeyboardShown(void)
{
    SetShown(true, VYN_EVENT_SCREEN_KEYBOARD_SHOWN);
}

void VYN_SendScreenKeyboardHidden(void)
{
    SetShown(false, VYN_EVENT_SCREEN_KEYBOARD_HIDDEN);
}

bool VYN_HasScreenKeyboardSupport(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (device && device->HasScreenKeyboardSupport) {
        return device->HasScreenKeyboardSupport(device);
    }
    return false;
}

bool VYN_ScreenKeyboardShown(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return VYN_GetVideoDevice()->screen_keyboard_shown;
}

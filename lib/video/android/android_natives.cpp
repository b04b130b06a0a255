// The host's natives this driver handles: stored into the bridge's hook table while the
// driver runs, cleared when it stops (the bridge then accepts and ignores them).
#include "VYN_internal.h"

#include "android/native_hooks.h"
#include "video/android/android_video.h"

namespace {

VYN_Window *CurrentWindow(void)
{
    return Android_video.window;
}

// The host reports metrics, orientation, insets and theme before the application starts
// video (and again whenever they change): the natives that only store them stay installed for
// the life of the process, and whatever needs a display or window waits for one.
struct InstallMetricNatives {
    InstallMetricNatives()
    {
        Android_NativeHooks &h = Android_native_hooks;
        h.set_screen_resolution.store(Android_OnSetScreenResolution);
        h.set_natural_orientation.store(Android_OnSetNaturalOrientation);
        h.rotation_changed.store(Android_OnRotationChanged);
        h.insets_changed.store(Android_OnInsetsChanged);
        h.dark_mode_changed.store(Android_OnDarkModeChanged);
    }
};
const InstallMetricNatives g_install_metric_natives;

} // namespace

void Android_InstallNatives(void)
{
    Android_NativeHooks &h = Android_native_hooks;
    h.resize.store(Android_OnResize);
    h.surface_created.store(Android_OnSurfaceCreated);
    h.surface_changed.store(Android_OnSurfaceChanged);
    h.surface_destroyed.store(Android_OnSurfaceDestroyed);
    h.screen_keyboard_shown.store(Android_OnScreenKeyboardShown);
    h.screen_keyboard_hidden.store(Android_OnScreenKeyboardHidden);
    h.key_down.store(Android_OnKeyDown);
    h.key_up.store(Android_OnKeyUp);
    h.soft_return_key.store(Android_OnSoftReturnKey);
    h.keyboard_focus_lost.store(Android_OnKeyboardFocusLost);
    h.focus_changed.store(Android_OnFocusChanged);
    h.commit_text.store(Android_OnCommitText);
    h.generate_scancode_for_unichar.store(Android_OnGenerateScancodeForUnichar);
    h.current_window.store(CurrentWindow);
    Android_InstallPointerNatives();
}

void Android_RemoveNatives(void)
{
    Android_NativeHooks &h = Android_native_hooks;
    Android_RemovePointerNatives();
    h.current_window.store(nullptr);
    h.generate_scancode_for_unichar.store(nullptr);
    h.commit_text.store(nullptr);
    h.focus_changed.store(nullptr);
    h.keyboard_focus_lost.store(nullptr);
    h.soft_return_key.store(nullptr);
    h.key_up.store(nullptr);
    h.key_down.store(nullptr);
    h.screen_keyboard_hidden.store(nullptr);
    h.screen_keyboard_shown.store(nullptr);
    h.surface_destroyed.store(nullptr);
    h.surface_changed.store(nullptr);
    h.resize.store(nullptr);
}

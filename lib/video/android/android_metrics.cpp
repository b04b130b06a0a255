// Screen metrics, resize, rotation, orientation, insets, theme and focus reported by the host.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "events/events_internal.h"
#include "video/android/android_video.h"

// Keeps what the host reports about the screen in one shared state and passes it on to the display
// and window that exist. New sizes are only stored at first; the resize report that follows
// publishes them, so the host must send the metrics before the resize. Rotation is stored at once,
// but its event goes out only when it agrees with the desktop's shape, which is tested again after
// each resize. The display and theme are touched only while the driver runs, and window events
// need a window.
Android_VideoState Android_video = {
    .surface_width = 0,
    .surface_height = 0,
    .device_width = 0,
    .device_height = 0,
    .refresh_rate = 0.0f,
    .density = 1.0f,
    .screen_format = VYN_PIXELFORMAT_RGB565,
    .natural_orientation = VYN_ORIENTATION_UNKNOWN,
    .current_orientation = VYN_ORIENTATION_UNKNOWN,
    .inset_left = 0,
    .inset_right = 0,
    .inset_top = 0,
    .inset_bottom = 0,
    .theme = VYN_SYSTEM_THEME_UNKNOWN,
    .window = nullptr,
    .last_mouse_buttons = 0,
    .running = false,
};

namespace {

// An unknown orientation counts as not landscape, so CheckOrientation handles it like portrait.
bool IsLandscape(VYN_DisplayOrientation orientation)
{
    return orientation == VYN_ORIENTATION_LANDSCAPE || orientation == VYN_ORIENTATION_LANDSCAPE_FLIPPED;
}

// An orientation that contradicts the desktop size waits for the resize that makes them agree.
void CheckOrientation(void)
{
    // Both callers hold the activity mutex. If a 1080x2400 desktop is reported as landscape,
    // nothing is sent; once a resize makes it 2400x1080, the check passes and the event goes out.
    // A square desktop counts as not wide.
    VideoDisplay *display = Android_video.running ? VYN_GetPrimaryVideoDisplay() : nullptr;
    if (!display) {
        return;
    }
    const bool wide = display->desktop_mode.w > display->desktop_mode.h;
    if (IsLandscape(Android_video.current_orientation) == wide) {
        VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_ORIENTATION, Android_video.current_orientation, 0);
    }
}

} // namespace

// Takes no lock itself; Android_OnResize calls it with the mutex held. The size is the device's,
// not the surface's, and the pixel density stays 1 whatever density the host reported.
VYN_DisplayMode Android_DesktopMode(void)
{
    VYN_DisplayMode mode;
    VYN_zero(mode);
    mode.format = Android_video.screen_format;
    mode.w = Android_video.device_width;
    mode.h = Android_video.device_height;
    mode.refresh_rate = Android_video.refresh_rate;
    mode.pixel_density = 1.0f;
    return mode;
}

void JNICALL Android_OnSetScreenResolution(JNIEnv *, jclass, jint surface_w, jint surface_h, jint device_w,
                                           jint device_h, jfloat density, jfloat rate)
{
    Android_LockActivity();
    Android_video.surface_width = surface_w;
    Android_video.surface_height = surface_h;
    Android_video.device_width = device_w;
    Android_video.device_height = device_h;
    // Zero, negative and NaN densities all fail this test and become 1.
    Android_video.density = density > 0.0f ? density : 1.0f;
    Android_video.refresh_rate = rate;
    Android_UnlockActivity();
}

void JNICALL Android_OnResize(JNIEnv *, jclass)
{
    Android_LockActivity();
    if (VideoDisplay *display = Android_video.running ? VYN_GetPrimaryVideoDisplay() : nullptr) {
        VYN_DisplayMode mode = Android_DesktopMode();
        // The new desktop mode has to be set before CheckOrientation, which compares against it.
        VYN_SetDesktopDisplayMode(display, &mode);
        CheckOrientation();
    }
    if (Android_video.window) {
        // The window is given the surface size, while the display above was given the device size.
        VYN_SendWindowEvent(Android_video.window, VYN_EVENT_WINDOW_RESIZED, Android_video.surface_width,
                            Android_video.surface_height);
    }
    Android_UnlockActivity();
}

void JNICALL Android_OnSetNaturalOrientation(JNIEnv *, jclass, jint orientation)
{
    // Does not recompute the current orientation; the new value counts from the next rotation
    // report.
    Android_video.natural_orientation = static_cast<VYN_DisplayOrientation>(orientation);
}

void JNICALL Android_OnRotationChanged(JNIEnv *, jclass, jint rotation)
{
    Android_LockActivity();
    int degrees = rotation;
    // Angles below are measured from portrait, so a device that is naturally landscape starts a
    // quarter turn on: rotation 0 becomes 90, landscape, and rotation 270 becomes 360, which wraps
    // to 0, portrait.
    if (Android_video.natural_orientation == VYN_ORIENTATION_LANDSCAPE) {
        degrees += 90;
    }
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: -90 becomes 270.
    degrees = ((degrees % 360) + 360) % 360;
    VYN_DisplayOrientation orientation;
    switch (degrees) {
    case 0: orientation = VYN_ORIENTATION_PORTRAIT; break;
    case 90: orientation = VYN_ORIENTATION_LANDSCAPE; break;
    case 180: orientation = VYN_ORIENTATION_PORTRAIT_FLIPPED; break;
    case 270: orientation = VYN_ORIENTATION_LANDSCAPE_FLIPPED; break;
    // An angle that is not a quarter turn, such as 45, ends here.
    default: orientation = VYN_ORIENTATION_UNKNOWN; break;
    }
    Android_video.current_orientation = orientation;
    CheckOrientation();
    Android_UnlockActivity();
}

void JNICALL Android_OnInsetsChanged(JNIEnv *, jclass, jint left, jint right, jint top, jint bottom)
{
    Android_LockActivity();
    Android_video.inset_left = left;
    Android_video.inset_right = right;
    Android_video.inset_top = top;
    Android_video.inset_bottom = bottom;
    // The insets are stored even when there is no window to receive them yet.
    if (Android_video.window) {
        VYN_SetWindowSafeAreaInsets(Android_video.window, left, right, top, bottom);
    }
    Android_UnlockActivity();
}

void JNICALL Android_OnDarkModeChanged(JNIEnv *, jclass, jboolean dark)
{
    Android_video.theme = dark ? VYN_SYSTEM_THEME_DARK : VYN_SYSTEM_THEME_LIGHT;
    // The theme is kept in either case, but announced only while the driver runs.
    if (Android_video.running) {
        VYN_SetSystemTheme(Android_video.theme);
    }
}

void JNICALL Android_OnFocusChanged(JNIEnv *, jclass, jboolean focused)
{
    Android_LockActivity();
    // Focus is not stored, so a change reported while there is no window is lost.
    if (Android_video.window) {
        VYN_SendWindowEvent(Android_video.window,
                            focused ? VYN_EVENT_WINDOW_FOCUS_GAINED : VYN_EVENT_WINDOW_FOCUS_LOST, 0, 0);
    }
    Android_UnlockActivity();
}

VYN_PixelFormat Android_PixelFormatOf(int android_format)
{
    // The 32-bit names list channels from the highest bits down, so on a little-endian machine the
    // bytes in memory run the other way.
    switch (android_format) {
    case 1: return VYN_PIXELFORMAT_ABGR8888; // bytes R, G, B, A
    case 2: return VYN_PIXELFORMAT_XBGR8888; // bytes R, G, B, X
    case 3: return VYN_PIXELFORMAT_RGB24;
    case 5: return VYN_PIXELFORMAT_ARGB8888; // bytes B, G, R, A
    default: return VYN_PIXELFORMAT_RGB565;
    }
}

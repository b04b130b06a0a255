// Display events, the display attributes drivers update (content scale, HDR) and the
// system theme.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "video/video_internal.h"

void VYN_SendDisplayEvent(VideoDisplay *display, uint32_t type, int32_t data1, int32_t data2)
{
    // An id of 0 marks a record that VYN_AddVideoDisplay has not registered yet, so nothing is
    // posted for it.
    if (!display || display->id == 0) {
        return;
    }
    // The orientation is stored, the event filtered and the after-effects run by the queue's
    // display hooks.
    VYN_PostDisplayEvent(display, type, data1, data2);
}

void VYN_SetDisplayContentScale(VideoDisplay *display, float scale)
{
    // A repeated report of the same scale ends here, without an event or a window check.
    if (scale == display->content_scale) {
        return;
    }
    display->content_scale = scale;
    VYN_SendDisplayEvent(display, VYN_EVENT_DISPLAY_CONTENT_SCALE_CHANGED, 0, 0);
    // The scale is already stored at this point, so the window check can read the new value. Only
    // windows last placed on this display are visited.
    if (VideoDevice *device = VYN_GetVideoDevice()) {
        for (VYN_Window *window = device->windows; window; window = window->next) {
            if (window->last_display == display->id) {
                VYN_CheckWindowDisplayScaleChanged(window);
            }
        }
    }
}

void VYN_SetDisplayHDRProperties(VideoDisplay *display, float SDR_white_level, float HDR_headroom)
{
    // Both values are raised to at least 1.0 before the comparison, so a report of 0.5 on a
    // display that holds 1.0 changes nothing. VYN_AddVideoDisplay applies the same floor.
    SDR_white_level = VYN_max(SDR_white_level, 1.0f);
    HDR_headroom = VYN_max(HDR_headroom, 1.0f);
    if (SDR_white_level == display->SDR_white_level && HDR_headroom == display->HDR_headroom) {
        return;
    }
    display->SDR_white_level = SDR_white_level;
    display->HDR_headroom = HDR_headroom;
    // HDR counts as enabled only above a headroom of 1.0: exactly 1.0 stores false, 2.0 stores
    // true.
    VYN_SetBooleanProperty(VYN_GetDisplayProperties(display->id), VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN,
                           HDR_headroom > 1.0f);
    if (VideoDevice *device = VYN_GetVideoDevice()) {
        for (VYN_Window *window = device->windows; window; window = window->next) {
            if (window->last_display == display->id) {
                VYN_SetWindowHDRProperties(window, SDR_white_level, HDR_headroom, true);
            }
        }
    }
}

void VYN_SetSystemTheme(VYN_SystemTheme theme)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device || theme == device->system_theme) {
        return;
    }
    // Stored before the event is posted, so whoever reacts by calling VYN_GetSystemTheme gets the
    // new theme.
    device->system_theme = theme;
    VYN_PostAppEvent(VYN_EVENT_SYSTEM_THEME_CHANGED);
}

VYN_SystemTheme VYN_GetSystemTheme(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    return device ? device->system_theme : VYN_SYSTEM_THEME_UNKNOWN;
}

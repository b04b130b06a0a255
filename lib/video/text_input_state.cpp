/*
 * Reads and sets a window's text-input flag; reading treats null as inactive, setting requires a
 * window.
 */
#include "VYN_internal.h"

#include "video/text_input_internal.h"
#include "video/text_input_state.h"
#include "video/video_internal.h"

bool VYN_IsTextInputActive(const VYN_Window *window)
{
    return window && window->text_input_active;
}

void VYN_SetTextInputActiveFlag(VYN_Window *window, bool active)
{
    window->text_input_active = active;
}

// Per-window text input: starting and stopping it, the text-input area and the property
// readers drivers use.
#include "VYN_internal.h"

#include "video/screen_keyboard_internal.h"
#include "video/text_input_internal.h"
#include "video/text_input_state.h"
#include "video/video_internal.h"

// The type stored in props, with plain text as the default when the property is not set.
int VYN_GetTextInputType(VYN_PropertiesID props)
{
    return static_cast<int>(VYN_GetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, VYN_TEXTINPUT_TYPE_TEXT));
}

int VYN_GetTextInputCapitalization(VYN_PropertiesID props)
{
    // An explicit value wins, even one that asks for no capitals, so presence is tested rather
    // than comparing the value with a default.
    if (VYN_HasProperty(props, VYN_PROP_TEXTINPUT_CAPITALIZATION_NUMBER)) {
        return static_cast<int>(VYN_GetNumberProperty(props, VYN_PROP_TEXTINPUT_CAPITALIZATION_NUMBER, 0));
    }
    // Without one, the input type decides: plain text starts sentences with a capital, names start
    // words with one, and every other type gets none.
    switch (VYN_GetTextInputType(props)) {
    case VYN_TEXTINPUT_TYPE_TEXT:
        return VYN_CAPITALIZE_SENTENCES;
    case VYN_TEXTINPUT_TYPE_TEXT_NAME:
        return VYN_CAPITALIZE_WORDS;
    default:
        return VYN_CAPITALIZE_NONE;
    }
}

bool VYN_GetTextInputAutocorrect(VYN_PropertiesID props)
{
    return VYN_GetBooleanProperty(props, VYN_PROP_TEXTINPUT_AUTOCORRECT_BOOLEAN, true);
}

bool VYN_GetTextInputMultiline(VYN_PropertiesID props)
{
    // As with capitalization, an explicit false has to override the hint-based default below.
    if (VYN_HasProperty(props, VYN_PROP_TEXTINPUT_MULTILINE_BOOLEAN)) {
        return VYN_GetBooleanProperty(props, VYN_PROP_TEXTINPUT_MULTILINE_BOOLEAN, false);
    }
    // Return inserts a line break unless it is meant to close the input method.
    return !VYN_GetHintBoolean(VYN_HINT_RETURN_KEY_HIDES_IME, false);
}

bool VYN_StartTextInput(VYN_Window *window)
{
    return VYN_StartTextInputWithProperties(window, 0);
}

// May be called again while input is active: the stored properties are replaced and the driver is
// told, but its StartTextInput does not run a second time.
bool VYN_StartTextInputWithProperties(VYN_Window *window, VYN_PropertiesID props)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();

    // The window holds its own copy, independent of the caller's set. The old copy goes first and
    // the field is zeroed, so that starting without properties leaves none attached.
    VYN_DestroyProperties(window->text_input_props);
    window->text_input_props = 0;
    if (props) {
        window->text_input_props = VYN_CreateProperties();
        if (!window->text_input_props) {
            return false;
        }
        if (!VYN_CopyProperties(props, window->text_input_props)) {
            return false;
        }
    }

    // Done before the keyboard is shown and input is started, and also when input is already
    // active.
    if (device->SetTextInputProperties) {
        device->SetTextInputProperties(device, window, props);
    }
    // screen_keyboard_shown is only read here; a successful show request does not set it.
    if (VYN_ScreenKeyboardEnabled() && !device->screen_keyboard_shown) {
        if (device->ShowScreenKeyboard) {
            device->ShowScreenKeyboard(device, window, props);
        }
    }
    // The flag is set only after the driver has accepted the start, so a refusal leaves the window
    // inactive and a later call tries again. A driver without StartTextInput counts as accepting.
    if (!VYN_IsTextInputActive(window)) {
        if (device->StartTextInput && !device->StartTextInput(device, window, props)) {
            return false;
        }
        VYN_SetTextInputActiveFlag(window, true);
    }
    return true;
}

bool VYN_TextInputActive(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    return VYN_IsTextInputActive(window);
}

// Stopping an inactive window succeeds. The keyboard is checked on its own, so a keyboard that is
// still up is hidden even when the window's input was already off.
bool VYN_StopTextInput(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (VYN_IsTextInputActive(window)) {
        if (device->StopTextInput) {
            device->StopTextInput(device, window);
        }
        // Cleared after the driver call, so VYN_IsTextInputActive still answers true while
        // StopTextInput runs.
        VYN_SetTextInputActiveFlag(window, false);
    }
    if (VYN_ScreenKeyboardEnabled() && device->screen_keyboard_shown) {
        if (device->HideScreenKeyboard) {
            device->HideScreenKeyboard(device, window);
        }
    }
    return true;
}

bool VYN_SetTextInputArea(VYN_Window *window, const VYN_Rect *rect, int cursor)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    // Stored before the driver is called, because UpdateTextInputArea is given only the window.
    // The new area stays stored if the driver fails. A null rect resets the area and ignores the
    // cursor argument.
    if (rect) {
        window->text_input_rect = *rect;
        window->text_input_cursor = cursor;
    } else {
        window->text_input_rect = VYN_Rect{0, 0, 0, 0};
        window->text_input_cursor = 0;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (device->UpdateTextInputArea && !device->UpdateTextInputArea(device, window)) {
        return false;
    }
    return true;
}

bool VYN_GetTextInputArea(VYN_Window *window, VYN_Rect *rect, int *cursor)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    // Either output may be null when the caller wants only the other.
    if (rect) {
        *rect = window->text_input_rect;
    }
    if (cursor) {
        *cursor = window->text_input_cursor;
    }
    return true;
}

bool VYN_ClearComposition(VYN_Window *window)
{
    if (!VYN_CheckWindow(window)) {
        return false;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    // A driver without this entry counts as success; otherwise its own result is returned.
    if (device->ClearComposition) {
        return device->ClearComposition(device, window);
    }
    return true;
}

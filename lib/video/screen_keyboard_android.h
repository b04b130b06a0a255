// The Android driver's text-input and screen-keyboard operations (through the Java host).
#pragma once

#include "VYN_stdinc.h"
#include "VYN_properties.h"

struct VideoDevice;
struct VYN_Window;

// Android input-type bits for the text-input properties.
enum : int {
    ANDROID_TYPE_CLASS_TEXT = 0x1,
    ANDROID_TYPE_CLASS_NUMBER = 0x2,
    ANDROID_TYPE_TEXT_VARIATION_EMAIL_ADDRESS = 0x20,
    ANDROID_TYPE_TEXT_VARIATION_PERSON_NAME = 0x60,
    ANDROID_TYPE_TEXT_VARIATION_PASSWORD = 0x80,
    ANDROID_TYPE_TEXT_VARIATION_VISIBLE_PASSWORD = 0x90,
    ANDROID_TYPE_NUMBER_VARIATION_PASSWORD = 0x10,
    ANDROID_TYPE_TEXT_FLAG_CAP_CHARACTERS = 0x1000,
    ANDROID_TYPE_TEXT_FLAG_CAP_WORDS = 0x2000,
    ANDROID_TYPE_TEXT_FLAG_CAP_SENTENCES = 0x4000,
    ANDROID_TYPE_TEXT_FLAG_AUTO_CORRECT = 0x8000,
    ANDROID_TYPE_TEXT_FLAG_AUTO_COMPLETE = 0x10000,
    ANDROID_TYPE_TEXT_FLAG_MULTI_LINE = 0x20000,
    ANDROID_TYPE_TEXT_FLAG_NO_SUGGESTIONS = 0x80000,
};

// The input type showTextInput receives for these properties.
int Android_GetTextInputType(VYN_PropertiesID props);

// Operation-table entries: HasScreenKeyboardSupport, ShowScreenKeyboard, HideScreenKeyboard.
bool Android_HasScreenKeyboardSupport(VideoDevice *_this);
void Android_ShowScreenKeyboard(VideoDevice *_this, VYN_Window *window, VYN_PropertiesID props);
void Android_HideScreenKeyboard(VideoDevice *_this, VYN_Window *window);

// The Android on-screen keyboard: showTextInput with an input type derived from the
// text-input properties, and sendMessage(3, 0) to hide it.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "video/screen_keyboard_android.h"
#include "video/text_input_internal.h"
#include "video/video_internal.h"

namespace {

// Sent as the command number of sendMessage, so it must agree with the host's own numbering.
constexpr int kCommandHideTextInput = 3;

// Covers the visible variants too: showing the characters does not make it acceptable to learn
// them.
bool IsPasswordType(int type)
{
    return type == VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN || type == VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_VISIBLE ||
           type == VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_HIDDEN || type == VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_VISIBLE;
}

// Returns a class with at most one variation. Variations are values of one field, not independent
// flags, so they must not be combined: 0x20 (email) with 0x80 (password) would give 0xA0, which is
// neither.
int InputClass(int type)
{
    switch (type) {
    case VYN_TEXTINPUT_TYPE_TEXT_NAME:
        return ANDROID_TYPE_CLASS_TEXT | ANDROID_TYPE_TEXT_VARIATION_PERSON_NAME;
    case VYN_TEXTINPUT_TYPE_TEXT_EMAIL:
        return ANDROID_TYPE_CLASS_TEXT | ANDROID_TYPE_TEXT_VARIATION_EMAIL_ADDRESS;
    case VYN_TEXTINPUT_TYPE_TEXT_USERNAME:
        return ANDROID_TYPE_CLASS_TEXT;
    case VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN:
        return ANDROID_TYPE_CLASS_TEXT | ANDROID_TYPE_TEXT_VARIATION_PASSWORD;
    case VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_VISIBLE:
        return ANDROID_TYPE_CLASS_TEXT | ANDROID_TYPE_TEXT_VARIATION_VISIBLE_PASSWORD;
    case VYN_TEXTINPUT_TYPE_NUMBER:
        return ANDROID_TYPE_CLASS_NUMBER;
    case VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_HIDDEN:
        return ANDROID_TYPE_CLASS_NUMBER | ANDROID_TYPE_NUMBER_VARIATION_PASSWORD;
    case VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_VISIBLE:
        // There is no visible-password variation for numbers among the constants, so this is the
        // plain number class; IsPasswordType still turns suggestions off for it.
        return ANDROID_TYPE_CLASS_NUMBER;
    default:
        return ANDROID_TYPE_CLASS_TEXT;
    }
}

} // namespace

int Android_GetTextInputType(VYN_PropertiesID props)
{
    // An explicit Android input type replaces the whole derivation: it is returned unchanged, with
    // no flags added, even when it is 0.
    if (VYN_HasProperty(props, VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER)) {
        return static_cast<int>(VYN_GetNumberProperty(props, VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER, 0));
    }
    const int type = VYN_GetTextInputType(props);
    int input_type = InputClass(type);
    // An email field with sentence capitalisation starts as 0x21 and becomes 0x4021 here;
    // autocorrect then adds 0x18000, giving 0x1C021.
    switch (VYN_GetTextInputCapitalization(props)) {
    case VYN_CAPITALIZE_SENTENCES:
        input_type |= ANDROID_TYPE_TEXT_FLAG_CAP_SENTENCES;
        break;
    case VYN_CAPITALIZE_WORDS:
        input_type |= ANDROID_TYPE_TEXT_FLAG_CAP_WORDS;
        break;
    case VYN_CAPITALIZE_LETTERS:
        input_type |= ANDROID_TYPE_TEXT_FLAG_CAP_CHARACTERS;
        break;
    default:
        break;
    }
    // Returns before the autocorrect and multiline steps, so those properties have no effect on a
    // password. A hidden text password without capitalisation ends as 0x80081.
    if (IsPasswordType(type)) {
        // The keyboard must neither learn nor suggest a password.
        return input_type | ANDROID_TYPE_TEXT_FLAG_NO_SUGGESTIONS;
    }
    if (VYN_GetTextInputAutocorrect(props)) {
        input_type |= ANDROID_TYPE_TEXT_FLAG_AUTO_CORRECT | ANDROID_TYPE_TEXT_FLAG_AUTO_COMPLETE;
    }
    if (VYN_GetTextInputMultiline(props)) {
        input_type |= ANDROID_TYPE_TEXT_FLAG_MULTI_LINE;
    }
    return input_type;
}

bool Android_HasScreenKeyboardSupport(VideoDevice *)
{
    return true;
}

// Only asks the host to open the keyboard; the device's shown flag is changed elsewhere, by
// VYN_SendScreenKeyboardShown.
void Android_ShowScreenKeyboard(VideoDevice *, VYN_Window *window, VYN_PropertiesID props)
{
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    JNIEnv *env = Android_JNI_CurrentEnv();
    // The operation returns nothing, so without a host, its method or a JNI environment the
    // request is silently dropped.
    if (!activity || !activity->show_text_input || !env) {
        return;
    }
    const VYN_Rect &area = window->text_input_rect;
    // The arguments pass through a variadic call, which does not convert them to the Java
    // parameter types; the jint casts do that. The host's boolean answer is ignored.
    env->CallStaticBooleanMethod(activity->activity_class, activity->show_text_input,
                                 jint(Android_GetTextInputType(props)), jint(area.x), jint(area.y), jint(area.w),
                                 jint(area.h));
    // An exception thrown by the host must not stay pending when this thread makes its next JNI
    // calls.
    Android_JNI_CheckException(false);
}

void Android_HideScreenKeyboard(VideoDevice *, VYN_Window *)
{
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    JNIEnv *env = Android_JNI_CurrentEnv();
    // Checks send_message rather than show_text_input, since hiding goes through the general
    // command channel; the second argument is unused here and sent as 0.
    if (!activity || !activity->send_message || !env) {
        return;
    }
    env->CallStaticBooleanMethod(activity->activity_class, activity->send_message, jint(kCommandHideTextInput),
                                 jint(0));
    Android_JNI_CheckException(false);
}

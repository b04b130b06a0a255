/* Text input and the screen keyboard. */
#ifndef VYN_textinput_h_
#define VYN_textinput_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_properties.h"
#include "VYN_rect.h"
#include "VYN_video.h"

#include "VYN_begin_code.h"

/* What kind of text the input method should offer ("VYN.textinput.type"). */
typedef enum VYN_TextInputType {
    VYN_TEXTINPUT_TYPE_TEXT = 0,
    VYN_TEXTINPUT_TYPE_TEXT_NAME = 1,
    VYN_TEXTINPUT_TYPE_TEXT_EMAIL = 2,
    VYN_TEXTINPUT_TYPE_TEXT_USERNAME = 3,
    VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN = 4,
    VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_VISIBLE = 5,
    VYN_TEXTINPUT_TYPE_NUMBER = 6,
    VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_HIDDEN = 7,
    VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_VISIBLE = 8
} VYN_TextInputType;

/* Automatic capitalisation ("VYN.textinput.capitalization"). */
typedef enum VYN_Capitalization {
    VYN_CAPITALIZE_NONE = 0,
    VYN_CAPITALIZE_SENTENCES = 1,
    VYN_CAPITALIZE_WORDS = 2,
    VYN_CAPITALIZE_LETTERS = 3
} VYN_Capitalization;

#define VYN_PROP_TEXTINPUT_TYPE_NUMBER "VYN.textinput.type"
#define VYN_PROP_TEXTINPUT_CAPITALIZATION_NUMBER "VYN.textinput.capitalization"
#define VYN_PROP_TEXTINPUT_AUTOCORRECT_BOOLEAN "VYN.textinput.autocorrect"
#define VYN_PROP_TEXTINPUT_MULTILINE_BOOLEAN "VYN.textinput.multiline"
#define VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER "VYN.textinput.android.inputtype"

/* Whether starting text input shows the on-screen keyboard: a boolean, or "auto" (shown when
   no physical keyboard is attached). */
#define VYN_HINT_ENABLE_SCREEN_KEYBOARD "VYN_ENABLE_SCREEN_KEYBOARD"
/* Whether the Return key hides the input method (single-line input by default). */
#define VYN_HINT_RETURN_KEY_HIDES_IME "VYN_RETURN_KEY_HIDES_IME"

extern VYN_DECLSPEC bool VYNCALL VYN_StartTextInput(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_StartTextInputWithProperties(VYN_Window *window, VYN_PropertiesID props);
extern VYN_DECLSPEC bool VYNCALL VYN_TextInputActive(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_StopTextInput(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_ClearComposition(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetTextInputArea(VYN_Window *window, const VYN_Rect *rect, int cursor);
extern VYN_DECLSPEC bool VYNCALL VYN_GetTextInputArea(VYN_Window *window, VYN_Rect *rect, int *cursor);
extern VYN_DECLSPEC bool VYNCALL VYN_HasScreenKeyboardSupport(void);
extern VYN_DECLSPEC bool VYNCALL VYN_ScreenKeyboardShown(VYN_Window *window);

#include "VYN_end_code.h"

#endif /* VYN_textinput_h_ */

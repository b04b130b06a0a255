// The Android input type computed from the text-input properties (no Java needed).
#include "textinput_fixture.h"

#include "video/screen_keyboard_android.h"

namespace {

using AndroidInputType = DummyVideo; // hints and properties need the library up

TEST_F(AndroidInputType, FromTheTextInputProperties)
{
    const struct {
        int type; // -1: property absent
        int expected;
    } cases[] = {
        {-1, 0x3C001}, // text: sentences, autocorrect and completion, multi-line
        {VYN_TEXTINPUT_TYPE_TEXT, 0x3C001},
        {VYN_TEXTINPUT_TYPE_TEXT_NAME, 97 | 0x2000 | 0x18000 | 0x20000},
        {VYN_TEXTINPUT_TYPE_TEXT_EMAIL, 33 | 0x18000 | 0x20000},
        {VYN_TEXTINPUT_TYPE_TEXT_USERNAME, 1 | 0x18000 | 0x20000},
        {VYN_TEXTINPUT_TYPE_NUMBER, 2 | 0x18000 | 0x20000},
        // Passwords: never learnt or suggested, never multi-line.
        {VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN, 129 | 0x80000},
        {VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_VISIBLE, 145 | 0x80000},
        {VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_HIDDEN, 18 | 0x80000},
        {VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_VISIBLE, 2 | 0x80000},
        {42, 1 | 0x18000 | 0x20000},
    };
    for (const auto &c : cases) {
        const VYN_PropertiesID props = VYN_CreateProperties();
        if (c.type >= 0) {
            VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, c.type);
        }
        EXPECT_EQ(Android_GetTextInputType(props), c.expected) << "type " << c.type;
        VYN_DestroyProperties(props);
    }
    EXPECT_EQ(Android_GetTextInputType(0), 0x3C001);
}

TEST_F(AndroidInputType, FlagsFollowTheirProperties)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    VYN_SetBooleanProperty(props, VYN_PROP_TEXTINPUT_AUTOCORRECT_BOOLEAN, false);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_CAPITALIZATION_NUMBER, VYN_CAPITALIZE_LETTERS);
    EXPECT_EQ(Android_GetTextInputType(props), 1 | 0x1000 | 0x20000);
    VYN_SetHint(VYN_HINT_RETURN_KEY_HIDES_IME, "1");
    EXPECT_EQ(Android_GetTextInputType(props), 1 | 0x1000);

    // A password keeps its capitalisation choice but still gets no suggestions.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN);
    VYN_SetBooleanProperty(props, VYN_PROP_TEXTINPUT_AUTOCORRECT_BOOLEAN, true);
    VYN_SetBooleanProperty(props, VYN_PROP_TEXTINPUT_MULTILINE_BOOLEAN, true);
    EXPECT_EQ(Android_GetTextInputType(props), 129 | 0x1000 | 0x80000);

    // The host's own input type wins as it is.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER, 3);
    EXPECT_EQ(Android_GetTextInputType(props), 3);
    VYN_DestroyProperties(props);
}

} // namespace

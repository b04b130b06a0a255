// The Android text-input, clipboard and message-box operations against a Java VM running the
// stand-in host: what reaches Java, and how the host's refusals come back.
#include "VYN_internal.h"

#include "../video/video_fixture.h"
#include "android/jni_bridge.h"
#include "jvm_support.h"
#include "video/clipboard_android.h"
#include "video/clipboard_internal.h"
#include "video/messagebox_android.h"
#include "video/screen_keyboard_android.h"

using namespace jvmtest;

namespace {

// The initialiser registers the environment before main runs, so the VM is set up ahead of the
// first test. GoogleTest takes ownership of the object; the pointer is only there to make the call
// happen.
const auto *const g_host = ::testing::AddGlobalTestEnvironment(new HostEnvironment(VYN_JAVA_STANDIN_CLASSES));

constexpr const char *kActivity = "org/libvyn/app/VYNActivity";

// Writes the host's static int field ("I" is the JNI signature for int), which sets the button a
// later box reports. A failed ASSERT leaves only this helper, not the calling test.
void SetMessageBoxAnswer(int answer)
{
    jclass cls = env->FindClass(kActivity);
    ASSERT_NE(cls, nullptr);
    jfieldID field = env->GetStaticFieldID(cls, "messageboxAnswer", "I");
    ASSERT_NE(field, nullptr);
    env->SetStaticIntField(cls, field, answer);
    // Native code that does not return to Java keeps its local references, so this one is released
    // by hand.
    env->DeleteLocalRef(cls);
}

// The tests share one VM, and the host's static state survives from test to test. SetUp therefore
// puts the context mode and both answers back before each one.
class JvmHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        CallVoid(kActivity, "nativeSetupJNI", "()V");
        CallVoid(kActivity, "setContextMode", "(I)V", 0);
        CallVoid(kActivity, "setAnswer", "(Z)V", JNI_TRUE);
        SetMessageBoxAnswer(0);
        VYN_SetMainReady();
        ASSERT_TRUE(VYN_Init(VYN_INIT_EVENTS)) << VYN_GetError();
        // Comes last, so that the call log starts empty for the test body.
        HostClear();
    }
    void TearDown() override
    {
        // Runs before the warning check, so that JNI misuse during shut-down is caught as well.
        VYN_Quit();
        CallVoid(kActivity, "setContextMode", "(I)V", 0);
        EXPECT_FALSE(VmWarned()) << VmOutput();
    }
    // The returned data only points at the buttons, so the array must outlive it. Fields not set
    // here are zero, which leaves the colour scheme null.
    static VYN_MessageBoxData Box(const VYN_MessageBoxButtonData *buttons, int count)
    {
        VYN_MessageBoxData data;
        VYN_zero(data);
        data.flags = VYN_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT | VYN_MESSAGEBOX_INFORMATION;
        data.title = "Title";
        data.message = "Message";
        data.numbuttons = count;
        data.buttons = buttons;
        return data;
    }
};

// The IDs differ from the indices 0 and 1, so an answer of 9 shows that the ID is passed on and
// not the position.
const VYN_MessageBoxButtonData kButtons[] = {
    {VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 7, "Yes"},
    {VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 9, "No"},
};

TEST_F(JvmHost, MessageBoxReportsTheHostsChoice)
{
    SetMessageBoxAnswer(9);
    const VYN_MessageBoxColorScheme colors = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}}};
    VYN_MessageBoxData data = Box(kButtons, 2);
    data.colorScheme = &colors;
    int chosen = -1;
    ASSERT_TRUE(VYN_ShowMessageBox(&data, &chosen)) << VYN_GetError();
    EXPECT_EQ(chosen, 9);
    // 320 is the two flags set in Box, combined and printed in decimal.
    EXPECT_EQ(HostCount("messageboxShowMessageBox(320,Title,Message)"), 1) << HostCalls();
    EXPECT_STREQ(VYN_GetError(), "");
}

TEST_F(JvmHost, MessageBoxWithoutContextFails)
{
    // The box used to report success whatever happened, with a garbage button.
    const struct {
        // Selects how the host fails to give a context. An exception is reported by class and
        // message, or by class alone when it has no message.
        int mode;
        const char *error;
    } cases[] = {
        {1, "Couldn't get Android context!"},
        {2, "java.lang.IllegalStateException: boom"},
        {3, "java.lang.IllegalStateException"},
    };
    for (const auto &c : cases) {
        CallVoid(kActivity, "setContextMode", "(I)V", c.mode);
        HostClear();
        VYN_MessageBoxData data = Box(kButtons, 2);
        int chosen = -1;
        EXPECT_FALSE(Android_ShowMessageBox(&data, &chosen)) << c.mode;
        EXPECT_STREQ(VYN_GetError(), c.error) << c.mode;
        // On failure the caller's variable keeps its value, and the next check shows that the host
        // was never asked to show a box.
        EXPECT_EQ(chosen, -1) << c.mode;
        EXPECT_EQ(HostCount("messageboxShowMessageBox"), 0) << c.mode;

        // Through the public call the host's reason is what the caller sees.
        EXPECT_FALSE(VYN_ShowSimpleMessageBox(0, "t", "m", nullptr)) << c.mode;
        EXPECT_STREQ(VYN_GetError(), c.error) << c.mode;
    }
}

TEST_F(JvmHost, MessageBoxWithoutButtonsOrTexts)
{
    // A negative answer matches no button ID but is still passed on, and the call counts as a
    // success.
    SetMessageBoxAnswer(-4);
    VYN_MessageBoxData data = Box(nullptr, 0);
    data.flags = 0;
    data.title = nullptr;
    data.message = nullptr;
    int chosen = 0;
    ASSERT_TRUE(VYN_ShowMessageBox(&data, &chosen)) << VYN_GetError();
    EXPECT_EQ(chosen, -4);
    // Null title and message reach the host as empty strings.
    EXPECT_EQ(HostCount("messageboxShowMessageBox(0,,)"), 1) << HostCalls();
}

TEST_F(JvmHost, ScreenKeyboardShowAndHide)
{
    VYN_Window window;
    VYN_zero(window);
    window.text_input_rect = VYN_Rect{10, 20, 300, 40};
    const VYN_PropertiesID props = VYN_CreateProperties();
    const struct {
        int type; // -1: absent
        int input_type;
    } cases[] = {
        {-1, 0x3C001},
        {VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_HIDDEN, 0x80081},
        {VYN_TEXTINPUT_TYPE_TEXT_PASSWORD_VISIBLE, 0x80091},
        {VYN_TEXTINPUT_TYPE_NUMBER_PASSWORD_HIDDEN, 0x80012},
    };
    // The property set is reused from row to row, so the row without a type has to come first;
    // after the second row the property is present for good.
    for (const auto &c : cases) {
        if (c.type >= 0) {
            VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_TYPE_NUMBER, c.type);
        }
        HostClear();
        Android_ShowScreenKeyboard(nullptr, &window, props);
        const std::string expected = "showTextInput(" + std::to_string(c.input_type) + ",10,20,300,40)";
        // Comparing the whole log also proves that exactly one call was made. The type appears in
        // decimal: 0x3C001 becomes 245761.
        EXPECT_EQ(HostCalls(), expected);
    }
    // The password type of the last row is still set; the explicit input type takes precedence
    // over it.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTINPUT_ANDROID_INPUTTYPE_NUMBER, 3);
    HostClear();
    Android_ShowScreenKeyboard(nullptr, &window, props);
    EXPECT_EQ(HostCalls(), "showTextInput(3,10,20,300,40)");
    VYN_DestroyProperties(props);

    HostClear();
    Android_HideScreenKeyboard(nullptr, &window);
    EXPECT_EQ(HostCalls(), "sendMessage(3,0)");
    EXPECT_TRUE(Android_HasScreenKeyboardSupport(nullptr));
}

TEST_F(JvmHost, ClipboardText)
{
    // The driver functions are called directly with a null device. The accented letter, two bytes
    // in UTF-8, has to survive the conversion to a Java string.
    ASSERT_TRUE(Android_SetClipboardText(nullptr, "caf\xC3\xA9"));
    EXPECT_EQ(HostCalls(), "clipboardSetText(caf\xC3\xA9)");
    EXPECT_TRUE(Android_HasClipboardText(nullptr));
    CallVoid(kActivity, "setAnswer", "(Z)V", JNI_FALSE);
    EXPECT_FALSE(Android_HasClipboardText(nullptr));
    HostClear();
    EXPECT_EQ(Android_GetClipboardText(nullptr), nullptr); // the host has none
    EXPECT_EQ(HostCalls(), "clipboardGetText");
}

TEST_F(JvmHost, ClipboardThroughTheAndroidDriver)
{
    CallVoid(kActivity, "nativeSetScreenResolution", "(IIIIFF)V", 640, 480, 1080, 1920, 2.0f, 60.0f);
    ASSERT_TRUE(video_test::StartVideo("android")) << VYN_GetError();
    HostClear();
    ASSERT_TRUE(VYN_SetClipboardText("note"));
    EXPECT_EQ(HostCount("clipboardSetText(note)"), 1) << HostCalls();
    // One set counts as one change, also when the text is handed to the host.
    EXPECT_EQ(VYN_GetClipboardSequence(), 1u);

    // The host's clipboard is the truth for text: it has none, so the text is empty.
    HostClear();
    char *text = VYN_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    VYN_free(text);
    EXPECT_EQ(HostCount("clipboardGetText"), 1) << HostCalls();

    // A change reported by the host cancels the application's data.
    HostClear();
    CallVoid(kActivity, "onNativeClipboardChanged", "()V");
    size_t count = 9;
    VYN_free(VYN_GetClipboardMimeTypes(&count));
    EXPECT_EQ(count, 0u);

    HostClear();
    ASSERT_TRUE(VYN_ClearClipboardData());
    // The application's data was cancelled already, yet clearing still sends the host an empty
    // text.
    EXPECT_EQ(HostCount("clipboardSetText()"), 1) << HostCalls();
    EXPECT_TRUE(VYN_HasScreenKeyboardSupport());
}

} // namespace

// What the host's input method sends: committed text and characters typed as keys (the input
// connection's natives), and the host's say on minimising a fullscreen window on focus loss.
#include <string>
#include <vector>

#include "android_fixture.h"

using namespace androidtest;

namespace {

constexpr const char *kInputConnection = "org/libvyn/app/VYNInputConnection";

// One queued event with the text it carried copied out (event text lives only until the next
// pump).
struct Seen {
    VYN_Event event;
    std::string text;
};

// Empties the queue. Tests also call it just to discard events left from an earlier step.
std::vector<Seen> Drain()
{
    std::vector<Seen> seen;
    VYN_Event event;
    while (VYN_PollEvent(&event)) {
        Seen s{ event, {} };
        if (event.type == VYN_EVENT_TEXT_INPUT && event.text.text) {
            s.text = event.text.text;
        }
        seen.push_back(s);
    }
    return seen;
}

// Keeps the key events in their order and drops the rest, so unrelated events cannot upset the
// counts a test compares.
std::vector<Seen> Keys(const std::vector<Seen> &events)
{
    std::vector<Seen> keys;
    for (const Seen &s : events) {
        if (s.event.type == VYN_EVENT_KEY_DOWN || s.event.type == VYN_EVENT_KEY_UP) {
            keys.push_back(s);
        }
    }
    return keys;
}

// Calls an instance native of the input connection on the host's UI thread.
void CommitText(const std::u16string &text, int cursor = 1)
{
    OnUiThread([&](JNIEnv *e) {
        jclass cls = e->FindClass(kInputConnection);
        ASSERT_NE(cls, nullptr);
        // The native is an instance method, so it needs an object to be called on.
        jobject connection = e->NewObject(cls, e->GetMethodID(cls, "<init>", "()V"));
        // char16_t and jchar are both 16-bit UTF-16 units. Because the length is passed explicitly
        // and nothing is converted, an unpaired surrogate reaches the native unchanged.
        jstring jtext = e->NewString(reinterpret_cast<const jchar *>(text.data()), jsize(text.size()));
        e->CallVoidMethod(connection, e->GetMethodID(cls, "nativeCommitText", "(Ljava/lang/String;I)V"), jtext,
                          jint(cursor));
        e->DeleteLocalRef(jtext);
        e->DeleteLocalRef(connection);
        e->DeleteLocalRef(cls);
    });
}

// Takes one UTF-16 unit, so a character beyond the BMP cannot be typed this way.
void TypeCharacter(char16_t ch)
{
    OnUiThread([&](JNIEnv *e) {
        jclass cls = e->FindClass(kInputConnection);
        ASSERT_NE(cls, nullptr);
        jobject connection = e->NewObject(cls, e->GetMethodID(cls, "<init>", "()V"));
        e->CallVoidMethod(connection, e->GetMethodID(cls, "nativeGenerateScancodeForUnichar", "(C)V"), jchar(ch));
        e->DeleteLocalRef(connection);
        e->DeleteLocalRef(cls);
    });
}

class AndroidInputConnection : public AndroidVideo {
protected:
    void SetUp() override
    {
        AndroidVideo::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the window would be created with no driver running.
        if (HasFatalFailure()) {
            return;
        }
        window_ = VYN_CreateWindow("input", 320, 200, 0);
        ASSERT_NE(window_, nullptr) << VYN_GetError();
        // Discards the events of the window's creation so that each test starts from an empty
        // queue.
        Drain();
    }
    VYN_Window *window_ = nullptr;
};

TEST_F(AndroidInputConnection, CommittedTextArrivesWholeAsStandardUTF8)
{
    CommitText(u"ignored");
    for (const Seen &s : Drain()) {
        EXPECT_NE(s.event.type, uint32_t(VYN_EVENT_TEXT_INPUT)) << "text input is not active";
    }

    ASSERT_TRUE(VYN_StartTextInput(window_)) << VYN_GetError();
    Drain();
    // A character beyond the BMP (a surrogate pair in Java), an accent, and an unpaired
    // surrogate that cannot be encoded.
    CommitText(u"h\u00E9 \U0001F600!\xD800x");
    std::vector<Seen> texts;
    for (const Seen &s : Drain()) {
        if (s.event.type == VYN_EVENT_TEXT_INPUT) {
            texts.push_back(s);
        }
    }
    // A single event must carry the whole string; splitting it at the special characters would
    // fail here.
    ASSERT_EQ(texts.size(), 1u);
    // U+00E9 becomes C3 A9. The surrogate pair D83D DE00 is joined into U+1F600 and gives the four
    // bytes F0 9F 98 80, where Java's modified UTF-8 would encode each half separately. The lone
    // D800 turns into U+FFFD, EF BF BD, and the x after it survives.
    EXPECT_EQ(texts[0].text, "h\xC3\xA9 \xF0\x9F\x98\x80!\xEF\xBF\xBDx");
    EXPECT_EQ(texts[0].event.text.windowID, VYN_GetWindowID(window_));

    VYN_StopTextInput(window_);
    CommitText(u"late");
    for (const Seen &s : Drain()) {
        EXPECT_NE(s.event.type, uint32_t(VYN_EVENT_TEXT_INPUT));
    }
}

TEST_F(AndroidInputConnection, TypedCharactersPressAndReleaseTheirKeys)
{
    const VYN_WindowID id = VYN_GetWindowID(window_);
    struct Key {
        uint32_t type;
        uint32_t scancode;
        uint32_t key;
        uint16_t mod;
    };
    // The order of the rows matters. U+00E9 comes first and gets scancode 400, U+00DF gets 401,
    // and the repeated U+00E9 must find 400 again rather than take a third one. In the shifted
    // row, the Left Shift key code 0x400000E1 is its scancode 225 (0xE1) with bit 30 set, and the
    // final release already reports no modifier.
    const struct {
        char16_t ch;
        std::vector<Key> keys;
    } cases[] = {
        { u'a', { { VYN_EVENT_KEY_DOWN, 4, 'a', 0 }, { VYN_EVENT_KEY_UP, 4, 'a', 0 } } },
        { u'\n', { { VYN_EVENT_KEY_DOWN, 40, 13, 0 }, { VYN_EVENT_KEY_UP, 40, 13, 0 } } },
        // Shifted on the layout: Left Shift goes round the key.
        { u'!',
          { { VYN_EVENT_KEY_DOWN, 225, 0x400000E1, VYN_KMOD_LSHIFT },
            { VYN_EVENT_KEY_DOWN, 30, '1', VYN_KMOD_LSHIFT },
            { VYN_EVENT_KEY_UP, 30, '1', VYN_KMOD_LSHIFT },
            { VYN_EVENT_KEY_UP, 225, 0x400000E1, 0 } } },
        // Not on the layout: the first synthetic scancodes, carrying the character.
        { u'\u00E9', { { VYN_EVENT_KEY_DOWN, 400, 0xE9, 0 }, { VYN_EVENT_KEY_UP, 400, 0xE9, 0 } } },
        { u'\u00DF', { { VYN_EVENT_KEY_DOWN, 401, 0xDF, 0 }, { VYN_EVENT_KEY_UP, 401, 0xDF, 0 } } },
        { u'\u00E9', { { VYN_EVENT_KEY_DOWN, 400, 0xE9, 0 }, { VYN_EVENT_KEY_UP, 400, 0xE9, 0 } } },
    };
    for (const auto &c : cases) {
        TypeCharacter(c.ch);
        // The typing thread has been joined by now, so its events are already in the queue.
        const std::vector<Seen> keys = Keys(Drain());
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(keys.size(), c.keys.size()) << int(c.ch);
        for (size_t i = 0; i < keys.size(); ++i) {
            const VYN_KeyboardEvent &k = keys[i].event.key;
            EXPECT_EQ(keys[i].event.type, c.keys[i].type) << int(c.ch) << " #" << i;
            EXPECT_EQ(uint32_t(k.scancode), c.keys[i].scancode) << int(c.ch) << " #" << i;
            EXPECT_EQ(uint32_t(k.key), c.keys[i].key) << int(c.ch) << " #" << i;
            EXPECT_EQ(k.mod, c.keys[i].mod) << int(c.ch) << " #" << i;
            EXPECT_EQ(k.down, c.keys[i].type == VYN_EVENT_KEY_DOWN);
            EXPECT_FALSE(k.repeat);
            EXPECT_EQ(k.which, 0u) << "generated keys belong to no keyboard";
            EXPECT_EQ(k.raw, 0);
            EXPECT_EQ(k.windowID, id);
        }
    }
    // The mapping made while typing outlasts the key release: the character still leads back to
    // its synthetic scancode, though that key is up.
    EXPECT_EQ(VYN_GetScancodeFromKey(0xE9, nullptr), VYN_Scancode(400));
    EXPECT_FALSE(VYN_GetKeyboardState(nullptr)[400]) << "released again";
}

TEST_F(AndroidInputConnection, TheHostDecidesWhetherFocusLossMinimises)
{
    VYN_SetHint(VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
    ASSERT_TRUE(VYN_SetWindowFullscreen(window_, true)) << VYN_GetError();
    ASSERT_NE(VYN_GetWindowFlags(window_) & VYN_WINDOW_FULLSCREEN, 0u);
    // Drops the calls recorded while going fullscreen, so the counts below start from zero.
    HostClear();

    UiNative("nativeFocusChanged", "(Z)V", { Z(false) });
    EXPECT_EQ(HostCount("shouldMinimizeOnFocusLoss"), 1) << HostCalls();
    EXPECT_EQ(HostCount("minimizeWindow"), 0) << "the host said no, the hint notwithstanding";

    CallVoid("org/libvyn/app/VYNActivity", "setMinimizeOnFocusLoss", "(Z)V", JNI_TRUE);
    // Focus has to come back before it can be lost a second time. The record is not cleared in
    // between, so the count of 1 covers both losses: none from the first, one from the second.
    UiNative("nativeFocusChanged", "(Z)V", { Z(true) });
    UiNative("nativeFocusChanged", "(Z)V", { Z(false) });
    EXPECT_EQ(HostCount("minimizeWindow"), 1) << HostCalls();

    // The hint still has the last word once the host agrees.
    VYN_SetHint(VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Clears the earlier minimizeWindow call, so that the expected 0 speaks only for the loss with
    // the hint off.
    HostClear();
    UiNative("nativeFocusChanged", "(Z)V", { Z(true) });
    UiNative("nativeFocusChanged", "(Z)V", { Z(false) });
    EXPECT_EQ(HostCount("minimizeWindow"), 0) << HostCalls();
}

} // namespace

// Keys from the host (Android keycodes to scancodes), text and characters from its input
// method, the soft Return key, keyboard focus and the screen keyboard's state.
#include "VYN_internal.h"

#include <android/log.h>

#include "input/keyboard_internal.h"
#include "video/android/android_video.h"
#include "video/screen_keyboard_internal.h"

namespace {

// Turns the host's key and input method reports into calls to the keyboard layer. A key press or
// release goes through SendKey, which looks the keycode up in a table built at compile time from
// kKeyRanges and sends it only while the driver has a window. Committed text takes another path:
// it is converted from Java's UTF-16 to UTF-8 before the activity mutex is taken, then sent as
// text input. The soft Return key and lost keyboard focus can both end text input, and screen
// keyboard changes are passed on under the mutex.
constexpr int kKeycodeCount = 280; // Android keycodes 0-279
constexpr VYN_KeyboardID kKeyboardID = 1;

// Both keycodes are inclusive, and the scancodes must run in step with the keycodes. A key whose
// neighbour breaks that sequence needs an entry of its own, with first and last equal.
struct KeyRange {
    int first_keycode, last_keycode;
    int first_scancode;
};

// Android keycode ranges and the scancode of each range's first key.
constexpr KeyRange kKeyRanges[] = {
    { 1, 2, 287 },     { 3, 4, 281 },     { 5, 6, 289 },     { 7, 7, 39 },      { 8, 16, 30 },
    { 19, 19, 82 },    { 20, 20, 81 },    { 21, 21, 80 },    { 22, 22, 79 },    { 23, 23, 40 },
    { 24, 25, 128 },   { 26, 26, 102 },   { 28, 28, 156 },   { 29, 54, 4 },     { 55, 56, 54 },
    { 57, 57, 226 },   { 58, 58, 230 },   { 59, 59, 225 },   { 60, 60, 229 },   { 61, 62, 43 },
    { 66, 66, 40 },    { 67, 67, 42 },    { 68, 68, 53 },    { 69, 73, 45 },    { 74, 75, 51 },
    { 76, 76, 56 },    { 82, 82, 118 },   { 84, 84, 280 },   { 85, 85, 271 },   { 86, 86, 269 },
    { 87, 88, 267 },   { 89, 89, 266 },   { 90, 90, 265 },   { 91, 91, 127 },   { 92, 92, 75 },
    { 93, 93, 78 },    { 111, 111, 41 },  { 112, 112, 76 },  { 113, 113, 224 }, { 114, 114, 228 },
    { 115, 115, 57 },  { 116, 116, 71 },  { 117, 117, 227 }, { 118, 118, 231 }, { 120, 120, 70 },
    { 121, 121, 72 },  { 122, 122, 74 },  { 123, 123, 77 },  { 124, 124, 73 },  { 125, 125, 283 },
    { 126, 127, 262 }, { 129, 129, 270 }, { 130, 130, 264 }, { 131, 142, 58 },  { 143, 143, 83 },
    { 144, 144, 98 },  { 145, 153, 89 },  { 154, 157, 84 },  { 158, 158, 99 },  { 159, 159, 133 },
    { 160, 160, 88 },  { 161, 161, 103 }, { 162, 163, 182 }, { 166, 167, 260 }, { 174, 174, 286 },
    { 211, 211, 148 }, { 213, 213, 139 }, { 214, 214, 138 }, { 215, 215, 146 }, { 216, 216, 137 },
    { 223, 223, 258 }, { 259, 259, 117 }, { 277, 279, 123 },
};

struct KeyTable {
    uint16_t scancode[kKeycodeCount];
};

// Expands the ranges into one slot per keycode. Keycode 31 lies in { 29, 54, 4 }, so it gets 4 +
// (31 - 29) = 6. Because this runs at compile time, a range reaching past keycode 279 fails to
// build instead of writing outside the array. If two ranges overlapped, the later entry would win.
constexpr KeyTable BuildKeyTable()
{
    // Zeroed first, so a keycode in no range, such as 17, reads as scancode 0, meaning none.
    KeyTable table{};
    for (const KeyRange &range : kKeyRanges) {
        for (int key = range.first_keycode; key <= range.last_keycode; ++key) {
            table.scancode[key] = static_cast<uint16_t>(range.first_scancode + (key - range.first_keycode));
        }
    }
    return table;
}

constexpr KeyTable kKeyTable = BuildKeyTable();

void SendKey(int keycode, bool down)
{
    Android_LockActivity();
    // Without a window the key is dropped, and nothing is logged either.
    if (Android_video.window) {
        const VYN_Scancode scancode = Android_ScancodeOfKeycode(keycode);
        if (scancode == VYN_SCANCODE_UNKNOWN) {
            __android_log_print(ANDROID_LOG_INFO, "VYN", "Unknown keycode %d", keycode);
        }
        // A key without a scancode is still sent, so the raw keycode reaches the keyboard layer.
        VYN_SendKeyboardKey(0, kKeyboardID, keycode, scancode, down);
    }
    Android_UnlockActivity();
}

// Appends code point `cp` to `out` as UTF-8; returns the bytes written (at most 4).
size_t EncodeUTF8(uint32_t cp, char *out)
{
    if (cp < 0x80) {
        out[0] = char(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    // For example 0x20AC becomes E2 82 AC: the top 4 bits go into the lead byte and 6 bits into
    // each of the two that follow. No terminator is written here; CopyJavaText adds it after the
    // last character.
    if (cp < 0x10000) {
        out[0] = char(0xE0 | (cp >> 12));
        out[1] = char(0x80 | ((cp >> 6) & 0x3F));
        out[2] = char(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (cp >> 18));
    out[1] = char(0x80 | ((cp >> 12) & 0x3F));
    out[2] = char(0x80 | ((cp >> 6) & 0x3F));
    out[3] = char(0x80 | (cp & 0x3F));
    return 4;
}

// The Java string as standard UTF-8 (VYN_free), or NULL. JNI's own UTF form would write
// characters beyond the BMP as two 3-byte surrogates (and NUL as two bytes), which is not UTF-8;
// surrogate pairs are joined here and an unpaired surrogate becomes U+FFFD.
char *CopyJavaText(JNIEnv *env, jstring text)
{
    const jsize length = env->GetStringLength(text);
    const jchar *units = env->GetStringChars(text, nullptr);
    if (!units) {
        // The pending Java exception is cleared because most JNI calls are not allowed while one
        // is pending; the failure is reported through the library's own error instead.
        env->ExceptionClear();
        VYN_OutOfMemory();
        return nullptr;
    }
    // A UTF-16 unit never needs more than 3 bytes (a pair of two needs 4).
    char *utf8 = static_cast<char *>(VYN_malloc(size_t(length) * 3 + 1));
    if (utf8) {
        size_t used = 0;
        for (jsize i = 0; i < length; ++i) {
            uint32_t cp = units[i];
            // The length test comes before the read of the next unit, so a high surrogate at the
            // very end is treated as unpaired.
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // increment below skips the low half, which would otherwise be encoded again as
                // U+FFFD.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            used += EncodeUTF8(cp, utf8 + used);
        }
        utf8[used] = '\0';
    }
    // Reached even when the allocation failed, so the string's characters are released on that
    // path too.
    env->ReleaseStringChars(text, units);
    return utf8;
}

} // namespace

void JNICALL Android_OnCommitText(JNIEnv *env, jobject, jstring text, jint)
{
    if (!env || !text) {
        return;
    }
    char *utf8 = CopyJavaText(env, text);
    if (!utf8) {
        return;
    }
    Android_LockActivity();
    VYN_SendKeyboardText(utf8);
    Android_UnlockActivity();
    VYN_free(utf8);
}

void JNICALL Android_OnGenerateScancodeForUnichar(JNIEnv *, jobject, jchar ch)
{
    Android_LockActivity();
    VYN_SendKeyboardUnicodeKey(0, ch);
    Android_UnlockActivity();
}

VYN_Scancode Android_ScancodeOfKeycode(int keycode)
{
    // The keycode comes straight from the host, so negative values and those from 280 up are
    // turned away before indexing.
    if (keycode < 0 || keycode >= kKeycodeCount) {
        return VYN_SCANCODE_UNKNOWN;
    }
    return static_cast<VYN_Scancode>(kKeyTable.scancode[keycode]);
}

void JNICALL Android_OnKeyDown(JNIEnv *, jclass, jint keycode)
{
    SendKey(keycode, true);
}

void JNICALL Android_OnKeyUp(JNIEnv *, jclass, jint keycode)
{
    SendKey(keycode, false);
}

jboolean JNICALL Android_OnSoftReturnKey(JNIEnv *, jclass)
{
    // JNI_TRUE is returned only when the hint made Return end text input; with the hint unset,
    // text input goes on and the host gets JNI_FALSE.
    if (VYN_GetHintBoolean(VYN_HINT_RETURN_KEY_HIDES_IME, false)) {
        VYN_StopTextInput(Android_video.window);
        return JNI_TRUE;
    }
    return JNI_FALSE;
}

// Ends text input whatever the Return key hint says.
void JNICALL Android_OnKeyboardFocusLost(JNIEnv *, jclass)
{
    VYN_StopTextInput(Android_video.window);
}

void JNICALL Android_OnScreenKeyboardShown(JNIEnv *, jclass)
{
    Android_LockActivity();
    VYN_SendScreenKeyboardShown();
    Android_UnlockActivity();
}

void JNICALL Android_OnScreenKeyboardHidden(JNIEnv *, jclass)
{
    Android_LockActivity();
    VYN_SendScreenKeyboardHidden();
    Android_UnlockActivity();
}

// The Android message box: the button and colour arrays the host expects, and its answer.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "video/messagebox_android.h"

namespace {

// Must match the argument order of the call below: flags, title, message, button flags, button
// IDs, button texts, colours, with an int result. GetMethodID finds nothing if the host method
// differs.
constexpr const char *kShowMessageBoxSignature = "(ILjava/lang/String;Ljava/lang/String;[I[I[Ljava/lang/String;[I)I";

// Frames the host call in one local frame so every reference made below goes with it.
class LocalFrame {
public:
    // Sixteen is the capacity requested for local references. A frame that failed to open is
    // remembered, so the destructor does not close one that was never pushed.
    explicit LocalFrame(JNIEnv *env) : env_(env), open_(Android_JNI_OpenLocalFrame(env, 16)) {}
    ~LocalFrame()
    {
        if (open_) {
            Android_JNI_CloseLocalFrame(env_);
        }
    }
    // Not copyable, since a second owner would close the same frame twice.
    LocalFrame(const LocalFrame &) = delete;
    LocalFrame &operator=(const LocalFrame &) = delete;
    bool open() const { return open_; }
private:
    JNIEnv *env_;
    bool open_;
};

// A pending Java exception becomes the error; true when the call may go on.
bool NoException()
{
    return !Android_JNI_CheckException(false);
}

// ARGB as the host draws it: opaque, r, g, b.
jint Argb(const VYN_MessageBoxColor &color)
{
    return static_cast<jint>(0xFF000000u | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | uint32_t(color.b));
}

} // namespace

bool Android_ShowMessageBox(const VYN_MessageBoxData *data, int *buttonID)
{
    if (!Android_JNI_GetActivityMethods()) {
        return false; // no Java host: another way of showing it may be tried
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env) {
        return false;
    }
    // Declared before any reference is made, so each later return, early or not, releases them all
    // through the destructor.
    LocalFrame frame(env);
    if (!frame.open()) {
        NoException();
        return false;
    }
    jobject context = Android_JNI_GetActivityContext(env);
    if (!context) {
        return false; // the reason is set
    }

    // VYN_ShowMessageBox has already refused a negative count and a positive count without an
    // array; zero simply gives empty arrays.
    const int count = data->numbuttons;
    jintArray button_flags = env->NewIntArray(count);
    jintArray button_ids = env->NewIntArray(count);
    jclass string_class = env->FindClass("java/lang/String");
    if (!NoException() || !button_flags || !button_ids || !string_class) {
        return false;
    }
    jobjectArray button_texts = env->NewObjectArray(count, string_class, nullptr);
    if (!NoException() || !button_texts) {
        return false;
    }
    const bool right_to_left = (data->flags & VYN_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT) != 0;
    for (int i = 0; i < count; ++i) {
        // Right-to-left fills the arrays backwards: with three buttons, slots 0, 1, 2 take buttons
        // 2, 1, 0. Flags, ID and text move together, so the ID the host returns still names the
        // right button.
        const VYN_MessageBoxButtonData &button = data->buttons[right_to_left ? count - 1 - i : i];
        const jint flags = static_cast<jint>(button.flags);
        const jint id = button.buttonID;
        env->SetIntArrayRegion(button_flags, i, 1, &flags);
        env->SetIntArrayRegion(button_ids, i, 1, &id);
        // A button without text leaves a null element in the Java array.
        jstring text = button.text ? env->NewStringUTF(button.text) : nullptr;
        if (!NoException()) {
            return false;
        }
        env->SetObjectArrayElement(button_texts, i, text);
        // Released on each pass because the number of buttons is not bounded by the 16 references
        // the frame asked for; the array keeps its own reference to the string.
        if (text) {
            env->DeleteLocalRef(text);
        }
        if (!NoException()) {
            return false;
        }
    }

    // Stays null without a colour scheme, and the host receives that null.
    jintArray colors = nullptr;
    if (data->colorScheme) {
        colors = env->NewIntArray(VYN_MESSAGEBOX_COLOR_COUNT);
        if (!NoException() || !colors) {
            return false;
        }
        jint values[VYN_MESSAGEBOX_COLOR_COUNT];
        for (int i = 0; i < VYN_MESSAGEBOX_COLOR_COUNT; ++i) {
            values[i] = Argb(data->colorScheme->colors[i]);
        }
        env->SetIntArrayRegion(colors, 0, VYN_MESSAGEBOX_COLOR_COUNT, values);
    }

    jstring title = env->NewStringUTF(data->title ? data->title : "");
    jstring message = env->NewStringUTF(data->message ? data->message : "");
    if (!NoException() || !title || !message) {
        return false;
    }

    // The method is looked up on the context's actual class, so a subclass of the activity works
    // too. A missing method raises a Java exception, which the check below catches.
    jclass context_class = env->GetObjectClass(context);
    jmethodID show = env->GetMethodID(context_class, "messageboxShowMessageBox", kShowMessageBoxSignature);
    if (!NoException() || !show) {
        return false;
    }
    const jint chosen = env->CallIntMethod(context, show, static_cast<jint>(data->flags), title, message, button_flags,
                                           button_ids, button_texts, colors);
    // After an exception the returned int has no meaning, so it is tested before the ID is stored.
    if (!NoException()) {
        return false;
    }
    *buttonID = chosen;
    return true;
}

// The Android clipboard: clipboardSetText, clipboardGetText and clipboardHasText of the host.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "video/clipboard_android.h"
#include "video/video_internal.h"

namespace {

// The activity's methods and the calling thread's environment; false without a host.
bool Host(const Android_ActivityMethods **activity, jmethodID Android_ActivityMethods::*which, JNIEnv **env)
{
    *activity = Android_JNI_GetActivityMethods();
    // The member pointer `which` lets the three operations share this check: each passes the
    // method ID it is about to call, so a host that lacks just that method fails here instead of
    // in the JNI call.
    if (!*activity || !((*activity)->*which)) {
        return VYN_SetUnsupportedError();
    }
    *env = Android_JNI_CurrentEnv();
    return *env != nullptr || VYN_SetUnsupportedError();
}

} // namespace

bool Android_SetClipboardText(VideoDevice *, const char *text)
{
    // Null text is sent to Java as an empty string.
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, &Android_ActivityMethods::clipboard_set_text, &env)) {
        return false;
    }
    jstring jtext = env->NewStringUTF(text ? text : "");
    if (!jtext) {
        // NewStringUTF returns null with a Java exception pending, so the exception is dealt with
        // before the out-of-memory error is reported.
        Android_JNI_CheckException(true);
        return VYN_OutOfMemory();
    }
    env->CallStaticVoidMethod(activity->activity_class, activity->clipboard_set_text, jtext);
    // The outcome is kept in a variable so that the local reference is released whether or not
    // Java threw.
    const bool threw = Android_JNI_CheckException(false);
    env->DeleteLocalRef(jtext);
    return !threw;
}

char *Android_GetClipboardText(VideoDevice *)
{
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, &Android_ActivityMethods::clipboard_get_text, &env)) {
        return nullptr;
    }
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(activity->activity_class, activity->clipboard_get_text));
    // The exception is checked first, because the returned reference means nothing after a throw.
    // A null string leaves no reference to release.
    if (Android_JNI_CheckException(false) || !text) {
        return nullptr;
    }
    // The characters are copied while the reference is still valid; the caller owns the copy.
    char *result = Android_JNI_CopyString(env, text);
    env->DeleteLocalRef(text);
    return result;
}

bool Android_HasClipboardText(VideoDevice *)
{
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, &Android_ActivityMethods::clipboard_has_text, &env)) {
        return false;
    }
    const jboolean answer = env->CallStaticBooleanMethod(activity->activity_class, activity->clipboard_has_text);
    if (Android_JNI_CheckException(false)) {
        return false;
    }
    return answer == JNI_TRUE;
}

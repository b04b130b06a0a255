#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// Pass-through services of the activity: toasts, messages, the back button and URLs. The
// host's answer is the result; a refusal sets no message.

namespace {

// The activity's methods and the calling thread's environment, or false without a host.
bool Host(const Android_ActivityMethods **activity, jmethodID Android_ActivityMethods::*which, JNIEnv **env)
{
    *activity = Android_JNI_GetActivityMethods();
    if (!*activity || !((*activity)->*which)) {
        return VYN_SetUnsupportedError();
    }
    *env = Android_JNI_CurrentEnv();
    return *env != nullptr || VYN_SetUnsupportedError();
}

// A static boolean method taking one string and `args...` after it.
template <class... Args>
bool CallWithText(jmethodID Android_ActivityMethods::*which, const char *text, Args... args)
{
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, which, &env)) {
        return false;
    }
    jstring jtext = env->NewStringUTF(text);
    if (!jtext) {
        Android_JNI_CheckException(true);
        return VYN_OutOfMemory();
    }
    const jboolean answer = env->CallStaticBooleanMethod(activity->activity_class, activity->*which, jtext, args...);
    const bool threw = Android_JNI_CheckException(false);
    env->DeleteLocalRef(jtext);
    return !threw && answer == JNI_TRUE;
}

} // namespace

bool VYN_ShowAndroidToast(const char *message, int duration, int gravity, int xoffset, int yoffset)
{
    if (!message) {
        return VYN_SetInvalidParamError("message");
    }
    return CallWithText(&Android_ActivityMethods::show_toast, message, jint(duration), jint(gravity), jint(xoffset),
                        jint(yoffset));
}

bool VYN_SendAndroidMessage(uint32_t command, int param)
{
    if (command < 0x8000) {
        // Below 0x8000 the commands are the library's own.
        return VYN_SetInvalidParamError("command");
    }
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, &Android_ActivityMethods::send_message, &env)) {
        return false;
    }
    const jboolean answer =
        env->CallStaticBooleanMethod(activity->activity_class, activity->send_message, jint(command), jint(param));
    if (Android_JNI_CheckException(false)) {
        return false;
    }
    return answer == JNI_TRUE;
}

void VYN_SendAndroidBackButton(void)
{
    const Android_ActivityMethods *activity = nullptr;
    JNIEnv *env = nullptr;
    if (!Host(&activity, &Android_ActivityMethods::manual_back_button, &env)) {
        return;
    }
    env->CallStaticVoidMethod(activity->activity_class, activity->manual_back_button);
    Android_JNI_CheckException(false);
}

bool VYN_OpenURL(const char *url)
{
    if (!url) {
        return VYN_SetInvalidParamError("url");
    }
    return CallWithText(&Android_ActivityMethods::open_url, url);
}

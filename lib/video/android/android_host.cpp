/*
 * Calls static methods of the Android activity class through JNI and turns their outcomes into
 * plain C++ results. Each wrapper first has Android_HostMethod look up the environment, class and
 * method ID, and gives up quietly or with a fallback value if one is missing. After the Java call
 * it runs Android_HostFailed, because a returned value means nothing while an exception is
 * pending. No state is kept here; the method table comes from the JNI bridge.
 */
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "video/android/android_host.h"

// The member pointer picks the entry in the method table. cls and method are written only on
// success, so callers may use them only after true.
bool Android_HostMethod(jmethodID Android_ActivityMethods::*which, JNIEnv **env, jclass *cls, jmethodID *method)
{
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    if (!activity || !(activity->*which)) {
        return false;
    }
    *env = Android_JNI_CurrentEnv();
    if (!*env) {
        return false;
    }
    *cls = activity->activity_class;
    *method = activity->*which;
    return true;
}

// The environment argument is not used; the bridge's own check does the work.
bool Android_HostFailed(JNIEnv *)
{
    return Android_JNI_CheckException(true);
}

void Android_Host_SetOrientation(int w, int h, bool resizable, const char *hint)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(&Android_ActivityMethods::set_orientation, &env, &cls, &method)) {
        return;
    }
    jstring text = env->NewStringUTF(hint ? hint : "");
    // If creating the string raised an exception, the host call is skipped, since JNI forbids
    // ordinary calls while one is pending.
    if (!Android_HostFailed(env)) {
        env->CallStaticVoidMethod(cls, method, jint(w), jint(h), jboolean(resizable ? JNI_TRUE : JNI_FALSE), text);
        Android_HostFailed(env);
    }
    env->DeleteLocalRef(text);
}

void Android_Host_SetActivityTitle(const char *title)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(&Android_ActivityMethods::set_activity_title, &env, &cls, &method)) {
        return;
    }
    jstring text = env->NewStringUTF(title ? title : "");
    if (!Android_HostFailed(env)) {
        // The host's boolean answer is dropped; only the exception check follows.
        env->CallStaticBooleanMethod(cls, method, text);
        Android_HostFailed(env);
    }
    env->DeleteLocalRef(text);
}

void Android_Host_SetWindowStyle(bool fullscreen)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (Android_HostMethod(&Android_ActivityMethods::set_window_style, &env, &cls, &method)) {
        env->CallStaticVoidMethod(cls, method, jboolean(fullscreen ? JNI_TRUE : JNI_FALSE));
        Android_HostFailed(env);
    }
}

void Android_Host_MinimizeWindow(void)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (Android_HostMethod(&Android_ActivityMethods::minimize_window, &env, &cls, &method)) {
        env->CallStaticVoidMethod(cls, method);
        Android_HostFailed(env);
    }
}

bool Android_Host_ShouldMinimizeOnFocusLoss(void)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(&Android_ActivityMethods::should_minimize_on_focus_loss, &env, &cls, &method)) {
        // Without the host method the answer is yes, whereas an exception during the call counts
        // as no.
        return true;
    }
    const jboolean answer = env->CallStaticBooleanMethod(cls, method);
    return !Android_HostFailed(env) && answer == JNI_TRUE;
}

void Android_Host_InitTouch(void)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (Android_HostMethod(&Android_ActivityMethods::init_touch, &env, &cls, &method)) {
        env->CallStaticVoidMethod(cls, method);
        Android_HostFailed(env);
    }
}

bool Android_Host_SendMessage(int command, int param)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(&Android_ActivityMethods::send_message, &env, &cls, &method)) {
        return false;
    }
    const jboolean answer = env->CallStaticBooleanMethod(cls, method, jint(command), jint(param));
    return !Android_HostFailed(env) && answer == JNI_TRUE;
}

jobject Android_Host_GetNativeSurface(JNIEnv *env)
{
    JNIEnv *own;
    jclass cls;
    jmethodID method;
    if (!env || !Android_HostMethod(&Android_ActivityMethods::get_native_surface, &own, &cls, &method)) {
        return nullptr;
    }
    // Called on the caller's environment, with own serving only the lookup. The result is a JNI
    // local reference, valid on that thread and left to the caller to release.
    jobject surface = env->CallStaticObjectMethod(cls, method);
    if (Android_HostFailed(env)) {
        return nullptr;
    }
    return surface;
}

/*
 * Reads the battery broadcast through JNI into a small record and maps that record to a power
 * state and a percentage. The query runs inside one local reference frame opened and closed by its
 * caller, which is why it can return early at any step without deleting references. A failed query
 * gives the unknown state and leaves both outputs at -1.
 */
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// Battery state from the host's sticky BATTERY_CHANGED broadcast.

namespace {

struct BatteryInfo {
    bool plugged = false;
    bool charged = false;
    bool present = false;
    int percent = -1;
};

// Reads the broadcast's extras; false when any needed part is missing.
bool QueryBattery(JNIEnv *env, BatteryInfo *info)
{
    jobject context = Android_JNI_GetActivityContext(env);
    if (!context) {
        return false;
    }
    jclass filter_class = env->FindClass("android/content/IntentFilter");
    if (Android_JNI_CheckException(true) || !filter_class) {
        return false;
    }
    jmethodID filter_init = env->GetMethodID(filter_class, "<init>", "(Ljava/lang/String;)V");
    if (Android_JNI_CheckException(true) || !filter_init) {
        return false;
    }
    jstring action = env->NewStringUTF("android.intent.action.BATTERY_CHANGED");
    if (Android_JNI_CheckException(true) || !action) {
        return false;
    }
    jobject filter = env->NewObject(filter_class, filter_init, action);
    if (Android_JNI_CheckException(true) || !filter) {
        return false;
    }
    jclass context_class = env->GetObjectClass(context);
    jmethodID register_receiver = env->GetMethodID(
        context_class, "registerReceiver",
        "(Landroid/content/BroadcastReceiver;Landroid/content/IntentFilter;)Landroid/content/Intent;");
    if (Android_JNI_CheckException(true) || !register_receiver) {
        return false;
    }
    // With a null receiver nothing is registered; Android just returns the current sticky intent,
    // or null when there is none.
    jobject intent = env->CallObjectMethod(context, register_receiver, static_cast<jobject>(nullptr), filter);
    if (Android_JNI_CheckException(true) || !intent) {
        return false;
    }
    jclass intent_class = env->GetObjectClass(intent);
    jmethodID get_int = env->GetMethodID(intent_class, "getIntExtra", "(Ljava/lang/String;I)I");
    if (Android_JNI_CheckException(true) || !get_int) {
        return false;
    }
    jmethodID get_bool = env->GetMethodID(intent_class, "getBooleanExtra", "(Ljava/lang/String;Z)Z");
    if (Android_JNI_CheckException(true) || !get_bool) {
        return false;
    }
    bool failed = false;
    // Passes -1 as the default, so a missing extra and a real -1 both count as failure. Once
    // failed is set, later calls return at once without touching JNI, which lets the caller read
    // several extras and test the flag once.
    auto int_extra = [&](const char *name) -> int {
        if (failed) {
            return -1;
        }
        jstring key = env->NewStringUTF(name);
        if (Android_JNI_CheckException(true) || !key) {
            failed = true;
            return -1;
        }
        const jint value = env->CallIntMethod(intent, get_int, key, jint(-1));
        failed = Android_JNI_CheckException(true);
        env->DeleteLocalRef(key);
        failed = failed || value == -1;
        return value;
    };

    const int plugged = int_extra("plugged");
    const int status = int_extra("status");
    if (failed) {
        return false;
    }
    // Zero means no power source; a positive value of whatever kind counts as plugged.
    info->plugged = plugged > 0;
    info->charged = status == 5;
    jstring present_key = env->NewStringUTF("present");
    if (Android_JNI_CheckException(true) || !present_key) {
        return false;
    }
    // The default is false, so a missing "present" extra reads as no battery and does not fail the
    // query.
    info->present = env->CallBooleanMethod(intent, get_bool, present_key, JNI_FALSE) == JNI_TRUE;
    if (Android_JNI_CheckException(true)) {
        return false;
    }
    // Both are required even when no battery is present; without them the state ends up unknown.
    const int level = int_extra("level");
    const int scale = int_extra("scale");
    if (failed) {
        return false;
    }
    // Integer division drops the fraction: level 37 of scale 200 gives 3700 / 200 = 18. A zero
    // scale yields 0 to avoid dividing by it.
    info->percent = scale == 0 ? 0 : level * 100 / scale;
    return true;
}

} // namespace

VYN_PowerState VYN_GetPowerInfo(int *seconds, int *percent)
{
    int scratch_seconds, scratch_percent;
    if (!seconds) {
        seconds = &scratch_seconds;
    }
    if (!percent) {
        percent = &scratch_percent;
    }
    // The remaining time is never known here.
    *seconds = -1;
    *percent = -1;

    if (!Android_JNI_GetActivityMethods()) {
        return VYN_POWERSTATE_UNKNOWN;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env || !Android_JNI_OpenLocalFrame(env, 16)) {
        return VYN_POWERSTATE_UNKNOWN;
    }
    BatteryInfo info;
    const bool ok = QueryBattery(env, &info);
    Android_JNI_CloseLocalFrame(env);
    if (!ok) {
        return VYN_POWERSTATE_UNKNOWN;
    }
    // Plugged is tested first, so an unplugged device is on battery whatever its status says.
    if (!info.plugged) {
        *percent = info.percent;
        return VYN_POWERSTATE_ON_BATTERY;
    }
    if (info.charged) {
        *percent = info.percent;
        return VYN_POWERSTATE_CHARGED;
    }
    if (info.present) {
        *percent = info.percent;
        return VYN_POWERSTATE_CHARGING;
    }
    // Plugged in, not charged and no battery present: the percentage stays at -1.
    return VYN_POWERSTATE_NO_BATTERY;
}

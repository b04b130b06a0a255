/*
 * Caches the host's Java classes and static method IDs, so that native code can call into Java
 * without repeating the lookups. Each setup function pins its class with a global reference and
 * resolves a table of methods; a method the host lacks stays null, and the calls made here test
 * the ID first. The activity table is reached through one atomic pointer, null until the first
 * activity setup, and the queries answer false or null until then. Setting up a class and
 * reporting it as set up are separate calls, and only the report counts towards main-ready.
 */
#include "VYN_internal.h"

#include <android/log.h>

#include <atomic>

#include "VYN_main.h"
#include "android/jni_bridge.h"
#include "android/jni_internal.h"

// The three host classes the library calls back (activity, audio manager, controller
// manager): their global references, the static methods looked up in them, and main-ready
// once all three are set up.

namespace {

// Published whole once set up, so a reader on another thread sees consistent IDs. A new
// activity instance sets up again into the other slot.
std::atomic<Android_ActivityMethods *> g_activity{ nullptr };
// A pointer loaded from g_activity stays intact through the next setup, but the setup after that
// rewrites its slot. Load it afresh for each use instead of keeping it.
Android_ActivityMethods g_activity_storage[2];
// Slot the next setup will write, alternating 0, 1, 0. It is a plain int, so activity setups must
// not overlap.
int g_activity_slot = 0;

struct AudioMethods {
    jclass audio_class = nullptr;
    jmethodID register_audio_device_callback = nullptr;
    jmethodID unregister_audio_device_callback = nullptr;
    jmethodID audio_set_thread_priority = nullptr;
};
AudioMethods g_audio;

struct ControllerMethods {
    jclass controller_class = nullptr;
    jmethodID poll_input_devices = nullptr, joystick_set_led = nullptr, joystick_set_sensors_enabled = nullptr;
    jmethodID poll_haptic_devices = nullptr, haptic_run = nullptr, haptic_rumble = nullptr, haptic_stop = nullptr;
};
ControllerMethods g_controller;

// ANDROID_SETUP_ bits reported so far; bits are added and never cleared.
std::atomic<int> g_setup_classes{ 0 };
// Becomes true only after the host answered true, so a failed request can be repeated.
std::atomic<bool> g_manifest_loaded{ false };
std::atomic<bool> g_allow_recreate{ false };
// Tells an explicit false from a value that was never set, since g_allow_recreate starts out
// false.
std::atomic<bool> g_allow_recreate_set{ false };
std::atomic<int> g_thread_counter{ 0 };

// One lookup row: where the ID goes, and the name and JNI signature, which must both match the
// Java method exactly.
struct MethodSpec {
    jmethodID *slot;
    const char *name;
    const char *signature;
};

// Looks each method up; a missing one stays NULL and its lookup error is cleared.
bool LookUpStaticMethods(JNIEnv *env, jclass cls, const MethodSpec *specs, size_t count)
{
    bool complete = true;
    for (size_t i = 0; i < count; ++i) {
        *specs[i].slot = env->GetStaticMethodID(cls, specs[i].name, specs[i].signature);
        // A failed lookup leaves a Java exception pending, and further lookups are not allowed
        // until it is cleared.
        if (env->ExceptionCheck() || !*specs[i].slot) {
            env->ExceptionClear();
            *specs[i].slot = nullptr;
            // The loop goes on after a miss, so the remaining methods are still resolved.
            complete = false;
        }
    }
    return complete;
}

// Returns a global reference because a local one dies when the native call that received it
// returns. Reusing the current reference for the same class avoids adding another on every
// repeated setup.
jclass KeepClass(JNIEnv *env, jclass current, jclass cls)
{
    if (current && env->IsSameObject(current, cls)) {
        return current;
    }
    // A different class object (another class loader): the old reference stays valid for
    // callers that still hold it; classes live for the process anyway.
    return static_cast<jclass>(env->NewGlobalRef(cls));
}

// The member pointer selects the ID field, so class and ID come from the same loaded table. False
// can mean a real no, but also no activity, a missing method, no environment or a Java exception;
// callers cannot tell these apart.
bool CallStaticBoolean(jmethodID Android_ActivityMethods::*which)
{
    const Android_ActivityMethods *activity = g_activity.load();
    if (!activity || !(activity->*which)) {
        return false;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env) {
        return false;
    }
    const jboolean answer = env->CallStaticBooleanMethod(activity->activity_class, activity->*which);
    // The returned value means nothing if Java threw, so this check comes before it is used.
    if (Android_JNI_CheckException(true)) {
        return false;
    }
    return answer == JNI_TRUE;
}

} // namespace

// Null before the first activity setup. Single IDs in the table may be null too, so test each one
// before calling it.
const Android_ActivityMethods *Android_JNI_GetActivityMethods(void)
{
    return g_activity.load();
}

jclass Android_JNI_GetActivityClass(void)
{
    const Android_ActivityMethods *activity = g_activity.load();
    return activity ? activity->activity_class : nullptr;
}

void Android_JNI_SetupActivityClass(JNIEnv *env, jclass activity_class)
{
    const Android_ActivityMethods *current = g_activity.load();
    Android_ActivityMethods &m = g_activity_storage[g_activity_slot];
    g_activity_slot ^= 1;
    // The slot may still hold the table from two setups ago; resetting it keeps old values from
    // surviving.
    m = Android_ActivityMethods();
    // Compares with the published table, not with the slot being filled, so an unchanged class
    // shares one global reference between both slots.
    m.activity_class = KeepClass(env, current ? current->activity_class : nullptr, activity_class);
    // The rows point into m, so the lookup writes straight into the new slot. In the signatures,
    // "([IIIII)I" reads as an int array and four ints, returning an int.
    const MethodSpec specs[] = {
        { &m.clipboard_get_text, "clipboardGetText", "()Ljava/lang/String;" },
        { &m.clipboard_has_text, "clipboardHasText", "()Z" },
        { &m.clipboard_set_text, "clipboardSetText", "(Ljava/lang/String;)V" },
        { &m.create_custom_cursor, "createCustomCursor", "([IIIII)I" },
        { &m.destroy_custom_cursor, "destroyCustomCursor", "(I)V" },
        { &m.get_context, "getContext", "()Landroid/app/Activity;" },
        { &m.get_manifest_environment_variables, "getManifestEnvironmentVariables", "()Z" },
        { &m.get_native_surface, "getNativeSurface", "()Landroid/view/Surface;" },
        { &m.init_touch, "initTouch", "()V" },
        { &m.is_android_tv, "isAndroidTV", "()Z" },
        { &m.is_chromebook, "isChromebook", "()Z" },
        { &m.is_dex_mode, "isDeXMode", "()Z" },
        { &m.is_tablet, "isTablet", "()Z" },
        { &m.manual_back_button, "manualBackButton", "()V" },
        { &m.minimize_window, "minimizeWindow", "()V" },
        { &m.open_url, "openURL", "(Ljava/lang/String;)Z" },
        { &m.request_permission, "requestPermission", "(Ljava/lang/String;I)V" },
        { &m.show_toast, "showToast", "(Ljava/lang/String;IIII)Z" },
        { &m.send_message, "sendMessage", "(II)Z" },
        { &m.set_activity_title, "setActivityTitle", "(Ljava/lang/String;)Z" },
        { &m.set_custom_cursor, "setCustomCursor", "(I)Z" },
        { &m.set_orientation, "setOrientation", "(IIZLjava/lang/String;)V" },
        { &m.set_relative_mouse_enabled, "setRelativeMouseEnabled", "(Z)Z" },
        { &m.set_system_cursor, "setSystemCursor", "(I)Z" },
        { &m.set_window_style, "setWindowStyle", "(Z)V" },
        { &m.should_minimize_on_focus_loss, "shouldMinimizeOnFocusLoss", "()Z" },
        { &m.show_text_input, "showTextInput", "(IIIII)Z" },
        { &m.supports_relative_mouse, "supportsRelativeMouse", "()Z" },
        { &m.open_file_descriptor, "openFileDescriptor", "(Ljava/lang/String;Ljava/lang/String;)I" },
        { &m.show_file_dialog, "showFileDialog", "([Ljava/lang/String;ZZI)Z" },
        { &m.get_preferred_locales, "getPreferredLocales", "()Ljava/lang/String;" },
    };
    // A miss is only logged; the table is still published so that the methods found remain usable.
    if (!LookUpStaticMethods(env, activity_class, specs, VYN_arraysize(specs))) {
        __android_log_print(ANDROID_LOG_WARN, VYN_ANDROID_LOG_TAG,
                            "Missing some Java callbacks, do you have the latest version of VYNActivity.java?");
    }
    // Must stay last: a thread that loads this pointer then also sees every field written above.
    g_activity.store(&m);
}

void Android_JNI_SetupAudioManagerClass(JNIEnv *env, jclass audio_class)
{
    AudioMethods &m = g_audio;
    // On entry m.audio_class is null or the previous setup's reference, which KeepClass needs
    // before it is overwritten.
    m.audio_class = KeepClass(env, m.audio_class, audio_class);
    const MethodSpec specs[] = {
        { &m.register_audio_device_callback, "registerAudioDeviceCallback", "()V" },
        { &m.unregister_audio_device_callback, "unregisterAudioDeviceCallback", "()V" },
        { &m.audio_set_thread_priority, "audioSetThreadPriority", "(ZI)V" },
    };
    if (!LookUpStaticMethods(env, audio_class, specs, VYN_arraysize(specs))) {
        __android_log_print(ANDROID_LOG_WARN, VYN_ANDROID_LOG_TAG,
                            "Missing some Java callbacks, do you have the latest version of VYNAudioManager.java?");
    }
}

void Android_JNI_SetupControllerManagerClass(JNIEnv *env, jclass controller_class)
{
    ControllerMethods &m = g_controller;
    m.controller_class = KeepClass(env, m.controller_class, controller_class);
    // A signature mismatch counts as a miss even if the name exists: "(IFFI)V" finds only a
    // hapticRumble taking int, float, float, int and returning void.
    const MethodSpec specs[] = {
        { &m.poll_input_devices, "pollInputDevices", "()V" },
        { &m.joystick_set_led, "joystickSetLED", "(IIII)V" },
        { &m.joystick_set_sensors_enabled, "joystickSetSensorsEnabled", "(IZ)V" },
        { &m.poll_haptic_devices, "pollHapticDevices", "()V" },
        { &m.haptic_run, "hapticRun", "(IFI)V" },
        { &m.haptic_rumble, "hapticRumble", "(IFFI)V" },
        { &m.haptic_stop, "hapticStop", "(I)V" },
    };
    if (!LookUpStaticMethods(env, controller_class, specs, VYN_arraysize(specs))) {
        __android_log_print(
            ANDROID_LOG_WARN, VYN_ANDROID_LOG_TAG,
            "Missing some Java callbacks, do you have the latest version of VYNControllerManager.java?");
    }
}

void Android_JNI_MarkClassSetUp(int which)
{
    const int all = ANDROID_SETUP_ACTIVITY | ANDROID_SETUP_AUDIO | ANDROID_SETUP_CONTROLLER;
    // fetch_or returns the bits from before this call, so adding which gives the new set without a
    // second load. With activity and audio already reported, the controller's report completes the
    // set; the order does not matter. A repeated report after that signals main-ready again.
    const int before = g_setup_classes.fetch_or(which);
    if ((before | which) == all) {
        VYN_SetMainReady();
    }
}

bool Android_JNI_IsTablet(void)
{
    return CallStaticBoolean(&Android_ActivityMethods::is_tablet);
}

bool Android_JNI_IsAndroidTV(void)
{
    return CallStaticBoolean(&Android_ActivityMethods::is_android_tv);
}

bool Android_JNI_IsChromebook(void)
{
    return CallStaticBoolean(&Android_ActivityMethods::is_chromebook);
}

bool Android_JNI_IsDeXMode(void)
{
    return CallStaticBoolean(&Android_ActivityMethods::is_dex_mode);
}

jobject Android_JNI_GetActivityContext(JNIEnv *env)
{
    const Android_ActivityMethods *activity = g_activity.load();
    // These cases return null without setting an error here, unlike an exception or a null context
    // below.
    if (!env || !activity || !activity->get_context) {
        return nullptr;
    }
    jobject context = env->CallStaticObjectMethod(activity->activity_class, activity->get_context);
    if (Android_JNI_CheckException(false)) {
        return nullptr;
    }
    if (!context) {
        VYN_SetError("Couldn't get Android context!");
    }
    return context;
}

char *Android_JNI_GetPackageName(void)
{
    if (!g_activity.load()) {
        return nullptr;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    // Once the frame is open, every path must reach the close at the end, hence the nested ifs and
    // single exit.
    if (!env || !Android_JNI_OpenLocalFrame(env, 16)) {
        return nullptr;
    }
    char *result = nullptr;
    if (jobject context = Android_JNI_GetActivityContext(env)) {
        jclass context_class = env->GetObjectClass(context);
        jmethodID get_package_name = env->GetMethodID(context_class, "getPackageName", "()Ljava/lang/String;");
        // Checked before the call below, since a failed lookup leaves an exception pending and no
        // usable ID.
        if (!Android_JNI_CheckException(false) && get_package_name) {
            jstring name = static_cast<jstring>(env->CallObjectMethod(context, get_package_name));
            if (!Android_JNI_CheckException(false) && name) {
                // The copy has to be made before the frame closes, because name is released with
                // it.
                result = Android_JNI_CopyString(env, name);
            }
        }
    }
    Android_JNI_CloseLocalFrame(env);
    return result;
}

void Android_JNI_GetManifestEnvironmentVariables(void)
{
    if (!Android_JNI_GetJavaVM() || g_manifest_loaded.load()) {
        return;
    }
    const Android_ActivityMethods *activity = g_activity.load();
    if (!activity || !activity->get_manifest_environment_variables) {
        __android_log_print(ANDROID_LOG_WARN, VYN_ANDROID_LOG_TAG,
                            "Request to get environment variables before JNI is ready");
        return;
    }
    JNIEnv *env = Android_JNI_CurrentEnv();
    if (!env) {
        return;
    }
    const jboolean loaded =
        env->CallStaticBooleanMethod(activity->activity_class, activity->get_manifest_environment_variables);
    if (Android_JNI_CheckException(true)) {
        return;
    }
    // A false answer leaves the flag unset, so a later call asks the host again.
    if (loaded == JNI_TRUE) {
        g_manifest_loaded.store(true);
    }
}

void Android_SetAllowRecreateActivity(bool allow)
{
    // The value is stored before the set flag, so a thread that sees the flag also sees a value
    // that was really given.
    g_allow_recreate.store(allow);
    g_allow_recreate_set.store(true);
}

bool Android_GetAllowRecreateActivity(void)
{
    return g_allow_recreate.load();
}

bool Android_WasAllowRecreateActivitySet(void)
{
    return g_allow_recreate_set.load();
}

int Android_NextThreadCounter(void)
{
    // Returns the value before the increment: 0, then 1, then 2. The atomic step keeps two threads
    // from getting the same number.
    return g_thread_counter.fetch_add(1);
}

/*
 * Implements the native methods that the host's activity class calls, and lists them in a table
 * that JNI_OnLoad registers by name and signature. Window and input changes mostly go straight
 * through a hook on the calling thread, pause, resume, low memory and quit requests go into the
 * lifecycle queue for the application thread, and the rest are handled at once. SetupJNI has to
 * come first, because it creates the activity mutex and the queue that later calls use. Quit
 * unhooks the queue but leaves its locks in place.
 */
#include "VYN_internal.h"

#include <android/log.h>
#include <stdlib.h>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/native_hooks.h"
#include "android/natives.h"
#include "events/events_internal.h"

// The natives of the host's activity class.
//
// Forwarded to the Android video driver through Android_native_hooks (nothing happens while
// its entry is unset): nativeSetScreenResolution, onNativeResize, onNativeSurfaceCreated,
// onNativeSurfaceChanged, onNativeSurfaceDestroyed, onNativeScreenKeyboardShown,
// onNativeScreenKeyboardHidden, onNativeKeyDown, onNativeKeyUp, onNativeSoftReturnKey (false),
// onNativeKeyboardFocusLost, onNativeTouch, onNativeMouse, onNativePen,
// onNativeDarkModeChanged, nativeFocusChanged, nativeSetNaturalOrientation,
// onNativeRotationChanged, onNativeInsetsChanged, nativeAddTouch. The pinch natives need the
// window of that driver (current_window) and post nothing without it.

Android_NativeHooks Android_native_hooks;

namespace {

// A forwarder: calls the hook with the native's own arguments when it is set.
#define VYN_FORWARD_VOID(hook, ...)                       \
    do {                                                  \
        if (auto fn = Android_native_hooks.hook.load()) { \
            fn(__VA_ARGS__);                              \
        }                                                 \
    } while (0)

// The macro contains the return statement, so it has to be the last step of a jboolean native.
// Loading the hook once into fn means the test and the call see the same pointer even if the
// driver clears the entry in between.
#define VYN_FORWARD_BOOL(hook, ...)                            \
    do {                                                       \
        auto fn = Android_native_hooks.hook.load();            \
        return fn ? fn(__VA_ARGS__) : jboolean(JNI_FALSE);     \
    } while (0)

jstring JNICALL GetVersion(JNIEnv *env, jclass)
{
    char text[32];
    VYN_snprintf(text, sizeof(text), "%d.%d.%d", VYN_MAJOR_VERSION, VYN_MINOR_VERSION, VYN_MICRO_VERSION);
    return env->NewStringUTF(text);
}

// Order matters here: the queue and its locks are set up before the class is marked, since marking
// the last of the three host classes lets main-ready follow. A repeated call for a new activity
// keeps the existing locks, empties the queue and installs the event hooks again.
void JNICALL SetupJNI(JNIEnv *env, jclass cls)
{
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "nativeSetupJNI()");
    VYN_ClearError();
    Android_JNI_EnsureThreadKey();
    if (!Android_JNI_GetJavaVM()) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "failed to found a JavaVM");
    } else {
        Android_JNI_SetEnv(env);
    }
    Android_SetupLifecycle();
    Android_JNI_SetupActivityClass(env, cls);
    Android_JNI_MarkClassSetUp(ANDROID_SETUP_ACTIVITY);
}

void JNICALL InitMainThread(JNIEnv *env, jclass)
{
    // The number is drawn inside the log call's argument, so removing the line would also drop a
    // step of the counter that CheckThreadCounter uses.
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "nativeInitVYNThread() %d time",
                        Android_NextThreadCounter());
    Android_JNI_SetEnv(env);
}

// Counterpart of InitMainThread, meant as the thread's last step: a later Android_JNI_CurrentEnv
// would find the slot empty, store an environment again and bring the detach at exit back.
void JNICALL CleanupMainThread(JNIEnv *, jclass)
{
    // A Java thread is detached by Java itself, not by the key's destructor.
    Android_JNI_SetEnv(nullptr);
}

void JNICALL DropFile(JNIEnv *env, jclass, jstring filename)
{
    char *path = Android_JNI_CopyString(env, filename);
    VYN_PostDropEvent(nullptr, VYN_EVENT_DROP_FILE, nullptr, path, 0.0f, 0.0f);
    // Each file is closed as a drop of its own: two calls post FILE, COMPLETE, FILE, COMPLETE.
    VYN_PostDropEvent(nullptr, VYN_EVENT_DROP_COMPLETE, nullptr, nullptr, 0.0f, 0.0f);
    VYN_free(path);
}

void JNICALL SetScreenResolution(JNIEnv *env, jclass cls, jint surface_w, jint surface_h, jint device_w,
                                 jint device_h, jfloat density, jfloat rate)
{
    VYN_FORWARD_VOID(set_screen_resolution, env, cls, surface_w, surface_h, device_w, device_h, density, rate);
}

void JNICALL Resize(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(resize, env, cls); }
void JNICALL SurfaceCreated(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(surface_created, env, cls); }
void JNICALL SurfaceChanged(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(surface_changed, env, cls); }
void JNICALL SurfaceDestroyed(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(surface_destroyed, env, cls); }
void JNICALL ScreenKeyboardShown(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(screen_keyboard_shown, env, cls); }
void JNICALL ScreenKeyboardHidden(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(screen_keyboard_hidden, env, cls); }
void JNICALL KeyDown(JNIEnv *env, jclass cls, jint keycode) { VYN_FORWARD_VOID(key_down, env, cls, keycode); }
void JNICALL KeyUp(JNIEnv *env, jclass cls, jint keycode) { VYN_FORWARD_VOID(key_up, env, cls, keycode); }
jboolean JNICALL SoftReturnKey(JNIEnv *env, jclass cls) { VYN_FORWARD_BOOL(soft_return_key, env, cls); }
void JNICALL KeyboardFocusLost(JNIEnv *env, jclass cls) { VYN_FORWARD_VOID(keyboard_focus_lost, env, cls); }

void JNICALL Touch(JNIEnv *env, jclass cls, jint device, jint pointer, jint action, jfloat x, jfloat y, jfloat p)
{
    VYN_FORWARD_VOID(touch, env, cls, device, pointer, action, x, y, p);
}

// The lock is held from reading the window until the event is posted, so code that changes the
// window under the same mutex cannot do it in between. With no hook or no window nothing is
// posted, yet the unlock still has to be reached.
void PostPinch(uint32_t type, float scale)
{
    VYN_LockMutex(Android_ActivityMutex);
    auto window_of = Android_native_hooks.current_window.load();
    if (VYN_Window *window = window_of ? window_of() : nullptr) {
        VYN_PostPinchEvent(type, 0, window, scale);
    }
    VYN_UnlockMutex(Android_ActivityMutex);
}

void JNICALL PinchStart(JNIEnv *, jclass) { PostPinch(VYN_EVENT_PINCH_BEGIN, 0.0f); }
void JNICALL PinchUpdate(JNIEnv *, jclass, jfloat scale) { PostPinch(VYN_EVENT_PINCH_UPDATE, scale); }
void JNICALL PinchEnd(JNIEnv *, jclass) { PostPinch(VYN_EVENT_PINCH_END, 0.0f); }

void JNICALL Mouse(JNIEnv *env, jclass cls, jint buttons, jint action, jfloat x, jfloat y, jboolean relative)
{
    VYN_FORWARD_VOID(mouse, env, cls, buttons, action, x, y, relative);
}

void JNICALL Pen(JNIEnv *env, jclass cls, jint pen, jint device_type, jint buttons, jint action, jfloat x,
                 jfloat y, jfloat pressure)
{
    VYN_FORWARD_VOID(pen, env, cls, pen, device_type, buttons, action, x, y, pressure);
}

void JNICALL Accel(JNIEnv *, jclass, jfloat, jfloat, jfloat)
{
    // Accepted for hosts that still report it; sensors come from the sensor subsystem.
}

void JNICALL ClipboardChanged(JNIEnv *, jclass)
{
    VYN_PostClipboardUpdate(false, nullptr, 0);
}

// Requests merge while one is pending: two calls before the pump runs give the application one
// memory warning.
void JNICALL LowMemory(JNIEnv *, jclass)
{
    Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_LOWMEMORY);
}

void JNICALL LocaleChanged(JNIEnv *, jclass)
{
    VYN_PostAppEvent(VYN_EVENT_LOCALE_CHANGED);
}

void JNICALL DarkModeChanged(JNIEnv *env, jclass cls, jboolean dark)
{
    VYN_FORWARD_VOID(dark_mode_changed, env, cls, dark);
}

// Destroy replaces whatever is still queued: [PAUSE, LOWMEMORY] becomes [DESTROY]. The pump then
// flushes the events, posts the quit event and takes no more commands.
void JNICALL SendQuit(JNIEnv *, jclass)
{
    Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_DESTROY);
}

void JNICALL Quit(JNIEnv *, jclass)
{
    // Unhooking comes first, so the event core no longer finds the lifecycle hooks by the time
    // assets and permission requests are released.
    Android_QuitLifecycle();
    if (auto release = Android_native_hooks.release_assets.load()) {
        release();
    }
    Android_FreePendingPermissions();
    const char *error = VYN_GetError();
    if (error && *error) {
        __android_log_print(ANDROID_LOG_ERROR, VYN_ANDROID_LOG_TAG, "VYNActivity thread ends (error=%s)", error);
    } else {
        __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "VYNActivity thread ends");
    }
}

// Returns without waiting for the application thread. A RESUME still in the queue is removed
// instead of adding PAUSE, so [RESUME] becomes [] and the application notices neither.
void JNICALL Pause(JNIEnv *, jclass)
{
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "nativePause()");
    Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_PAUSE);
}

// Mirror of Pause: a pause not yet taken is cancelled. If it was already taken, this command ends
// the pump's paused wait and brings the application back to the foreground.
void JNICALL Resume(JNIEnv *, jclass)
{
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "nativeResume()");
    Android_PostLifecycleCommand(VYN_ANDROID_LIFECYCLE_RESUME);
}

void JNICALL FocusChanged(JNIEnv *env, jclass cls, jboolean focused)
{
    VYN_FORWARD_VOID(focus_changed, env, cls, focused);
}

// Java receives null both for a null name and for a hint without a value. The text from
// VYN_GetHint is not freed here, just the copied name.
jstring JNICALL GetHint(JNIEnv *env, jclass, jstring name)
{
    char *hint = Android_JNI_CopyString(env, name);
    const char *value = hint ? VYN_GetHint(hint) : nullptr;
    jstring result = value ? env->NewStringUTF(value) : nullptr;
    VYN_free(hint);
    return result;
}

jboolean JNICALL GetHintBoolean(JNIEnv *env, jclass, jstring name, jboolean default_value)
{
    char *hint = Android_JNI_CopyString(env, name);
    const bool value = VYN_GetHintBoolean(hint, default_value == JNI_TRUE);
    VYN_free(hint);
    return value ? JNI_TRUE : JNI_FALSE;
}

// Needs a non-empty name and a non-null value; otherwise nothing changes. An empty value is
// accepted and sets the variable to empty text.
void JNICALL Setenv(JNIEnv *env, jclass, jstring name, jstring value)
{
    char *name_text = Android_JNI_CopyString(env, name);
    char *value_text = Android_JNI_CopyString(env, value);
    if (name_text && *name_text && value_text) {
        // Straight into the C environment: the library's environment object is populated
        // from it, and asking the manifest again from here would recurse.
        setenv(name_text, value_text, 1);
        // AllowRecreateActivity answers from a flag, not from the environment, so this one name is
        // copied into the flag too. An earlier setting wins: if the flag was already set, a new
        // "0" reaches the environment but leaves the flag alone.
        if (VYN_strcmp(name_text, VYN_HINT_ANDROID_ALLOW_RECREATE_ACTIVITY) == 0 &&
            !Android_WasAllowRecreateActivitySet()) {
            Android_SetAllowRecreateActivity(VYN_GetStringBoolean(value_text, false));
        }
    }
    VYN_free(value_text);
    VYN_free(name_text);
}

void JNICALL SetNaturalOrientation(JNIEnv *env, jclass cls, jint orientation)
{
    VYN_FORWARD_VOID(set_natural_orientation, env, cls, orientation);
}

void JNICALL RotationChanged(JNIEnv *env, jclass cls, jint rotation)
{
    VYN_FORWARD_VOID(rotation_changed, env, cls, rotation);
}

// The order is left, right, top, bottom, unlike Android's own Insets, which go left, top, right,
// bottom. All four are jint, so a swap would compile without complaint.
void JNICALL InsetsChanged(JNIEnv *env, jclass cls, jint left, jint right, jint top, jint bottom)
{
    VYN_FORWARD_VOID(insets_changed, env, cls, left, right, top, bottom);
}

// The name is a local reference that ends with this call, so a hook that wants to keep it has to
// copy the text.
void JNICALL AddTouch(JNIEnv *env, jclass cls, jint touch_id, jstring name)
{
    VYN_FORWARD_VOID(add_touch, env, cls, touch_id, name);
}

void JNICALL PermissionResult(JNIEnv *, jclass, jint request_code, jboolean granted)
{
    Android_OnPermissionResult(request_code, granted == JNI_TRUE);
}

jboolean JNICALL AllowRecreateActivity(JNIEnv *, jclass)
{
    return Android_GetAllowRecreateActivity() ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL CheckThreadCounter(JNIEnv *, jclass)
{
    return Android_NextThreadCounter();
}

void JNICALL FileDialog(JNIEnv *env, jclass, jint request_code, jobjectArray files, jint filter)
{
    Android_OnFileDialog(env, request_code, files, filter);
}

// The cast to void * hides the function's type from the compiler, so nothing checks it against the
// signature text; a mismatch shows up only at run time.
#define VYN_NATIVE(name, signature, fn) { Android_JNI_Text(name), Android_JNI_Text(signature), reinterpret_cast<void *>(fn) }

// Signatures leave out env and cls: Mouse takes buttons, action, x, y and relative, hence
// (IIFFZ)V. A changed parameter has to be changed in the Java declaration, this string, the
// function and, for forwarders, the hook type. One name or signature absent from the Java class
// makes RegisterNatives fail for the class.
const JNINativeMethod kActivityNatives[] = {
    VYN_NATIVE("nativeGetVersion", "()Ljava/lang/String;", GetVersion),
    VYN_NATIVE("nativeSetupJNI", "()V", SetupJNI),
    VYN_NATIVE("nativeInitMainThread", "()V", InitMainThread),
    VYN_NATIVE("nativeCleanupMainThread", "()V", CleanupMainThread),
    VYN_NATIVE("nativeRunMain", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;)I", Android_NativeRunMain),
    VYN_NATIVE("onNativeDropFile", "(Ljava/lang/String;)V", DropFile),
    VYN_NATIVE("nativeSetScreenResolution", "(IIIIFF)V", SetScreenResolution),
    VYN_NATIVE("onNativeResize", "()V", Resize),
    VYN_NATIVE("onNativeSurfaceCreated", "()V", SurfaceCreated),
    VYN_NATIVE("onNativeSurfaceChanged", "()V", SurfaceChanged),
    VYN_NATIVE("onNativeSurfaceDestroyed", "()V", SurfaceDestroyed),
    VYN_NATIVE("onNativeScreenKeyboardShown", "()V", ScreenKeyboardShown),
    VYN_NATIVE("onNativeScreenKeyboardHidden", "()V", ScreenKeyboardHidden),
    VYN_NATIVE("onNativeKeyDown", "(I)V", KeyDown),
    VYN_NATIVE("onNativeKeyUp", "(I)V", KeyUp),
    VYN_NATIVE("onNativeSoftReturnKey", "()Z", SoftReturnKey),
    VYN_NATIVE("onNativeKeyboardFocusLost", "()V", KeyboardFocusLost),
    VYN_NATIVE("onNativeTouch", "(IIIFFF)V", Touch),
    VYN_NATIVE("onNativePinchStart", "()V", PinchStart),
    VYN_NATIVE("onNativePinchUpdate", "(F)V", PinchUpdate),
    VYN_NATIVE("onNativePinchEnd", "()V", PinchEnd),
    VYN_NATIVE("onNativeMouse", "(IIFFZ)V", Mouse),
    VYN_NATIVE("onNativePen", "(IIIIFFF)V", Pen),
    VYN_NATIVE("onNativeAccel", "(FFF)V", Accel),
    VYN_NATIVE("onNativeClipboardChanged", "()V", ClipboardChanged),
    VYN_NATIVE("nativeLowMemory", "()V", LowMemory),
    VYN_NATIVE("onNativeLocaleChanged", "()V", LocaleChanged),
    VYN_NATIVE("onNativeDarkModeChanged", "(Z)V", DarkModeChanged),
    VYN_NATIVE("nativeSendQuit", "()V", SendQuit),
    VYN_NATIVE("nativeQuit", "()V", Quit),
    VYN_NATIVE("nativePause", "()V", Pause),
    VYN_NATIVE("nativeResume", "()V", Resume),
    VYN_NATIVE("nativeFocusChanged", "(Z)V", FocusChanged),
    VYN_NATIVE("nativeGetHint", "(Ljava/lang/String;)Ljava/lang/String;", GetHint),
    VYN_NATIVE("nativeGetHintBoolean", "(Ljava/lang/String;Z)Z", GetHintBoolean),
    VYN_NATIVE("nativeSetenv", "(Ljava/lang/String;Ljava/lang/String;)V", Setenv),
    VYN_NATIVE("nativeSetNaturalOrientation", "(I)V", SetNaturalOrientation),
    VYN_NATIVE("onNativeRotationChanged", "(I)V", RotationChanged),
    VYN_NATIVE("onNativeInsetsChanged", "(IIII)V", InsetsChanged),
    VYN_NATIVE("nativeAddTouch", "(ILjava/lang/String;)V", AddTouch),
    VYN_NATIVE("nativePermissionResult", "(IZ)V", PermissionResult),
    VYN_NATIVE("nativeAllowRecreateActivity", "()Z", AllowRecreateActivity),
    VYN_NATIVE("nativeCheckVYNThreadCounter", "()I", CheckThreadCounter),
    VYN_NATIVE("onNativeFileDialog", "(I[Ljava/lang/String;I)V", FileDialog),
};

} // namespace

// The table is static, so the pointer stays valid after the call and the caller frees nothing.
const JNINativeMethod *Android_JNI_ActivityNatives(int *count)
{
    *count = static_cast<int>(VYN_arraysize(kActivityNatives));
    return kActivityNatives;
}

/*
 * Carries events from four Java classes into native code: typed text, audio device changes,
 * controller input and HID traffic. A call from Java enters through a row of one of the method
 * tables, which binds a Java name and descriptor to a function here, and a forwarding function
 * passes its arguments on unchanged. The accessors at the end lend out the tables with their
 * lengths for registration. The code keeps no changing state of its own, and the object arguments
 * are JNI local references, valid only until the native returns.
 */
#include "VYN_internal.h"

#include <android/log.h>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/native_hooks.h"
#include "android/natives.h"

// The natives of the input-connection, audio-manager, controller-manager and HID-manager
// classes. Apart from the two setup natives, each forwards to its subsystem's entry in
// Android_native_hooks and does nothing while that entry is unset.

namespace {

// The pointer is loaded once into fn, and that copy is both tested and called. A second load for
// the call could yield null if the hook were cleared in between. The do/while wrapper makes the
// expansion one statement, so it also works under an if without braces.
#define VYN_FORWARD_VOID(hook, ...)                       \
    do {                                                  \
        if (auto fn = Android_native_hooks.hook.load()) { \
            fn(__VA_ARGS__);                              \
        }                                                 \
    } while (0)

// The return leaves the native that uses the macro, so it has to be the last step there; nothing
// after it would run. Java gets the hook's own answer, or JNI_FALSE without a hook.
#define VYN_FORWARD_BOOL(hook, ...)                        \
    do {                                                   \
        auto fn = Android_native_hooks.hook.load();        \
        return fn ? fn(__VA_ARGS__) : jboolean(JNI_FALSE); \
    } while (0)

#define VYN_NATIVE(name, signature, fn) { Android_JNI_Text(name), Android_JNI_Text(signature), reinterpret_cast<void *>(fn) }

// VYNInputConnection, forwarded to the keyboard: nativeCommitText, nativeGenerateScancodeForUnichar.
void JNICALL CommitText(JNIEnv *env, jobject self, jstring text, jint cursor)
{
    VYN_FORWARD_VOID(commit_text, env, self, text, cursor);
}

void JNICALL GenerateScancodeForUnichar(JNIEnv *env, jobject self, jchar chUnicode)
{
    VYN_FORWARD_VOID(generate_scancode_for_unichar, env, self, chUnicode);
}

// Both rows are instance natives, so their functions take a jobject second; the audio and
// controller functions take the jclass of a static native instead.
const JNINativeMethod kInputConnectionNatives[] = {
    VYN_NATIVE("nativeCommitText", "(Ljava/lang/String;I)V", CommitText),
    VYN_NATIVE("nativeGenerateScancodeForUnichar", "(C)V", GenerateScancodeForUnichar),
};

// VYNAudioManager, forwarded to the Android audio backends: nativeAddAudioDevice,
// nativeRemoveAudioDevice.
void JNICALL AudioSetupJNI(JNIEnv *env, jclass cls)
{
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "AUDIO nativeSetupJNI()");
    // The class is set up before it is marked, so code that goes by ANDROID_SETUP_AUDIO does not
    // see this call's mark while the setup is still running.
    Android_JNI_SetupAudioManagerClass(env, cls);
    Android_JNI_MarkClassSetUp(ANDROID_SETUP_AUDIO);
}

void JNICALL AddAudioDevice(JNIEnv *env, jclass cls, jboolean recording, jstring name, jint device_id)
{
    // The name travels as a Java string reference, not as text. A hook that needs it after
    // returning has to copy it or take a global reference first.
    VYN_FORWARD_VOID(add_audio_device, env, cls, recording, name, device_id);
}

void JNICALL RemoveAudioDevice(JNIEnv *env, jclass cls, jboolean recording, jint device_id)
{
    VYN_FORWARD_VOID(remove_audio_device, env, cls, recording, device_id);
}

const JNINativeMethod kAudioManagerNatives[] = {
    VYN_NATIVE("nativeSetupJNI", "()V", AudioSetupJNI),
    VYN_NATIVE("nativeAddAudioDevice", "(ZLjava/lang/String;I)V", AddAudioDevice),
    VYN_NATIVE("nativeRemoveAudioDevice", "(ZI)V", RemoveAudioDevice),
};

// VYNControllerManager, forwarded to the Android joystick backend (onNativePadDown and
// onNativePadUp answer false while it is absent: the key was not handled), onNativeJoy,
// onNativeHat, onNativeJoySensor, nativeAddJoystick, nativeRemoveJoystick, and to the
// haptics subsystem: nativeAddHaptic, nativeRemoveHaptic.
void JNICALL ControllerSetupJNI(JNIEnv *env, jclass cls)
{
    __android_log_print(ANDROID_LOG_VERBOSE, VYN_ANDROID_LOG_TAG, "CONTROLLER nativeSetupJNI()");
    // As with the audio class, the mark follows only once the setup call has returned.
    Android_JNI_SetupControllerManagerClass(env, cls);
    Android_JNI_MarkClassSetUp(ANDROID_SETUP_CONTROLLER);
}

jboolean JNICALL PadDown(JNIEnv *env, jclass cls, jint device_id, jint keycode, jint scancode)
{
    // These three values are all jint, so a swapped pair would still compile. Their order has to
    // match both the hook and the Java declaration.
    VYN_FORWARD_BOOL(pad_down, env, cls, device_id, keycode, scancode);
}

jboolean JNICALL PadUp(JNIEnv *env, jclass cls, jint device_id, jint keycode, jint scancode)
{
    VYN_FORWARD_BOOL(pad_up, env, cls, device_id, keycode, scancode);
}

void JNICALL Joy(JNIEnv *env, jclass cls, jint device_id, jint axis, jfloat value)
{
    VYN_FORWARD_VOID(joy, env, cls, device_id, axis, value);
}

void JNICALL Hat(JNIEnv *env, jclass cls, jint device_id, jint hat_id, jint x, jint y)
{
    VYN_FORWARD_VOID(hat, env, cls, device_id, hat_id, x, y);
}

void JNICALL JoySensor(JNIEnv *env, jclass cls, jint device_id, jint sensor, jlong timestamp, jfloat x,
                       jfloat y, jfloat z)
{
    VYN_FORWARD_VOID(joy_sensor, env, cls, device_id, sensor, timestamp, x, y, z);
}

void JNICALL AddJoystick(JNIEnv *env, jclass cls, jint device_id, jstring name, jstring desc, jint vendor_id,
                         jint product_id, jint button_mask, jint naxes, jint axis_mask, jint nhats,
                         jboolean can_rumble, jboolean has_sensors, jboolean has_rgb_led, jboolean extra)
{
    // Six jint values and then four jboolean flags stand in a row, and the compiler would accept
    // either group in another order. A new parameter needs the same place in the Java declaration,
    // the descriptor, this function and the hook.
    VYN_FORWARD_VOID(add_joystick, env, cls, device_id, name, desc, vendor_id, product_id, button_mask, naxes,
                     axis_mask, nhats, can_rumble, has_sensors, has_rgb_led, extra);
}

void JNICALL RemoveJoystick(JNIEnv *env, jclass cls, jint device_id)
{
    VYN_FORWARD_VOID(remove_joystick, env, cls, device_id);
}

void JNICALL AddHaptic(JNIEnv *env, jclass cls, jint device_id, jstring name)
{
    VYN_FORWARD_VOID(add_haptic, env, cls, device_id, name);
}

void JNICALL RemoveHaptic(JNIEnv *env, jclass cls, jint device_id)
{
    VYN_FORWARD_VOID(remove_haptic, env, cls, device_id);
}

const JNINativeMethod kControllerManagerNatives[] = {
    VYN_NATIVE("nativeSetupJNI", "()V", ControllerSetupJNI),
    VYN_NATIVE("onNativePadDown", "(III)Z", PadDown),
    VYN_NATIVE("onNativePadUp", "(III)Z", PadUp),
    VYN_NATIVE("onNativeJoy", "(IIF)V", Joy),
    VYN_NATIVE("onNativeHat", "(IIII)V", Hat),
    VYN_NATIVE("onNativeJoySensor", "(IIJFFF)V", JoySensor),
    VYN_NATIVE("nativeAddJoystick", "(ILjava/lang/String;Ljava/lang/String;IIIIIIZZZZ)V", AddJoystick),
    VYN_NATIVE("nativeRemoveJoystick", "(I)V", RemoveJoystick),
    VYN_NATIVE("nativeAddHaptic", "(ILjava/lang/String;)V", AddHaptic),
    VYN_NATIVE("nativeRemoveHaptic", "(I)V", RemoveHaptic),
};

// HIDDeviceManager (instance natives), all forwarded to the HID bridge:
// HIDDeviceRegisterCallback, HIDDeviceReleaseCallback, HIDDeviceConnected,
// HIDDeviceOpenPending, HIDDeviceOpenResult, HIDDeviceDisconnected, HIDDeviceInputReport,
// HIDDeviceReportResponse.
void JNICALL HIDRegisterCallback(JNIEnv *env, jobject self)
{
    VYN_FORWARD_VOID(hid_register_callback, env, self);
}

void JNICALL HIDReleaseCallback(JNIEnv *env, jobject self)
{
    VYN_FORWARD_VOID(hid_release_callback, env, self);
}

void JNICALL HIDConnected(JNIEnv *env, jobject self, jint device_id, jstring path, jint vendor_id,
                          jint product_id, jstring serial, jint release, jstring manufacturer, jstring product,
                          jint interface_number, jint interface_class, jint interface_subclass,
                          jint interface_protocol, jboolean bluetooth, jint report_id_prefix)
{
    VYN_FORWARD_VOID(hid_connected, env, self, device_id, path, vendor_id, product_id, serial, release,
                     manufacturer, product, interface_number, interface_class, interface_subclass,
                     interface_protocol, bluetooth, report_id_prefix);
}

void JNICALL HIDOpenPending(JNIEnv *env, jobject self, jint device_id)
{
    VYN_FORWARD_VOID(hid_open_pending, env, self, device_id);
}

void JNICALL HIDOpenResult(JNIEnv *env, jobject self, jint device_id, jboolean opened)
{
    VYN_FORWARD_VOID(hid_open_result, env, self, device_id, opened);
}

void JNICALL HIDDisconnected(JNIEnv *env, jobject self, jint device_id)
{
    VYN_FORWARD_VOID(hid_disconnected, env, self, device_id);
}

void JNICALL HIDInputReport(JNIEnv *env, jobject self, jint device_id, jbyteArray report)
{
    // Only the array reference is handed over, so the hook has to read or copy the bytes before it
    // returns.
    VYN_FORWARD_VOID(hid_input_report, env, self, device_id, report);
}

void JNICALL HIDReportResponse(JNIEnv *env, jobject self, jint device_id, jbyteArray report)
{
    VYN_FORWARD_VOID(hid_report_response, env, self, device_id, report);
}

// In the HIDDeviceConnected descriptor, IIII covers interface_number to interface_protocol, and
// the closing ZI is bluetooth and report_id_prefix.
const JNINativeMethod kHIDDeviceManagerNatives[] = {
    VYN_NATIVE("HIDDeviceRegisterCallback", "()V", HIDRegisterCallback),
    VYN_NATIVE("HIDDeviceReleaseCallback", "()V", HIDReleaseCallback),
    VYN_NATIVE("HIDDeviceConnected", "(ILjava/lang/String;IILjava/lang/String;ILjava/lang/String;Ljava/lang/String;IIIIZI)V",
               HIDConnected),
    VYN_NATIVE("HIDDeviceOpenPending", "(I)V", HIDOpenPending),
    VYN_NATIVE("HIDDeviceOpenResult", "(IZ)V", HIDOpenResult),
    VYN_NATIVE("HIDDeviceDisconnected", "(I)V", HIDDisconnected),
    VYN_NATIVE("HIDDeviceInputReport", "(I[B)V", HIDInputReport),
    VYN_NATIVE("HIDDeviceReportResponse", "(I[B)V", HIDReportResponse),
};

} // namespace

// The table has static storage: the caller must not free it and may keep the pointer. The count is
// written without a null check, so a valid int is required; here it becomes 2.
const JNINativeMethod *Android_JNI_InputConnectionNatives(int *count)
{
    *count = static_cast<int>(VYN_arraysize(kInputConnectionNatives));
    return kInputConnectionNatives;
}

const JNINativeMethod *Android_JNI_AudioManagerNatives(int *count)
{
    *count = static_cast<int>(VYN_arraysize(kAudioManagerNatives));
    return kAudioManagerNatives;
}

// The count comes from the array itself, so a row added to the table is reported without a change
// here.
const JNINativeMethod *Android_JNI_ControllerManagerNatives(int *count)
{
    *count = static_cast<int>(VYN_arraysize(kControllerManagerNatives));
    return kControllerManagerNatives;
}

const JNINativeMethod *Android_JNI_HIDDeviceManagerNatives(int *count)
{
    *count = static_cast<int>(VYN_arraysize(kHIDDeviceManagerNatives));
    return kHIDDeviceManagerNatives;
}

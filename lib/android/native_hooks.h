// Entry points of the subsystems that handle host natives the bridge only registers. Each
// entry has the native's own C signature; the owning subsystem stores it when it starts and
// clears it when it stops. While an entry is null the native accepts the call and does
// nothing (no log, no error), so a host may call any native at any time.
#pragma once

#include <jni.h>

#include <atomic>

#include "VYN_stdinc.h"

struct VYN_Window;

template <class F>
using Android_Hook = std::atomic<F *>;

struct Android_NativeHooks {
    // ---- VYNActivity: the Android video driver (surfaces, metrics, keys, pointers,
    // orientation, insets, theme). It takes Android_ActivityMutex where it needs it.
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jint, jint, jfloat, jfloat)> set_screen_resolution{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> resize{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> surface_created{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> surface_changed{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> surface_destroyed{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> screen_keyboard_shown{nullptr};
    Android_Hook<void(JNIEnv *, jclass)> screen_keyboard_hidden{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> key_down{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> key_up{nullptr};
    Android_Hook<jboolean(JNIEnv *, jclass)> soft_return_key{nullptr}; // null: JNI_FALSE
    Android_Hook<void(JNIEnv *, jclass)> keyboard_focus_lost{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jint, jfloat, jfloat, jfloat)> touch{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jfloat, jfloat, jboolean)> mouse{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jint, jint, jfloat, jfloat, jfloat)> pen{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jboolean)> dark_mode_changed{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jboolean)> focus_changed{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> set_natural_orientation{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> rotation_changed{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jint, jint)> insets_changed{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jstring)> add_touch{nullptr};
    // The Android window, read under Android_ActivityMutex by the pinch natives (null: none).
    Android_Hook<VYN_Window *(void)> current_window{nullptr};

    // nativeQuit: the I/O code releases the asset manager's global reference and the parsed
    // package directory.
    Android_Hook<void(void)> release_assets{nullptr};

    // ---- VYNInputConnection: the keyboard (text input, key presses for characters).
    Android_Hook<void(JNIEnv *, jobject, jstring, jint)> commit_text{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jchar)> generate_scancode_for_unichar{nullptr};

    // ---- VYNAudioManager: the Android audio backends (device hot-plug is not used there).
    Android_Hook<void(JNIEnv *, jclass, jboolean, jstring, jint)> add_audio_device{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jboolean, jint)> remove_audio_device{nullptr};

    // ---- VYNControllerManager: the Android joystick backend and the haptics subsystem.
    Android_Hook<jboolean(JNIEnv *, jclass, jint, jint, jint)> pad_down{nullptr}; // null: JNI_FALSE
    Android_Hook<jboolean(JNIEnv *, jclass, jint, jint, jint)> pad_up{nullptr};   // null: JNI_FALSE
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jfloat)> joy{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jint, jint)> hat{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jint, jlong, jfloat, jfloat, jfloat)> joy_sensor{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jstring, jstring, jint, jint, jint, jint, jint, jint, jboolean,
                      jboolean, jboolean, jboolean)>
        add_joystick{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> remove_joystick{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint, jstring)> add_haptic{nullptr};
    Android_Hook<void(JNIEnv *, jclass, jint)> remove_haptic{nullptr};

    // ---- HIDDeviceManager (instance natives): the HID bridge.
    Android_Hook<void(JNIEnv *, jobject)> hid_register_callback{nullptr};
    Android_Hook<void(JNIEnv *, jobject)> hid_release_callback{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint, jstring, jint, jint, jstring, jint, jstring, jstring, jint, jint,
                      jint, jint, jboolean, jint)>
        hid_connected{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint)> hid_open_pending{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint, jboolean)> hid_open_result{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint)> hid_disconnected{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint, jbyteArray)> hid_input_report{nullptr};
    Android_Hook<void(JNIEnv *, jobject, jint, jbyteArray)> hid_report_response{nullptr};
};

extern Android_NativeHooks Android_native_hooks;

// Work of the lifecycle pump that belongs to other subsystems; a null entry is skipped.
//   window_pause / window_resume: the video driver saves and releases the window's GL context
//     on pause, and restores or recreates it on resume (posting RENDER_DEVICE_RESET).
//   pause_audio / resume_audio: the Android audio backends, paused while blocked on pause.
struct Android_LifecycleHooks {
    Android_Hook<void(void)> window_pause{nullptr};
    Android_Hook<void(void)> window_resume{nullptr};
    Android_Hook<void(void)> pause_audio{nullptr};
    Android_Hook<void(void)> resume_audio{nullptr};
};

extern Android_LifecycleHooks Android_lifecycle_hooks;

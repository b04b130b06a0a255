// Cursors and relative mouse mode through the host: the mouse layer's driver hooks.
#include "VYN_internal.h"

#include "input/mouse_internal.h"
#include "video/android/android_host.h"
#include "video/android/android_video.h"

namespace {

// One of the two numbers counts: a nonzero custom_cursor wins, otherwise ShowCursor passes on
// system_cursor.
struct CursorData {
    int custom_cursor; // the host's ID, 0: none
    int system_cursor;
};

// Made by BlankCursor on first use and freed by Android_QuitMouseHooks.
VYN_Cursor *g_blank_cursor = nullptr;

// Allocates the cursor and its data as a pair; if either allocation fails, the other is released
// and the result is null. FreeCursor undoes both.
VYN_Cursor *NewCursor(int custom_cursor, int system_cursor)
{
    auto *cursor = static_cast<VYN_Cursor *>(VYN_calloc(1, sizeof(VYN_Cursor)));
    auto *data = static_cast<CursorData *>(VYN_calloc(1, sizeof(CursorData)));
    if (!cursor || !data) {
        VYN_free(cursor);
        VYN_free(data);
        return nullptr;
    }
    data->custom_cursor = custom_cursor;
    data->system_cursor = system_cursor;
    cursor->internal = data;
    return cursor;
}

// createCustomCursor with ARGB8888 pixels, one int each; 0 when the host refuses or fails.
int HostCreateCustomCursor(const uint32_t *pixels, int w, int h, int pitch, int hot_x, int hot_y)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(&Android_ActivityMethods::create_custom_cursor, &env, &cls, &method)) {
        return 0;
    }
    jintArray colors = env->NewIntArray(jsize(w) * jsize(h));
    if (!colors || Android_HostFailed(env)) {
        return 0;
    }
    // Copied row by row because the source rows are pitch bytes apart while the Java array is
    // packed. With w = 3 and a pitch of 16, row 1 is read from byte 16 and written at index 3.
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const jint *>(reinterpret_cast<const uint8_t *>(pixels) + size_t(y) * pitch);
        env->SetIntArrayRegion(colors, jsize(y) * jsize(w), jsize(w), row);
    }
    const jint id = env->CallStaticIntMethod(cls, method, colors, jint(w), jint(h), jint(hot_x), jint(hot_y));
    // JNI allows this call while an exception is pending, so the reference is dropped before the
    // check and on both outcomes.
    env->DeleteLocalRef(colors);
    return Android_HostFailed(env) ? 0 : int(id);
}

// Calls a static host method that takes one int and answers a boolean. A method that cannot be
// reached, an exception and a plain false all come back as false.
bool HostCallBool(jmethodID Android_ActivityMethods::*which, int argument)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    if (!Android_HostMethod(which, &env, &cls, &method)) {
        return false;
    }
    const jboolean answer = env->CallStaticBooleanMethod(cls, method, jint(argument));
    return !Android_HostFailed(env) && answer == JNI_TRUE;
}

VYN_Cursor *CreateCursor(VYN_Surface *surface, int hot_x, int hot_y)
{
    // The host takes one ARGB int per pixel, so a converted copy is sent. It is destroyed before
    // the ID is tested, so a refusal does not leak it.
    VYN_Surface *converted = VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ARGB8888);
    if (!converted) {
        return nullptr;
    }
    const int id = HostCreateCustomCursor(static_cast<const uint32_t *>(converted->pixels), converted->w,
                                          converted->h, converted->pitch, hot_x, hot_y);
    VYN_DestroySurface(converted);
    if (id == 0) {
        VYN_SetUnsupportedError();
        return nullptr;
    }
    return NewCursor(id, 0);
}

// Makes no host call; the number reaches the host when ShowCursor selects it.
VYN_Cursor *CreateSystemCursor(VYN_SystemCursor id)
{
    return NewCursor(0, int(id));
}

void FreeCursor(VYN_Cursor *cursor)
{
    if (!cursor) {
        return;
    }
    auto *data = static_cast<CursorData *>(cursor->internal);
    if (data && data->custom_cursor != 0) {
        JNIEnv *env;
        jclass cls;
        jmethodID method;
        // The host's cursor is released first, while its ID is still readable. If that cannot be
        // done, the memory below is freed all the same.
        if (Android_HostMethod(&Android_ActivityMethods::destroy_custom_cursor, &env, &cls, &method)) {
            env->CallStaticVoidMethod(cls, method, jint(data->custom_cursor));
            Android_HostFailed(env);
        }
    }
    VYN_free(data);
    VYN_free(cursor);
}

VYN_Cursor *BlankCursor(void)
{
    // A failed attempt leaves the pointer null, so the next call tries again.
    if (!g_blank_cursor) {
        const uint32_t transparent = 0;
        const int id = HostCreateCustomCursor(&transparent, 1, 1, int(sizeof(transparent)), 0, 0);
        if (id != 0) {
            g_blank_cursor = NewCursor(id, 0);
        }
    }
    return g_blank_cursor;
}

bool ShowCursor(VYN_Cursor *cursor)
{
    // A null cursor means hide the pointer, done by showing a transparent cursor of one pixel. If
    // that cannot be made, data stays null and the call reports unsupported.
    if (!cursor) {
        cursor = BlankCursor();
    }
    const auto *data = cursor ? static_cast<const CursorData *>(cursor->internal) : nullptr;
    if (!data) {
        return VYN_SetUnsupportedError();
    }
    const bool shown = data->custom_cursor != 0
                           ? HostCallBool(&Android_ActivityMethods::set_custom_cursor, data->custom_cursor)
                           : HostCallBool(&Android_ActivityMethods::set_system_cursor, data->system_cursor);
    return shown || VYN_SetUnsupportedError();
}

bool SetRelativeMouseMode(bool enabled)
{
    JNIEnv *env;
    jclass cls;
    jmethodID method;
    bool supported = false;
    // The host is asked for support first, when switching off as well. A missing method or an
    // exception leaves supported false, and the mode is not touched.
    if (Android_HostMethod(&Android_ActivityMethods::supports_relative_mouse, &env, &cls, &method)) {
        const jboolean answer = env->CallStaticBooleanMethod(cls, method);
        supported = !Android_HostFailed(env) && answer == JNI_TRUE;
    }
    if (supported && Android_HostMethod(&Android_ActivityMethods::set_relative_mouse_enabled, &env, &cls, &method)) {
        const jboolean answer = env->CallStaticBooleanMethod(cls, method, jboolean(enabled ? JNI_TRUE : JNI_FALSE));
        if (!Android_HostFailed(env) && answer == JNI_TRUE) {
            return true;
        }
    }
    return VYN_SetUnsupportedError();
}

// "VYN_MOUSE_DEFAULT_SYSTEM_CURSOR": a system cursor number 0-19, anything else the default.
VYN_SystemCursor DefaultSystemCursor(void)
{
    const char *hint = VYN_GetHint("VYN_MOUSE_DEFAULT_SYSTEM_CURSOR");
    // An unset or empty hint gives 0. "5" selects 5, while "25" and "-1" are out of range and fall
    // back to 0.
    const int id = (hint && *hint) ? VYN_atoi(hint) : 0;
    return static_cast<VYN_SystemCursor>(id >= 0 && id <= 19 ? id : 0);
}

} // namespace

void Android_InitMouseHooks(void)
{
    // The hooks are in place before the default cursor is set, so any use of them from there on
    // finds this driver's functions.
    VYN_Mouse *mouse = VYN_GetMouse();
    mouse->CreateCursor = CreateCursor;
    mouse->CreateSystemCursor = CreateSystemCursor;
    mouse->ShowCursor = ShowCursor;
    mouse->FreeCursor = FreeCursor;
    mouse->SetRelativeMouseMode = SetRelativeMouseMode;
    VYN_SetDefaultCursor(CreateSystemCursor(DefaultSystemCursor()));
}

void Android_QuitMouseHooks(void)
{
    if (g_blank_cursor) {
        FreeCursor(g_blank_cursor);
        // Cleared so that a later BlankCursor makes a new cursor instead of returning the freed
        // one.
        g_blank_cursor = nullptr;
    }
}

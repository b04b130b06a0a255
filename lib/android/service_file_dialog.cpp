/*
 * Shows the host's file picker and later hands its answer to the caller's callback. A request is
 * packed into properties, validated, checked against what the platform offers, then recorded as
 * the pending dialog and sent to the Java activity with a request code. The host's answer comes
 * back on its own path, where the code is matched, the record is emptied and the paths are copied
 * into a C list. A request that fails before the picker starts reports to the callback at once, on
 * the requesting thread, with a null list and filter -1.
 */
#include "VYN_internal.h"

#include <atomic>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/natives.h"

// Native file dialogs through the host's picker. At most one dialog is pending; the host
// answers through onNativeFileDialog with the request code.

namespace {

// The one record shared by requests and answers. A non-null callback is what marks it as taken;
// the code cannot serve for that, because 0 is also the first real request code. The userdata is
// only passed through, not freed.
struct PendingDialog {
    VYN_DialogFileCallback callback = nullptr; // none: no dialog pending
    int code = 0;
    void *userdata = nullptr;
};

// Requests come from any thread and the answer from the host's: the record is claimed and
// swapped out under this lock, so neither two requests nor an answer and a new request
// (a callback that opens the next dialog) can overwrite each other.
VYN_SpinLock g_lock = 0;
PendingDialog g_pending;
// Both changes to this counter happen while g_lock is held, together with the matching change to
// g_pending.
std::atomic<int> g_next_code{ 0 };

const char kUnspecifiedError[] = "Unspecified error in JNI";

// Plain ASCII ranges, so the result does not depend on the locale, and bytes of non-ASCII UTF-8
// text are refused. The semicolon passes as a separator between extensions; CheckPattern decides
// whether it stands in a valid place.
bool IsPatternCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == ';';
}

// NULL when the pattern is valid, else the reason.
const char *CheckPattern(const char *pattern)
{
    static const char kEmpty[] = "Empty pattern not allowed";
    if (!pattern || !*pattern) {
        return kEmpty;
    }
    // The star is valid only as the whole pattern. In "*;png" it reaches the loop below and is
    // refused as an invalid character.
    if (VYN_strcmp(pattern, "*") == 0) {
        return nullptr;
    }
    for (const char *p = pattern; *p; ++p) {
        if (!IsPatternCharacter(*p)) {
            return "Invalid character in pattern (Only [a-zA-Z0-9_.-] allowed, or a single *)";
        }
        // A separator needs text on both sides. "png;jpg" passes, while ";png", "png;" and
        // "png;;jpg" each contain an empty part. The test for the first character comes first, so
        // p[-1] is not read before the start of the string.
        if (*p == ';' && (p == pattern || p[-1] == ';' || p[1] == '\0')) {
            return kEmpty;
        }
    }
    return nullptr;
}

// Set the error before calling this, since the callback may read it. The callback must not be
// null.
void Fail(VYN_DialogFileCallback callback, void *userdata)
{
    callback(userdata, nullptr, -1);
}

// The patterns as a Java String[] (a local reference), or NULL (error set) on failure.
jobjectArray PatternArray(JNIEnv *env, const VYN_DialogFileFilter *filters, int nfilters)
{
    // References left over here, including those on the early returns, belong to the local frame
    // that StartHostDialog opens around the call. Only the patterns cross to Java; the other
    // filter fields are not read.
    jclass string_class = env->FindClass("java/lang/String");
    if (Android_JNI_CheckException(true) || !string_class) {
        VYN_SetError("%s", kUnspecifiedError);
        return nullptr;
    }
    jobjectArray array = env->NewObjectArray(nfilters, string_class, nullptr);
    if (Android_JNI_CheckException(true) || !array) {
        VYN_SetError("%s", kUnspecifiedError);
        return nullptr;
    }
    for (int i = 0; i < nfilters; ++i) {
        jstring pattern = env->NewStringUTF(filters[i].pattern);
        if (Android_JNI_CheckException(true) || !pattern) {
            VYN_SetError("%s", kUnspecifiedError);
            return nullptr;
        }
        env->SetObjectArrayElement(array, i, pattern);
        // Released in each round because the caller's frame asks for just 16 references, while the
        // number of filters may be far larger.
        env->DeleteLocalRef(pattern);
        if (Android_JNI_CheckException(true)) {
            VYN_SetError("%s", kUnspecifiedError);
            return nullptr;
        }
    }
    return array;
}

// False when the host could not start the dialog (error set); the caller reports it.
bool StartHostDialog(VYN_FileDialogType type, VYN_DialogFileCallback callback, void *userdata,
                     const VYN_DialogFileFilter *filters, int nfilters, bool many)
{
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    // One test of env covers three cases: no activity methods, no show_file_dialog method, and no
    // JNI environment for this thread.
    JNIEnv *env = activity && activity->show_file_dialog ? Android_JNI_CurrentEnv() : nullptr;
    if (!env) {
        return VYN_SetUnsupportedError();
    }

    VYN_LockSpinlock(&g_lock);
    if (g_pending.callback) {
        VYN_UnlockSpinlock(&g_lock);
        return VYN_SetError("Only one file dialog can be run at a time.");
    }
    // The code is drawn only once the slot is known to be free, so a refused request uses up no
    // number. The record is filled before Java is called because the answer may arrive before that
    // call returns, and Android_OnFileDialog would drop it if it found no record.
    const int code = g_next_code.fetch_add(1);
    g_pending.callback = callback;
    g_pending.code = code;
    g_pending.userdata = userdata;
    // Released before entering Java, or an answer arriving during the call would spin on the lock.
    VYN_UnlockSpinlock(&g_lock);

    bool started = false;
    if (Android_JNI_OpenLocalFrame(env, 16)) {
        jobjectArray patterns = filters ? PatternArray(env, filters, nfilters) : nullptr;
        if (!filters || patterns) {
            const bool save = type == VYN_FILEDIALOG_SAVEFILE;
            // Null patterns mean that no filter was given. Multiple selection is passed on only
            // for opening, whatever the caller asked for when saving.
            const jboolean answer = env->CallStaticBooleanMethod(activity->activity_class, activity->show_file_dialog,
                                                                 patterns, jboolean(many && !save), jboolean(save),
                                                                 jint(code));
            started = !Android_JNI_CheckException(true) && answer == JNI_TRUE;
            if (!started) {
                VYN_SetError("%s", kUnspecifiedError);
            }
        }
        Android_JNI_CloseLocalFrame(env);
    }
    if (!started) {
        VYN_LockSpinlock(&g_lock);
        // The record may no longer be this request's. If code 0 was already answered and its
        // callback opened a dialog with code 1, clearing the slot here would lose the new one.
        if (g_pending.callback && g_pending.code == code) {
            g_pending = PendingDialog();
            // The code was never seen by the host: the next request takes it again.
            g_next_code.fetch_sub(1);
        }
        VYN_UnlockSpinlock(&g_lock);
    }
    return started;
}

void PlatformDialog(VYN_FileDialogType type, VYN_DialogFileCallback callback, void *userdata,
                    VYN_PropertiesID props)
{
    // Window and location have no meaning for the host's picker.
    auto *filters = static_cast<const VYN_DialogFileFilter *>(
        VYN_GetPointerProperty(props, VYN_PROP_FILE_DIALOG_FILTERS_POINTER, nullptr));
    // The narrowing loses nothing when filters are set, because the count was checked against
    // INT32_MAX before; without filters the count is not used.
    const int nfilters = static_cast<int>(VYN_GetNumberProperty(props, VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER, 0));
    const bool many = VYN_GetBooleanProperty(props, VYN_PROP_FILE_DIALOG_MANY_BOOLEAN, false);

    if (VYN_GetHint(VYN_HINT_FILE_DIALOG_DRIVER)) {
        VYN_SetError("File dialog driver unsupported (don't set VYN_HINT_FILE_DIALOG_DRIVER)");
    } else if (type == VYN_FILEDIALOG_OPENFOLDER) {
        VYN_SetUnsupportedError();
    } else if (StartHostDialog(type, callback, userdata, filters, nfilters, many)) {
        // From here on the callback belongs to the pending record, so Fail must not run as well.
        return;
    }
    Fail(callback, userdata);
}

} // namespace

void VYN_ShowFileDialogWithProperties(VYN_FileDialogType type, VYN_DialogFileCallback callback, void *userdata,
                                      VYN_PropertiesID props)
{
    // Without a callback there is nobody to report to, so the request ends silently.
    if (!callback) {
        return;
    }
    auto *filters = static_cast<const VYN_DialogFileFilter *>(
        VYN_GetPointerProperty(props, VYN_PROP_FILE_DIALOG_FILTERS_POINTER, nullptr));
    // The default of -1 tells a missing count from a real 0, which is allowed and gives the host
    // an empty array.
    const int64_t nfilters = VYN_GetNumberProperty(props, VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER, -1);

    if (filters && nfilters == -1) {
        VYN_SetError("Set filter pointers, but didn't set number of filters (VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER)");
        Fail(callback, userdata);
        return;
    }
    if (filters && (nfilters < 0 || nfilters > INT32_MAX)) {
        VYN_SetInvalidParamError("nfilters");
        Fail(callback, userdata);
        return;
    }
    for (int64_t i = 0; filters && i < nfilters; ++i) {
        if (const char *reason = CheckPattern(filters[i].pattern)) {
            VYN_SetError("Invalid dialog file filters: %s", reason);
            Fail(callback, userdata);
            return;
        }
    }
    if (type != VYN_FILEDIALOG_OPENFILE && type != VYN_FILEDIALOG_SAVEFILE && type != VYN_FILEDIALOG_OPENFOLDER) {
        VYN_SetError("Unsupported file dialog type: %d", static_cast<int>(type));
        Fail(callback, userdata);
        return;
    }
    PlatformDialog(type, callback, userdata, props);
}

namespace {

void ShowWithArguments(VYN_FileDialogType type, VYN_DialogFileCallback callback, void *userdata,
                       VYN_Window *window, const VYN_DialogFileFilter *filters, int nfilters,
                       const char *default_location, bool allow_many)
{
    const VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        // The public wrappers pass the callback on unchecked, so it may still be null here.
        if (callback) {
            Fail(callback, userdata);
        }
        return;
    }
    VYN_SetPointerProperty(props, VYN_PROP_FILE_DIALOG_FILTERS_POINTER, const_cast<VYN_DialogFileFilter *>(filters));
    VYN_SetNumberProperty(props, VYN_PROP_FILE_DIALOG_NFILTERS_NUMBER, nfilters);
    VYN_SetPointerProperty(props, VYN_PROP_FILE_DIALOG_WINDOW_POINTER, window);
    VYN_SetStringProperty(props, VYN_PROP_FILE_DIALOG_LOCATION_STRING, default_location);
    VYN_SetBooleanProperty(props, VYN_PROP_FILE_DIALOG_MANY_BOOLEAN, allow_many);
    VYN_ShowFileDialogWithProperties(type, callback, userdata, props);
    // The properties can go at once: the pending record keeps only callback, code and userdata,
    // and the patterns have already become Java strings.
    VYN_DestroyProperties(props);
}

} // namespace

void VYN_ShowOpenFileDialog(VYN_DialogFileCallback callback, void *userdata, VYN_Window *window,
                            const VYN_DialogFileFilter *filters, int nfilters, const char *default_location,
                            bool allow_many)
{
    ShowWithArguments(VYN_FILEDIALOG_OPENFILE, callback, userdata, window, filters, nfilters, default_location,
                      allow_many);
}

void VYN_ShowSaveFileDialog(VYN_DialogFileCallback callback, void *userdata, VYN_Window *window,
                            const VYN_DialogFileFilter *filters, int nfilters, const char *default_location)
{
    ShowWithArguments(VYN_FILEDIALOG_SAVEFILE, callback, userdata, window, filters, nfilters, default_location,
                      false);
}

// PlatformDialog refuses folder requests, so the callback gets its failure before this function
// returns.
void VYN_ShowOpenFolderDialog(VYN_DialogFileCallback callback, void *userdata, VYN_Window *window,
                              const char *default_location, bool allow_many)
{
    ShowWithArguments(VYN_FILEDIALOG_OPENFOLDER, callback, userdata, window, nullptr, 0, default_location,
                      allow_many);
}

void Android_OnFileDialog(JNIEnv *env, jint request_code, jobjectArray files, jint filter)
{
    VYN_LockSpinlock(&g_lock);
    // Answers with an unknown or outdated code are dropped without any callback.
    if (!g_pending.callback || g_pending.code != request_code) {
        VYN_UnlockSpinlock(&g_lock);
        return;
    }
    // Taken out before calling back: the callback may open the next dialog.
    const PendingDialog dialog = g_pending;
    g_pending = PendingDialog();
    VYN_UnlockSpinlock(&g_lock);

    if (!files) {
        VYN_SetError("%s", kUnspecifiedError);
        Fail(dialog.callback, dialog.userdata);
        return;
    }
    const jsize length = env->GetArrayLength(files);
    // One zeroed entry more than there are files, so the list ends in NULL however many are
    // filled. An empty array gives a list holding only NULL.
    char **list = static_cast<char **>(VYN_calloc(static_cast<size_t>(length) + 1, sizeof(char *)));
    if (!list) {
        Fail(dialog.callback, dialog.userdata);
        return;
    }
    // Null elements are skipped, so the list stays NULL-terminated with no hole.
    jsize used = 0;
    bool ok = true;
    for (jsize i = 0; i < length && ok; ++i) {
        jstring element = static_cast<jstring>(env->GetObjectArrayElement(files, i));
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
            ok = false;
            break;
        }
        // For the files a, null, b the list becomes a, b, NULL, NULL and used ends at 2.
        if (!element) {
            continue;
        }
        list[used] = Android_JNI_CopyString(env, element);
        env->DeleteLocalRef(element);
        if (!list[used]) {
            ok = false;
        } else {
            // Counted only after a successful copy, so the loop at the end frees just the strings
            // that exist.
            ++used;
        }
    }
    if (ok) {
        // Removes an older error, so the callback does not take it for a failure of this dialog.
        VYN_ClearError();
        dialog.callback(dialog.userdata, list, filter);
    } else {
        Fail(dialog.callback, dialog.userdata);
    }
    // The paths live only as long as the callback runs; a callback that needs them later has to
    // copy them.
    for (jsize i = 0; i < used; ++i) {
        VYN_free(list[i]);
    }
    VYN_free(list);
}

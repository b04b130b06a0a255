/*
 * Puts each request on a linked list before asking the host, and matches the later answer to it by
 * request code. Whoever unlinks a node under the mutex takes over freeing it, so an answer reaches
 * the callback at most once. A separate sweep drops the requests still waiting without calling
 * their callbacks.
 */
#include "VYN_internal.h"

#include <atomic>

#include "android/jni_bridge.h"
#include "android/jni_internal.h"
#include "android/natives.h"

// Runtime permission requests: each waits in a list (under the activity mutex) for the
// host's answer with its request code.

namespace {

struct PermissionRequest {
    int code;
    char *permission;
    VYN_RequestAndroidPermissionCallback callback;
    void *userdata;
    PermissionRequest *next;
};

PermissionRequest *g_requests = nullptr; // newest first
// Atomic because the code is drawn before the mutex is taken, so two threads requesting together
// still get different codes.
std::atomic<int> g_next_code{ 0 };

void FreeRequest(PermissionRequest *request)
{
    VYN_free(request->permission);
    VYN_free(request);
}

// Unlinks the first request with this code; NULL when there is none.
PermissionRequest *TakeRequest(int code)
{
    VYN_LockMutex(Android_ActivityMutex);
    PermissionRequest *found = nullptr;
    // link addresses the pointer that leads to the node, so removing the head needs no separate
    // case.
    for (PermissionRequest **link = &g_requests; *link; link = &(*link)->next) {
        if ((*link)->code == code) {
            found = *link;
            *link = found->next;
            break;
        }
    }
    VYN_UnlockMutex(Android_ActivityMutex);
    return found;
}

} // namespace

bool VYN_RequestAndroidPermission(const char *permission, VYN_RequestAndroidPermissionCallback cb, void *userdata)
{
    if (!permission) {
        return VYN_SetInvalidParamError("permission");
    }
    if (!cb) {
        return VYN_SetInvalidParamError("cb");
    }
    const Android_ActivityMethods *activity = Android_JNI_GetActivityMethods();
    JNIEnv *env = activity && activity->request_permission ? Android_JNI_CurrentEnv() : nullptr;
    if (!env) {
        // Without the host nobody would ever answer.
        return VYN_SetUnsupportedError();
    }
    PermissionRequest *request = static_cast<PermissionRequest *>(VYN_calloc(1, sizeof(PermissionRequest)));
    if (!request) {
        return false;
    }
    request->permission = VYN_strdup(permission);
    if (!request->permission) {
        VYN_free(request);
        return false;
    }
    request->code = g_next_code.fetch_add(1);
    request->callback = cb;
    request->userdata = userdata;

    // Queued before the host is called, since the answer may arrive on another thread before that
    // call returns and must find its request.
    VYN_LockMutex(Android_ActivityMutex);
    request->next = g_requests;
    g_requests = request;
    VYN_UnlockMutex(Android_ActivityMutex);

    bool handed_over = false;
    if (jstring name = env->NewStringUTF(permission)) {
        env->CallStaticVoidMethod(activity->activity_class, activity->request_permission, name, jint(request->code));
        handed_over = !Android_JNI_CheckException(false);
        env->DeleteLocalRef(name);
    } else {
        Android_JNI_CheckException(true);
        VYN_OutOfMemory();
    }
    if (!handed_over) {
        // No answer will come: the request must not wait forever, nor claim success.
        if (PermissionRequest *mine = TakeRequest(request->code)) {
            FreeRequest(mine);
        }
        return false;
    }
    return true;
}

void Android_OnPermissionResult(int request_code, bool granted)
{
    // Unlinking first means that a repeated result, or one that comes after the list was emptied,
    // finds nothing and is ignored.
    PermissionRequest *request = TakeRequest(request_code);
    if (!request) {
        return;
    }
    // TakeRequest has already let go of the mutex, so the callback may itself request a
    // permission. The string is freed right afterwards, so a callback that needs it later must
    // copy it.
    request->callback(request->userdata, request->permission, granted);
    FreeRequest(request);
}

void Android_FreePendingPermissions(void)
{
    VYN_LockMutex(Android_ActivityMutex);
    // Detaching the whole list under the mutex puts the nodes out of reach of TakeRequest, so the
    // loop can free them without the lock.
    PermissionRequest *requests = g_requests;
    g_requests = nullptr;
    VYN_UnlockMutex(Android_ActivityMutex);
    while (requests) {
        PermissionRequest *next = requests->next;
        FreeRequest(requests);
        requests = next;
    }
}

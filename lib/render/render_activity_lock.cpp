// Renderer creation runs under the Android activity lock, so the native window cannot vanish
// half-way. The lock exists once a Java host has set the bridge up; without one there is no
// activity to hold.
#include "VYN_internal.h"

#include "android/jni_bridge.h"
#include "render/render_core_private.h"

bool RenderLockActivity(void)
{
    if (VYN_Mutex *mutex = Android_ActivityMutex) {
        VYN_LockMutex(mutex);
    }
    return true;
}

void RenderUnlockActivity(void)
{
    if (VYN_Mutex *mutex = Android_ActivityMutex) {
        VYN_UnlockMutex(mutex);
    }
}

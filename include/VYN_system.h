/* Android-only functions: the Java environment, the activity, storage paths, runtime
   permissions, toasts and messages to the activity. */
#ifndef VYN_system_h_
#define VYN_system_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Bits of VYN_GetAndroidExternalStorageState. */
#define VYN_ANDROID_EXTERNAL_STORAGE_READ 0x01
#define VYN_ANDROID_EXTERNAL_STORAGE_WRITE 0x02

/* The calling thread's JNIEnv (attached on demand), or NULL without a Java VM. */
extern VYN_DECLSPEC void *VYNCALL VYN_GetAndroidJNIEnv(void);
/* The host activity as a JNI local reference owned by the caller, or NULL (error set). */
extern VYN_DECLSPEC void *VYNCALL VYN_GetAndroidActivity(void);
/* The API level of the device ("ro.build.version.sdk"), 0 when unknown. */
extern VYN_DECLSPEC int VYNCALL VYN_GetAndroidSDKVersion(void);
extern VYN_DECLSPEC bool VYNCALL VYN_IsChromebook(void);
extern VYN_DECLSPEC bool VYNCALL VYN_IsDeXMode(void);
/* Paths owned by the library, kept for the life of the process; NULL with an error. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAndroidInternalStoragePath(void);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_GetAndroidExternalStorageState(void);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAndroidExternalStoragePath(void);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetAndroidCachePath(void);

/* Called on the host's thread that delivers the answer. */
typedef void (VYNCALL *VYN_RequestAndroidPermissionCallback)(void *userdata, const char *permission,
                                                             bool granted);
/* True once the request was handed to the host; the callback follows with the answer. */
extern VYN_DECLSPEC bool VYNCALL VYN_RequestAndroidPermission(const char *permission,
                                                              VYN_RequestAndroidPermissionCallback cb,
                                                              void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_ShowAndroidToast(const char *message, int duration, int gravity,
                                                      int xoffset, int yoffset);
/* Commands below 0x8000 are reserved for the library. */
extern VYN_DECLSPEC bool VYNCALL VYN_SendAndroidMessage(uint32_t command, int param);
extern VYN_DECLSPEC void VYNCALL VYN_SendAndroidBackButton(void);

#include "VYN_end_code.h"

#endif /* VYN_system_h_ */

/* Hints: named settings with priorities and change callbacks. */
#ifndef VYN_hints_h_
#define VYN_hints_h_

#include "VYN_stdinc.h"

/* Hint names read by the core runtime. Other hints are named where they are read. */
#define VYN_HINT_ANDROID_ALLOW_RECREATE_ACTIVITY "VYN_ANDROID_ALLOW_RECREATE_ACTIVITY"
#define VYN_HINT_APP_ID "VYN_APP_ID"
#define VYN_HINT_APP_NAME "VYN_APP_NAME"
#define VYN_HINT_ASSERT "VYN_ASSERT"
#define VYN_HINT_AUDIO_DRIVER "VYN_AUDIO_DRIVER"
#define VYN_HINT_INVALID_PARAM_CHECKS "VYN_INVALID_PARAM_CHECKS"
#define VYN_HINT_LOGGING "VYN_LOGGING"
#define VYN_HINT_MAIN_CALLBACK_RATE "VYN_MAIN_CALLBACK_RATE"
#define VYN_HINT_TIMER_RESOLUTION "VYN_TIMER_RESOLUTION"
#define VYN_HINT_VIDEO_DRIVER "VYN_VIDEO_DRIVER"

#include "VYN_begin_code.h"

typedef enum VYN_HintPriority {
    VYN_HINT_DEFAULT = 0,
    VYN_HINT_NORMAL = 1,
    VYN_HINT_OVERRIDE = 2
} VYN_HintPriority;

/* Called with the previous and the new value; runs under the hint store's lock. */
typedef void (VYNCALL *VYN_HintCallback)(void *userdata, const char *name, const char *oldValue,
                                         const char *newValue);

extern VYN_DECLSPEC bool VYNCALL VYN_SetHintWithPriority(const char *name, const char *value,
                                                         VYN_HintPriority priority);
extern VYN_DECLSPEC bool VYNCALL VYN_SetHint(const char *name, const char *value);
extern VYN_DECLSPEC bool VYNCALL VYN_ResetHint(const char *name);
extern VYN_DECLSPEC void VYNCALL VYN_ResetHints(void);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetHint(const char *name);
extern VYN_DECLSPEC bool VYNCALL VYN_GetHintBoolean(const char *name, bool default_value);
extern VYN_DECLSPEC bool VYNCALL VYN_AddHintCallback(const char *name, VYN_HintCallback callback,
                                                     void *userdata);
extern VYN_DECLSPEC void VYNCALL VYN_RemoveHintCallback(const char *name, VYN_HintCallback callback,
                                                        void *userdata);

#include "VYN_end_code.h"

#endif /* VYN_hints_h_ */

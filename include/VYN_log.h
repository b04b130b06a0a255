/* Categorised, prioritised logging. */
#ifndef VYN_log_h_
#define VYN_log_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* Categories are plain ints: the named ones below, 10-18 reserved for the library, and
   VYN_LOG_CATEGORY_CUSTOM and above for the application's own. */
typedef enum VYN_LogCategory {
    VYN_LOG_CATEGORY_APPLICATION = 0,
    VYN_LOG_CATEGORY_ERROR = 1,
    VYN_LOG_CATEGORY_ASSERT = 2,
    VYN_LOG_CATEGORY_SYSTEM = 3,
    VYN_LOG_CATEGORY_AUDIO = 4,
    VYN_LOG_CATEGORY_VIDEO = 5,
    VYN_LOG_CATEGORY_RENDER = 6,
    VYN_LOG_CATEGORY_INPUT = 7,
    VYN_LOG_CATEGORY_TEST = 8,
    VYN_LOG_CATEGORY_GPU = 9,

    VYN_LOG_CATEGORY_RESERVED1 = 10,
    VYN_LOG_CATEGORY_RESERVED2 = 11,
    VYN_LOG_CATEGORY_RESERVED3 = 12,
    VYN_LOG_CATEGORY_RESERVED4 = 13,
    VYN_LOG_CATEGORY_RESERVED5 = 14,
    VYN_LOG_CATEGORY_RESERVED6 = 15,
    VYN_LOG_CATEGORY_RESERVED7 = 16,
    VYN_LOG_CATEGORY_RESERVED8 = 17,
    VYN_LOG_CATEGORY_RESERVED9 = 18,

    VYN_LOG_CATEGORY_CUSTOM = 19
} VYN_LogCategory;

/* A message is delivered when its priority is at least its category's threshold; the
   threshold VYN_LOG_PRIORITY_COUNT suppresses everything. */
typedef enum VYN_LogPriority {
    VYN_LOG_PRIORITY_INVALID = 0,
    VYN_LOG_PRIORITY_TRACE = 1,
    VYN_LOG_PRIORITY_VERBOSE = 2,
    VYN_LOG_PRIORITY_DEBUG = 3,
    VYN_LOG_PRIORITY_INFO = 4,
    VYN_LOG_PRIORITY_WARN = 5,
    VYN_LOG_PRIORITY_ERROR = 6,
    VYN_LOG_PRIORITY_CRITICAL = 7,
    VYN_LOG_PRIORITY_COUNT = 8
} VYN_LogPriority;

/* Receives every delivered message (already formatted, without a trailing newline). Calls
   are serialised: an output function never runs on two threads at once. */
typedef void (VYNCALL *VYN_LogOutputFunction)(void *userdata, int category,
                                              VYN_LogPriority priority, const char *message);

/* Thresholds. */
extern VYN_DECLSPEC void VYNCALL VYN_SetLogPriorities(VYN_LogPriority priority);
extern VYN_DECLSPEC void VYNCALL VYN_SetLogPriority(int category, VYN_LogPriority priority);
extern VYN_DECLSPEC VYN_LogPriority VYNCALL VYN_GetLogPriority(int category);
/* Back to the defaults, then the hint "VYN_LOGGING" applied. */
extern VYN_DECLSPEC void VYNCALL VYN_ResetLogPriorities(void);
/* Text put before every standard-error line of that priority; NULL or "" for none. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetLogPriorityPrefix(VYN_LogPriority priority, const char *prefix);

/* Messages. VYN_Log logs in the application category at info priority. */
extern VYN_DECLSPEC void VYNCALL VYN_Log(VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(1);
extern VYN_DECLSPEC void VYNCALL VYN_LogTrace(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogVerbose(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogDebug(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogInfo(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogWarn(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogError(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogCritical(int category, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(2);
extern VYN_DECLSPEC void VYNCALL VYN_LogMessage(int category, VYN_LogPriority priority, VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(3);
extern VYN_DECLSPEC void VYNCALL VYN_LogMessageV(int category, VYN_LogPriority priority, VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_PRINTF_VARARG_FUNCV(3);

/* Output. The setting survives VYN_Quit. */
extern VYN_DECLSPEC VYN_LogOutputFunction VYNCALL VYN_GetDefaultLogOutputFunction(void);
extern VYN_DECLSPEC void VYNCALL VYN_GetLogOutputFunction(VYN_LogOutputFunction *callback, void **userdata);
extern VYN_DECLSPEC void VYNCALL VYN_SetLogOutputFunction(VYN_LogOutputFunction callback, void *userdata);

#include "VYN_end_code.h"

#endif /* VYN_log_h_ */

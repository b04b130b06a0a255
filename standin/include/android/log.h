/* Host stand-in for the NDK's <android/log.h>: the names the library uses, nothing more. */
#ifndef VYN_STANDIN_ANDROID_LOG_H
#define VYN_STANDIN_ANDROID_LOG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declares log priorities, numbered so that a more severe message has a higher value, and
   functions that log ready text, a format with arguments, or a format with a va_list. */
typedef enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT = 1,
    ANDROID_LOG_VERBOSE = 2,
    ANDROID_LOG_DEBUG = 3,
    ANDROID_LOG_INFO = 4,
    ANDROID_LOG_WARN = 5,
    ANDROID_LOG_ERROR = 6,
    ANDROID_LOG_FATAL = 7,
    ANDROID_LOG_SILENT = 8
} android_LogPriority;

int __android_log_write(int prio, const char *tag, const char *text);
int __android_log_print(int prio, const char *tag, const char *fmt, ...)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(__printf__, 3, 4)))
#endif
    ;
/* The 0 in the attribute means the format is checked without its arguments, which a va_list hides
   from the compiler. */
int __android_log_vprint(int prio, const char *tag, const char *fmt, va_list ap)
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((format(__printf__, 3, 0)))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif /* VYN_STANDIN_ANDROID_LOG_H */

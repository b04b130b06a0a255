/* Included at the start of every public header's declarations. */
#ifndef VYN_DECLSPEC
#  if defined(__GNUC__) || defined(__clang__)
#    define VYN_DECLSPEC __attribute__((visibility("default")))
#  else
#    define VYN_DECLSPEC
#  endif
#endif
#ifndef VYNCALL
#  define VYNCALL
#endif
#ifndef VYN_PRINTF_FORMAT_STRING
#  define VYN_PRINTF_FORMAT_STRING
#endif
#ifndef VYN_PRINTF_VARARG_FUNC
#  if defined(__GNUC__) || defined(__clang__)
#    define VYN_PRINTF_VARARG_FUNC(fmtargnumber) __attribute__((format(__printf__, fmtargnumber, fmtargnumber + 1)))
#    define VYN_PRINTF_VARARG_FUNCV(fmtargnumber) __attribute__((format(__printf__, fmtargnumber, 0)))
#    define VYN_SCANF_VARARG_FUNC(fmtargnumber) __attribute__((format(__scanf__, fmtargnumber, fmtargnumber + 1)))
#    define VYN_SCANF_VARARG_FUNCV(fmtargnumber) __attribute__((format(__scanf__, fmtargnumber, 0)))
#  else
#    define VYN_PRINTF_VARARG_FUNC(fmtargnumber)
#    define VYN_PRINTF_VARARG_FUNCV(fmtargnumber)
#    define VYN_SCANF_VARARG_FUNC(fmtargnumber)
#    define VYN_SCANF_VARARG_FUNCV(fmtargnumber)
#  endif
#endif
#ifdef __cplusplus
extern "C" {
#endif

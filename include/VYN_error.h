/* Per-thread error strings. */
#ifndef VYN_error_h_
#define VYN_error_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* The 1 is the position of fmt in the parameter list; it must change if a parameter is put before
   it. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetError(VYN_PRINTF_FORMAT_STRING const char *fmt, ...) VYN_PRINTF_VARARG_FUNC(1);
/* ap is indeterminate after the call, so the caller may only va_end it. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetErrorV(VYN_PRINTF_FORMAT_STRING const char *fmt, va_list ap) VYN_PRINTF_VARARG_FUNCV(1);
extern VYN_DECLSPEC bool VYNCALL VYN_OutOfMemory(void);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetError(void);
extern VYN_DECLSPEC bool VYNCALL VYN_ClearError(void);

#include "VYN_end_code.h"

#endif /* VYN_error_h_ */

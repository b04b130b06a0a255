/* The platform name. */
#ifndef VYN_platform_h_
#define VYN_platform_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* The name of the platform the library runs on: "Android". */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetPlatform(void);

#include "VYN_end_code.h"

#endif /* VYN_platform_h_ */

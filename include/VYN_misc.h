/* Opening a URL with the system's handler. */
#ifndef VYN_misc_h_
#define VYN_misc_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

extern VYN_DECLSPEC bool VYNCALL VYN_OpenURL(const char *url);

#include "VYN_end_code.h"

#endif /* VYN_misc_h_ */

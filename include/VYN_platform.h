/* The platform name. */
#ifndef VYN_platform_h_
#define VYN_platform_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_platform_h_ */

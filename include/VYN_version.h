/* Version and revision of the library. */
#ifndef VYN_version_h_
#define VYN_version_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_version_h_ */

/* Library lifecycle, subsystem start-up, metadata, version and main callbacks. */
#ifndef VYN_init_h_
#define VYN_init_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_init_h_ */

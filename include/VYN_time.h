/* Calendar time and date conversion. */
#ifndef VYN_time_h_
#define VYN_time_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_time_h_ */

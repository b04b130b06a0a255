/* CPU and memory information. */
#ifndef VYN_cpuinfo_h_
#define VYN_cpuinfo_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_cpuinfo_h_ */

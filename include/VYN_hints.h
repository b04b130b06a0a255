/* Hints: named settings with priorities and change callbacks. */
#ifndef VYN_hints_h_
#define VYN_hints_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_hints_h_ */

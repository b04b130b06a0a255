/* Assertions and the assertion report. */
#ifndef VYN_assert_h_
#define VYN_assert_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_assert_h_ */

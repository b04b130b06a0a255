/* Atomic integers and pointers, spinlocks and barriers. */
#ifndef VYN_atomic_h_
#define VYN_atomic_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_atomic_h_ */

/* Categorised, prioritised logging. */
#ifndef VYN_log_h_
#define VYN_log_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_log_h_ */

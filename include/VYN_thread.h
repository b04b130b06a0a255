/* Threads and thread-local storage. */
#ifndef VYN_thread_h_
#define VYN_thread_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_thread_h_ */

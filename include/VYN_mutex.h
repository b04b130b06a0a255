/* Mutexes, reader/writer locks, conditions, semaphores and the init guard. */
#ifndef VYN_mutex_h_
#define VYN_mutex_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_mutex_h_ */

/* Clocks, ticks, delays and callback timers. */
#ifndef VYN_timer_h_
#define VYN_timer_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_timer_h_ */

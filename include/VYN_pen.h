/* Pens and their axes. */
#ifndef VYN_pen_h_
#define VYN_pen_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_pen_h_ */

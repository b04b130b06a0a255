/* Mice, the pointer and cursors. */
#ifndef VYN_mouse_h_
#define VYN_mouse_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_mouse_h_ */

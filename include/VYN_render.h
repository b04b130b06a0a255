/* The 2D renderer. */
#ifndef VYN_render_h_
#define VYN_render_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_render_h_ */

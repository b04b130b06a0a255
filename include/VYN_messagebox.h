/* Message boxes. */
#ifndef VYN_messagebox_h_
#define VYN_messagebox_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_messagebox_h_ */

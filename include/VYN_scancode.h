/* Physical key codes. */
#ifndef VYN_scancode_h_
#define VYN_scancode_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_scancode_h_ */

/* Touch devices and fingers. */
#ifndef VYN_touch_h_
#define VYN_touch_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_touch_h_ */

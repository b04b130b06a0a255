/* Gamepads and their mappings. */
#ifndef VYN_gamepad_h_
#define VYN_gamepad_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_gamepad_h_ */

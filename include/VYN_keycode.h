/* Virtual key codes and modifiers. */
#ifndef VYN_keycode_h_
#define VYN_keycode_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_keycode_h_ */

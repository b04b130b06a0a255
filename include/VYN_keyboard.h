/* Keyboards, key state and the keymap. */
#ifndef VYN_keyboard_h_
#define VYN_keyboard_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_keyboard_h_ */

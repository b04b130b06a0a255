/* Text input and the screen keyboard. */
#ifndef VYN_textinput_h_
#define VYN_textinput_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_textinput_h_ */

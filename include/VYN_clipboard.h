/* The clipboard and primary selection. */
#ifndef VYN_clipboard_h_
#define VYN_clipboard_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_clipboard_h_ */

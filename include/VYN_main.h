/* The application entry point. */
#ifndef VYN_main_h_
#define VYN_main_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_main_h_ */

/* Loading shared objects at run time. */
#ifndef VYN_loadso_h_
#define VYN_loadso_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_loadso_h_ */

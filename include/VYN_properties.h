/* Property groups: typed named values. */
#ifndef VYN_properties_h_
#define VYN_properties_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_properties_h_ */

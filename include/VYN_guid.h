/* 16-byte device GUIDs and their text form. */
#ifndef VYN_guid_h_
#define VYN_guid_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

#include "VYN_end_code.h"

#endif /* VYN_guid_h_ */

// Hint store internals shared with the lifecycle and other subsystems.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Boolean reading of a hint-style text: NULL or "" -> default, leading '0' or "false"
// (any case) -> false, anything else -> true.
bool VYN_GetStringBoolean(const char *value, bool default_value);
// Destroys the hint store (every record and callback node).
void VYN_QuitHints(void);

#include "VYN_end_code.h"

// Logging internals.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Removes the "VYN_LOGGING" callback, frees the priority list and prefixes, destroys the locks.
void VYN_QuitLog(void);

#include "VYN_end_code.h"

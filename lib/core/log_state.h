// State shared by the logging files (thresholds in log.cpp, output in log_output.cpp).
#pragma once

#include "VYN_internal.h"

namespace vyn::logging {

// Lazy start-up of the logging layer; cheap once it has run.
void EnsureStarted();
// Serialises output callbacks and guards the output setting and the prefixes. NULL before
// start-up and while logging shuts down (locking NULL is a no-op).
VYN_Mutex *OutputLock();
// Frees the prefix copies; run by VYN_QuitLog while it holds the shutdown guard.
void FreePrefixes();
// False when the application set no output function: messages are then not even formatted.
bool HasOutput();
// Hands one formatted message to the current output function under the output lock.
void Deliver(int category, VYN_LogPriority priority, const char *message);
// Tag name of a category: "APP" ... "GPU", "RESERVED" for 10-18, "CUSTOM" for the rest.
const char *CategoryTagName(int category);

} // namespace vyn::logging

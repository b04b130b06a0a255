// The one log line every driver table writes once it has picked a backend.
#include "VYN_internal.h"


void VYN_LogBackendChoice(const char *kind, const char *name)
{
    VYN_LogDebug(VYN_LOG_CATEGORY_SYSTEM, "VYN chose %s backend '%s'", kind, name);
}

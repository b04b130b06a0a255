#include "VYN_internal.h"

// Version, revision and platform name.

int VYN_GetVersion(void)
{
    return VYN_VERSION;
}

const char *VYN_GetRevision(void)
{
    return "VYN-release-3.4.16-0-g7c41e9d03";
}

const char *VYN_GetPlatform(void)
{
    return "Android";
}

/* Compiled as strict C11: every public header must be plain, warning-free C. */
#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

int vyn_header_c11_version(void)
{
    return VYN_VERSION;
}

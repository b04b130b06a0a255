/* Battery and power state. */
#ifndef VYN_power_h_
#define VYN_power_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

typedef enum VYN_PowerState {
    VYN_POWERSTATE_UNKNOWN = 0,
    VYN_POWERSTATE_ON_BATTERY = 1,
    VYN_POWERSTATE_NO_BATTERY = 2,
    VYN_POWERSTATE_CHARGING = 3,
    VYN_POWERSTATE_CHARGED = 4
} VYN_PowerState;

/* seconds and percent may be NULL; each is -1 when unknown. */
extern VYN_DECLSPEC VYN_PowerState VYNCALL VYN_GetPowerInfo(int *seconds, int *percent);

#include "VYN_end_code.h"

#endif /* VYN_power_h_ */

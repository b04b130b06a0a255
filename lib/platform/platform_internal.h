// Internal entry points of the platform services used by the lifecycle and other subsystems.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Threads and TLS.
bool VYN_InitTLSData(void);             // creates the process-wide TLS key (once)
void VYN_QuitTLSData(void);             // cleans up the calling thread's TLS; releases the key when unused

// Clocks and timers.
void VYN_InitTicks(void);
void VYN_QuitTicks(void);
void VYN_QuitTimers(void);

// Environment.
void VYN_QuitEnvironment(void);         // destroys the process environment object

// CPU information.
void VYN_QuitCPUInfo(void);             // forgets the cached feature mask

#include "VYN_end_code.h"

// Lifecycle internals: the once-only process start-up steps and the shutdown hooks of
// the core services.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Records the main thread, creates the TLS key, the process environment and the tick
// counter, and logs the application metadata once. Run by VYN_InitSubSystem (after the
// main-ready check) and by thread creation.
void VYN_RunStartupSteps(void);
// True while VYN_Quit runs.
bool VYN_IsQuitting(void);

// Shutdown steps of VYN_Quit owned by other core files.
void VYN_QuitProperties(void);          // properties: global group and the registry
void VYN_AssertionsQuit(void);          // assertions: print and reset the report

// Forgets the application name fetched from the platform (asked again after VYN_Quit).
void VYN_QuitMetadata(void);

#include "VYN_end_code.h"

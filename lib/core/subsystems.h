// The start and stop routines of the subsystems, as the lifecycle reaches them, and the
// shutdown hooks of services that VYN_Quit resets.
#pragma once

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

// Event queue (lib/events/).
bool VYN_InitEvents(void);
void VYN_QuitEvents(void);

#include "VYN_end_code.h"

// One subsystem as the lifecycle sees it. A null start routine means the subsystem is not
// part of this build yet: starting it fails with "<name> subsystem is not available".
struct VYN_SubsystemRoutines {
    const char *name;
    bool (*start)(void);
    void (*stop)(void);
};

// Routines of the subsystem with this bit number (0-31), or nullptr for bits that name
// no subsystem.
const VYN_SubsystemRoutines *VYN_GetSubsystemRoutines(int bitnumber);

// Replaces the routines of one bit number, nullptr restores the built-in entry; lets tests
// exercise the reference counting with start routines that succeed or fail on demand.
void VYN_OverrideSubsystemRoutines(int bitnumber, const VYN_SubsystemRoutines *routines);

// Steps of VYN_Quit owned by services outside the core; a null entry is skipped.
struct VYN_QuitHooks {
    void (*destroy_trays)(void);          // destroy registered trays, clear "VYN.internal.tray.cleanup"
    void (*quit_async_io)(void);          // shut down the asynchronous I/O worker
    void (*quit_render)(void);            // free renderers the application left behind
    void (*free_pixel_format_cache)(void);
    void (*free_filesystem_caches)(void); // base path and user folders
};
extern const VYN_QuitHooks VYN_quit_hooks;

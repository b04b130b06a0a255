/* The whole public interface of the library. */
#ifndef VYN_h_
#define VYN_h_

#include "VYN_stdinc.h"
#include "VYN_assert.h"
#include "VYN_asyncio.h"
#include "VYN_atomic.h"
#include "VYN_cpuinfo.h"
#include "VYN_dialog.h"
#include "VYN_error.h"
#include "VYN_events.h"
#include "VYN_filesystem.h"
#include "VYN_guid.h"
#include "VYN_hints.h"
#include "VYN_init.h"
#include "VYN_iostream.h"
#include "VYN_loadso.h"
#include "VYN_locale.h"
#include "VYN_log.h"
#include "VYN_misc.h"
#include "VYN_mutex.h"
#include "VYN_platform.h"
#include "VYN_power.h"
#include "VYN_properties.h"
#include "VYN_storage.h"
#include "VYN_system.h"
#include "VYN_thread.h"
#include "VYN_time.h"
#include "VYN_timer.h"
#include "VYN_version.h"

#endif /* VYN_h_ */

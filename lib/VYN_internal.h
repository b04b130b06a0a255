// Included first by every source file of the library: the public interface plus the
// internal pieces the subsystems share.
#pragma once

#include "VYN.h"

#include "core/error_internal.h"
#include "core/hashtable.h"
#include "core/hints_internal.h"
#include "core/init_internal.h"
#include "core/log_internal.h"
#include "core/memory.h"
#include "platform/platform_internal.h"

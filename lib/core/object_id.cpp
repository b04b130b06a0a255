// The one process-wide source of instance IDs (windows, displays, cameras, pens, joysticks,
// haptic devices, sensors, timers). 0 is never handed out.
#include "VYN_internal.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_last_object_id{ 0 };

} // namespace

uint32_t VYN_NextObjectID(void)
{
    uint32_t id = g_last_object_id.fetch_add(1) + 1;
    if (id == 0) {
        id = g_last_object_id.fetch_add(1) + 1;
    }
    return id;
}

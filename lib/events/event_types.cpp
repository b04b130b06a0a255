// Enabled and disabled event types, and registration of application event types.
#include "VYN_internal.h"

#include "events_private.h"

namespace vyn::events {

namespace {

// 256 types per block: block = bits 8-15 of the type, bit = bits 0-7. A set bit means
// disabled; a missing block means every type in it is enabled.
struct DisabledBlock {
    std::atomic<uint32_t> bits[8];
};

std::atomic<DisabledBlock *> disabled[256];

// Application types handed out so far, counted from VYN_EVENT_USER.
std::atomic<int> registered_types{0};

bool IsDisabled(uint32_t type)
{
    const DisabledBlock *block = disabled[(type >> 8) & 0xFF].load(std::memory_order_acquire);
    return block && (block->bits[(type & 0xFF) >> 5].load(std::memory_order_relaxed) & (1u << (type & 31)));
}

DisabledBlock *GetOrCreateBlock(uint32_t type)
{
    std::atomic<DisabledBlock *> &slot = disabled[(type >> 8) & 0xFF];
    DisabledBlock *block = slot.load();
    if (block) {
        return block;
    }
    block = static_cast<DisabledBlock *>(VYN_calloc(1, sizeof(DisabledBlock)));
    if (!block) {
        return nullptr;
    }
    DisabledBlock *expected = nullptr;
    if (!slot.compare_exchange_strong(expected, block)) {
        VYN_free(block); // another thread created it first
        return expected;
    }
    return block;
}

void Enable(uint32_t type)
{
    if (DisabledBlock *block = disabled[(type >> 8) & 0xFF].load()) {
        block->bits[(type & 0xFF) >> 5].fetch_and(~(1u << (type & 31)));
    }
}

} // namespace

void Types_Quit(void)
{
    for (auto &slot : disabled) {
        VYN_free(slot.exchange(nullptr));
    }
}

} // namespace vyn::events

using namespace vyn::events;

bool VYN_EventEnabled(uint32_t type)
{
    if (type > VYN_EVENT_LAST) {
        return false; // not an event type
    }
    return !IsDisabled(type);
}

void VYN_SetEventEnabled(uint32_t type, bool enabled)
{
    if (type > VYN_EVENT_LAST || VYN_EventEnabled(type) == enabled) {
        return;
    }
    if (enabled) {
        Enable(type);
        // Gamepad events are built from joystick events: those must flow too.
        switch (type) {
        case VYN_EVENT_GAMEPAD_AXIS_MOTION:
        case VYN_EVENT_GAMEPAD_BUTTON_DOWN:
        case VYN_EVENT_GAMEPAD_BUTTON_UP:
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_AXIS_MOTION, true);
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_HAT_MOTION, true);
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_BUTTON_DOWN, true);
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_BUTTON_UP, true);
            break;
        case VYN_EVENT_GAMEPAD_ADDED:
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_ADDED, true);
            break;
        case VYN_EVENT_GAMEPAD_REMOVED:
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_REMOVED, true);
            break;
        case VYN_EVENT_GAMEPAD_UPDATE_COMPLETE:
            VYN_SetEventEnabled(VYN_EVENT_JOYSTICK_UPDATE_COMPLETE, true);
            break;
        default:
            break;
        }
    } else {
        DisabledBlock *block = GetOrCreateBlock(type);
        if (!block) {
            return;
        }
        block->bits[(type & 0xFF) >> 5].fetch_or(1u << (type & 31));
        VYN_FlushEvent(type);
    }
    if (type == VYN_EVENT_DROP_FILE || type == VYN_EVENT_DROP_TEXT) {
        if (auto changed = VYN_event_hooks.drop_types_changed.load()) {
            changed();
        }
    }
}

uint32_t VYN_RegisterEvents(int numevents)
{
    if (numevents <= 0) {
        return 0;
    }
    constexpr int kAvailable = VYN_EVENT_LAST - VYN_EVENT_USER + 1;
    // Grant only whole blocks that fit below the last type; a refusal leaves the counter
    // alone, so it can neither overflow nor hand out codes outside the user range.
    int used = registered_types.load();
    do {
        if (numevents > kAvailable - used) {
            return 0;
        }
    } while (!registered_types.compare_exchange_weak(used, used + numevents));
    return VYN_EVENT_USER + static_cast<uint32_t>(used);
}

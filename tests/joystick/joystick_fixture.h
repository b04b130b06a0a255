// Shared fixture of the joystick tests: the joystick subsystem up for each case, all state
// reset by VYN_Quit afterwards, and helpers to describe virtual devices and read events.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "joystick/joystick_internal.h"

namespace joystick_test {

// Until the lifecycle table names the joystick routines, point JOYSTICK at them here.
inline void WireJoystickSubsystem()
{
    static const VYN_SubsystemRoutines routines = { "Joystick", VYN_InitJoysticks, VYN_QuitJoysticks };
    const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(9);
    if (!current || !current->start) {
        VYN_OverrideSubsystemRoutines(9, &routines);
    }
}

inline std::vector<VYN_Event> DrainJoystickEvents()
{
    std::vector<VYN_Event> events;
    VYN_Event buffer[64];
    int n;
    while ((n = VYN_PeepEvents(buffer, 64, VYN_GETEVENT, VYN_EVENT_JOYSTICK_AXIS_MOTION,
                               VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED)) > 0) {
        events.insert(events.end(), buffer, buffer + n);
    }
    return events;
}

inline std::vector<VYN_Event> OfType(const std::vector<VYN_Event> &events, uint32_t type)
{
    std::vector<VYN_Event> out;
    for (const VYN_Event &e : events) {
        if (e.type == type) {
            out.push_back(e);
        }
    }
    return out;
}

// Everything but the update-complete markers.
inline std::vector<VYN_Event> InputOnly(const std::vector<VYN_Event> &events)
{
    std::vector<VYN_Event> out;
    for (const VYN_Event &e : events) {
        if (e.type != VYN_EVENT_JOYSTICK_UPDATE_COMPLETE) {
            out.push_back(e);
        }
    }
    return out;
}

inline VYN_VirtualJoystickDesc Desc(uint16_t type, uint16_t naxes, uint16_t nbuttons, uint16_t nhats = 0,
                                    uint16_t nballs = 0)
{
    VYN_VirtualJoystickDesc desc;
    VYN_INIT_INTERFACE(&desc);
    desc.type = type;
    desc.naxes = naxes;
    desc.nbuttons = nbuttons;
    desc.nhats = nhats;
    desc.nballs = nballs;
    return desc;
}

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VYN_SetMainReady();
        WireJoystickSubsystem();
        ASSERT_TRUE(VYN_Init(VYN_INIT_JOYSTICK)) << VYN_GetError();
        DrainJoystickEvents();
    }
    void TearDown() override
    {
        VYN_Quit();
        VYN_OverrideSubsystemRoutines(9, nullptr);
    }

    // Attaches and opens; the pending events are dropped.
    VYN_Joystick *AttachAndOpen(const VYN_VirtualJoystickDesc &desc, VYN_JoystickID *id_out = nullptr)
    {
        const VYN_JoystickID id = VYN_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << VYN_GetError();
        VYN_Joystick *joystick = VYN_OpenJoystick(id);
        EXPECT_NE(joystick, nullptr) << VYN_GetError();
        if (id_out) {
            *id_out = id;
        }
        DrainJoystickEvents();
        return joystick;
    }

    std::vector<VYN_Event> Update()
    {
        VYN_UpdateJoysticks();
        return DrainJoystickEvents();
    }
};

} // namespace joystick_test

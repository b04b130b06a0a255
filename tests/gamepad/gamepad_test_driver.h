// A joystick backend for the gamepad tests: devices with any GUID (Android masks, HID
// signature, SInput codes) are added and removed by the test, and their reports are sent
// through the core's send functions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "joystick/joystick_internal.h"

namespace gptest {

struct Device {
    VYN_JoystickID id;
    std::string name;
    VYN_GUID guid;
    int naxes;
    int nbuttons;
    int nhats;
    int steam_slot;
};

std::vector<Device> &Devices();
JoystickDriver &Driver();

VYN_GUID GUIDFromString(const char *text);
// Adds a device and announces it (takes the joystick lock).
VYN_JoystickID AddDevice(const char *name, VYN_GUID guid, int naxes = 6, int nbuttons = 20, int nhats = 1,
                         int steam_slot = -1);
void RemoveDevice(VYN_JoystickID id);

inline std::vector<VYN_Event> Drain()
{
    std::vector<VYN_Event> events;
    VYN_Event buffer[64];
    int n;
    while ((n = VYN_PeepEvents(buffer, 64, VYN_GETEVENT, VYN_EVENT_FIRST, VYN_EVENT_LAST)) > 0) {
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

// Joystick and gamepad subsystems up with the test backend ahead of the built-in ones.
class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    bool with_gamepad_subsystem_ = true;
};

} // namespace gptest

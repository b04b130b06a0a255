// A joystick backend for tests only: devices are added and removed by the test, reports are
// sent by the test through the core's send functions, and every request is recorded. Its
// GUIDs carry the HID signature 'h', which the virtual backend cannot imitate.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

#include "core/subsystems.h"
#include "joystick/joystick_internal.h"

namespace fake {

struct Device {
    VYN_JoystickID id;
    std::string name;
    VYN_GUID guid;
    int naxes;
    int nbuttons;
    int nhats;
    int player_index; // reported by GetDevicePlayerIndex
    int nsensors;     // accelerometers added on open
};

struct Log {
    std::vector<Device> devices;
    int opens = 0;
    int closes = 0;
    std::vector<std::pair<int, int>> player_index_calls; // device index, player index
    std::vector<std::pair<int, int>> rumbles;
    std::vector<std::pair<int, int>> trigger_rumbles;
    bool rumble_result = true;
    int leds = 0;
    bool led_result = true;
    bool present = false; // IsDevicePresent answer
};

Log &log();
// The operation table; tests may clear entries before the subsystem starts.
JoystickDriver &driver();
void Reset();

VYN_GUID MakeGUID(const char *name, uint8_t signature);
// Adds a device and announces it (takes the joystick lock).
VYN_JoystickID AddDevice(const char *name, int naxes, int nbuttons, int nhats = 0, uint8_t signature = 'h',
                         int player_index = -1, int nsensors = 0);
void RemoveDevice(VYN_JoystickID id);

inline std::vector<VYN_Event> Drain()
{
    std::vector<VYN_Event> events;
    VYN_Event buffer[64];
    int n;
    while ((n = VYN_PeepEvents(buffer, 64, VYN_GETEVENT, VYN_EVENT_JOYSTICK_AXIS_MOTION,
                               VYN_EVENT_GAMEPAD_STEAM_HANDLE_UPDATED)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (buffer[i].type != VYN_EVENT_JOYSTICK_UPDATE_COMPLETE) {
                events.push_back(buffer[i]);
            }
        }
    }
    return events;
}

// Joystick subsystem up with the fake backend ahead of the built-in ones.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VYN_Joystick *AddAndOpen(const char *name, int naxes, int nbuttons, int nhats = 0, uint8_t signature = 'h')
    {
        const VYN_JoystickID id = AddDevice(name, naxes, nbuttons, nhats, signature);
        VYN_Joystick *joystick = VYN_OpenJoystick(id);
        EXPECT_NE(joystick, nullptr) << VYN_GetError();
        Drain();
        return joystick;
    }
    // Sends one axis report as a backend would, and returns the axis values it produced.
    std::vector<int> Axis(VYN_Joystick *joystick, int axis, int value)
    {
        VYN_LockJoysticks();
        VYN_SendJoystickAxis(0, joystick, uint8_t(axis), int16_t(value));
        VYN_UnlockJoysticks();
        std::vector<int> values;
        for (const VYN_Event &e : Drain()) {
            if (e.type == VYN_EVENT_JOYSTICK_AXIS_MOTION) {
                values.push_back(e.jaxis.value);
            }
        }
        return values;
    }
};

} // namespace fake

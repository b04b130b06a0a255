/*
 * Feeds the joystick core with devices that exist as entries in one shared vector. Tests add and
 * remove entries under the joystick lock and tell the core, which then reads them back through the
 * driver callbacks by position. SetUp has to install the driver before VYN_Init, and TearDown
 * quits the library before taking the driver away.
 */
#include "gamepad_test_driver.h"

namespace gptest {

namespace {

// The driver's index is a position here, so an erase shifts later devices; their IDs stay the
// same.
std::vector<Device> g_devices;

bool Init(void)
{
    return true;
}

int GetCount(void)
{
    return int(g_devices.size());
}

const char *GetDeviceName(int index)
{
    return g_devices[size_t(index)].name.c_str();
}

int GetDeviceSteamVirtualGamepadSlot(int index)
{
    return g_devices[size_t(index)].steam_slot;
}

VYN_GUID GetDeviceGUID(int index)
{
    return g_devices[size_t(index)].guid;
}

VYN_JoystickID GetDeviceInstanceID(int index)
{
    return g_devices[size_t(index)].id;
}

bool Open(VYN_Joystick *joystick, int index)
{
    const Device &device = g_devices[size_t(index)];
    joystick->naxes = device.naxes;
    joystick->nbuttons = device.nbuttons;
    joystick->nhats = device.nhats;
    return true;
}

void Close(VYN_Joystick *)
{
}

void Quit(void)
{
    g_devices.clear();
}

JoystickDriver g_driver = {
    Init,    GetCount, nullptr, nullptr, GetDeviceName, nullptr, GetDeviceSteamVirtualGamepadSlot,
    nullptr, nullptr,  GetDeviceGUID, GetDeviceInstanceID, Open, nullptr, nullptr,
    nullptr, nullptr,  nullptr, nullptr, Close, Quit, nullptr,
};

} // namespace

std::vector<Device> &Devices()
{
    return g_devices;
}

JoystickDriver &Driver()
{
    return g_driver;
}

VYN_GUID GUIDFromString(const char *text)
{
    return VYN_StringToGUID(text);
}

VYN_JoystickID AddDevice(const char *name, VYN_GUID guid, int naxes, int nbuttons, int nhats, int steam_slot)
{
    VYN_LockJoysticks();
    const VYN_JoystickID id = VYN_GetNextJoystickInstanceID();
    // Stored before it is announced, so the core can already look it up.
    g_devices.push_back(Device{ id, name, guid, naxes, nbuttons, nhats, steam_slot });
    VYN_PrivateJoystickAdded(id);
    VYN_UnlockJoysticks();
    return id;
}

void RemoveDevice(VYN_JoystickID id)
{
    VYN_LockJoysticks();
    // Announced while the entry still exists; the erase follows under the same lock.
    VYN_PrivateJoystickRemoved(id);
    for (size_t i = 0; i < g_devices.size(); ++i) {
        if (g_devices[i].id == id) {
            g_devices.erase(g_devices.begin() + long(i));
            break;
        }
    }
    VYN_UnlockJoysticks();
}

void GamepadTest::SetUp()
{
    VYN_SetMainReady();
    VYN_SetJoystickTestDriver(&g_driver);
    const VYN_InitFlags flags = with_gamepad_subsystem_ ? VYN_INIT_GAMEPAD : VYN_INIT_JOYSTICK;
    ASSERT_TRUE(VYN_Init(flags)) << VYN_GetError();
    // Drops start-up events, so a test begins with an empty queue.
    Drain();
}

void GamepadTest::TearDown()
{
    VYN_Quit();
    VYN_SetJoystickTestDriver(nullptr);
    g_devices.clear();
}

} // namespace gptest

/*
 * Plays a joystick driver in memory, so tests can plug in devices and see what the joystick core
 * asks of them. The callbacks and the tests share one global log, which holds the device list, the
 * results to return and the recorded calls. The fixture installs the callback table before
 * VYN_Init and, after VYN_Quit, resets both log and table for the next test.
 */
#include "fake_joystick_driver.h"

namespace fake {

namespace {

Log g_log;

bool Init(void)
{
    return true;
}

int GetCount(void)
{
    return int(g_log.devices.size());
}

// Nothing to scan for: AddDevice and RemoveDevice report changes to the core themselves.
void Detect(void)
{
}

bool IsDevicePresent(uint16_t, uint16_t, uint16_t, const char *)
{
    return g_log.present;
}

const char *GetDeviceName(int index)
{
    // The pointer refers to the string inside the device list, so it holds only until that list
    // changes.
    return g_log.devices[size_t(index)].name.c_str();
}

int GetDevicePlayerIndex(int index)
{
    return g_log.devices[size_t(index)].player_index;
}

void SetDevicePlayerIndex(int index, int player_index)
{
    g_log.player_index_calls.emplace_back(index, player_index);
}

VYN_GUID GetDeviceGUID(int index)
{
    return g_log.devices[size_t(index)].guid;
}

VYN_JoystickID GetDeviceInstanceID(int index)
{
    return g_log.devices[size_t(index)].id;
}

bool Open(VYN_Joystick *joystick, int index)
{
    const Device &device = g_log.devices[size_t(index)];
    ++g_log.opens;
    joystick->naxes = device.naxes;
    joystick->nbuttons = device.nbuttons;
    joystick->nhats = device.nhats;
    for (int i = 0; i < device.nsensors; ++i) {
        VYN_PrivateJoystickAddSensor(joystick, VYN_JOYSTICK_SENSOR_ACCEL, 100.0f);
    }
    return true;
}

bool Rumble(VYN_Joystick *, uint16_t low, uint16_t high)
{
    // Recorded before the result is looked at, so failed calls show up in the log too.
    g_log.rumbles.emplace_back(low, high);
    if (!g_log.rumble_result) {
        VYN_SetError("rumble motor stuck");
    }
    return g_log.rumble_result;
}

bool RumbleTriggers(VYN_Joystick *, uint16_t left, uint16_t right)
{
    g_log.trigger_rumbles.emplace_back(left, right);
    return true;
}

bool SetLED(VYN_Joystick *, uint8_t, uint8_t, uint8_t)
{
    ++g_log.leds;
    if (!g_log.led_result) {
        VYN_SetError("LED write failed");
    }
    return g_log.led_result;
}

void Close(VYN_Joystick *)
{
    ++g_log.closes;
}

void Quit(void)
{
}

// Entries are matched by position, so their order must follow the fields of JoystickDriver.
// nullptr marks callbacks this driver does not provide.
const JoystickDriver kDriver = {
    Init, GetCount, Detect, IsDevicePresent, GetDeviceName, nullptr, nullptr, GetDevicePlayerIndex,
    SetDevicePlayerIndex, GetDeviceGUID, GetDeviceInstanceID, Open, Rumble, RumbleTriggers, SetLED, nullptr,
    nullptr, nullptr, Close, Quit, nullptr,
};

// A writable copy that tests can alter through driver(), while kDriver keeps the original for
// Reset.
JoystickDriver g_driver = kDriver;

} // namespace

Log &log()
{
    return g_log;
}

JoystickDriver &driver()
{
    return g_driver;
}

void Reset()
{
    g_log = Log();
    g_driver = kDriver;
}

VYN_GUID MakeGUID(const char *name, uint8_t signature)
{
    return VYN_CreateJoystickGUID(0x03, 0x1234, 0x5678, 0x0100, nullptr, name, signature, 0);
}

VYN_JoystickID AddDevice(const char *name, int naxes, int nbuttons, int nhats, uint8_t signature, int player_index,
                         int nsensors)
{
    VYN_LockJoysticks();
    const VYN_JoystickID id = VYN_GetNextJoystickInstanceID();
    // Added before the announcement, so index lookups made by the core already find the device.
    g_log.devices.push_back(Device{ id, name, MakeGUID(name, signature), naxes, nbuttons, nhats, player_index, nsensors });
    VYN_PrivateJoystickAdded(id);
    VYN_UnlockJoysticks();
    return id;
}

void RemoveDevice(VYN_JoystickID id)
{
    VYN_LockJoysticks();
    for (size_t i = 0; i < g_log.devices.size(); ++i) {
        if (g_log.devices[i].id == id) {
            // Later devices move down by one index, while their IDs stay the same.
            g_log.devices.erase(g_log.devices.begin() + long(i));
            break;
        }
    }
    VYN_PrivateJoystickRemoved(id);
    VYN_UnlockJoysticks();
}

void DriverTest::SetUp()
{
    VYN_SetMainReady();
    static const VYN_SubsystemRoutines routines = { "Joystick", VYN_InitJoysticks, VYN_QuitJoysticks };
    const VYN_SubsystemRoutines *current = VYN_GetSubsystemRoutines(9);
    if (!current || !current->start) {
        VYN_OverrideSubsystemRoutines(9, &routines);
    }
    // Must come before VYN_Init, which starts the joystick subsystem that uses this driver.
    VYN_SetJoystickTestDriver(&g_driver);
    ASSERT_TRUE(VYN_Init(VYN_INIT_JOYSTICK)) << VYN_GetError();
}

void DriverTest::TearDown()
{
    // Quit runs first, while the driver and its device list still exist for the closing calls.
    VYN_Quit();
    VYN_SetJoystickTestDriver(nullptr);
    VYN_OverrideSubsystemRoutines(9, nullptr);
    Reset();
}

} // namespace fake

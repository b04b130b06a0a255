// The joystick core's internal interface: subsystem start and stop, the lock, device
// bookkeeping for backends, the send functions that turn reports into events, and the
// identity helpers (GUIDs, names, types). Unless noted, everything here expects the joystick
// lock to be held.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_joystick.h"
#include "joystick/joystick_driver.h"

struct VYN_SteamVirtualGamepadInfo;

#include "VYN_begin_code.h"

// Started and stopped by the lifecycle (the joystick bit of VYN_InitFlags).
bool VYN_InitJoysticks(void);
void VYN_QuitJoysticks(void);

bool VYN_JoysticksInitialized(void);
bool VYN_JoysticksQuitting(void);
bool VYN_JoysticksLocked(void); // the calling thread may not hold it; true when anyone does
void VYN_AssertJoysticksLocked(void);

// Device lifetime, called by a backend after it added / before it dropped the device.
void VYN_PrivateJoystickAdded(VYN_JoystickID instance_id);
void VYN_PrivateJoystickRemoved(VYN_JoystickID instance_id);
bool VYN_IsJoystickBeingAdded(void);
// A new instance id from the process-wide counter.
VYN_JoystickID VYN_GetNextJoystickInstanceID(void);

// The driver and device index that currently list this instance id.
bool VYN_GetDriverAndJoystickIndex(VYN_JoystickID instance_id, const JoystickDriver **driver,
                                   int *driver_index);
// True when some driver other than `driver` already handles such a device.
bool VYN_JoystickHandledByAnotherDriver(const JoystickDriver *driver, uint16_t vendor_id, uint16_t product_id,
                                        uint16_t version, const char *name);
// Steam's information for the device's virtual gamepad slot, if it has one.
const VYN_SteamVirtualGamepadInfo *VYN_GetJoystickSteamInfoForID(VYN_JoystickID instance_id);
// Nintendo layouts have A and B (and X and Y) the other way round.
bool VYN_SteamInfoSwapsFaceButtons(const VYN_SteamVirtualGamepadInfo *info);
VYN_Joystick *VYN_FindOpenJoystick(VYN_JoystickID instance_id);
VYN_Joystick *VYN_GetOpenJoysticks(void); // head of the list, newest first
bool VYN_IsJoystickValid(VYN_Joystick *joystick); // registered and open

// State arrays a backend adds during Open.
bool VYN_PrivateJoystickAddTouchpad(VYN_Joystick *joystick, int nfingers);
bool VYN_PrivateJoystickAddSensor(VYN_Joystick *joystick, int type, float rate);
void VYN_PrivateJoystickSensorRate(VYN_Joystick *joystick, int type, float rate);

// Reports. timestamp is in nanoseconds (0: now). True when an event was produced.
bool VYN_SendJoystickAxis(uint64_t timestamp, VYN_Joystick *joystick, uint8_t axis, int16_t value);
bool VYN_SendJoystickBall(uint64_t timestamp, VYN_Joystick *joystick, uint8_t ball, int16_t xrel, int16_t yrel);
bool VYN_SendJoystickHat(uint64_t timestamp, VYN_Joystick *joystick, uint8_t hat, uint8_t value);
bool VYN_SendJoystickButton(uint64_t timestamp, VYN_Joystick *joystick, uint8_t button, bool down);
bool VYN_SendJoystickTouchpad(uint64_t timestamp, VYN_Joystick *joystick, int touchpad, int finger, bool down,
                              float x, float y, float pressure);
bool VYN_SendJoystickSensor(uint64_t timestamp, VYN_Joystick *joystick, int type, uint64_t sensor_timestamp,
                            const float *data, int num_values);
void VYN_SendJoystickPowerInfo(VYN_Joystick *joystick, VYN_PowerState state, int percent);
void VYN_SendJoystickConnectionState(VYN_Joystick *joystick, VYN_JoystickConnectionState state);
// Sends every held input back to rest: axes to their zero, buttons up, hats centred,
// touchpad fingers up.
void VYN_PrivateJoystickForceRecentering(VYN_Joystick *joystick);

// Whether input should be withheld because the application is in the background.
bool VYN_JoystickEventsShouldBeIgnored(void);

// Identity. Names may be NULL. The GUID builder follows the 16-byte layout documented in
// joystick_guid.cpp.
VYN_GUID VYN_CreateJoystickGUID(uint16_t bus, uint16_t vendor, uint16_t product, uint16_t version,
                                const char *vendor_name, const char *product_name, uint8_t driver_signature,
                                uint8_t driver_data);
VYN_GUID VYN_CreateJoystickGUIDForName(const char *name);
void VYN_SetJoystickGUIDVendor(VYN_GUID *guid, uint16_t vendor);
void VYN_SetJoystickGUIDProduct(VYN_GUID *guid, uint16_t product);
void VYN_SetJoystickGUIDVersion(VYN_GUID *guid, uint16_t version);
void VYN_SetJoystickGUIDCRC(VYN_GUID *guid, uint16_t crc);
bool VYN_IsJoystickGUIDStandard(VYN_GUID guid);
uint8_t VYN_GetJoystickGUIDSignature(VYN_GUID guid); // byte 14, 0 for non-standard GUIDs
uint16_t VYN_GetJoystickGUIDBus(VYN_GUID guid);
bool VYN_IsJoystickVirtualGUID(VYN_GUID guid);       // signature 'v'
bool VYN_IsJoystickHIDAPIGUID(VYN_GUID guid);        // signature 'h'
// Human-readable device name (VYN_malloc'd, NULL when nothing can be made of the input).
char *VYN_CreateJoystickName(uint16_t vendor, uint16_t product, const char *vendor_name, const char *product_name,
                             const char *default_name);
// Type for a device GUID and name; `open` says whether the device is open (an unknown type
// then becomes gamepad when the gamepad layer treats the device as one).
VYN_JoystickType VYN_GetJoystickGUIDType(VYN_GUID guid);
// The test a driver makes before adding a device.
bool VYN_ShouldIgnoreJoystick(uint16_t vendor_id, uint16_t product_id, uint16_t version, const char *name);

// Player slots (instance id per slot, 0 free).
int VYN_GetPlayerIndexForJoystickID(VYN_JoystickID instance_id);
VYN_JoystickID VYN_GetJoystickIDForPlayerIndex(int player_index);
bool VYN_SetJoystickIDForPlayerIndex(int player_index, VYN_JoystickID instance_id);
int VYN_FindFreePlayerIndex(void);                       // the table's end when none is free
void VYN_FreePlayerSlotOf(VYN_JoystickID instance_id);   // without telling the driver
void VYN_QuitJoystickPlayers(void);

// The name table: instance id -> last known name (owned copy).
bool VYN_InitJoystickNames(void);
void VYN_QuitJoystickNames(void);
void VYN_RememberJoystickName(VYN_JoystickID instance_id, const char *name);
const char *VYN_GetRememberedJoystickName(VYN_JoystickID instance_id);

// Rumble and LED timers, run from the update.
void VYN_UpdateJoystickTimers(VYN_Joystick *joystick, uint64_t now_ms);
void VYN_StopJoystickRumble(VYN_Joystick *joystick); // before close

// Sensor fusion with the system sensors.
void VYN_OpenJoystickFusedSensors(VYN_Joystick *joystick);
void VYN_CloseJoystickFusedSensors(VYN_Joystick *joystick);
// The fusion transform for a display whose natural orientation is (or is not) landscape.
void VYN_GetJoystickSensorTransform(bool landscape, bool negate, float transform[3][3]);
// Called by the sensor layer with new readings of a system sensor.
void VYN_JoystickFusedSensorUpdated(VYN_SensorID sensor, int type, uint64_t sensor_timestamp, const float *data,
                                    int num_values);

// The background-events hint, cached.
void VYN_WatchJoystickHints(void);
void VYN_UnwatchJoystickHints(void);

// Drivers: the built-in table, with an optional extra driver ahead of it for tests.
int VYN_GetJoystickDriverCount(void);
const JoystickDriver *VYN_GetJoystickDriver(int index);
void VYN_SetJoystickTestDriver(const JoystickDriver *driver); // only while joysticks are down

// The mutex behind VYN_LockJoysticks; created on first use and kept for the whole process
// so that a thread arriving at any moment (also during shutdown) finds a live lock.
VYN_Mutex *VYN_GetJoystickLockMutex(void);

#include "VYN_end_code.h"

// Holds the joystick lock for one scope.
class VYN_JoystickLockGuard {
public:
    VYN_JoystickLockGuard() { VYN_LockJoysticks(); }
    ~VYN_JoystickLockGuard() { VYN_UnlockJoysticks(); }
    VYN_JoystickLockGuard(const VYN_JoystickLockGuard &) = delete;
    VYN_JoystickLockGuard &operator=(const VYN_JoystickLockGuard &) = delete;
};

// The joystick backends in lookup order, and the device lookups that walk them.
#include "VYN_internal.h"

#include "joystick/joystick_internal.h"

namespace {

// Presents the backends as one ordered list, with an optional test driver in front, and searches
// it for a device. Both searches stop at the first match, so order decides which driver wins. They
// need the joystick lock, since a driver's device indexes may shift once it is released.
const JoystickDriver *const kDrivers[] = {
    &VYN_HIDAPI_JoystickDriver,
    &VYN_ANDROID_JoystickDriver,
    &VYN_VIRTUAL_JoystickDriver,
};
constexpr int kNumDrivers = int(sizeof(kDrivers) / sizeof(kDrivers[0]));

// Test programs may put one more backend in front of the built-in ones.
const JoystickDriver *g_test_driver = nullptr;

} // namespace

void VYN_SetJoystickTestDriver(const JoystickDriver *driver)
{
    g_test_driver = driver;
}

int VYN_GetJoystickDriverCount(void)
{
    return kNumDrivers + (g_test_driver ? 1 : 0);
}

const JoystickDriver *VYN_GetJoystickDriver(int index)
{
    // With a test driver set, index 0 is that driver and index 1 becomes kDrivers[0]; the count
    // grows by one to match.
    if (g_test_driver) {
        if (index == 0) {
            return g_test_driver;
        }
        --index;
    }
    return (index >= 0 && index < kNumDrivers) ? kDrivers[index] : nullptr;
}

bool VYN_GetDriverAndJoystickIndex(VYN_JoystickID instance_id, const JoystickDriver **driver, int *driver_index)
{
    VYN_AssertJoysticksLocked();
    // Id 0 never names a device, so it goes straight to the error. The outputs are written only on
    // a match.
    if (instance_id > 0) {
        const int drivers = VYN_GetJoystickDriverCount();
        for (int i = 0; i < drivers; ++i) {
            const JoystickDriver *d = VYN_GetJoystickDriver(i);
            const int count = d->GetCount ? d->GetCount() : 0;
            for (int index = 0; index < count; ++index) {
                if (d->GetDeviceInstanceID(index) == instance_id) {
                    *driver = d;
                    *driver_index = index;
                    return true;
                }
            }
        }
    }
    VYN_SetError("Joystick %u not found", unsigned(instance_id));
    return false;
}

bool VYN_JoystickHandledByAnotherDriver(const JoystickDriver *driver, uint16_t vendor_id, uint16_t product_id,
                                        uint16_t version, const char *name)
{
    VYN_AssertJoysticksLocked();
    const int drivers = VYN_GetJoystickDriverCount();
    for (int i = 0; i < drivers; ++i) {
        const JoystickDriver *d = VYN_GetJoystickDriver(i);
        // The asking driver is skipped, or it would find its own device and give it up.
        if (d == driver) {
            continue;
        }
        if (d->IsDevicePresent && d->IsDevicePresent(vendor_id, product_id, version, name)) {
            return true;
        }
    }
    return false;
}

// Stand-in answers of the controller identification tables for a build that does not have
// them yet: every table is empty. The identification tables replace this file.
#include "VYN_internal.h"

#include "joystick/controller_identification.h"

bool VYN_LoadVIDPIDClassLists(void)
{
    return true;
}

void VYN_FreeVIDPIDClassLists(void)
{
}

bool VYN_IsVIDPIDInClass(VYN_VIDPIDClass, uint16_t, uint16_t)
{
    return false;
}

// The "0x" pairs of the hint syntax; "@file" lists need the full tables.
bool VYN_VIDPIDListTextContains(const char *text, uint16_t vendor_id, uint16_t product_id)
{
    if (!text || *text == '@') {
        return false;
    }
    const char *p = VYN_strstr(text, "0x");
    while (p) {
        char *end = nullptr;
        const unsigned long vendor = VYN_strtoul(p, &end, 0);
        const char *q = VYN_strstr(end, "0x");
        if (!q) {
            break;
        }
        const unsigned long product = VYN_strtoul(q, &end, 0);
        if (vendor == vendor_id && product == product_id) {
            return true;
        }
        p = VYN_strstr(end, "0x");
    }
    return false;
}

int VYN_GetControllerTypeFromVIDPID(uint16_t, uint16_t, const char *, bool)
{
    return VYN_CONTROLLER_TYPE_UNKNOWN;
}

int VYN_GuessGamepadTypeFromVIDPID(uint16_t, uint16_t, const char *, bool)
{
    return vyn::gamepad_type::Standard;
}

bool VYN_ShouldIgnoreGamepadDevice(uint16_t, uint16_t, uint16_t, const char *)
{
    return false;
}

const VYN_VendorNameReplacement *VYN_GetVendorNameReplacements(int *count)
{
    *count = 0;
    return nullptr;
}

void VYN_InitSteamVirtualGamepadInfo(void)
{
}

bool VYN_UpdateSteamVirtualGamepadInfo(void)
{
    return false;
}

const VYN_SteamVirtualGamepadInfo *VYN_GetSteamVirtualGamepadInfo(int)
{
    return nullptr;
}

void VYN_QuitSteamVirtualGamepadInfo(void)
{
}

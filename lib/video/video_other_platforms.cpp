// Video entry points of other operating systems: present so that portable code links, and
// always answering that this platform does not support them.
#include "VYN_internal.h"

bool VYN_GetDXGIOutputInfo(VYN_DisplayID, int *adapterIndex, int *outputIndex)
{
    if (adapterIndex) {
        *adapterIndex = -1;
    }
    if (outputIndex) {
        *outputIndex = -1;
    }
    return VYN_SetUnsupportedError();
}

int VYN_GetDirect3D9AdapterIndex(VYN_DisplayID)
{
    VYN_SetUnsupportedError();
    return -1;
}

bool VYN_GetGDKTaskQueue(void **outTaskQueue)
{
    if (outTaskQueue) {
        *outTaskQueue = nullptr;
    }
    return VYN_SetUnsupportedError();
}

void VYN_OnApplicationDidChangeStatusBarOrientation(void)
{
    VYN_SetUnsupportedError();
}

bool VYN_SetiOSAnimationCallback(VYN_Window *, int, VYN_iOSAnimationCallback, void *)
{
    return VYN_SetUnsupportedError();
}

void VYN_SetiOSEventPump(bool)
{
    VYN_SetUnsupportedError();
}

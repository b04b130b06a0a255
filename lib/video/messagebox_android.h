// The Android message box (the bootstrap function of the Android video driver).
#pragma once

#include "VYN_stdinc.h"

struct VYN_MessageBoxData;

// Shows the box through the activity's messageboxShowMessageBox. False, with the reason, when
// there is no host, no context, or the host threw; the chosen ID is stored only on success.
bool Android_ShowMessageBox(const VYN_MessageBoxData *messageboxdata, int *buttonID);

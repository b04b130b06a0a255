// The on-screen keyboard rule and the drivers' notifications of its state.
#pragma once

#include "VYN_stdinc.h"

// Whether starting and stopping text input also shows and hides the on-screen keyboard.
bool VYN_ScreenKeyboardEnabled(void);

// Called by drivers when the platform keyboard appears or goes away: updates the process-wide
// flag and posts SCREEN_KEYBOARD_SHOWN / SCREEN_KEYBOARD_HIDDEN on a real change.
void VYN_SendScreenKeyboardShown(void);
void VYN_SendScreenKeyboardHidden(void);

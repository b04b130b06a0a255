// The per-window text-input flag, as the text-input functions change it.
#pragma once

#include "VYN_stdinc.h"

struct VYN_Window;

void VYN_SetTextInputActiveFlag(VYN_Window *window, bool active);

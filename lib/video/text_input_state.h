// Which windows have text input active. Windows carry no flag of their own for it, so the
// IDs of the active ones are kept here; IDs are never reused, so a destroyed window's entry
// can only be stale, never wrong, and is dropped on the next change.
#pragma once

#include "VYN_stdinc.h"

struct VYN_Window;

// False (with "Out of memory") when the flag could not be recorded.
bool VYN_SetTextInputActiveFlag(VYN_Window *window, bool active);

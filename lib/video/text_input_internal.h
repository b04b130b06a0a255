// Per-window text-input state and the readers drivers use for the text-input properties.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_properties.h"

struct VYN_Window;

// Readers of the properties given to VYN_StartTextInputWithProperties, with their defaults.
int VYN_GetTextInputType(VYN_PropertiesID props);           // VYN_TextInputType
int VYN_GetTextInputCapitalization(VYN_PropertiesID props); // VYN_Capitalization
bool VYN_GetTextInputAutocorrect(VYN_PropertiesID props);
bool VYN_GetTextInputMultiline(VYN_PropertiesID props);

// The window's text-input flag without argument checks (drivers and the keyboard).
bool VYN_IsTextInputActive(const VYN_Window *window);

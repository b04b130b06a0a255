// The Android driver's clipboard-text operations (through the Java host).
#pragma once

#include "VYN_stdinc.h"

struct VideoDevice;

// Operation-table entries: SetClipboardText, GetClipboardText, HasClipboardText.
bool Android_SetClipboardText(VideoDevice *_this, const char *text);
char *Android_GetClipboardText(VideoDevice *_this); // VYN_free; NULL when the host has none
bool Android_HasClipboardText(VideoDevice *_this);

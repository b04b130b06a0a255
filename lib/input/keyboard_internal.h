// Keyboard state entry points for the platform drivers and the video layer.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_keyboard.h"


// Key sources: only hardware and auto-release are remembered per key.
#define VYN_KEYSOURCE_HARDWARE 1u
#define VYN_KEYSOURCE_SYNTHETIC 2u
#define VYN_KEYSOURCE_AUTORELEASE 4u

bool VYN_InitKeyboard(void);
void VYN_QuitKeyboard(void);

void VYN_AddKeyboard(VYN_KeyboardID keyboardID, const char *name);
void VYN_RemoveKeyboard(VYN_KeyboardID keyboardID);

// A hardware key report; true when the event was queued.
bool VYN_SendKeyboardKey(uint64_t timestamp, VYN_KeyboardID keyboardID, int rawcode, VYN_Scancode scancode,
                         bool down);
// A key that the next pump releases unless the hardware holds it too.
bool VYN_SendKeyboardKeyAutoRelease(uint64_t timestamp, VYN_Scancode scancode);
// Releases the keys held only by the auto-release source (run by every event pump).
void VYN_ReleaseAutoReleaseKeys(void);
// A character from the input method, typed as a press and release of its scancode.
void VYN_SendKeyboardUnicodeKey(uint64_t timestamp, uint32_t ch);
void VYN_SendKeyboardText(const char *text);

// NULL clears the focus (and resets the keyboard). "Invalid window" for a bad window.
bool VYN_SetKeyboardFocus(VYN_Window *window);


/* Keyboards, key state and the keymap. */
#ifndef VYN_keyboard_h_
#define VYN_keyboard_h_

#include "VYN_stdinc.h"
#include "VYN_keycode.h"
#include "VYN_scancode.h"

#include "VYN_begin_code.h"

typedef struct VYN_Window VYN_Window;

/* 0 means no specific keyboard. */
typedef uint32_t VYN_KeyboardID;

extern VYN_DECLSPEC bool VYNCALL VYN_HasKeyboard(void);
/* Zero-terminated; free with VYN_free. count may be NULL. */
extern VYN_DECLSPEC VYN_KeyboardID *VYNCALL VYN_GetKeyboards(int *count);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetKeyboardNameForID(VYN_KeyboardID instance_id);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetKeyboardFocus(void);
/* 512 entries indexed by scancode, true while the key is down. */
extern VYN_DECLSPEC const bool *VYNCALL VYN_GetKeyboardState(int *numkeys);
extern VYN_DECLSPEC void VYNCALL VYN_ResetKeyboard(void);
extern VYN_DECLSPEC VYN_Keymod VYNCALL VYN_GetModState(void);
extern VYN_DECLSPEC void VYNCALL VYN_SetModState(VYN_Keymod modstate);
extern VYN_DECLSPEC VYN_Keycode VYNCALL VYN_GetKeyFromScancode(VYN_Scancode scancode, VYN_Keymod modstate,
                                                              bool key_event);
extern VYN_DECLSPEC VYN_Scancode VYNCALL VYN_GetScancodeFromKey(VYN_Keycode key, VYN_Keymod *modstate);
/* The name pointer is kept, not copied. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetScancodeName(VYN_Scancode scancode, const char *name);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetScancodeName(VYN_Scancode scancode);
extern VYN_DECLSPEC VYN_Scancode VYNCALL VYN_GetScancodeFromName(const char *name);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetKeyName(VYN_Keycode key);
extern VYN_DECLSPEC VYN_Keycode VYNCALL VYN_GetKeyFromName(const char *name);

#include "VYN_end_code.h"

#endif /* VYN_keyboard_h_ */

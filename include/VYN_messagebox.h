/* Message boxes. */
#ifndef VYN_messagebox_h_
#define VYN_messagebox_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_video.h"

#include "VYN_begin_code.h"

/* Box flags; apart from the button order the host that draws the box gives them meaning. */
typedef uint32_t VYN_MessageBoxFlags;
#define VYN_MESSAGEBOX_ERROR 0x00000010u
#define VYN_MESSAGEBOX_WARNING 0x00000020u
#define VYN_MESSAGEBOX_INFORMATION 0x00000040u
#define VYN_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT 0x00000080u
#define VYN_MESSAGEBOX_BUTTONS_RIGHT_TO_LEFT 0x00000100u

typedef uint32_t VYN_MessageBoxButtonFlags;
#define VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT 0x00000001u
#define VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT 0x00000002u

typedef struct VYN_MessageBoxButtonData {
    VYN_MessageBoxButtonFlags flags;
    int buttonID; /* returned when this button is chosen */
    const char *text;
} VYN_MessageBoxButtonData;

typedef struct VYN_MessageBoxColor {
    uint8_t r, g, b;
} VYN_MessageBoxColor;

typedef enum VYN_MessageBoxColorType {
    VYN_MESSAGEBOX_COLOR_BACKGROUND,
    VYN_MESSAGEBOX_COLOR_TEXT,
    VYN_MESSAGEBOX_COLOR_BUTTON_BORDER,
    VYN_MESSAGEBOX_COLOR_BUTTON_BACKGROUND,
    VYN_MESSAGEBOX_COLOR_BUTTON_SELECTED,
    VYN_MESSAGEBOX_COLOR_COUNT
} VYN_MessageBoxColorType;

typedef struct VYN_MessageBoxColorScheme {
    VYN_MessageBoxColor colors[VYN_MESSAGEBOX_COLOR_COUNT];
} VYN_MessageBoxColorScheme;

typedef struct VYN_MessageBoxData {
    VYN_MessageBoxFlags flags;
    VYN_Window *window;  /* parent, may be NULL */
    const char *title;   /* UTF-8, may be NULL */
    const char *message; /* UTF-8, may be NULL */
    int numbuttons;
    const VYN_MessageBoxButtonData *buttons;
    const VYN_MessageBoxColorScheme *colorScheme; /* may be NULL */
} VYN_MessageBoxData;

extern VYN_DECLSPEC bool VYNCALL VYN_ShowMessageBox(const VYN_MessageBoxData *messageboxdata, int *buttonID);
extern VYN_DECLSPEC bool VYNCALL VYN_ShowSimpleMessageBox(VYN_MessageBoxFlags flags, const char *title,
                                                         const char *message, VYN_Window *window);

#include "VYN_end_code.h"

#endif /* VYN_messagebox_h_ */

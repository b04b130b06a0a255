/* Mice, the pointer and cursors. */
#ifndef VYN_mouse_h_
#define VYN_mouse_h_

#include "VYN_stdinc.h"
#include "VYN_surface.h"

#include "VYN_begin_code.h"

/* Only pointers to a window appear below, so an incomplete type is enough here. Any header that
   repeats this typedef has to name the same struct. */
typedef struct VYN_Window VYN_Window;

/* 0 is the combined mouse. */
typedef uint32_t VYN_MouseID;

/* Casting -1 and -2 to the unsigned 32-bit id gives 0xFFFFFFFF and 0xFFFFFFFE. These top two
   values stand for touch and pen, so an id given to a real mouse must not reach them. */
#define VYN_TOUCH_MOUSEID ((VYN_MouseID)-1)
#define VYN_PEN_MOUSEID ((VYN_MouseID)-2)

typedef struct VYN_Cursor VYN_Cursor;

/* Values are implicit and run without gaps from 0, so VYN_SYSTEM_CURSOR_COUNT is 20 and can size a
   table indexed by cursor. An entry inserted in the middle renumbers everything after it,
   including in programs already built. */
typedef enum VYN_SystemCursor {
    VYN_SYSTEM_CURSOR_DEFAULT,
    VYN_SYSTEM_CURSOR_TEXT,
    VYN_SYSTEM_CURSOR_WAIT,
    VYN_SYSTEM_CURSOR_CROSSHAIR,
    VYN_SYSTEM_CURSOR_PROGRESS,
    VYN_SYSTEM_CURSOR_NWSE_RESIZE,
    VYN_SYSTEM_CURSOR_NESW_RESIZE,
    VYN_SYSTEM_CURSOR_EW_RESIZE,
    VYN_SYSTEM_CURSOR_NS_RESIZE,
    VYN_SYSTEM_CURSOR_MOVE,
    VYN_SYSTEM_CURSOR_NOT_ALLOWED,
    VYN_SYSTEM_CURSOR_POINTER,
    VYN_SYSTEM_CURSOR_NW_RESIZE,
    VYN_SYSTEM_CURSOR_N_RESIZE,
    VYN_SYSTEM_CURSOR_NE_RESIZE,
    VYN_SYSTEM_CURSOR_E_RESIZE,
    VYN_SYSTEM_CURSOR_SE_RESIZE,
    VYN_SYSTEM_CURSOR_S_RESIZE,
    VYN_SYSTEM_CURSOR_SW_RESIZE,
    VYN_SYSTEM_CURSOR_W_RESIZE,
    VYN_SYSTEM_CURSOR_COUNT
} VYN_SystemCursor;

/* Normal is 0, so a zero-filled record reads as not flipped. */
typedef enum VYN_MouseWheelDirection {
    VYN_MOUSEWHEEL_NORMAL,
    VYN_MOUSEWHEEL_FLIPPED
} VYN_MouseWheelDirection;

/* One frame of an animated cursor; a duration of 0 stays on the frame. */
typedef struct VYN_CursorFrameInfo {
    VYN_Surface *surface;
    uint32_t duration; /* ms */
} VYN_CursorFrameInfo;

/* A set of button bits: button number n occupies bit n - 1. Combine and test it with the mask
   macros, not with the plain button numbers. */
typedef uint32_t VYN_MouseButtonFlags;

/* These are ordinal numbers, not bits. VYN_BUTTON_RIGHT is 3, which as a bit set would mean left
   and middle together. */
#define VYN_BUTTON_LEFT 1
#define VYN_BUTTON_MIDDLE 2
#define VYN_BUTTON_RIGHT 3
#define VYN_BUTTON_X1 4
#define VYN_BUTTON_X2 5
/* Numbers start at 1, hence the subtraction: left gives 1u << 0 = 1, right gives 1u << 2 = 4 and
   X2 gives 1u << 4 = 16. X must lie in 1..32, since 0 would shift by a negative amount, which is
   undefined. */
#define VYN_BUTTON_MASK(X) (1u << ((X) - 1))
#define VYN_BUTTON_LMASK VYN_BUTTON_MASK(VYN_BUTTON_LEFT)
#define VYN_BUTTON_MMASK VYN_BUTTON_MASK(VYN_BUTTON_MIDDLE)
#define VYN_BUTTON_RMASK VYN_BUTTON_MASK(VYN_BUTTON_RIGHT)
#define VYN_BUTTON_X1MASK VYN_BUTTON_MASK(VYN_BUTTON_X1)
#define VYN_BUTTON_X2MASK VYN_BUTTON_MASK(VYN_BUTTON_X2)

/* Rewrites relative motion in relative mode. */
typedef void(VYNCALL *VYN_MouseMotionTransformCallback)(void *userdata, uint64_t timestamp, VYN_Window *window,
                                                         VYN_MouseID mouseID, float *x, float *y);

extern VYN_DECLSPEC bool VYNCALL VYN_HasMouse(void);
extern VYN_DECLSPEC VYN_MouseID *VYNCALL VYN_GetMice(int *count);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetMouseNameForID(VYN_MouseID instance_id);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetMouseFocus(void);
/* Several buttons can be set in one result, so test it with & against a mask; comparing for
   equality fails as soon as a second button is held. */
extern VYN_DECLSPEC VYN_MouseButtonFlags VYNCALL VYN_GetMouseState(float *x, float *y);
extern VYN_DECLSPEC VYN_MouseButtonFlags VYNCALL VYN_GetGlobalMouseState(float *x, float *y);
extern VYN_DECLSPEC VYN_MouseButtonFlags VYNCALL VYN_GetRelativeMouseState(float *x, float *y);
extern VYN_DECLSPEC void VYNCALL VYN_WarpMouseInWindow(VYN_Window *window, float x, float y);
extern VYN_DECLSPEC bool VYNCALL VYN_WarpMouseGlobal(float x, float y);
extern VYN_DECLSPEC bool VYNCALL VYN_SetRelativeMouseTransform(VYN_MouseMotionTransformCallback callback,
                                                              void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_CaptureMouse(bool enabled);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_CreateCursor(const uint8_t *data, const uint8_t *mask, int w, int h,
                                                        int hot_x, int hot_y);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_CreateColorCursor(VYN_Surface *surface, int hot_x, int hot_y);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_CreateAnimatedCursor(VYN_CursorFrameInfo *frames, int frame_count,
                                                                int hot_x, int hot_y);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_CreateSystemCursor(VYN_SystemCursor id);
extern VYN_DECLSPEC bool VYNCALL VYN_SetCursor(VYN_Cursor *cursor);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_GetCursor(void);
extern VYN_DECLSPEC VYN_Cursor *VYNCALL VYN_GetDefaultCursor(void);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyCursor(VYN_Cursor *cursor);
extern VYN_DECLSPEC bool VYNCALL VYN_ShowCursor(void);
extern VYN_DECLSPEC bool VYNCALL VYN_HideCursor(void);
extern VYN_DECLSPEC bool VYNCALL VYN_CursorVisible(void);

#include "VYN_end_code.h"

#endif /* VYN_mouse_h_ */

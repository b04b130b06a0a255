/* Video: drivers, displays and their modes, windows, window surfaces, Vulkan and Metal views. */
#ifndef VYN_video_h_
#define VYN_video_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"
#include "VYN_loadso.h"
#include "VYN_pixels.h"
#include "VYN_properties.h"
#include "VYN_rect.h"
#include "VYN_surface.h"

#include "VYN_begin_code.h"

/* Displays and windows are named by 32-bit IDs from the process-wide object counter (never 0). */
typedef uint32_t VYN_DisplayID;
/* The same underlying type as VYN_DisplayID, so the compiler accepts one where the other is meant. */
typedef uint32_t VYN_WindowID;

/* Opaque; also declared by the event family. */
typedef struct VYN_Window VYN_Window;

/* Unknown is 0, so a zero-initialised variable does not claim a theme. */
typedef enum VYN_SystemTheme {
    VYN_SYSTEM_THEME_UNKNOWN = 0,
    VYN_SYSTEM_THEME_LIGHT = 1,
    VYN_SYSTEM_THEME_DARK = 2
} VYN_SystemTheme;

/* Left incomplete, so users of this header can carry the pointer but not look inside. */
typedef struct VYN_DisplayModeData VYN_DisplayModeData;

/* One mode of a display (40 bytes on 64-bit platforms). */
typedef struct VYN_DisplayMode {
    /* This member and the seven after it take 4 bytes each, 32 in all, so the 8-byte pointer at
       the end needs no padding. Adding or reordering members changes a layout that applications
       are compiled against. */
    VYN_DisplayID displayID;
    VYN_PixelFormat format;
    int w;
    int h;
    /* Pixels per unit of w and h: a 1280 by 800 mode with density 1.5 covers 1920 by 1200 pixels. */
    float pixel_density;
    float refresh_rate;
    /* Together with the denominator this gives the exact rate, which the float can only
       approximate: 60000 / 1001 is about 59.94. Check the denominator for 0 before dividing. */
    int refresh_rate_numerator;
    int refresh_rate_denominator;
    VYN_DisplayModeData *internal; /* owned by the video driver */
} VYN_DisplayMode;

/* Values 1 and 2 are the landscape pair, 3 and 4 the portrait pair; a range test relies on this
   order. */
typedef enum VYN_DisplayOrientation {
    VYN_ORIENTATION_UNKNOWN = 0,
    VYN_ORIENTATION_LANDSCAPE = 1,
    VYN_ORIENTATION_LANDSCAPE_FLIPPED = 2,
    VYN_ORIENTATION_PORTRAIT = 3,
    VYN_ORIENTATION_PORTRAIT_FLIPPED = 4
} VYN_DisplayOrientation;

/* Window flags; VYN_GetWindowFlags reports the flags together with requests still pending. */
typedef uint64_t VYN_WindowFlags;

/* Each flag is one bit of a 64-bit mask, and UINT64_C gives the constants that width so that ~
   also clears or keeps the upper half correctly. A mask of 0x220 means VYN_WINDOW_INPUT_FOCUS
   (0x200) and VYN_WINDOW_RESIZABLE (0x20). Test with &, not ==, since unrelated bits may be set
   too. */
#define VYN_WINDOW_FULLSCREEN          UINT64_C(0x0000000000000001)
#define VYN_WINDOW_OPENGL              UINT64_C(0x0000000000000002)
#define VYN_WINDOW_OCCLUDED            UINT64_C(0x0000000000000004)
#define VYN_WINDOW_HIDDEN              UINT64_C(0x0000000000000008)
#define VYN_WINDOW_BORDERLESS          UINT64_C(0x0000000000000010)
#define VYN_WINDOW_RESIZABLE           UINT64_C(0x0000000000000020)
#define VYN_WINDOW_MINIMIZED           UINT64_C(0x0000000000000040)
#define VYN_WINDOW_MAXIMIZED           UINT64_C(0x0000000000000080)
#define VYN_WINDOW_MOUSE_GRABBED       UINT64_C(0x0000000000000100)
/* Keyboard focus and mouse focus are separate bits, so code must test the one it needs and not
   infer it from the other. */
#define VYN_WINDOW_INPUT_FOCUS         UINT64_C(0x0000000000000200)
#define VYN_WINDOW_MOUSE_FOCUS         UINT64_C(0x0000000000000400)
#define VYN_WINDOW_EXTERNAL            UINT64_C(0x0000000000000800)
#define VYN_WINDOW_MODAL               UINT64_C(0x0000000000001000)
#define VYN_WINDOW_HIGH_PIXEL_DENSITY  UINT64_C(0x0000000000002000)
#define VYN_WINDOW_MOUSE_CAPTURE       UINT64_C(0x0000000000004000)
#define VYN_WINDOW_MOUSE_RELATIVE_MODE UINT64_C(0x0000000000008000)
#define VYN_WINDOW_ALWAYS_ON_TOP       UINT64_C(0x0000000000010000)
#define VYN_WINDOW_UTILITY             UINT64_C(0x0000000000020000)
#define VYN_WINDOW_TOOLTIP             UINT64_C(0x0000000000040000)
#define VYN_WINDOW_POPUP_MENU          UINT64_C(0x0000000000080000)
/* Independent of VYN_WINDOW_MOUSE_GRABBED, as are the two setters, so releasing all input means
   clearing both grabs. */
#define VYN_WINDOW_KEYBOARD_GRABBED    UINT64_C(0x0000000000100000)
#define VYN_WINDOW_FILL_DOCUMENT       UINT64_C(0x0000000000200000)
/* The bits between VYN_WINDOW_FILL_DOCUMENT (0x200000) and this one have no flag defined here. */
#define VYN_WINDOW_VULKAN              UINT64_C(0x0000000010000000)
#define VYN_WINDOW_METAL               UINT64_C(0x0000000020000000)
#define VYN_WINDOW_TRANSPARENT         UINT64_C(0x0000000040000000)
/* Bit 31, so the mask must not pass through a signed 32-bit integer: widened back to 64 bits, the
   sign would fill the upper half and give 0xFFFFFFFF80000000. */
#define VYN_WINDOW_NOT_FOCUSABLE       UINT64_C(0x0000000080000000)

/* Window positions; the low 16 bits may carry a display ID. */
#define VYN_WINDOWPOS_UNDEFINED_MASK    0x1FFF0000u
/* X goes into the low half: display 2 gives 0x1FFF0002. X must fit in 16 bits, because higher bits
   merge with the marker; 0x10005 would give 0x1FFF0005 and read back as display 5. */
#define VYN_WINDOWPOS_UNDEFINED_DISPLAY(X) (VYN_WINDOWPOS_UNDEFINED_MASK | (X))
/* Display IDs are never 0, so 0 in the low half names no particular display. */
#define VYN_WINDOWPOS_UNDEFINED         VYN_WINDOWPOS_UNDEFINED_DISPLAY(0)
/* Compares only the upper half, so it matches whatever display is carried: 0x1FFF0002 is
   undefined, 0x2FFF0002 is not. A small negative coordinate such as -5 masks to 0xFFFF0000 and is
   not mistaken for the marker. A real coordinate from 536805376 to 536870911 would be. */
#define VYN_WINDOWPOS_ISUNDEFINED(X)    (((X) & 0xFFFF0000) == VYN_WINDOWPOS_UNDEFINED_MASK)
/* Both markers stay below 0x80000000, so they pass unchanged through the signed int coordinates of
   VYN_SetWindowPosition. */
#define VYN_WINDOWPOS_CENTERED_MASK     0x2FFF0000u
/* Display 3 gives 0x2FFF0003; the 16-bit limit on X is the same as for the undefined marker. */
#define VYN_WINDOWPOS_CENTERED_DISPLAY(X) (VYN_WINDOWPOS_CENTERED_MASK | (X))
#define VYN_WINDOWPOS_CENTERED          VYN_WINDOWPOS_CENTERED_DISPLAY(0)
/* Ignores the display in the low half, so do not test with == VYN_WINDOWPOS_CENTERED, which
   matches display 0 alone. */
#define VYN_WINDOWPOS_ISCENTERED(X)     (((X) & 0xFFFF0000) == VYN_WINDOWPOS_CENTERED_MASK)

/* Cancel is 0, so a zero-initialised value asks for no flashing. */
typedef enum VYN_FlashOperation {
    VYN_FLASH_CANCEL = 0,
    VYN_FLASH_BRIEFLY = 1,
    VYN_FLASH_UNTIL_FOCUSED = 2
} VYN_FlashOperation;

/* The negative value keeps failure apart from VYN_PROGRESS_STATE_NONE, which is a valid answer of
   VYN_GetWindowProgressState. */
typedef enum VYN_ProgressState {
    VYN_PROGRESS_STATE_INVALID = -1, /* returned on failure */
    VYN_PROGRESS_STATE_NONE = 0,
    VYN_PROGRESS_STATE_INDETERMINATE = 1,
    VYN_PROGRESS_STATE_NORMAL = 2,
    VYN_PROGRESS_STATE_PAUSED = 3,
    VYN_PROGRESS_STATE_ERROR = 4
} VYN_ProgressState;

/* Numbered implicitly from 0, with the resize results running clockwise from the top left (2) to
   the left edge (9). Inserting an entry renumbers those after it and breaks applications already
   compiled. */
typedef enum VYN_HitTestResult {
    VYN_HITTEST_NORMAL,
    VYN_HITTEST_DRAGGABLE,
    VYN_HITTEST_RESIZE_TOPLEFT,
    VYN_HITTEST_RESIZE_TOP,
    VYN_HITTEST_RESIZE_TOPRIGHT,
    VYN_HITTEST_RESIZE_RIGHT,
    VYN_HITTEST_RESIZE_BOTTOMRIGHT,
    VYN_HITTEST_RESIZE_BOTTOM,
    VYN_HITTEST_RESIZE_BOTTOMLEFT,
    VYN_HITTEST_RESIZE_LEFT
} VYN_HitTestResult;

/* Classifies one point of the window and returns what it acts as. The data argument pairs with
   callback_data of VYN_SetWindowHitTest, so what it points to must stay valid while the callback
   is installed. */
typedef VYN_HitTestResult (VYNCALL *VYN_HitTest)(VYN_Window *win, const VYN_Point *area, void *data);

#define VYN_WINDOW_SURFACE_VSYNC_DISABLED 0
/* Negative, so keep the setting in a signed int; a test such as vsync > 0 does not catch it. */
#define VYN_WINDOW_SURFACE_VSYNC_ADAPTIVE (-1)

/* Display properties. */
#define VYN_PROP_DISPLAY_HDR_ENABLED_BOOLEAN "VYN.display.HDR_enabled"

/* Window creation properties. */
#define VYN_PROP_WINDOW_CREATE_ALWAYS_ON_TOP_BOOLEAN "VYN.window.create.always_on_top"
#define VYN_PROP_WINDOW_CREATE_BORDERLESS_BOOLEAN "VYN.window.create.borderless"
#define VYN_PROP_WINDOW_CREATE_CONSTRAIN_POPUP_BOOLEAN "VYN.window.create.constrain_popup"
/* Phrased the opposite way to the window flag: focusable false corresponds to
   VYN_WINDOW_NOT_FOCUSABLE being set. */
#define VYN_PROP_WINDOW_CREATE_FOCUSABLE_BOOLEAN "VYN.window.create.focusable"
#define VYN_PROP_WINDOW_CREATE_EXTERNAL_GRAPHICS_CONTEXT_BOOLEAN "VYN.window.create.external_graphics_context"
/* One number for a whole VYN_WindowFlags mask, whereas the boolean keys around it each name a
   single trait. */
#define VYN_PROP_WINDOW_CREATE_FLAGS_NUMBER "VYN.window.create.flags"
#define VYN_PROP_WINDOW_CREATE_FULLSCREEN_BOOLEAN "VYN.window.create.fullscreen"
#define VYN_PROP_WINDOW_CREATE_HEIGHT_NUMBER "VYN.window.create.height"
#define VYN_PROP_WINDOW_CREATE_HIDDEN_BOOLEAN "VYN.window.create.hidden"
#define VYN_PROP_WINDOW_CREATE_HIGH_PIXEL_DENSITY_BOOLEAN "VYN.window.create.high_pixel_density"
#define VYN_PROP_WINDOW_CREATE_MAXIMIZED_BOOLEAN "VYN.window.create.maximized"
#define VYN_PROP_WINDOW_CREATE_MENU_BOOLEAN "VYN.window.create.menu"
#define VYN_PROP_WINDOW_CREATE_METAL_BOOLEAN "VYN.window.create.metal"
#define VYN_PROP_WINDOW_CREATE_MINIMIZED_BOOLEAN "VYN.window.create.minimized"
#define VYN_PROP_WINDOW_CREATE_MODAL_BOOLEAN "VYN.window.create.modal"
#define VYN_PROP_WINDOW_CREATE_MOUSE_GRABBED_BOOLEAN "VYN.window.create.mouse_grabbed"
#define VYN_PROP_WINDOW_CREATE_OPENGL_BOOLEAN "VYN.window.create.opengl"
/* Holds a VYN_Window pointer, not a window ID. */
#define VYN_PROP_WINDOW_CREATE_PARENT_POINTER "VYN.window.create.parent"
#define VYN_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN "VYN.window.create.resizable"
#define VYN_PROP_WINDOW_CREATE_TITLE_STRING "VYN.window.create.title"
#define VYN_PROP_WINDOW_CREATE_TRANSPARENT_BOOLEAN "VYN.window.create.transparent"
#define VYN_PROP_WINDOW_CREATE_TOOLTIP_BOOLEAN "VYN.window.create.tooltip"
#define VYN_PROP_WINDOW_CREATE_UTILITY_BOOLEAN "VYN.window.create.utility"
#define VYN_PROP_WINDOW_CREATE_VULKAN_BOOLEAN "VYN.window.create.vulkan"
#define VYN_PROP_WINDOW_CREATE_WIDTH_NUMBER "VYN.window.create.width"
#define VYN_PROP_WINDOW_CREATE_X_NUMBER "VYN.window.create.x"
#define VYN_PROP_WINDOW_CREATE_Y_NUMBER "VYN.window.create.y"

/* Window properties set by the library. */
#define VYN_PROP_WINDOW_SHAPE_POINTER "VYN.window.shape"
/* Read this together with the white level and headroom below, which are floats and not booleans. */
#define VYN_PROP_WINDOW_HDR_ENABLED_BOOLEAN "VYN.window.HDR_enabled"
#define VYN_PROP_WINDOW_SDR_WHITE_LEVEL_FLOAT "VYN.window.SDR_white_level"
#define VYN_PROP_WINDOW_HDR_HEADROOM_FLOAT "VYN.window.HDR_headroom"
#define VYN_PROP_WINDOW_ANDROID_WINDOW_POINTER "VYN.window.android.window"
#define VYN_PROP_WINDOW_ANDROID_SURFACE_POINTER "VYN.window.android.surface"

/* Hints read by the video layer. */
#define VYN_HINT_DISPLAY_USABLE_BOUNDS "VYN_DISPLAY_USABLE_BOUNDS"
/* The string drops the HINT_ part of the macro name, which matters when a hint is set by its text
   instead of by the macro. */
#define VYN_HINT_FRAMEBUFFER_ACCELERATION "VYN_FRAMEBUFFER_ACCELERATION"
#define VYN_HINT_VIDEO_ALLOW_SCREENSAVER "VYN_VIDEO_ALLOW_SCREENSAVER"
#define VYN_HINT_VIDEO_DUMMY_SAVE_FRAMES "VYN_VIDEO_DUMMY_SAVE_FRAMES"
#define VYN_HINT_VIDEO_MATCH_EXCLUSIVE_MODE_ON_MOVE "VYN_VIDEO_MATCH_EXCLUSIVE_MODE_ON_MOVE"
#define VYN_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS "VYN_VIDEO_MINIMIZE_ON_FOCUS_LOSS"
#define VYN_HINT_VIDEO_OFFSCREEN_SAVE_FRAMES "VYN_VIDEO_OFFSCREEN_SAVE_FRAMES"
#define VYN_HINT_VIDEO_SYNC_WINDOW_OPERATIONS "VYN_VIDEO_SYNC_WINDOW_OPERATIONS"
#define VYN_HINT_VULKAN_LIBRARY "VYN_VULKAN_LIBRARY"

/* Vulkan handles, spelled as the Khronos headers spell them so both may be included. */
#if !defined(VULKAN_CORE_H_)
typedef struct VkInstance_T *VkInstance;
/* A pointer to a struct that is never defined, as Vulkan does for dispatchable handles. The guard
   skips these typedefs when the Vulkan header came first; in the other order the identical
   typedefs are accepted by C11 and C++. */
typedef struct VkPhysicalDevice_T *VkPhysicalDevice;
#if defined(__LP64__) || defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
/* Vulkan makes non-dispatchable handles distinct pointer types on 64-bit platforms, so mixing up
   two handle kinds is a compile error. */
typedef struct VkSurfaceKHR_T *VkSurfaceKHR;
#else
/* The handle is 64 bits wide everywhere, which a 32-bit pointer could not hold. Compare it with 0
   or VK_NULL_HANDLE here, not with NULL. */
typedef uint64_t VkSurfaceKHR;
#endif
#endif
/* Declared at file scope on purpose: in C, a struct first named inside a parameter list is a new
   type local to that prototype, and callers' pointers would not match it. It stands outside the
   guard because repeating it does no harm. */
struct VkAllocationCallbacks;

/* A Metal view (NSView/UIView); never created on this platform. */
typedef void *VYN_MetalView;

/* Drivers. */
extern VYN_DECLSPEC int VYNCALL VYN_GetNumVideoDrivers(void);
/* Indexes run from 0 to VYN_GetNumVideoDrivers() - 1. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetVideoDriver(int index);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetCurrentVideoDriver(void);
extern VYN_DECLSPEC VYN_SystemTheme VYNCALL VYN_GetSystemTheme(void);

/* Displays and modes. */
extern VYN_DECLSPEC VYN_DisplayID *VYNCALL VYN_GetDisplays(int *count);
/* Since no display has ID 0, a 0 here can only mean that there is no answer. */
extern VYN_DECLSPEC VYN_DisplayID VYNCALL VYN_GetPrimaryDisplay(void);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetDisplayProperties(VYN_DisplayID displayID);
extern VYN_DECLSPEC const char *VYNCALL VYN_GetDisplayName(VYN_DisplayID displayID);
extern VYN_DECLSPEC bool VYNCALL VYN_GetDisplayBounds(VYN_DisplayID displayID, VYN_Rect *rect);
/* Kept apart from the full bounds because system bars can take part of a display; place ordinary
   windows by this rectangle. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetDisplayUsableBounds(VYN_DisplayID displayID, VYN_Rect *rect);
extern VYN_DECLSPEC VYN_DisplayOrientation VYNCALL VYN_GetNaturalDisplayOrientation(VYN_DisplayID displayID);
/* Compare with the natural orientation to see how the device is turned: natural portrait with
   current landscape means a quarter turn. */
extern VYN_DECLSPEC VYN_DisplayOrientation VYNCALL VYN_GetCurrentDisplayOrientation(VYN_DisplayID displayID);
extern VYN_DECLSPEC float VYNCALL VYN_GetDisplayContentScale(VYN_DisplayID displayID);
/* One allocation (free it once with VYN_free): NULL-terminated pointers, then the mode copies. */
extern VYN_DECLSPEC VYN_DisplayMode **VYNCALL VYN_GetFullscreenDisplayModes(VYN_DisplayID displayID, int *count);
/* The match is written into the caller's struct, so nothing has to be freed. Use *closest only
   when the result is true; its internal pointer still belongs to the video driver. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetClosestFullscreenDisplayMode(VYN_DisplayID displayID, int w, int h,
                                                                     float refresh_rate,
                                                                     bool include_high_density_modes,
                                                                     VYN_DisplayMode *closest);
/* A pointer to const data held by the library, not a copy: do not free it, and copy the struct if
   the values are needed later. */
extern VYN_DECLSPEC const VYN_DisplayMode *VYNCALL VYN_GetDesktopDisplayMode(VYN_DisplayID displayID);
extern VYN_DECLSPEC const VYN_DisplayMode *VYNCALL VYN_GetCurrentDisplayMode(VYN_DisplayID displayID);
extern VYN_DECLSPEC VYN_DisplayID VYNCALL VYN_GetDisplayForPoint(const VYN_Point *point);
extern VYN_DECLSPEC VYN_DisplayID VYNCALL VYN_GetDisplayForRect(const VYN_Rect *rect);

/* Screen saver. */
extern VYN_DECLSPEC bool VYNCALL VYN_ScreenSaverEnabled(void);
extern VYN_DECLSPEC bool VYNCALL VYN_EnableScreenSaver(void);
extern VYN_DECLSPEC bool VYNCALL VYN_DisableScreenSaver(void);

/* Entry points of other platforms; they always fail with "That operation is not supported". */
typedef void (VYNCALL *VYN_iOSAnimationCallback)(void *userdata);
extern VYN_DECLSPEC bool VYNCALL VYN_GetDXGIOutputInfo(VYN_DisplayID displayID, int *adapterIndex, int *outputIndex);
extern VYN_DECLSPEC int VYNCALL VYN_GetDirect3D9AdapterIndex(VYN_DisplayID displayID);
extern VYN_DECLSPEC bool VYNCALL VYN_GetGDKTaskQueue(void **outTaskQueue);
extern VYN_DECLSPEC void VYNCALL VYN_OnApplicationDidChangeStatusBarOrientation(void);
extern VYN_DECLSPEC bool VYNCALL VYN_SetiOSAnimationCallback(VYN_Window *window, int interval,
                                                             VYN_iOSAnimationCallback callback, void *callbackParam);
extern VYN_DECLSPEC void VYNCALL VYN_SetiOSEventPump(bool enabled);

/* Windows: creation, lookup and properties. */
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_CreateWindow(const char *title, int w, int h, VYN_WindowFlags flags);
/* The offsets are relative to the parent window, not to the display. */
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_CreatePopupWindow(VYN_Window *parent, int offset_x, int offset_y, int w,
                                                              int h, VYN_WindowFlags flags);
/* Takes its settings from the VYN_PROP_WINDOW_CREATE_ keys, which reach options that
   VYN_CreateWindow has no parameter for, such as the parent or an external graphics context. */
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_CreateWindowWithProperties(VYN_PropertiesID props);
/* The pointer must not be used afterwards; code that may outlive a window should store its ID
   instead. */
extern VYN_DECLSPEC void VYNCALL VYN_DestroyWindow(VYN_Window *window);
/* NULL-terminated, newest first; free with VYN_free. */
extern VYN_DECLSPEC VYN_Window **VYNCALL VYN_GetWindows(int *count);
extern VYN_DECLSPEC VYN_WindowID VYNCALL VYN_GetWindowID(VYN_Window *window);
/* Check the result for NULL, as the window may be gone by the time a stored ID is looked up. */
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetWindowFromID(VYN_WindowID id);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetWindowParent(VYN_Window *window);
extern VYN_DECLSPEC VYN_PropertiesID VYNCALL VYN_GetWindowProperties(VYN_Window *window);
/* Because pending requests are included, a set bit does not prove that the change has already
   happened on screen. */
extern VYN_DECLSPEC VYN_WindowFlags VYNCALL VYN_GetWindowFlags(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowTitle(VYN_Window *window, const char *title);
/* The string belongs to the library; do not free or modify it. */
extern VYN_DECLSPEC const char *VYNCALL VYN_GetWindowTitle(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowIcon(VYN_Window *window, VYN_Surface *icon);

/* Geometry. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowPosition(VYN_Window *window, int x, int y);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowPosition(VYN_Window *window, int *x, int *y);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowSize(VYN_Window *window, int w, int h);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowSize(VYN_Window *window, int *w, int *h);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowSafeArea(VYN_Window *window, VYN_Rect *rect);
/* Width divided by height. Equal limits fix the shape: 1.5 and 1.5 allow only 3:2, for example 600
   by 400. The minimum must not exceed the maximum. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowAspectRatio(VYN_Window *window, float min_aspect, float max_aspect);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowAspectRatio(VYN_Window *window, float *min_aspect, float *max_aspect);
/* The order is top, left, bottom, right, not x before y. All four are int pointers, so a swapped
   pair compiles without a warning. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowBordersSize(VYN_Window *window, int *top, int *left, int *bottom,
                                                          int *right);
/* Size pixel buffers and viewports from this, not from VYN_GetWindowSize: at a pixel density of 2,
   an 800 by 600 window has 1600 by 1200 pixels. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowSizeInPixels(VYN_Window *window, int *w, int *h);
extern VYN_DECLSPEC float VYNCALL VYN_GetWindowPixelDensity(VYN_Window *window);
extern VYN_DECLSPEC float VYNCALL VYN_GetWindowDisplayScale(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowMinimumSize(VYN_Window *window, int min_w, int min_h);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowMinimumSize(VYN_Window *window, int *w, int *h);
/* Set together with the minimum size, and never below it, or no size satisfies both. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowMaximumSize(VYN_Window *window, int max_w, int max_h);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowMaximumSize(VYN_Window *window, int *w, int *h);

/* Displays of windows, fullscreen. */
extern VYN_DECLSPEC VYN_DisplayID VYNCALL VYN_GetDisplayForWindow(VYN_Window *window);
extern VYN_DECLSPEC VYN_PixelFormat VYNCALL VYN_GetWindowPixelFormat(VYN_Window *window);
/* The profile data is handed over; free it with VYN_free. */
extern VYN_DECLSPEC void *VYNCALL VYN_GetWindowICCProfile(VYN_Window *window, size_t *size);
/* Choosing a mode is separate from entering fullscreen, which VYN_SetWindowFullscreen does. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowFullscreenMode(VYN_Window *window, const VYN_DisplayMode *mode);
extern VYN_DECLSPEC const VYN_DisplayMode *VYNCALL VYN_GetWindowFullscreenMode(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowFullscreen(VYN_Window *window, bool fullscreen);
/* Window changes can still be pending when their setter returns; call this before relying on the
   new size, position or state. */
extern VYN_DECLSPEC bool VYNCALL VYN_SyncWindow(VYN_Window *window);

/* Visibility and state. */
extern VYN_DECLSPEC bool VYNCALL VYN_ShowWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_HideWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_RaiseWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_MaximizeWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_MinimizeWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_RestoreWindow(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowBordered(VYN_Window *window, bool bordered);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowResizable(VYN_Window *window, bool resizable);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowAlwaysOnTop(VYN_Window *window, bool on_top);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowFocusable(VYN_Window *window, bool focusable);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowFillDocument(VYN_Window *window, bool fill);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowOpacity(VYN_Window *window, float opacity);
extern VYN_DECLSPEC float VYNCALL VYN_GetWindowOpacity(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowParent(VYN_Window *window, VYN_Window *parent);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowModal(VYN_Window *window, bool modal);
extern VYN_DECLSPEC bool VYNCALL VYN_FlashWindow(VYN_Window *window, VYN_FlashOperation operation);
/* VYN_PROGRESS_STATE_INVALID is a failure result, not a state to set. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowProgressState(VYN_Window *window, VYN_ProgressState state);
extern VYN_DECLSPEC VYN_ProgressState VYNCALL VYN_GetWindowProgressState(VYN_Window *window);
/* Says how far the work has come, while the state says how it is shown; the two are set
   independently. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowProgressValue(VYN_Window *window, float value);
extern VYN_DECLSPEC float VYNCALL VYN_GetWindowProgressValue(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowShape(VYN_Window *window, VYN_Surface *shape);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowHitTest(VYN_Window *window, VYN_HitTest callback, void *callback_data);
extern VYN_DECLSPEC bool VYNCALL VYN_ShowWindowSystemMenu(VYN_Window *window, int x, int y);

/* Grabs and relative mouse mode. */
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowKeyboardGrab(VYN_Window *window, bool grabbed);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowMouseGrab(VYN_Window *window, bool grabbed);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowKeyboardGrab(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowMouseGrab(VYN_Window *window);
extern VYN_DECLSPEC VYN_Window *VYNCALL VYN_GetGrabbedWindow(void);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowMouseRect(VYN_Window *window, const VYN_Rect *rect);
/* Points to const data of the library, so it must be neither freed nor written; change the area
   through VYN_SetWindowMouseRect. */
extern VYN_DECLSPEC const VYN_Rect *VYNCALL VYN_GetWindowMouseRect(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowRelativeMouseMode(VYN_Window *window, bool enabled);
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowRelativeMouseMode(VYN_Window *window);

/* Window surface. */
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_GetWindowSurface(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_WindowHasSurface(VYN_Window *window);
extern VYN_DECLSPEC bool VYNCALL VYN_SetWindowSurfaceVSync(VYN_Window *window, int vsync);
/* The setting comes back through the pointer because 0 and -1 are valid settings and could not
   double as an error result. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetWindowSurfaceVSync(VYN_Window *window, int *vsync);
/* Drawing into the window surface changes only memory; this call, or the one for single
   rectangles, brings it to the window. */
extern VYN_DECLSPEC bool VYNCALL VYN_UpdateWindowSurface(VYN_Window *window);
/* rects must hold numrects entries, and changes outside them are not covered by the request. */
extern VYN_DECLSPEC bool VYNCALL VYN_UpdateWindowSurfaceRects(VYN_Window *window, const VYN_Rect *rects, int numrects);
extern VYN_DECLSPEC bool VYNCALL VYN_DestroyWindowSurface(VYN_Window *window);

/* Vulkan and Metal. */
extern VYN_DECLSPEC bool VYNCALL VYN_Vulkan_LoadLibrary(const char *path);
/* Returned as a generic function pointer; cast it to PFN_vkGetInstanceProcAddr before calling it. */
extern VYN_DECLSPEC VYN_FunctionPointer VYNCALL VYN_Vulkan_GetVkGetInstanceProcAddr(void);
/* Pair this with a successful VYN_Vulkan_LoadLibrary, and do not call function pointers taken from
   the library once it is unloaded. */
extern VYN_DECLSPEC void VYNCALL VYN_Vulkan_UnloadLibrary(void);
/* Enable these extensions when creating the VkInstance, since the window surface functions depend
   on them. The array is const and the library's, so do not free it. */
extern VYN_DECLSPEC const char *const *VYNCALL VYN_Vulkan_GetInstanceExtensions(uint32_t *count);
/* The instance must exist first, and must have been created with the extensions from
   VYN_Vulkan_GetInstanceExtensions. Use *surface only when the result is true. */
extern VYN_DECLSPEC bool VYNCALL VYN_Vulkan_CreateSurface(VYN_Window *window, VkInstance instance,
                                                          const struct VkAllocationCallbacks *allocator,
                                                          VkSurfaceKHR *surface);
/* Destroy the surface before its instance, and pass an allocator compatible with the one used to
   create it, as Vulkan requires. */
extern VYN_DECLSPEC void VYNCALL VYN_Vulkan_DestroySurface(VkInstance instance, VkSurfaceKHR surface,
                                                           const struct VkAllocationCallbacks *allocator);
/* Support is a matter of each queue family, so ask for every candidate index of the physical
   device before choosing a present queue. */
extern VYN_DECLSPEC bool VYNCALL VYN_Vulkan_GetPresentationSupport(VkInstance instance,
                                                                   VkPhysicalDevice physicalDevice,
                                                                   uint32_t queueFamilyIndex);
extern VYN_DECLSPEC VYN_MetalView VYNCALL VYN_Metal_CreateView(VYN_Window *window);
extern VYN_DECLSPEC void VYNCALL VYN_Metal_DestroyView(VYN_MetalView view);
extern VYN_DECLSPEC void *VYNCALL VYN_Metal_GetLayer(VYN_MetalView view);

#include "VYN_end_code.h"

#endif /* VYN_video_h_ */

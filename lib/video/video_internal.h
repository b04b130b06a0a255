// The video core's records: the driver choice (VideoBootstrap), the one VideoDevice with its
// operation table, displays (VideoDisplay) and windows (VYN_Window), and the entry points the
// drivers and the other video parts use.
#pragma once

#include <atomic>

#include "VYN_stdinc.h"
#include "VYN_video.h"

struct VideoDevice;
struct VideoDisplay;
struct VYN_GLContextState; // OpenGL contexts are the GL layer's records
struct VYN_MessageBoxData; // message boxes are the message-box layer's records

// Capability bits of a device.
enum : uint32_t {
    VIDEO_DEVICE_CAP_EMULATED_MODE_SWITCHING = 0x01,
    VIDEO_DEVICE_CAP_POPUP_WINDOWS = 0x02,
    VIDEO_DEVICE_CAP_REPORTS_FULLSCREEN_GEOMETRY = 0x04,
    VIDEO_DEVICE_CAP_FULLSCREEN_ONLY = 0x08,
    VIDEO_DEVICE_CAP_REPORTS_DISPLAY_CHANGES = 0x10,
};

// Action asked of a driver's SetWindowFullscreen, and its answer (any other value: pending,
// the driver reports the change later).
enum VYN_FullscreenOp { VYN_FULLSCREEN_OP_LEAVE = 0, VYN_FULLSCREEN_OP_ENTER = 1, VYN_FULLSCREEN_OP_UPDATE = 2 };
enum VYN_FullscreenResult { VYN_FULLSCREEN_FAILED = 0, VYN_FULLSCREEN_SUCCEEDED = 1, VYN_FULLSCREEN_PENDING = 2 };

// Window flags that survive into a new window's own flags; the rest are applied afterwards.
constexpr VYN_WindowFlags VYN_CREATE_FLAGS = 0xF02F2072u;
constexpr VYN_WindowFlags VYN_WINDOW_TYPE_FLAGS =
    VYN_WINDOW_UTILITY | VYN_WINDOW_TOOLTIP | VYN_WINDOW_POPUP_MENU | VYN_WINDOW_MODAL;
constexpr VYN_WindowFlags VYN_WINDOW_GRAPHICS_FLAGS = VYN_WINDOW_OPENGL | VYN_WINDOW_VULKAN | VYN_WINDOW_METAL;

struct VideoBootstrap {
    const char *name;
    const char *desc;
    VideoDevice *(*create)(void);                                                     // NULL: cannot run
    bool (*ShowMessageBox)(const VYN_MessageBoxData *messageboxdata, int *buttonID);  // may be NULL
    bool not_selectable_by_name;
};

struct VideoDisplay {
    VYN_DisplayID id;
    char *name;
    int max_fullscreen_modes;
    int num_fullscreen_modes;
    VYN_DisplayMode *fullscreen_modes;
    VYN_DisplayMode desktop_mode;
    const VYN_DisplayMode *current_mode;
    VYN_DisplayOrientation natural_orientation;
    VYN_DisplayOrientation current_orientation;
    float content_scale;
    float SDR_white_level;
    float HDR_headroom;
    bool exclusive_mode_active;
    VYN_Window *fullscreen_window;
    VideoDevice *device;
    VYN_PropertiesID props;
    void *internal; // driver data, freed with the display
};

struct VYN_Window {
    VYN_WindowID id;
    char *title;
    VYN_Surface *icon;
    int x, y, w, h;
    int min_w, min_h, max_w, max_h;
    float min_aspect, max_aspect;
    int last_pixel_w, last_pixel_h;
    VYN_WindowFlags flags;
    VYN_WindowFlags pending_flags;
    float display_scale;
    bool external_graphics_context;
    bool fullscreen_exclusive;
    VYN_DisplayID last_fullscreen_exclusive_display;
    VYN_DisplayID last_display;
    VYN_DisplayID pending_displayID;
    VYN_Rect windowed;
    VYN_Rect floating;
    VYN_Rect pending;
    bool tiled;
    bool undefined_x, undefined_y;
    VYN_DisplayMode requested_fullscreen_mode;
    VYN_DisplayMode current_fullscreen_mode;
    float SDR_white_level, HDR_headroom;
    float opacity;
    VYN_Surface *surface;
    bool surface_valid;
    bool is_hiding;
    bool restore_on_show;
    bool last_position_pending;
    bool last_size_pending;
    bool update_fullscreen_on_display_changed;
    bool constrain_popup;
    bool is_destroying;
    int safe_inset_left, safe_inset_right, safe_inset_top, safe_inset_bottom;
    VYN_Rect safe_rect;
    VYN_PropertiesID text_input_props;
    VYN_Rect text_input_rect;
    int text_input_cursor;
    bool text_input_active;
    VYN_Rect mouse_rect;
    VYN_HitTest hit_test;
    void *hit_test_data;
    VYN_ProgressState progress_state;
    float progress_value;
    VYN_PropertiesID props;
    int num_renderers;
    struct VYN_Renderer **renderers;
    void *internal; // driver data
    VYN_Window *prev, *next;
    VYN_Window *parent, *first_child, *prev_sibling, *next_sibling;
};

// Popup windows are tooltips and popup menus.
inline bool VYN_WINDOW_IS_POPUP(const VYN_Window *window)
{
    return (window->flags & (VYN_WINDOW_TOOLTIP | VYN_WINDOW_POPUP_MENU)) != 0;
}

struct VideoDevice {
    const char *name;

    // Operation table, in this order. Every entry is optional unless marked; a missing one is
    // skipped, emulated or answered with "That operation is not supported" by the core.
    bool (*VideoInit)(VideoDevice *_this);  // required: registers the displays
    void (*VideoQuit)(VideoDevice *_this);  // required
    void (*ResetTouch)(VideoDevice *_this);
    void (*PrepareWindowType)(VideoDevice *_this, VYN_WindowFlags type_flags);
    bool (*GetDisplayBounds)(VideoDevice *_this, VideoDisplay *display, VYN_Rect *rect);
    bool (*GetDisplayUsableBounds)(VideoDevice *_this, VideoDisplay *display, VYN_Rect *rect);
    bool (*GetDisplayModes)(VideoDevice *_this, VideoDisplay *display);
    bool (*SetDisplayMode)(VideoDevice *_this, VideoDisplay *display, VYN_DisplayMode *mode);

    bool (*CreateWindow)(VideoDevice *_this, VYN_Window *window, VYN_PropertiesID create_props);
    void (*SetWindowTitle)(VideoDevice *_this, VYN_Window *window);
    bool (*SetWindowIcon)(VideoDevice *_this, VYN_Window *window, VYN_Surface *icon);
    bool (*SetWindowPosition)(VideoDevice *_this, VYN_Window *window);
    void (*SetWindowSize)(VideoDevice *_this, VYN_Window *window);
    void (*SetWindowMinimumSize)(VideoDevice *_this, VYN_Window *window);
    void (*SetWindowMaximumSize)(VideoDevice *_this, VYN_Window *window);
    void (*SetWindowAspectRatio)(VideoDevice *_this, VYN_Window *window);
    bool (*GetWindowBordersSize)(VideoDevice *_this, VYN_Window *window, int *top, int *left, int *bottom,
                                 int *right);
    float (*GetWindowContentScale)(VideoDevice *_this, VYN_Window *window);
    void (*GetWindowSizeInPixels)(VideoDevice *_this, VYN_Window *window, int *w, int *h);
    bool (*SetWindowOpacity)(VideoDevice *_this, VYN_Window *window, float opacity);
    bool (*SetWindowParent)(VideoDevice *_this, VYN_Window *window, VYN_Window *parent);
    bool (*SetWindowModal)(VideoDevice *_this, VYN_Window *window, bool modal);
    void (*ShowWindow)(VideoDevice *_this, VYN_Window *window);
    void (*HideWindow)(VideoDevice *_this, VYN_Window *window);
    void (*RaiseWindow)(VideoDevice *_this, VYN_Window *window);
    void (*MaximizeWindow)(VideoDevice *_this, VYN_Window *window);
    void (*MinimizeWindow)(VideoDevice *_this, VYN_Window *window);
    void (*RestoreWindow)(VideoDevice *_this, VYN_Window *window);
    void (*SetWindowBordered)(VideoDevice *_this, VYN_Window *window, bool bordered);
    void (*SetWindowResizable)(VideoDevice *_this, VYN_Window *window, bool resizable);
    void (*SetWindowAlwaysOnTop)(VideoDevice *_this, VYN_Window *window, bool on_top);
    int (*SetWindowFullscreen)(VideoDevice *_this, VYN_Window *window, VideoDisplay *display,
                               VYN_FullscreenOp fullscreen); // a VYN_FullscreenResult
    void *(*GetWindowICCProfile)(VideoDevice *_this, VYN_Window *window, size_t *size);
    VYN_DisplayID (*GetDisplayForWindow)(VideoDevice *_this, VYN_Window *window);
    bool (*SetWindowMouseRect)(VideoDevice *_this, VYN_Window *window);
    bool (*SetWindowMouseGrab)(VideoDevice *_this, VYN_Window *window, bool grabbed);
    bool (*SetWindowKeyboardGrab)(VideoDevice *_this, VYN_Window *window, bool grabbed);
    void (*DestroyWindow)(VideoDevice *_this, VYN_Window *window);

    bool (*CreateWindowFramebuffer)(VideoDevice *_this, VYN_Window *window, VYN_PixelFormat *format,
                                    void **pixels, int *pitch);
    bool (*SetWindowFramebufferVSync)(VideoDevice *_this, VYN_Window *window, int vsync);
    bool (*GetWindowFramebufferVSync)(VideoDevice *_this, VYN_Window *window, int *vsync);
    bool (*UpdateWindowFramebuffer)(VideoDevice *_this, VYN_Window *window, const VYN_Rect *rects, int numrects);
    void (*DestroyWindowFramebuffer)(VideoDevice *_this, VYN_Window *window);

    void (*OnWindowEnter)(VideoDevice *_this, VYN_Window *window);
    bool (*UpdateWindowShape)(VideoDevice *_this, VYN_Window *window, VYN_Surface *shape);
    bool (*FlashWindow)(VideoDevice *_this, VYN_Window *window, VYN_FlashOperation operation);
    bool (*ApplyWindowProgress)(VideoDevice *_this, VYN_Window *window);
    bool (*SetWindowFocusable)(VideoDevice *_this, VYN_Window *window, bool focusable);
    bool (*SetWindowFillDocument)(VideoDevice *_this, VYN_Window *window, bool fill);
    bool (*SyncWindow)(VideoDevice *_this, VYN_Window *window);
    bool (*ReconfigureWindow)(VideoDevice *_this, VYN_Window *window, VYN_WindowFlags flags);

    // OpenGL (the GL layer's contracts).
    bool (*GL_LoadLibrary)(VideoDevice *_this, const char *path);
    VYN_FunctionPointer (*GL_GetProcAddress)(VideoDevice *_this, const char *proc);
    void (*GL_UnloadLibrary)(VideoDevice *_this);
    VYN_GLContextState *(*GL_CreateContext)(VideoDevice *_this, VYN_Window *window);
    bool (*GL_MakeCurrent)(VideoDevice *_this, VYN_Window *window, VYN_GLContextState *context);
    void *(*GL_GetEGLSurface)(VideoDevice *_this, VYN_Window *window);
    bool (*GL_SetSwapInterval)(VideoDevice *_this, int interval);
    bool (*GL_GetSwapInterval)(VideoDevice *_this, int *interval);
    bool (*GL_SwapWindow)(VideoDevice *_this, VYN_Window *window);
    bool (*GL_DestroyContext)(VideoDevice *_this, VYN_GLContextState *context);
    void (*GL_DefaultProfileConfig)(VideoDevice *_this, int *mask, int *major, int *minor);

    // Vulkan and Metal.
    bool (*Vulkan_LoadLibrary)(VideoDevice *_this, const char *path);
    void (*Vulkan_UnloadLibrary)(VideoDevice *_this);
    const char *const *(*Vulkan_GetInstanceExtensions)(VideoDevice *_this, uint32_t *count);
    bool (*Vulkan_CreateSurface)(VideoDevice *_this, VYN_Window *window, VkInstance instance,
                                 const struct VkAllocationCallbacks *allocator, VkSurfaceKHR *surface);
    void (*Vulkan_DestroySurface)(VideoDevice *_this, VkInstance instance, VkSurfaceKHR surface,
                                  const struct VkAllocationCallbacks *allocator);
    bool (*Vulkan_GetPresentationSupport)(VideoDevice *_this, VkInstance instance, VkPhysicalDevice physicalDevice,
                                          uint32_t queueFamilyIndex);
    VYN_MetalView (*Metal_CreateView)(VideoDevice *_this, VYN_Window *window);
    void (*Metal_DestroyView)(VideoDevice *_this, VYN_MetalView view);
    void *(*Metal_GetLayer)(VideoDevice *_this, VYN_MetalView view);

    void (*PumpEvents)(VideoDevice *_this);
    bool (*SuspendScreenSaver)(VideoDevice *_this);

    // Text input (the text-input layer's contracts).
    bool (*StartTextInput)(VideoDevice *_this, VYN_Window *window, VYN_PropertiesID props);
    bool (*StopTextInput)(VideoDevice *_this, VYN_Window *window);
    bool (*UpdateTextInputArea)(VideoDevice *_this, VYN_Window *window);
    bool (*ClearComposition)(VideoDevice *_this, VYN_Window *window);
    bool (*HasScreenKeyboardSupport)(VideoDevice *_this);
    void (*ShowScreenKeyboard)(VideoDevice *_this, VYN_Window *window, VYN_PropertiesID props);
    void (*HideScreenKeyboard)(VideoDevice *_this, VYN_Window *window);
    void (*SetTextInputProperties)(VideoDevice *_this, VYN_Window *window, VYN_PropertiesID props);

    // Clipboard (the clipboard layer's contracts).
    char **(*GetTextMimeTypes)(VideoDevice *_this, size_t *num_mime_types);
    bool (*SetClipboardData)(VideoDevice *_this);
    void *(*GetClipboardData)(VideoDevice *_this, const char *mime_type, size_t *size);
    bool (*HasClipboardData)(VideoDevice *_this, const char *mime_type);
    bool (*SetClipboardText)(VideoDevice *_this, const char *text);
    char *(*GetClipboardText)(VideoDevice *_this);
    bool (*HasClipboardText)(VideoDevice *_this);
    bool (*SetPrimarySelectionText)(VideoDevice *_this, const char *text);
    char *(*GetPrimarySelectionText)(VideoDevice *_this);
    bool (*HasPrimarySelectionText)(VideoDevice *_this);

    bool (*ShowMessageBox)(VideoDevice *_this, const VYN_MessageBoxData *messageboxdata, int *buttonID);

    bool (*SetWindowHitTest)(VideoDevice *_this, VYN_Window *window, bool enabled);
    void (*AcceptDragAndDrop)(VideoDevice *_this, VYN_Window *window, bool accept);
    void (*ShowWindowSystemMenu)(VideoDevice *_this, VYN_Window *window, int x, int y);

    void (*Free)(VideoDevice *_this); // required: releases the record and its driver data

    // State kept by the core.
    VYN_ThreadID thread;
    bool checked_texture_framebuffer;
    bool is_dummy;
    bool suspend_screensaver;
    int num_displays;
    VideoDisplay **displays;
    VYN_Rect desktop_bounds;
    VYN_Window *windows;
    VYN_Window *grabbed_window;
    void *clipboard_state; // owned by the clipboard layer
    char *primary_selection_text;
    bool setting_display_mode;
    uint32_t device_caps;
    VYN_SystemTheme system_theme;
    bool screen_keyboard_shown;
    bool is_quitting;
    bool sync_window_operations; // the "VYN_VIDEO_SYNC_WINDOW_OPERATIONS" hint

    // GL loader state (the GL layer adds its attribute set and EGL data beside these).
    struct {
        int driver_loaded;
        char driver_path[256];
    } gl_config;
    VYN_Window *current_gl_window;
    VYN_GLContextState *current_gl_context;

    // Vulkan loader state.
    struct {
        int loader_loaded;
        char loader_path[256];
        VYN_FunctionPointer vkGetInstanceProcAddr;
        VYN_FunctionPointer vkEnumerateInstanceExtensionProperties;
        VYN_SharedObject *loader_handle;
    } vulkan_config;

    // The window a blocked event wait should be woken for; cleared by compare-and-swap.
    std::atomic<VYN_Window *> wakeup_window{nullptr};

    void *internal; // driver data
};

#include "VYN_begin_code.h"

// Start-up and shut-down of the video subsystem (the lifecycle's VYN_INIT_VIDEO routines).
// A NULL or empty name means: the "VYN_VIDEO_DRIVER" hint, else every driver in order.
bool VYN_VideoInit(const char *driver_name);
void VYN_VideoQuit(void);

#include "VYN_end_code.h"

// ---- Device and drivers ----------------------------------------------------------------
VideoDevice *VYN_GetVideoDevice(void);
// "Video subsystem has not been initialized"; returns false.
bool VYN_UninitializedVideo(void);
// The bootstrap table (NULL-terminated, fallback order); the test bootstrap, when installed,
// follows the built-in entries.
const VideoBootstrap *const *VYN_GetVideoBootstraps(void);
// Installs one extra driver after the built-in ones (tests only; NULL removes it).
void VYN_SetVideoTestBootstrap(const VideoBootstrap *bootstrap);
// True when the "VYN_VIDEO_DRIVER" hint names `name` (case-insensitive substring): drivers
// that only make sense on request create themselves only then.
bool VYN_VideoDriverRequested(const char *name);
// A zeroed device record for a driver's create function; its Free releases it.
VideoDevice *VYN_AllocateVideoDevice(void);
void VYN_FreeVideoDevice(VideoDevice *device);

// ---- Displays ---------------------------------------------------------------------------
VYN_DisplayID VYN_AddBasicVideoDisplay(const VYN_DisplayMode *desktop_mode);
VYN_DisplayID VYN_AddVideoDisplay(const VideoDisplay *display, bool send_event);
void VYN_DelVideoDisplay(VYN_DisplayID displayID, bool send_event);
VideoDisplay *VYN_GetVideoDisplay(VYN_DisplayID displayID);       // "Invalid display" when unknown
VideoDisplay *VYN_GetVideoDisplayForWindow(VYN_Window *window);
int VYN_GetDisplayIndex(VYN_DisplayID displayID);                 // -1 with "Invalid display"
VideoDisplay *VYN_GetPrimaryVideoDisplay(void);
bool VYN_GetDisplayBoundsOf(VideoDisplay *display, VYN_Rect *rect);
void VYN_UpdateDesktopBounds(void);
VYN_DisplayID VYN_GetDisplayForRectRule(const VYN_Rect *rect);    // 0 with "Couldn't find any displays"
void VYN_SetDesktopDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode);
void VYN_SetCurrentDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode);
bool VYN_SetDisplayModeForDisplay(VideoDisplay *display, VYN_DisplayMode *mode);
bool VYN_AddFullscreenDisplayMode(VideoDisplay *display, const VYN_DisplayMode *mode);
void VYN_ResetFullscreenDisplayModes(VideoDisplay *display);
void VYN_SendDisplayEvent(VideoDisplay *display, uint32_t type, int32_t data1, int32_t data2);
void VYN_SetSystemTheme(VYN_SystemTheme theme);
void VYN_SetDisplayContentScale(VideoDisplay *display, float scale);
void VYN_SetDisplayHDRProperties(VideoDisplay *display, float SDR_white_level, float HDR_headroom);

// ---- Modes ------------------------------------------------------------------------------
void VYN_FinalizeDisplayMode(VYN_DisplayMode *mode);
void VYN_CalculateFraction(float x, int *numerator, int *denominator);
// Mode order: < 0 when a sorts before b (wider, taller, deeper, ... first).
int VYN_CompareDisplayModes(const VYN_DisplayMode *a, const VYN_DisplayMode *b);
bool VYN_DisplayModeChanged(const VYN_DisplayMode *old_mode, const VYN_DisplayMode *new_mode);
bool VYN_GetClosestFullscreenDisplayModeOf(VideoDisplay *display, int w, int h, float refresh_rate,
                                           bool include_high_density_modes, VYN_DisplayMode *closest);
// The entry of the display's list a requested mode stands for, or NULL.
const VYN_DisplayMode *VYN_GetFullscreenModeMatch(const VYN_DisplayMode *mode);
bool VYN_FillDisplayModes(VideoDisplay *display);

// ---- Windows ----------------------------------------------------------------------------
// Common checks of the window functions; set the error and answer false.
bool VYN_CheckWindow(VYN_Window *window);
bool VYN_CheckWindowNotPopup(VYN_Window *window);
// Sends a window event through the event queue (state effects run there); true when queued.
bool VYN_SendWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2);
bool VYN_WindowEventUpdate(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2);
void VYN_WindowEventReact(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2);
void VYN_ApplyWindowFlags(VYN_Window *window, VYN_WindowFlags flags);
void VYN_FinishWindowCreation(VYN_Window *window, VYN_WindowFlags flags);
bool VYN_RecreateWindow(VYN_Window *window, VYN_WindowFlags flags);
bool VYN_GraphicsFlagAvailable(VideoDevice *device, VYN_WindowFlags graphics_flag);
void VYN_SyncIfRequired(VYN_Window *window);
bool VYN_ShouldMinimizeOnFocusLoss(VYN_Window *window);
bool VYN_UpdateFullscreenMode(VYN_Window *window, VYN_FullscreenOp action, bool commit);
void VYN_OnWindowResized(VYN_Window *window);
void VYN_CheckWindowDisplayChanged(VYN_Window *window);
void VYN_CheckWindowPixelSizeChanged(VYN_Window *window);
void VYN_CheckWindowDisplayScaleChanged(VYN_Window *window);
VYN_DisplayID VYN_GetDisplayForWindowPosition(VYN_Window *window);
VideoDisplay *VYN_GetFullscreenDisplayOfWindow(VYN_Window *window);
void VYN_UpdateWindowGrab(VYN_Window *window);
void VYN_UpdateWindowSafeRect(VYN_Window *window);
void VYN_SetWindowSafeAreaInsets(VYN_Window *window, int left, int right, int top, int bottom);
void VYN_SetWindowHDRProperties(VYN_Window *window, float SDR_white_level, float HDR_headroom, bool send_event);
void VYN_OnWindowLiveResize(VYN_Window *window);
void VYN_AddWindowRenderer(VYN_Window *window, struct VYN_Renderer *renderer);
void VYN_RemoveWindowRenderer(VYN_Window *window, struct VYN_Renderer *renderer);
VYN_Window *VYN_FindWindowByID(VYN_WindowID id);
// Windows after the input devices lose them (focus, capture): shutdown and lifecycle helpers.
void VYN_OnApplicationWillEnterBackgroundWindows(void);
void VYN_OnApplicationDidEnterForegroundWindows(void);
bool VYN_WindowCloseQuits(VYN_Window *window);

// ---- Window surface, texture framebuffer --------------------------------------------------
bool VYN_DestroyWindowSurfaceInternal(VYN_Window *window);
// Rows [*first, *last) of a framebuffer of height h covered by the rects; false when none.
bool VYN_FramebufferRowsToUpdate(const VYN_Rect *rects, int numrects, int h, int *first, int *last);
bool VYN_CreateWindowTexture(VideoDevice *_this, VYN_Window *window, VYN_PixelFormat *format, void **pixels,
                             int *pitch);

// ---- Vulkan loader for the front-end --------------------------------------------------------
void VYN_ForceUnloadGraphicsLibraries(VideoDevice *device);

/*
 * Provides a video driver whose behaviour tests can script and whose calls they can read back.
 * Installing creates one shared configuration and registers the bootstrap; when video starts,
 * device creation copies the capability bits and the enabled operations from it into the new
 * device. Window operations first write a line to the log, and several then take their answer from
 * the configuration or send the event a window system would report. Later setters change the
 * configuration, and where the device holds its own copy they update the live device too. Code
 * using the configuration needs a prior install, and only device creation checks for one.
 */
#include "VYN_internal.h"

#include "test_video_driver.h"

#include <map>
#include <set>
#include <vector>

namespace {

// Driver data hung on each display. With has_bounds false the bounds operation declines, so
// placing the display is left to the core.
struct DisplayOrigin {
    bool has_bounds;
    int x, y;
};

struct Config {
    int initial_displays = 1;
    uint32_t caps = 0;
    int fullscreen_result = VYN_FULLSCREEN_SUCCEEDED;
    // Operation names as spelled in kOps. A name missing here leaves that function pointer null in
    // the device, as in a driver that lacks the operation.
    std::set<std::string> enabled;
    // Holds only overrides; Result treats an absent name as success.
    std::map<std::string, bool> results;
    std::map<VYN_DisplayID, std::vector<VYN_DisplayMode>> modes;
    std::string log;
};

// Owned by Install and Uninstall, and null outside that span, which makes TV_CreateDevice decline.
Config *g_config = nullptr;

void Log(const std::string &line)
{
    g_config->log += line;
    g_config->log += '\n';
}

// Looks the name up with find because operator[] would insert false for an unknown name and turn
// the default success into a refusal.
bool Result(const char *name)
{
    auto it = g_config->results.find(name);
    return it == g_config->results.end() ? true : it->second;
}

// An x of -1 is the marker for a display without bounds, so no display can be placed at that
// column; y is not tested. For example, x 0 gives bounds and x -1 gives none.
VYN_DisplayID AddDisplay(int w, int h, int x, int y, float density, float refresh, const char *name,
                         bool send_event)
{
    VideoDisplay display;
    VYN_zero(display);
    display.name = const_cast<char *>(name);
    display.desktop_mode.format = VYN_PIXELFORMAT_XRGB8888;
    display.desktop_mode.w = w;
    display.desktop_mode.h = h;
    display.desktop_mode.pixel_density = density;
    display.desktop_mode.refresh_rate = refresh;
    auto *origin = static_cast<DisplayOrigin *>(VYN_malloc(sizeof(DisplayOrigin)));
    *origin = DisplayOrigin{ x != -1, x, y };
    display.internal = origin; // freed with the display
    return VYN_AddVideoDisplay(&display, send_event);
}

// ---- Operations ----

bool TV_VideoInit(VideoDevice *)
{
    for (int i = 0; i < g_config->initial_displays; ++i) {
        // Only the first display gets bounds, at 0,0. With two displays the second is placed by
        // the core, and the two-display window test expects it to begin at column 1920. No display
        // events are sent during start-up.
        AddDisplay(1920, 1080, i == 0 ? 0 : -1, 0, 1.0f, 60.0f, nullptr, false);
    }
    return true;
}

void TV_VideoQuit(VideoDevice *) {}

bool TV_GetDisplayBounds(VideoDevice *, VideoDisplay *display, VYN_Rect *rect)
{
    // The origin is fixed but the size comes from the current mode, so a mode switch resizes the
    // bounds in place.
    auto *origin = static_cast<DisplayOrigin *>(display->internal);
    if (!origin || !origin->has_bounds) {
        return false;
    }
    *rect = VYN_Rect{ origin->x, origin->y, display->current_mode->w, display->current_mode->h };
    return true;
}

bool TV_GetDisplayModes(VideoDevice *, VideoDisplay *display)
{
    Log("GetDisplayModes");
    // An id without scripted modes gets an empty list here, so nothing is added and the call still
    // succeeds.
    for (const VYN_DisplayMode &mode : g_config->modes[display->id]) {
        VYN_AddFullscreenDisplayMode(display, &mode);
    }
    return true;
}

bool TV_SetDisplayMode(VideoDevice *, VideoDisplay *, VYN_DisplayMode *mode)
{
    // Logged before the answer is looked up, so a refused switch still shows, for example as
    // "SetDisplayMode(1280x720)".
    Log("SetDisplayMode(" + std::to_string(mode->w) + "x" + std::to_string(mode->h) + ")");
    return Result("SetDisplayMode");
}

bool TV_CreateWindow(VideoDevice *, VYN_Window *, VYN_PropertiesID)
{
    Log("CreateWindow");
    // The refusal sets its own error text, which lets a test prove that the core passes the
    // driver's message on unchanged.
    if (!Result("CreateWindow")) {
        return VYN_SetError("testvideo refused the window");
    }
    return true;
}

void TV_DestroyWindow(VideoDevice *, VYN_Window *) { Log("DestroyWindow"); }

bool TV_SetWindowPosition(VideoDevice *, VYN_Window *window)
{
    Log("SetWindowPosition");
    // Grants the request at once by reporting the pending position as a move; the window's stored
    // position then changes through the normal event path.
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MOVED, window->pending.x, window->pending.y);
    return true;
}

void TV_SetWindowSize(VideoDevice *, VYN_Window *window)
{
    Log("SetWindowSize");
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESIZED, window->pending.w, window->pending.h);
}

void TV_ShowWindow(VideoDevice *, VYN_Window *) { Log("ShowWindow"); }
void TV_HideWindow(VideoDevice *, VYN_Window *) { Log("HideWindow"); }
void TV_RaiseWindow(VideoDevice *, VYN_Window *) { Log("RaiseWindow"); }

void TV_MaximizeWindow(VideoDevice *, VYN_Window *window)
{
    Log("MaximizeWindow");
    // The maximised flag is set by the core when it handles this event, not by this function.
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MAXIMIZED, 0, 0);
}

void TV_MinimizeWindow(VideoDevice *, VYN_Window *window)
{
    Log("MinimizeWindow");
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_MINIMIZED, 0, 0);
}

void TV_RestoreWindow(VideoDevice *, VYN_Window *window)
{
    Log("RestoreWindow");
    VYN_SendWindowEvent(window, VYN_EVENT_WINDOW_RESTORED, 0, 0);
}

bool TV_SetWindowParent(VideoDevice *, VYN_Window *, VYN_Window *)
{
    Log("SetWindowParent");
    // The right side runs only on refusal, so a successful call leaves the current error text
    // alone.
    return Result("SetWindowParent") || VYN_SetError("testvideo refused the parent");
}

bool TV_SetWindowModal(VideoDevice *, VYN_Window *, bool modal)
{
    Log(std::string("SetWindowModal(") + (modal ? "1" : "0") + ")");
    return Result("SetWindowModal");
}

bool TV_SetWindowFocusable(VideoDevice *, VYN_Window *, bool focusable)
{
    Log(std::string("SetWindowFocusable(") + (focusable ? "1" : "0") + ")");
    return Result("SetWindowFocusable") || VYN_SetError("testvideo refused focusability");
}

// Answers with a number because there are three outcomes. It sends no event, so a test that
// scripts a pending answer must send the enter or leave event itself.
int TV_SetWindowFullscreen(VideoDevice *, VYN_Window *, VideoDisplay *, VYN_FullscreenOp op)
{
    Log("SetWindowFullscreen(" + std::to_string(int(op)) + ")");
    return g_config->fullscreen_result;
}

bool TV_SyncWindow(VideoDevice *, VYN_Window *)
{
    Log("SyncWindow");
    return true;
}

bool TV_SuspendScreenSaver(VideoDevice *_this)
{
    // Logs the device field rather than an argument: the core sets the wanted state there before
    // calling.
    Log(std::string("SuspendScreenSaver(") + (_this->suspend_screensaver ? "1" : "0") + ")");
    return true;
}

bool TV_SetWindowMouseGrab(VideoDevice *, VYN_Window *, bool grabbed)
{
    Log(std::string("SetWindowMouseGrab(") + (grabbed ? "1" : "0") + ")");
    return Result("SetWindowMouseGrab");
}

bool TV_SetWindowKeyboardGrab(VideoDevice *, VYN_Window *, bool grabbed)
{
    Log(std::string("SetWindowKeyboardGrab(") + (grabbed ? "1" : "0") + ")");
    return Result("SetWindowKeyboardGrab");
}

bool TV_SetWindowOpacity(VideoDevice *, VYN_Window *, float)
{
    Log("SetWindowOpacity");
    return Result("SetWindowOpacity");
}

bool TV_SetWindowFillDocument(VideoDevice *, VYN_Window *, bool)
{
    Log("SetWindowFillDocument");
    return Result("SetWindowFillDocument");
}

void TV_PumpEvents(VideoDevice *) {}

void TV_Free(VideoDevice *device) { VYN_FreeVideoDevice(device); }

// name -> installer(device, on)
struct OpEntry {
    const char *name;
    void (*install)(VideoDevice *device, bool on);
};

// TV_OP(ShowWindow) becomes the name "ShowWindow" plus a function that points d->ShowWindow at
// TV_ShowWindow or clears it. A new entry needs a device field and a TV_ function of the same
// name, or it does not compile.
#define TV_OP(NAME) { #NAME, [](VideoDevice *d, bool on) { d->NAME = on ? TV_##NAME : nullptr; } }
// Only operations listed here can be switched; an enabled name that is not in the table has no
// effect.
const OpEntry kOps[] = {
    TV_OP(GetDisplayBounds), TV_OP(GetDisplayModes),   TV_OP(SetDisplayMode),      TV_OP(CreateWindow),
    TV_OP(DestroyWindow),    TV_OP(SetWindowPosition), TV_OP(SetWindowSize),       TV_OP(ShowWindow),
    TV_OP(HideWindow),       TV_OP(RaiseWindow),       TV_OP(MaximizeWindow),      TV_OP(MinimizeWindow),
    TV_OP(RestoreWindow),    TV_OP(SetWindowParent),   TV_OP(SetWindowModal),      TV_OP(SetWindowFocusable),
    TV_OP(SetWindowFullscreen), TV_OP(SyncWindow),     TV_OP(SuspendScreenSaver),  TV_OP(SetWindowMouseGrab),
    TV_OP(SetWindowKeyboardGrab), TV_OP(SetWindowOpacity), TV_OP(SetWindowFillDocument),
};
#undef TV_OP

void ApplyOps(VideoDevice *device)
{
    // Writes every slot, set or null, so it can be repeated on a live device and also undoes
    // earlier choices.
    for (const OpEntry &op : kOps) {
        op.install(device, g_config->enabled.count(op.name) != 0);
    }
}

VideoDevice *TV_CreateDevice(void)
{
    if (!g_config || !VYN_VideoDriverRequested("testvideo")) {
        return nullptr;
    }
    VideoDevice *device = VYN_AllocateVideoDevice();
    if (!device) {
        return nullptr;
    }
    device->VideoInit = TV_VideoInit;
    device->VideoQuit = TV_VideoQuit;
    device->PumpEvents = TV_PumpEvents;
    device->Free = TV_Free;
    device->device_caps = g_config->caps;
    ApplyOps(device);
    return device;
}

const VideoBootstrap kBootstrap = { "testvideo", "VYN test video driver", TV_CreateDevice, nullptr, false };

VideoDisplay *Display(VYN_DisplayID id)
{
    return VYN_GetVideoDisplay(id);
}

} // namespace

void VYN_TestVideo_Install(void)
{
    // Deleting null is harmless, so a repeated install simply starts again from the defaults.
    delete g_config;
    g_config = new Config;
    g_config->enabled = { "GetDisplayBounds",  "GetDisplayModes", "SetDisplayMode", "CreateWindow",
                          "DestroyWindow",     "SetWindowPosition", "SetWindowSize" };
    VYN_SetVideoTestBootstrap(&kBootstrap);
}

void VYN_TestVideo_Uninstall(void)
{
    // Unregisters before the configuration goes. Video must already be shut down, because driver
    // calls made during shutdown still write to the log.
    VYN_SetVideoTestBootstrap(nullptr);
    delete g_config;
    g_config = nullptr;
}

void VYN_TestVideo_SetInitialDisplays(int count)
{
    g_config->initial_displays = count;
}

VYN_DisplayID VYN_TestVideo_AddDisplay(int w, int h, int x, int y, float density, float refresh, const char *name,
                                       bool send_event)
{
    return AddDisplay(w, h, x, y, density, refresh, name, send_event);
}

void VYN_TestVideo_RemoveDisplay(VYN_DisplayID id, bool send_event)
{
    VYN_DelVideoDisplay(id, send_event);
}

void VYN_TestVideo_SetDesktopMode(VYN_DisplayID id, const VYN_DisplayMode *mode)
{
    if (VideoDisplay *display = Display(id)) {
        VYN_SetDesktopDisplayMode(display, mode);
    }
}

void VYN_TestVideo_SetModes(VYN_DisplayID id, const VYN_DisplayMode *modes, int n)
{
    // Copies the modes and replaces any earlier list for this display, so the caller's array need
    // not outlive the call.
    g_config->modes[id].assign(modes, modes + n);
    if (VideoDisplay *display = Display(id)) {
        VYN_ResetFullscreenDisplayModes(display); // filled again on the next query
    }
}

void VYN_TestVideo_SetCaps(uint32_t bits)
{
    g_config->caps = bits;
    if (VideoDevice *device = VYN_GetVideoDevice()) {
        device->device_caps = bits;
    }
}

void VYN_TestVideo_EnableOp(const char *name, bool on)
{
    if (on) {
        g_config->enabled.insert(name);
    } else {
        g_config->enabled.erase(name);
    }
    if (VideoDevice *device = VYN_GetVideoDevice()) {
        // The name check keeps these functions out of the table of another driver that may be
        // running.
        if (VYN_strcmp(device->name, "testvideo") == 0) {
            ApplyOps(device);
        }
    }
}

void VYN_TestVideo_SetOpResult(const char *name, bool result)
{
    // Read at call time, so it applies from the next call. Operations that never ask Result, such
    // as SyncWindow, are unaffected.
    g_config->results[name] = result;
}

void VYN_TestVideo_SetFullscreenResult(int result)
{
    g_config->fullscreen_result = result;
}

void VYN_TestVideo_SendWindowEvent(VYN_Window *window, uint32_t type, int32_t data1, int32_t data2)
{
    VYN_SendWindowEvent(window, type, data1, data2);
}

void VYN_TestVideo_SendDisplayEvent(VYN_DisplayID id, uint32_t type, int32_t data1, int32_t data2)
{
    VYN_SendDisplayEvent(Display(id), type, data1, data2);
}

std::string VYN_TestVideo_CallLog(void)
{
    return g_config->log;
}

void VYN_TestVideo_ClearCallLog(void)
{
    g_config->log.clear();
}

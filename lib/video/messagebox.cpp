// Modal message boxes: argument checks, the input state around the box, and the choice of
// who draws it (the running driver, else the drivers' bootstrap functions).
#include "VYN_internal.h"

#include <atomic>

#include "video/messagebox_internal.h"
#include "input/mouse_internal.h"
#include "video/video_internal.h"

namespace {

// A counter, not a flag, so that overlapping boxes are all accounted for: it returns to zero when
// the last one has closed.
std::atomic<int> g_showing{0};

// Combines "has no message box function" and "could not show it" into one false, so the caller
// simply moves on to the next bootstrap.
bool TryBootstrap(const VideoBootstrap *bootstrap, const VYN_MessageBoxData *data, int *buttonID)
{
    return bootstrap->ShowMessageBox && bootstrap->ShowMessageBox(data, buttonID);
}

// The drivers named by the hint (each exactly, ignoring case), else every driver in order.
bool ShowThroughBootstraps(const VYN_MessageBoxData *data, int *buttonID)
{
    // The array ends with a null entry, which is what stops both loops over it.
    const VideoBootstrap *const *bootstraps = VYN_GetVideoBootstraps();
    const char *hint = VYN_GetHint(VYN_HINT_VIDEO_DRIVER);
    if (!hint || !*hint) {
        for (int i = 0; bootstraps[i]; ++i) {
            if (TryBootstrap(bootstraps[i], data, buttonID)) {
                return true;
            }
        }
        return false;
    }
    const char *name = hint;
    while (*name) {
        const char *end = VYN_strchr(name, ',');
        // Length of the current entry, up to the comma or the end of the string. For "ab,cde" the
        // passes see lengths 2 and 3.
        const size_t len = end ? static_cast<size_t>(end - name) : VYN_strlen(name);
        for (int i = 0; bootstraps[i]; ++i) {
            const char *candidate = bootstraps[i]->name;
            // Comparing the lengths first keeps a prefix from matching: the entry "off" does not
            // select "offscreen". An empty entry, as in "a,,b", has length 0 and matches no named
            // driver.
            if (VYN_strlen(candidate) == len && VYN_strncasecmp(candidate, name, len) == 0 &&
                TryBootstrap(bootstraps[i], data, buttonID)) {
                return true;
            }
        }
        if (!end) {
            break;
        }
        name = end + 1;
    }
    return false;
}

} // namespace

int VYN_GetMessageBoxCount(void)
{
    return g_showing.load();
}

bool VYN_ShowMessageBox(const VYN_MessageBoxData *messageboxdata, int *buttonID)
{
    if (!messageboxdata) {
        return VYN_SetInvalidParamError("messageboxdata");
    }
    if (messageboxdata->numbuttons < 0) {
        return VYN_SetError("Invalid number of buttons");
    }
    if (messageboxdata->numbuttons > 0 && !messageboxdata->buttons) {
        // Drivers walk the button array: a count without one would be read out of nowhere.
        return VYN_SetInvalidParamError("messageboxdata->buttons");
    }

    // A shallow copy: title and message are replaced by owned duplicates, with "" for null, while
    // the button array and colour scheme still belong to the caller and must last until the box
    // closes.
    VYN_MessageBoxData data = *messageboxdata;
    vyn::MallocPtr<char> title(VYN_strdup(data.title ? data.title : ""));
    vyn::MallocPtr<char> message(VYN_strdup(data.message ? data.message : ""));
    if (!title || !message) {
        return false;
    }
    data.title = title.get();
    data.message = message.get();
    int local_button = 0;
    // Drivers may store through buttonID without checking it, as the Android one does, so a caller
    // that wants no answer gets a local to write to.
    if (!buttonID) {
        buttonID = &local_button;
    }

    // Raised before the capture update below, because the mouse does not capture while the count
    // is non-zero. Focus and cursor visibility are read before they are changed, so they can be
    // restored afterwards.
    ++g_showing;
    VYN_Window *focus = VYN_GetKeyboardFocus();
    const bool cursor_was_visible = VYN_CursorVisible();
    VYN_UpdateMouseCapture(false);
    VYN_SetRelativeMouseMode(false);
    VYN_ShowCursor();
    VYN_ResetKeyboard();
    // Starts with no error, so the check after the attempt sees only what this box reported.
    VYN_ClearError();

    bool shown = false;
    VideoDevice *device = VYN_GetVideoDevice();
    // A running driver with its own function has the final say: if it fails, the bootstraps are
    // not tried.
    if (device && device->ShowMessageBox) {
        shown = device->ShowMessageBox(device, &data, buttonID);
    } else {
        shown = ShowThroughBootstraps(&data, buttonID);
    }
    // Success discards errors left by bootstraps that failed earlier in the chain; on failure a
    // specific reason is kept and the general one only fills a gap.
    if (shown) {
        VYN_ClearError();
    } else if (!*VYN_GetError()) {
        VYN_SetError("No message system available");
    }

    // Lowered before the last capture update, which would otherwise still find a box showing.
    --g_showing;
    if (focus) {
        VYN_RaiseWindow(focus);
    }
    if (!cursor_was_visible) {
        VYN_HideCursor();
    }
    // Relative mode is derived from the focus window's flag, not from a saved state; with no focus
    // window it stays off.
    VYN_SetRelativeMouseMode(focus && (focus->flags & VYN_WINDOW_MOUSE_RELATIVE_MODE) != 0);
    VYN_UpdateMouseCapture(false);
    return shown;
}

bool VYN_ShowSimpleMessageBox(VYN_MessageBoxFlags flags, const char *title, const char *message, VYN_Window *window)
{
    // The button can live on the stack because the call below returns only after the box is done
    // with it.
    VYN_MessageBoxButtonData button;
    VYN_zero(button);
    // One button carries both defaults, so Return and Escape both choose it.
    button.flags = VYN_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | VYN_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    button.buttonID = 0;
    button.text = "OK";

    VYN_MessageBoxData data;
    VYN_zero(data);
    data.flags = flags;
    data.window = window;
    data.title = title;
    data.message = message;
    data.numbuttons = 1;
    data.buttons = &button;
    return VYN_ShowMessageBox(&data, nullptr);
}

// Text on the clipboard and the primary selection, on top of the MIME-typed clipboard.
#include "VYN_internal.h"

#include "video/clipboard_internal.h"
#include "video/clipboard_state.h"
#include "video/video_internal.h"

namespace {

// Used when the driver has no list of its own. It is static, so callers of TextMimeTypes never
// free what they get.
const char *const kDefaultTextMimeTypes[] = {"text/plain;charset=utf-8"};

// The MIME types that stand for text on this driver (the list is the driver's).
const char *const *TextMimeTypes(VideoDevice *device, size_t *count)
{
    if (device->GetTextMimeTypes) {
        return device->GetTextMimeTypes(device, count);
    }
    *count = 1;
    return kDefaultTextMimeTypes;
}

// Serves the stored copy for whichever text type is asked for, which is why the type argument is
// ignored. The size leaves out the terminator: "hello" gives 5.
const void *VYNCALL TextCallback(void *userdata, const char *, size_t *size)
{
    const char *text = static_cast<const char *>(userdata);
    *size = VYN_strlen(text);
    return text;
}

void VYNCALL FreeText(void *userdata)
{
    VYN_free(userdata);
}

// Gives the getters an allocated empty string, so their callers can free the result in the same
// way whether or not there was text. It is null only if the allocation fails.
char *EmptyString()
{
    return VYN_strdup("");
}

} // namespace

bool VYN_SetClipboardText(const char *text)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    // Null and empty text both clear the clipboard, so no empty entry is ever offered as text.
    if (!text || !*text) {
        return VYN_ClearClipboardData();
    }
    size_t count = 0;
    const char *const *mime_types = TextMimeTypes(device, &count);
    // TextCallback hands the text out after this call has returned, when the caller's buffer may
    // be gone, so the clipboard needs its own copy.
    char *copy = VYN_strdup(text);
    if (!copy) {
        return false;
    }
    // Taken before the call to show who owns the copy after a failure. If it was 7 and is still 7,
    // the data was not taken and the copy is freed here; if it is now 8, FreeText has that duty.
    const uint32_t sequence = VYN_GetClipboardSequence();
    if (!VYN_SetClipboardData(TextCallback, FreeText, copy, const_cast<const char **>(mime_types), count)) {
        // Once the clipboard took the copy (the sequence moved on) its cleanup frees it.
        if (VYN_GetClipboardSequence() == sequence) {
            VYN_free(copy);
        }
        return false;
    }
    return true;
}

char *VYN_GetClipboardText(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return EmptyString();
    }
    size_t count = 0;
    const char *const *mime_types = TextMimeTypes(device, &count);
    // The driver's order is the order of preference: the first type that yields data wins, and its
    // buffer goes to the caller.
    for (size_t i = 0; i < count; ++i) {
        size_t size = 0;
        if (void *text = VYN_GetClipboardData(mime_types[i], &size)) {
            return static_cast<char *>(text);
        }
    }
    return EmptyString();
}

bool VYN_HasClipboardText(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    size_t count = 0;
    const char *const *mime_types = TextMimeTypes(device, &count);
    for (size_t i = 0; i < count; ++i) {
        if (VYN_HasClipboardData(mime_types[i])) {
            return true;
        }
    }
    return false;
}

bool VYN_SetPrimarySelectionText(const char *text)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    // Unlike the clipboard text, an empty selection is stored as an empty string rather than
    // cleared; VYN_HasPrimarySelectionText then reports none for the stored string.
    if (!text) {
        text = "";
    }
    if (device->SetPrimarySelectionText) {
        if (!device->SetPrimarySelectionText(device, text)) {
            return false;
        }
    } else {
        // The copy is made before the old string is freed, so a failed allocation keeps the old
        // selection, and `text` may even point into it.
        char *copy = VYN_strdup(text);
        if (!copy) {
            return false;
        }
        VYN_free(device->primary_selection_text);
        device->primary_selection_text = copy;
    }
    // The selection has already changed at this point; false from here concerns the update event
    // alone.
    return VYN_PostOwnClipboardUpdate(device);
}

char *VYN_GetPrimarySelectionText(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return EmptyString();
    }
    if (device->GetPrimarySelectionText) {
        char *text = device->GetPrimarySelectionText(device);
        return text ? text : EmptyString();
    }
    return VYN_strdup(device->primary_selection_text ? device->primary_selection_text : "");
}

bool VYN_HasPrimarySelectionText(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (device->HasPrimarySelectionText) {
        return device->HasPrimarySelectionText(device);
    }
    return device->primary_selection_text && *device->primary_selection_text;
}

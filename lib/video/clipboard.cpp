// The clipboard: data offered by the application through callbacks, its MIME types, and the
// hand-over to the video driver.
#include "VYN_internal.h"

#include "events/events_internal.h"
#include "video/clipboard_internal.h"
#include "video/clipboard_state.h"
#include "video/video_internal.h"

namespace {

// Compares only the first four characters, with case: "text/plain" and plain "text" match,
// "TEXT/plain" does not.
bool BeginsWithText(const char *mime_type)
{
    return VYN_strncmp(mime_type, "text", 4) == 0;
}

// Frees exactly num_mime_types strings, so that count must never exceed the slots filled. The
// state can be given to CopyMimeTypes afterwards.
void FreeMimeTypes(ClipboardState *state)
{
    for (size_t i = 0; i < state->num_mime_types; ++i) {
        VYN_free(state->mime_types[i]);
    }
    VYN_free(state->mime_types);
    state->mime_types = nullptr;
    state->num_mime_types = 0;
}

// Forgets the application's data; its cleanup runs unless the data now being stored is the
// very same user data (freeing it then would leave the new owner with freed memory).
void CancelData(ClipboardState *state, void *incoming_userdata)
{
    // Null user data never counts as the same data, so a cleanup registered with null still runs.
    if (state->cleanup && !(state->userdata && state->userdata == incoming_userdata)) {
        state->cleanup(state->userdata);
    }
    FreeMimeTypes(state);
    // Clearing these keeps a released owner from being called again and its cleanup from running
    // twice.
    state->callback = nullptr;
    state->cleanup = nullptr;
    state->userdata = nullptr;
}

// Duplicates `count` strings into the state's own list; false on allocation failure.
bool CopyMimeTypes(ClipboardState *state, const char *const *mime_types, size_t count)
{
    // The list must already be empty on entry, because the pointer below is overwritten without
    // freeing. With no types it simply stays empty.
    if (count == 0) {
        return true;
    }
    state->mime_types = static_cast<char **>(VYN_calloc(count, sizeof(char *)));
    if (!state->mime_types) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        state->mime_types[i] = VYN_strdup(mime_types[i] ? mime_types[i] : "");
        if (!state->mime_types[i]) {
            // Records only the copies made. If the third of three strings fails, the count becomes
            // 2 and FreeMimeTypes releases just the first two.
            state->num_mime_types = i;
            return false;
        }
    }
    state->num_mime_types = count;
    return true;
}

bool Offers(const ClipboardState *state, const char *mime_type)
{
    for (size_t i = 0; i < state->num_mime_types; ++i) {
        if (VYN_strcmp(state->mime_types[i], mime_type) == 0) {
            return true;
        }
    }
    return false;
}

// For drivers that only take text: the first text type the owner can produce, else "".
bool PublishAsText(VideoDevice *device, ClipboardState *state)
{
    for (size_t i = 0; i < state->num_mime_types; ++i) {
        const char *mime_type = state->mime_types[i];
        if (!BeginsWithText(mime_type)) {
            continue;
        }
        size_t size = 0;
        // The callback is set whenever types exist here, since VYN_SetClipboardData rejects types
        // without one. Null data means the owner cannot produce this type, and the next text type
        // is tried.
        const void *data = state->callback(state->userdata, mime_type, &size);
        if (!data) {
            continue;
        }
        // The owner's bytes need not end in a zero, so they are copied with room for one.
        vyn::MallocPtr<char> text(static_cast<char *>(VYN_malloc(size + 1)));
        if (!text) {
            return false;
        }
        VYN_memcpy(text.get(), data, size);
        text.get()[size] = '\0';
        return device->SetClipboardText(device, text.get());
    }
    // Also reached when the clipboard is cleared or offers no text, so the driver does not keep
    // showing older text.
    return device->SetClipboardText(device, "");
}

} // namespace

// Creates the state on first use. Functions that only read take device->clipboard_state directly
// and treat null as empty, so a query does not allocate.
ClipboardState *VYN_GetClipboardState(VideoDevice *device)
{
    if (!device->clipboard_state) {
        device->clipboard_state = vyn::New<ClipboardState>();
        if (!device->clipboard_state) {
            VYN_OutOfMemory();
            return nullptr;
        }
    }
    return static_cast<ClipboardState *>(device->clipboard_state);
}

bool VYN_PostOwnClipboardUpdate(VideoDevice *device)
{
    ClipboardState *state = static_cast<ClipboardState *>(device->clipboard_state);
    const size_t count = state ? state->num_mime_types : 0;
    // Without types, or with nobody listening for the event, the copies would be wasted work, so
    // the update goes out with an empty list.
    if (count == 0 || !VYN_EventEnabled(VYN_EVENT_CLIPBOARD_UPDATE)) {
        VYN_PostClipboardUpdate(true, nullptr, 0);
        return true;
    }
    auto **copy = static_cast<char **>(VYN_AllocateTemporaryMemory(sizeof(char *) * count));
    if (!copy) {
        return VYN_SetError("unable to copy current mime types");
    }
    for (size_t i = 0; i < count; ++i) {
        // The event gets copies because the state's own strings are freed by the next change of
        // the clipboard.
        copy[i] = VYN_CreateTemporaryString(state->mime_types[i]);
        if (!copy[i]) {
            return VYN_SetError("unable to copy current mime types");
        }
    }
    VYN_PostClipboardUpdate(true, copy, static_cast<int>(count));
    return true;
}

bool VYN_SetClipboardData(VYN_ClipboardDataCallback callback, VYN_ClipboardCleanupCallback cleanup, void *userdata,
                          const char **mime_types, size_t num_mime_types)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    const bool has_types = mime_types && num_mime_types > 0;
    // Callback and types come together or not at all. Neither of them is a valid request and means
    // clearing.
    if ((callback && !has_types) || (!callback && has_types)) {
        return VYN_SetError("Invalid parameters");
    }
    ClipboardState *state = VYN_GetClipboardState(device);
    if (!state) {
        return false;
    }

    // The old owner is released before the new fields are stored. Passing the new user data lets
    // an application offer the same object again without its cleanup running on it.
    CancelData(state, userdata);
    state->callback = callback;
    state->cleanup = cleanup;
    state->userdata = userdata;
    // Wraps from UINT32_MAX to 1, skipping 0, which VYN_GetClipboardSequence returns when there is
    // no state.
    state->sequence = state->sequence == UINT32_MAX ? 1 : state->sequence + 1;

    if (!CopyMimeTypes(state, mime_types, has_types ? num_mime_types : 0)) {
        // Calls back into this function with no data, which frees the partial list and runs the
        // cleanup just stored. It cannot recurse further, because copying zero types does not
        // fail. The error is set afterwards so that it is the last one recorded.
        VYN_ClearClipboardData();
        return VYN_OutOfMemory();
    }

    // Drivers receive only the device and have to read the offer from its state, so the state must
    // be complete by now. If the driver refuses, no update event is posted.
    if (device->SetClipboardData) {
        if (!device->SetClipboardData(device)) {
            return false;
        }
    } else if (device->SetClipboardText) {
        if (!PublishAsText(device, state)) {
            return false;
        }
    }
    return VYN_PostOwnClipboardUpdate(device);
}

bool VYN_ClearClipboardData(void)
{
    return VYN_SetClipboardData(nullptr, nullptr, nullptr, nullptr, 0);
}

// The size pointer must not be null. The returned bytes still belong to the application's
// callback, so the caller must copy them and not free them.
const void *VYN_GetInternalClipboardData(VideoDevice *device, const char *mime_type, size_t *size)
{
    *size = 0;
    ClipboardState *state = static_cast<ClipboardState *>(device->clipboard_state);
    // Types recorded by VYN_ClipboardChangedElsewhere have no callback, so they can be listed but
    // yield no data here.
    if (!state || !state->callback || !Offers(state, mime_type)) {
        return nullptr;
    }
    const void *data = state->callback(state->userdata, mime_type, size);
    if (!data) {
        *size = 0;
    }
    return data;
}

bool VYN_HasInternalClipboardData(VideoDevice *device, const char *mime_type)
{
    ClipboardState *state = static_cast<ClipboardState *>(device->clipboard_state);
    return state && Offers(state, mime_type);
}

void *VYN_GetClipboardData(const char *mime_type, size_t *size)
{
    size_t local_size = 0;
    // Lets the rest of the function write the size without testing for null each time.
    if (!size) {
        size = &local_size;
    }
    *size = 0;
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    if (!mime_type) {
        VYN_SetInvalidParamError("mime_type");
        return nullptr;
    }

    // A driver with full data support answers alone. A text driver answers for text types only,
    // and other types fall through to the application's own data.
    if (device->GetClipboardData) {
        return device->GetClipboardData(device, mime_type, size);
    }
    if (device->GetClipboardText && BeginsWithText(mime_type)) {
        char *text = device->GetClipboardText(device);
        // Empty text counts as no data: it is freed, and the caller gets null with size 0.
        if (text && *text) {
            *size = VYN_strlen(text);
            return text;
        }
        VYN_free(text);
        return nullptr;
    }

    size_t data_size = 0;
    const void *data = VYN_GetInternalClipboardData(device, mime_type, &data_size);
    if (!data) {
        return nullptr;
    }
    // Four zero bytes after the data terminate it as text of any width.
    auto *copy = static_cast<uint8_t *>(VYN_malloc(data_size + 4));
    if (!copy) {
        return nullptr;
    }
    VYN_memcpy(copy, data, data_size);
    // The reported size leaves these bytes out: 5 bytes of data take a 9-byte block and are
    // reported as 5.
    VYN_memset(copy + data_size, 0, 4);
    *size = data_size;
    return copy;
}

// Asks in the same order as VYN_GetClipboardData, so both consult the same source for a given
// type.
bool VYN_HasClipboardData(const char *mime_type)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        return VYN_UninitializedVideo();
    }
    if (!mime_type) {
        return VYN_SetInvalidParamError("mime_type");
    }
    if (device->HasClipboardData) {
        return device->HasClipboardData(device, mime_type);
    }
    if (device->HasClipboardText && BeginsWithText(mime_type)) {
        return device->HasClipboardText(device);
    }
    return VYN_HasInternalClipboardData(device, mime_type);
}

char **VYN_GetClipboardMimeTypes(size_t *num_mime_types)
{
    if (num_mime_types) {
        *num_mime_types = 0;
    }
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device) {
        VYN_UninitializedVideo();
        return nullptr;
    }
    ClipboardState *state = static_cast<ClipboardState *>(device->clipboard_state);
    const size_t count = state ? state->num_mime_types : 0;

    // One block: the pointers, a NULL, then the strings.
    size_t bytes = sizeof(char *) * (count + 1);
    // With 8-byte pointers, "text/plain" and "image/png" need 3 * 8 + 11 + 10 = 45 bytes; the
    // strings start at offsets 24 and 35.
    for (size_t i = 0; i < count; ++i) {
        bytes += VYN_strlen(state->mime_types[i]) + 1;
    }
    auto **result = static_cast<char **>(VYN_malloc(bytes));
    if (!result) {
        return nullptr;
    }
    char *text = reinterpret_cast<char *>(result + count + 1);
    for (size_t i = 0; i < count; ++i) {
        const size_t len = VYN_strlen(state->mime_types[i]) + 1;
        VYN_memcpy(text, state->mime_types[i], len);
        result[i] = text;
        text += len;
    }
    // With no types the result is a block holding only this null, so a null return means failure.
    // The caller releases the whole list with one free.
    result[count] = nullptr;
    if (num_mime_types) {
        *num_mime_types = count;
    }
    return result;
}

void VYN_ClipboardChangedElsewhere(char **mime_types, int num_mime_types)
{
    VideoDevice *device = VYN_GetVideoDevice();
    if (!device || device->is_quitting) {
        return;
    }
    // With no data of the application's and no types to remember there is nothing to do.
    if (!device->clipboard_state && (!mime_types || num_mime_types <= 0)) {
        return;
    }
    ClipboardState *state = VYN_GetClipboardState(device);
    if (!state) {
        return;
    }
    // Another owner has taken over, so no user data is being kept and the application's cleanup
    // runs if it has one.
    CancelData(state, nullptr);
    if (mime_types && num_mime_types > 0 &&
        !CopyMimeTypes(state, mime_types, static_cast<size_t>(num_mime_types))) {
        // Drops a partly copied list, so that the clipboard shows no types instead of some of
        // them.
        FreeMimeTypes(state);
    }
}

uint32_t VYN_GetClipboardSequence(void)
{
    VideoDevice *device = VYN_GetVideoDevice();
    const ClipboardState *state = device ? static_cast<ClipboardState *>(device->clipboard_state) : nullptr;
    return state ? state->sequence : 0;
}

void VYN_QuitClipboard(VideoDevice *device)
{
    if (auto *state = static_cast<ClipboardState *>(device->clipboard_state)) {
        // Runs the application's cleanup while its user data is still recorded; deleting the state
        // first would lose it.
        CancelData(state, nullptr);
        vyn::Delete(state);
        device->clipboard_state = nullptr;
    }
}

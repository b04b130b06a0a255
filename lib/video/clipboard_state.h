// The clipboard record the video device holds (VideoDevice::clipboard_state).
#pragma once

#include "VYN_stdinc.h"
#include "VYN_clipboard.h"

struct VideoDevice;

struct ClipboardState {
    VYN_ClipboardDataCallback callback = nullptr;
    VYN_ClipboardCleanupCallback cleanup = nullptr;
    void *userdata = nullptr;
    uint32_t sequence = 0; // 0 = nothing was ever set
    char **mime_types = nullptr; // owned, each entry owned
    size_t num_mime_types = 0;
};

// The device's record, created on first use; NULL (with "Out of memory") when it cannot be.
ClipboardState *VYN_GetClipboardState(VideoDevice *device);

// Posts CLIPBOARD_UPDATE as owner with the current MIME list; false with "unable to copy
// current mime types" when the list could not be copied.
bool VYN_PostOwnClipboardUpdate(VideoDevice *device);

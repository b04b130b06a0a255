// Clipboard state kept by the video device.
#pragma once

#include "VYN_stdinc.h"

struct VideoDevice;

// Drops the clipboard data and MIME types the device holds (video shut-down).
void VYN_QuitClipboard(VideoDevice *device);

// The platform's clipboard changed elsewhere: the application's data is cancelled (its cleanup
// runs) and the offered MIME types become `mime_types` (may be none).
void VYN_ClipboardChangedElsewhere(char **mime_types, int num_mime_types);

// Advances by one on every set of data; never 0 (0xFFFFFFFF is followed by 1). 0 without video.
uint32_t VYN_GetClipboardSequence(void);

// The application's data for one MIME type as the owner's callback gives it (not copied), or
// NULL when the type is not offered.
const void *VYN_GetInternalClipboardData(VideoDevice *device, const char *mime_type, size_t *size);
// Whether the application's current data offers `mime_type`.
bool VYN_HasInternalClipboardData(VideoDevice *device, const char *mime_type);

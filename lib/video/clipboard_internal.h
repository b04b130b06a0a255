// Clipboard state kept by the video device.
#pragma once

struct VideoDevice;

// Drops the clipboard data and MIME types the device holds (video shut-down).
void VYN_QuitClipboard(VideoDevice *device);

// The framebuffer of the headless drivers: an XRGB8888 surface of the window's pixel size,
// optionally written to a BMP file per update.
#pragma once

#include "video/video_internal.h"

struct PlainFramebufferConfig {
    const char *save_frames_hint; // boolean hint: write every update to a BMP file
    const char *missing_message;  // error when the window has no framebuffer surface
};

// Operations both headless drivers install as they are.
bool PlainFramebuffer_Create(VideoDevice *device, VYN_Window *window, VYN_PixelFormat *format, void **pixels,
                             int *pitch);
void PlainFramebuffer_Destroy(VideoDevice *device, VYN_Window *window);
// The one display of both headless drivers: a 1024x768 XRGB8888 desktop mode.
bool Headless_AddDisplay(void);
// Nothing to wait for: the requested size is what the window gets.
void Headless_SetWindowSize(VideoDevice *device, VYN_Window *window);
void Headless_PumpEvents(VideoDevice *device);
void Headless_Free(VideoDevice *device);

bool PlainFramebuffer_Update(const PlainFramebufferConfig &config, int *frame_number, VYN_Window *window);

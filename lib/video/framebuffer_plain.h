// The framebuffer of the headless drivers: an XRGB8888 surface of the window's pixel size,
// optionally written to a BMP file per update.
#pragma once

#include "video/video_internal.h"

struct PlainFramebufferConfig {
    const char *save_frames_hint; // boolean hint: write every update to a BMP file
    const char *missing_message;  // error when the window has no framebuffer surface
};

bool PlainFramebuffer_Create(VYN_Window *window, VYN_PixelFormat *format, void **pixels, int *pitch);
bool PlainFramebuffer_Update(const PlainFramebufferConfig &config, int *frame_number, VYN_Window *window);
void PlainFramebuffer_Destroy(VYN_Window *window);

// What the video layer asks of the 2D renderer: teardown with the window, and the texture
// framebuffer (a window surface presented through a streaming texture).
#pragma once

#include "VYN_stdinc.h"

struct VYN_Window;
struct VideoDevice;
struct VYN_Rect;

// Destroys the renderer made for this window, if any (its record stays registered but dead).
void VYN_DestroyWindowRenderer(VYN_Window *window);

// Texture framebuffer operations, shaped like the device's framebuffer slots. Create is
// VYN_CreateWindowTexture (video_internal.h).
bool VYN_UpdateWindowTexture(VideoDevice *_this, VYN_Window *window, const VYN_Rect *rects, int numrects);
bool VYN_SetWindowTextureVSync(VideoDevice *_this, VYN_Window *window, int vsync);
bool VYN_GetWindowTextureVSync(VideoDevice *_this, VYN_Window *window, int *vsync);
void VYN_DestroyWindowTexture(VideoDevice *_this, VYN_Window *window);

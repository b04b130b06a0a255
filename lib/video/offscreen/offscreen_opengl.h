// OpenGL ES contexts of the offscreen driver: EGL pbuffers on an EGL device display.
#pragma once

#include "VYN_internal.h"

bool Offscreen_GL_CreateWindowSurface(VideoDevice *_this, VYN_Window *window);
void Offscreen_GL_DestroyWindowSurface(VideoDevice *_this, VYN_Window *window);
void Offscreen_GL_SetOperations(VideoDevice *device);

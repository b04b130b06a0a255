// The software render backend: the driver-table entry for windows and the entry for
// renderers on an application surface.
#pragma once

#include "render/render_internal.h"

// Name "software"; renders into the window's framebuffer surface.
extern const RenderDriver SW_RenderDriver;

// Fills the operation table for rendering into `surface` (which stays the caller's).
bool SW_CreateRendererForSurface(VYN_Renderer *renderer, VYN_Surface *surface, VYN_PropertiesID props);

// The render driver table as the core walks it.
#pragma once

#include "render/render_internal.h"

int RenderDriverCount(void);
// NULL outside [0, RenderDriverCount()).
const RenderDriver *RenderDriverAt(int index);
// The software backend on an application surface.
bool RenderCreateForSurface(VYN_Renderer *renderer, VYN_Surface *surface, VYN_PropertiesID props);

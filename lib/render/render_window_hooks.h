// What the video layer asks of the 2D renderer when a window goes away.
#pragma once

struct VYN_Window;

// Destroys the renderer made for this window, if any (its record stays registered but dead).
void VYN_DestroyWindowRenderer(VYN_Window *window);

// Helpers shared by the render core's own files.
#pragma once

#include "render/render_internal.h"

// Output size: the backend's answer, else the window's pixel size, else 0x0.
bool RenderGetOutputSize(VYN_Renderer *renderer, int *w, int *h);
// Window view: pixel size and dpi scale from the output and the window.
void RenderUpdateMainViewDimensions(VYN_Renderer *renderer);
// Fresh view of a w x h area: scales 1, whole-output viewport.
void RenderInitView(RenderView *view, int w, int h);
// Recomputes pixel_viewport and pixel_clip_rect.
void RenderUpdateViewRects(RenderView *view);
// Recomputes the logical presentation of the current view and queues the view state.
bool RenderUpdateLogicalPresentation(VYN_Renderer *renderer);
// Effective colour scale after a target or HDR change.
void RenderUpdateColorScale(VYN_Renderer *renderer);
// Re-reads the window's HDR values and republishes them.
void RenderUpdateHDRProperties(VYN_Renderer *renderer);
// Activity lock held across renderer creation (a host build has nothing to lock).
bool RenderLockActivity(void);
void RenderUnlockActivity(void);
// Frees a texture record (used by teardown; no per-texture flush when the renderer dies).
void RenderDestroyTextureInternal(VYN_Texture *texture, bool is_destroying);
// Releases every backend palette (teardown).
void RenderDestroyPalettes(VYN_Renderer *renderer);
// Removes a texture from its renderer's list.
void RenderUnlinkTexture(VYN_Texture *texture);

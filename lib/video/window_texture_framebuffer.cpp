// The texture framebuffer: a window surface presented through a streaming texture of a 2D
// renderer. The choice of renderer and the upload band live here.
#include "VYN_internal.h"

#include "video/video_internal.h"

bool VYN_FramebufferRowsToUpdate(const VYN_Rect *rects, int numrects, int h, int *first, int *last)
{
    // Rects come from the application: clamp each band to the buffer, both ends, so no row
    // outside [0, h) is ever read; empty rects cover nothing.
    int lo = h, hi = 0;
    for (int i = 0; i < numrects; ++i) {
        const VYN_Rect &rect = rects[i];
        if (rect.w <= 0 || rect.h <= 0) {
            continue;
        }
        const int64_t top = VYN_clamp(int64_t(rect.y), int64_t(0), int64_t(h));
        const int64_t bottom = VYN_clamp(int64_t(rect.y) + rect.h, int64_t(0), int64_t(h));
        if (bottom <= top) {
            continue;
        }
        lo = VYN_min(lo, int(top));
        hi = VYN_max(hi, int(bottom));
    }
    if (hi <= lo) {
        *first = *last = 0;
        return false;
    }
    *first = lo;
    *last = hi;
    return true;
}

bool VYN_CreateWindowTexture(VideoDevice *, VYN_Window *, VYN_PixelFormat *, void **, int *)
{
    // Needs the 2D renderer, which is not part of this build yet.
    return VYN_SetError("No hardware accelerated renderers available");
}

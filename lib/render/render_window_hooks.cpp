#include "VYN_internal.h"

#include "render/render_internal.h"
#include "render/render_window_hooks.h"
#include "video/video_internal.h"

void VYN_DestroyWindowRenderer(VYN_Window *window)
{
    // Every renderer drawing into the window dies with it but stays registered, so later calls
    // fail cleanly until the application destroys it.
    while (window->num_renderers > 0) {
        VYN_Renderer *renderer = window->renderers[window->num_renderers - 1];
        const int before = window->num_renderers;
        VYN_DestroyRendererWithoutFreeing(renderer);
        if (window->num_renderers == before) {
            // Not detached by the destroy step: drop it here so the loop ends.
            VYN_RemoveWindowRenderer(window, renderer);
        }
    }
}

#include "VYN_internal.h"

#include "render/render_window_hooks.h"

void VYN_DestroyWindowRenderer(VYN_Window *)
{
    // No renderer can be made for a window yet.
}

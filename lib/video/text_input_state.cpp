#include "VYN_internal.h"

#include "video/text_input_internal.h"
#include "video/text_input_state.h"
#include "video/video_internal.h"

namespace {

VYN_WindowID *g_active = nullptr; // IDs of the windows with text input active
int g_num_active = 0;

int IndexOf(VYN_WindowID id)
{
    for (int i = 0; i < g_num_active; ++i) {
        if (g_active[i] == id) {
            return i;
        }
    }
    return -1;
}

// Drops the entries of windows that no longer exist.
void Prune()
{
    int kept = 0;
    for (int i = 0; i < g_num_active; ++i) {
        if (VYN_FindWindowByID(g_active[i])) {
            g_active[kept++] = g_active[i];
        }
    }
    g_num_active = kept;
}

} // namespace

bool VYN_IsTextInputActive(const VYN_Window *window)
{
    return window && IndexOf(window->id) >= 0;
}

bool VYN_SetTextInputActiveFlag(VYN_Window *window, bool active)
{
    const int index = IndexOf(window->id);
    if (active == (index >= 0)) {
        return true;
    }
    Prune();
    if (!active) {
        const int at = IndexOf(window->id);
        if (at >= 0) {
            g_active[at] = g_active[--g_num_active];
        }
    } else {
        auto *grown = static_cast<VYN_WindowID *>(
            VYN_realloc(g_active, sizeof(VYN_WindowID) * static_cast<size_t>(g_num_active + 1)));
        if (!grown) {
            return false;
        }
        g_active = grown;
        g_active[g_num_active++] = window->id;
    }
    if (g_num_active == 0) {
        VYN_QuitTextInput();
    }
    return true;
}

void VYN_QuitTextInput(void)
{
    VYN_free(g_active);
    g_active = nullptr;
    g_num_active = 0;
}

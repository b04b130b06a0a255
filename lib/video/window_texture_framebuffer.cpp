// The texture framebuffer: a window surface presented through a streaming texture of a 2D
// renderer. The choice of renderer and the upload band live here.
#include "VYN_internal.h"

#include "render/render_internal.h"
#include "render/render_window_hooks.h"
#include "video/video_internal.h"

namespace {

constexpr const char *TEXTUREDATA_PROP = "VYN.internal.window.texturedata";

// Per-window record, held as a pointer property of the window and freed by CleanupData. The
// renderer lasts as long as the record, while texture and pixels are replaced when
// VYN_CreateWindowTexture runs again.
struct WindowTextureData {
    VYN_Renderer *renderer;
    VYN_Texture *texture;
    void *pixels;
    int pitch;
    int bytes_per_pixel;
};

WindowTextureData *GetData(VYN_Window *window)
{
    return window->props ? static_cast<WindowTextureData *>(VYN_GetPointerProperty(window->props, TEXTUREDATA_PROP, nullptr))
                         : nullptr;
}

void VYNCALL CleanupData(void *, void *value)
{
    auto *data = static_cast<WindowTextureData *>(value);
    // The texture goes before the renderer that made it. Texture and pixels may still be null,
    // because a record can be dropped before they exist.
    if (data->texture) {
        VYN_DestroyTexture(data->texture);
    }
    if (data->renderer) {
        VYN_DestroyRenderer(data->renderer);
    }
    VYN_free(data->pixels);
    VYN_free(data);
}

bool IsSoftwareName(const char *item, size_t len)
{
    // The length is compared first because item may end at a comma and not at a terminator; it
    // also keeps a shorter prefix like "soft" from matching.
    return len == VYN_strlen(VYN_SOFTWARE_RENDERER) && VYN_strncasecmp(item, VYN_SOFTWARE_RENDERER, len) == 0;
}

// A renderer list with every "software" element blanked out, so the texture framebuffer never
// renders through the software renderer (that would draw into this very framebuffer).
char *WithoutSoftware(const char *list)
{
    char *copy = VYN_strdup(list);
    if (!copy) {
        return nullptr;
    }
    char *item = copy;
    while (true) {
        char *comma = VYN_strchr(item, ',');
        const size_t len = comma ? size_t(comma - item) : VYN_strlen(item);
        if (IsSoftwareName(item, len)) {
            // Overwriting in place keeps the length and the commas: "software,opengl" becomes
            // "xxxxxxxx,opengl", and the loop can go on from the same comma.
            VYN_memset(item, 'x', len);
        }
        if (!comma) {
            break;
        }
        item = comma + 1;
    }
    return copy;
}

VYN_Renderer *ChooseRenderer(VYN_Window *window)
{
    const char *hint = VYN_GetHint(VYN_HINT_FRAMEBUFFER_ACCELERATION);
    const char *list = nullptr;
    // The hint doubles as a switch and a renderer list. Values starting with 0 or 1, "true",
    // "false" and the software name are switches; other text, such as "opengl", is a list and wins
    // over VYN_HINT_RENDER_DRIVER.
    if (hint && *hint && *hint != '0' && *hint != '1' && VYN_strcasecmp(hint, "true") != 0 &&
        VYN_strcasecmp(hint, "false") != 0 && VYN_strcasecmp(hint, VYN_SOFTWARE_RENDERER) != 0) {
        list = hint;
    } else {
        list = VYN_GetHint(VYN_HINT_RENDER_DRIVER);
    }
    if (list && *list && VYN_strcasecmp(list, VYN_SOFTWARE_RENDERER) != 0) {
        char *filtered = WithoutSoftware(list);
        if (!filtered) {
            return nullptr;
        }
        // A list given by a hint is final: if no renderer can be created from it, the null goes
        // back and the drivers below are not tried.
        VYN_Renderer *renderer = VYN_CreateRenderer(window, filtered);
        VYN_free(filtered);
        return renderer;
    }
    const int n = VYN_GetNumRenderDrivers();
    for (int i = 0; i < n; ++i) {
        const char *name = VYN_GetRenderDriver(i);
        if (name && VYN_strcmp(name, VYN_SOFTWARE_RENDERER) != 0) {
            VYN_Renderer *renderer = VYN_CreateRenderer(window, name);
            if (renderer) {
                return renderer;
            }
        }
    }
    VYN_SetError("No hardware accelerated renderers available");
    return nullptr;
}

bool Usable(VYN_PixelFormat format, bool need_alpha)
{
    return !VYN_ISPIXELFORMAT_FOURCC(format) && !VYN_ISPIXELFORMAT_10BIT(format) &&
           !VYN_ISPIXELFORMAT_FLOAT(format) && !VYN_ISPIXELFORMAT_INDEXED(format) &&
           (!need_alpha || VYN_ISPIXELFORMAT_ALPHA(format));
}

} // namespace

bool VYN_FramebufferRowsToUpdate(const VYN_Rect *rects, int numrects, int h, int *first, int *last)
{
    // Rects come from the application: clamp each band to the buffer, both ends, so no row
    // outside [0, h) is ever read; empty rects cover nothing.
    int lo = h, hi = 0;
    // Builds one band that spans all the rects. For h = 100, a rect at y -10 with height 30 gives
    // 0 to 20 and one at y 90 with height 50 gives 90 to 100, so the result is 0 to 100, with last
    // exclusive.
    for (int i = 0; i < numrects; ++i) {
        const VYN_Rect &rect = rects[i];
        if (rect.w <= 0 || rect.h <= 0) {
            continue;
        }
        // The sum is done in 64 bits, because y plus height near the top of the int range would
        // overflow before the clamp.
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

bool VYN_CreateWindowTexture(VideoDevice *, VYN_Window *window, VYN_PixelFormat *format, void **pixels, int *pitch)
{
    WindowTextureData *data = GetData(window);
    // A second call for the same window keeps the renderer and only rebuilds texture and pixels
    // for the current size.
    if (!data) {
        VYN_Renderer *renderer = ChooseRenderer(window);
        if (!renderer) {
            return false;
        }
        data = static_cast<WindowTextureData *>(VYN_calloc(1, sizeof(WindowTextureData)));
        if (!data) {
            VYN_DestroyRenderer(renderer);
            return false;
        }
        data->renderer = renderer;
        if (!VYN_SetPointerPropertyWithCleanup(VYN_GetWindowProperties(window), TEXTUREDATA_PROP, data, CleanupData,
                                               nullptr)) {
            return false; // the cleanup ran and freed the record and renderer
        }
    }
    VYN_Renderer *renderer = data->renderer;
    const VYN_PixelFormat *formats = static_cast<const VYN_PixelFormat *>(
        VYN_GetPointerProperty(VYN_GetRendererProperties(renderer), VYN_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    if (!formats || !formats[0]) {
        return VYN_SetError("No texture formats available");
    }
    const bool need_alpha = (VYN_GetWindowFlags(window) & VYN_WINDOW_TRANSPARENT) != 0;
    VYN_PixelFormat chosen = formats[0];
    // Takes the first usable format in the renderer's order; the list ends at a zero entry. If
    // none qualifies, the first entry stays chosen.
    for (int i = 0; formats[i]; ++i) {
        if (Usable(formats[i], need_alpha)) {
            chosen = formats[i];
            break;
        }
    }

    // Pointers are cleared as soon as their targets are freed. If a later step fails, the record
    // stays attached to the window, and CleanupData would otherwise free them a second time.
    if (data->texture) {
        VYN_DestroyTexture(data->texture);
        data->texture = nullptr;
    }
    VYN_free(data->pixels);
    data->pixels = nullptr;

    int w = 0, h = 0;
    VYN_GetWindowSizeInPixels(window, &w, &h);
    data->texture = VYN_CreateTexture(renderer, chosen, VYN_TEXTUREACCESS_STREAMING, w, h);
    if (!data->texture) {
        return false;
    }
    VYN_SetTextureBlendMode(data->texture, VYN_BLENDMODE_NONE);
    data->bytes_per_pixel = VYN_BYTESPERPIXEL(chosen);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, and (15 + 3) & ~3
    // gives 16.
    data->pitch = (w * data->bytes_per_pixel + 3) & ~3;
    const size_t size = size_t(data->pitch) * size_t(h);
    // A size of 0 asks for 1 byte, so a null result can only mean that the allocation failed.
    data->pixels = VYN_malloc(size ? size : 1);
    if (!data->pixels) {
        return false;
    }
    *format = chosen;
    *pixels = data->pixels;
    *pitch = data->pitch;
    return VYN_SetRenderViewport(renderer, nullptr);
}

bool VYN_UpdateWindowTexture(VideoDevice *, VYN_Window *window, const VYN_Rect *rects, int numrects)
{
    WindowTextureData *data = GetData(window);
    if (!data || !data->texture) {
        return VYN_SetError("No window texture data");
    }
    int first = 0, last = 0;
    if (VYN_FramebufferRowsToUpdate(rects, numrects, data->texture->h, &first, &last)) {
        const VYN_Rect band = { 0, first, data->texture->w, last - first };
        // Skips to the first row of the band: first 20 with a pitch of 2560 starts 51200 bytes in.
        const uint8_t *src = static_cast<const uint8_t *>(data->pixels) + size_t(first) * size_t(data->pitch);
        if (!VYN_UpdateTexture(data->texture, &band, src, data->pitch)) {
            return false;
        }
    } else {
        // No row is touched, so nothing is presented and the call counts as done.
        return true;
    }
    // The whole texture is drawn though only the band was uploaded; the other rows still hold
    // earlier uploads.
    if (!VYN_RenderTexture(data->renderer, data->texture, nullptr, nullptr)) {
        return false;
    }
    return VYN_RenderPresent(data->renderer);
}

bool VYN_SetWindowTextureVSync(VideoDevice *, VYN_Window *window, int vsync)
{
    WindowTextureData *data = GetData(window);
    if (!data || !data->renderer) {
        return VYN_SetError("No window texture data");
    }
    return VYN_SetRenderVSync(data->renderer, vsync);
}

bool VYN_GetWindowTextureVSync(VideoDevice *, VYN_Window *window, int *vsync)
{
    WindowTextureData *data = GetData(window);
    if (!data || !data->renderer) {
        return VYN_SetError("No window texture data");
    }
    return VYN_GetRenderVSync(data->renderer, vsync);
}

void VYN_DestroyWindowTexture(VideoDevice *, VYN_Window *window)
{
    if (window->props) {
        VYN_ClearProperty(window->props, TEXTUREDATA_PROP); // the cleanup frees everything
    }
}

// The software backend: creation, output surface, textures, palettes, read-back, present.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"
#include "render/software/render_sw_driver.h"
#include "render/software/render_sw_internal.h"
#include "video/video_internal.h"

using namespace vyn::pix;

namespace {

// Draws with the CPU into ordinary surfaces, either a window's framebuffer or one supplied by the
// caller. SW_CreateRendererForSurface fills the renderer's function table, and the window variant
// gets the window surface first and then goes through it. Two pointers carry the state:
// data->surface is the current target, and data->window is the default output to return to after
// drawing into a texture. Either may be null after a window resize, so code that needs pixels goes
// through SW_ActivateRenderer, which fetches the framebuffer again. Textures and palettes keep
// their surface or palette object in their internal field.
SW_RenderData *Data(VYN_Renderer *renderer) { return static_cast<SW_RenderData *>(renderer->internal); }

// Valid between SW_CreateTexture, which stores the surface, and SW_DestroyTexture, which clears
// it.
VYN_Surface *TextureSurface(VYN_Texture *texture) { return static_cast<VYN_Surface *>(texture->internal); }

void SW_WindowEvent(VYN_Renderer *renderer, const VYN_WindowEvent *event)
{
    SW_RenderData *data = Data(renderer);
    if (event->type == VYN_EVENT_WINDOW_PIXEL_SIZE_CHANGED) {
        // The framebuffer is re-created at the new size: fetch it again on next use.
        if (data->surface == data->window) data->surface = nullptr;
        // Cleared after the comparison above, which needs the old pointer. If a texture is the
        // current target, it stays selected and only the default output is forgotten.
        data->window = nullptr;
    }
}

// Reports the current target, so the size is the texture's while one is being drawn into. After a
// resize has dropped the surface, the window is asked for its pixel size instead, without creating
// a framebuffer. An error remains only when there is neither a surface nor a window.
bool SW_GetOutputSize(VYN_Renderer *renderer, int *w, int *h)
{
    SW_RenderData *data = Data(renderer);
    if (data->surface) {
        if (w) *w = data->surface->w;
        if (h) *h = data->surface->h;
        return true;
    }
    if (renderer->window) {
        VYN_GetWindowSizeInPixels(renderer->window, w, h);
        return true;
    }
    return VYN_SetError("Software renderer doesn't have an output surface");
}

bool SW_CreateTexture(VYN_Renderer *, VYN_Texture *texture, VYN_PropertiesID)
{
    VYN_Surface *surface = VYN_CreateSurface(texture->w, texture->h, texture->format);
    if (!surface) return VYN_SetError("Can't create surface");
    VYN_SetSurfaceColorspace(surface, texture->colorspace);
    // The texture's color, alpha and blend mode are copied to the surface at creation, with the
    // color channels converted to bytes.
    VYN_SetSurfaceColorMod(surface, SW_ColorByte(texture->color.r), SW_ColorByte(texture->color.g),
                           SW_ColorByte(texture->color.b));
    VYN_SetSurfaceAlphaMod(surface, SW_ColorByte(texture->color.a));
    VYN_SetSurfaceBlendMode(surface, texture->blendMode);
    if (IsIndexed(texture->format)) {
        // One entry for each value a pixel can hold: 8 bits give 1 << 8 = 256 colors.
        VYN_Palette *palette = VYN_CreatePalette(1 << Bits(texture->format));
        if (!palette) {
            VYN_DestroySurface(surface);
            return VYN_SetError("Can't create palette");
        }
        VYN_SetSurfacePalette(surface, palette);
        VYN_DestroyPalette(palette); // the surface holds its own reference
    }
    // Static textures never change after upload: run-length encoding speeds up their blits.
    if (texture->access == VYN_TEXTUREACCESS_STATIC) VYN_SetSurfaceRLE(surface, true);
    // Stored last, so a failure above leaves the texture without a pointer to a destroyed surface.
    texture->internal = surface;
    return true;
}

// The size is fixed at 256 entries, whatever number of colors is uploaded later. SW_UpdatePalette
// cuts longer uploads to fit.
bool SW_CreatePalette(VYN_Renderer *, RenderPalette *palette)
{
    VYN_Palette *surface_palette = VYN_CreatePalette(256);
    if (!surface_palette) return false;
    palette->internal = surface_palette;
    return true;
}

bool SW_UpdatePalette(VYN_Renderer *, RenderPalette *palette, int ncolors, const VYN_Color *colors)
{
    VYN_Palette *surface_palette = static_cast<VYN_Palette *>(palette->internal);
    // Colors are written from entry 0. An upload of 300 colors is cut to 256, and a shorter one
    // leaves the remaining entries unchanged.
    return VYN_SetPaletteColors(surface_palette, colors, 0, VYN_min(ncolors, surface_palette->ncolors));
}

void SW_DestroyPalette(VYN_Renderer *, RenderPalette *palette)
{
    VYN_DestroyPalette(static_cast<VYN_Palette *>(palette->internal));
    palette->internal = nullptr;
}

// The surface is given the renderer palette's own object, not one made for this texture. A texture
// without a palette resource passes null on.
bool SW_ChangeTexturePalette(VYN_Renderer *, VYN_Texture *texture)
{
    VYN_Palette *palette = texture->palette_resource ? static_cast<VYN_Palette *>(texture->palette_resource->internal)
                                                     : nullptr;
    return VYN_SetSurfacePalette(TextureSurface(texture), palette);
}

// The source pointer already stands at the rectangle's first pixel, so only the destination is
// offset by x and y. The rectangle is not clipped here and must lie inside the texture.
bool SW_UpdateTexture(VYN_Renderer *, VYN_Texture *texture, const VYN_Rect *rect, const void *pixels, int pitch)
{
    VYN_Surface *surface = TextureSurface(texture);
    const bool must_lock = VYN_MUSTLOCK(surface);
    if (must_lock && !VYN_LockSurface(surface)) return false;
    const int bpp = BytesPerPixel(texture->format);
    const size_t length = (size_t)rect->w * (size_t)bpp;
    const uint8_t *src = static_cast<const uint8_t *>(pixels);
    // Computed after the lock, because the pixel pointer may only be relied on while a surface
    // that needs locking is locked. With a pitch of 64 and 4 bytes per pixel, x = 3 and y = 2
    // start at byte 2 * 64 + 12 = 140. The casts widen the product before multiplying.
    uint8_t *dst = static_cast<uint8_t *>(surface->pixels) + (ptrdiff_t)rect->y * surface->pitch +
                   (ptrdiff_t)rect->x * bpp;
    for (int row = 0; row < rect->h; ++row, src += pitch, dst += surface->pitch) VYN_memcpy(dst, src, length);
    if (must_lock) VYN_UnlockSurface(surface);
    return true;
}

// Hands out a pointer into the surface itself, with no staging copy. The caller must step by the
// returned pitch, which spans a full texture row and not just the rectangle.
bool SW_LockTexture(VYN_Renderer *, VYN_Texture *texture, const VYN_Rect *rect, void **pixels, int *pitch)
{
    VYN_Surface *surface = TextureSurface(texture);
    *pixels = static_cast<uint8_t *>(surface->pixels) + (ptrdiff_t)rect->y * surface->pitch +
              (ptrdiff_t)rect->x * BytesPerPixel(texture->format);
    *pitch = surface->pitch;
    return true;
}

// Writes through the locked pointer are already in the surface, so there is nothing to upload.
void SW_UnlockTexture(VYN_Renderer *, VYN_Texture *) {}

// Returning to the default output may store null if the window was resized meanwhile. The next
// SW_ActivateRenderer call then gets the new framebuffer.
bool SW_SetRenderTarget(VYN_Renderer *renderer, VYN_Texture *texture)
{
    SW_RenderData *data = Data(renderer);
    data->surface = texture ? TextureSurface(texture) : data->window;
    return true;
}

// Returns a new surface that the caller must destroy, or null with an error set. It reads from the
// current target, which may be a texture.
VYN_Surface *SW_RenderReadPixels(VYN_Renderer *renderer, const VYN_Rect *rect)
{
    VYN_Surface *surface = SW_ActivateRenderer(renderer);
    if (!surface) return nullptr;
    // The rectangle must fit completely and is not clipped: on a surface 100 wide, x = 90 with w =
    // 11 ends at 101 and is refused.
    if (rect->x < 0 || rect->y < 0 || rect->w < 0 || rect->h < 0 || rect->x + rect->w > surface->w ||
        rect->y + rect->h > surface->h) {
        VYN_SetError("Tried to read outside of surface bounds");
        return nullptr;
    }
    VYN_Surface *copy = VYN_CreateSurface(rect->w, rect->h, surface->format);
    if (!copy) return nullptr;
    VYN_SetSurfaceColorspace(copy, VYN_COLORSPACE_SRGB);
    // Indexed pixels are copied as bare indices, so the copy needs the same palette to show the
    // same colors.
    if (IsIndexed(surface->format)) VYN_SetSurfacePalette(copy, VYN_GetSurfacePalette(surface));
    const bool must_lock = VYN_MUSTLOCK(surface);
    if (must_lock && !VYN_LockSurface(surface)) {
        VYN_DestroySurface(copy);
        return nullptr;
    }
    const int bpp = BytesPerPixel(surface->format);
    const uint8_t *src = static_cast<const uint8_t *>(surface->pixels) + (ptrdiff_t)rect->y * surface->pitch +
                         (ptrdiff_t)rect->x * bpp;
    uint8_t *dst = static_cast<uint8_t *>(copy->pixels);
    // Rows are copied one at a time because the copy is usually narrower than the source and has
    // its own pitch.
    for (int row = 0; row < rect->h; ++row, src += surface->pitch, dst += copy->pitch) {
        VYN_memcpy(dst, src, (size_t)rect->w * bpp);
    }
    if (must_lock) VYN_UnlockSurface(surface);
    return copy;
}

// A renderer made for a plain surface has no window, and its drawing is already in the caller's
// surface, so presenting succeeds with nothing to do.
bool SW_RenderPresent(VYN_Renderer *renderer)
{
    if (!renderer->window) return true;
    return VYN_UpdateWindowSurface(renderer->window);
}

void SW_DestroyTexture(VYN_Renderer *, VYN_Texture *texture)
{
    VYN_DestroySurface(TextureSurface(texture));
    texture->internal = nullptr;
}

// Only a window's framebuffer is released here. A surface passed in by the caller is left alone,
// since the renderer merely points at it.
void SW_DestroyRenderer(VYN_Renderer *renderer)
{
    if (renderer->window) VYN_DestroyWindowSurface(renderer->window);
    VYN_free(renderer->internal);
    renderer->internal = nullptr;
}

void SW_InvalidateCachedState(VYN_Renderer *) {}

// Serves both the viewport and the draw color slot. It adds no data of its own to the command and
// just reports success.
bool SW_QueueSetViewportOrColor(VYN_Renderer *, RenderCommand *) { return true; }

// The 8888 partner of an output format, or the pair of further formats it offers.
void AddFormatsFor(VYN_Renderer *renderer, VYN_PixelFormat format)
{
    auto add = [&](VYN_PixelFormat f) { VYN_AddSupportedTextureFormat(renderer, f); };
    switch (format) {
    // The 4444 and 1555 formats offer three more: their twin with or without alpha, then both 8888
    // formats in the same channel order. Each case returns, so the fallback pair at the end is not
    // added as well.
    case VYN_PIXELFORMAT_XRGB4444: add(VYN_PIXELFORMAT_ARGB4444); add(VYN_PIXELFORMAT_XRGB8888); add(VYN_PIXELFORMAT_ARGB8888); return;
    case VYN_PIXELFORMAT_ARGB4444: add(VYN_PIXELFORMAT_XRGB4444); add(VYN_PIXELFORMAT_XRGB8888); add(VYN_PIXELFORMAT_ARGB8888); return;
    case VYN_PIXELFORMAT_XRGB1555: add(VYN_PIXELFORMAT_ARGB1555); add(VYN_PIXELFORMAT_XRGB8888); add(VYN_PIXELFORMAT_ARGB8888); return;
    case VYN_PIXELFORMAT_ARGB1555: add(VYN_PIXELFORMAT_XRGB1555); add(VYN_PIXELFORMAT_XRGB8888); add(VYN_PIXELFORMAT_ARGB8888); return;
    case VYN_PIXELFORMAT_XBGR4444: add(VYN_PIXELFORMAT_ABGR4444); add(VYN_PIXELFORMAT_XBGR8888); add(VYN_PIXELFORMAT_ABGR8888); return;
    case VYN_PIXELFORMAT_ABGR4444: add(VYN_PIXELFORMAT_XBGR4444); add(VYN_PIXELFORMAT_XBGR8888); add(VYN_PIXELFORMAT_ABGR8888); return;
    case VYN_PIXELFORMAT_XBGR1555: add(VYN_PIXELFORMAT_ABGR1555); add(VYN_PIXELFORMAT_XBGR8888); add(VYN_PIXELFORMAT_ABGR8888); return;
    case VYN_PIXELFORMAT_ABGR1555: add(VYN_PIXELFORMAT_XBGR1555); add(VYN_PIXELFORMAT_XBGR8888); add(VYN_PIXELFORMAT_ABGR8888); return;
    case VYN_PIXELFORMAT_XRGB8888: add(VYN_PIXELFORMAT_ARGB8888); return;
    case VYN_PIXELFORMAT_ARGB8888: add(VYN_PIXELFORMAT_XRGB8888); return;
    case VYN_PIXELFORMAT_RGBX8888: add(VYN_PIXELFORMAT_RGBA8888); return;
    case VYN_PIXELFORMAT_RGBA8888: add(VYN_PIXELFORMAT_RGBX8888); return;
    case VYN_PIXELFORMAT_XBGR8888: add(VYN_PIXELFORMAT_ABGR8888); return;
    case VYN_PIXELFORMAT_ABGR8888: add(VYN_PIXELFORMAT_XBGR8888); return;
    case VYN_PIXELFORMAT_BGRX8888: add(VYN_PIXELFORMAT_BGRA8888); return;
    case VYN_PIXELFORMAT_BGRA8888: add(VYN_PIXELFORMAT_BGRX8888); return;
    default: break;
    }
    // Other packed formats are matched by channel order alone, so their textures get 8888 formats
    // with the channels in the same places. An order not listed here falls through to the final
    // pair.
    if (IsPacked(format)) {
        switch (Order(format)) {
        case VYN_PACKEDORDER_RGBX:
        case VYN_PACKEDORDER_RGBA: add(VYN_PIXELFORMAT_RGBX8888); add(VYN_PIXELFORMAT_RGBA8888); return;
        case VYN_PACKEDORDER_XBGR:
        case VYN_PACKEDORDER_ABGR: add(VYN_PIXELFORMAT_XBGR8888); add(VYN_PIXELFORMAT_ABGR8888); return;
        case VYN_PACKEDORDER_BGRX:
        case VYN_PACKEDORDER_BGRA: add(VYN_PIXELFORMAT_BGRX8888); add(VYN_PIXELFORMAT_BGRA8888); return;
        default: break;
        }
    }
    // Reached by formats that are not packed, such as INDEX8, and by packed orders without a case
    // above.
    add(VYN_PIXELFORMAT_XRGB8888);
    add(VYN_PIXELFORMAT_ARGB8888);
}

bool SW_CreateRendererForWindow(VYN_Renderer *renderer, VYN_Window *window, VYN_PropertiesID props)
{
    // The window surface reads the vsync hint while it is made; the creation property stands
    // in for an unset hint only for that moment.
    const char *hint = VYN_GetHint(VYN_HINT_RENDER_VSYNC);
    const bool no_hint = !hint || !*hint;
    if (no_hint) {
        const bool vsync = VYN_GetNumberProperty(props, VYN_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, 0) != 0;
        VYN_SetHint(VYN_HINT_RENDER_VSYNC, vsync ? "1" : "0");
    }
    VYN_Surface *surface = VYN_GetWindowSurface(window);
    // Done before the result is tested, so the temporary value does not outlive a failed call
    // either.
    if (no_hint) VYN_SetHint(VYN_HINT_RENDER_VSYNC, "");
    if (!surface) return false;
    if (!SW_CreateRendererForSurface(renderer, surface, props)) {
        // The framebuffer was obtained above and no renderer will exist to release it later, so it
        // is given back here.
        VYN_DestroyWindowSurface(window);
        return false;
    }
    // This field is what tells a window renderer from a surface renderer when activating,
    // presenting and destroying, and it is set only once creation has succeeded.
    renderer->window = window;
    return true;
}

} // namespace

const RenderDriver SW_RenderDriver = { SW_CreateRendererForWindow, "software" };

// Call this before touching output pixels. The framebuffer is fetched when no target is set, or
// when the target is the window's surface and the window has marked it invalid. A texture target
// is returned as it is, even if the framebuffer behind it is out of date. If fetching fails the
// result is null, and the next call tries again.
VYN_Surface *SW_ActivateRenderer(VYN_Renderer *renderer)
{
    SW_RenderData *data = Data(renderer);
    VYN_Window *window = renderer->window;
    if (window && (!data->surface || (data->surface == data->window && !window->surface_valid))) {
        VYN_Surface *surface = VYN_GetWindowSurface(window);
        // Must be evaluated before data->window is replaced, since it compares against the old
        // pointer.
        const bool on_window = !data->surface || data->surface == data->window;
        data->window = surface;
        if (on_window) data->surface = surface;
    }
    return data->surface;
}

// Also used for windows, with the framebuffer as the surface. The checks run before the
// allocation, so their early returns have nothing to free.
bool SW_CreateRendererForSurface(VYN_Renderer *renderer, VYN_Surface *surface, VYN_PropertiesID props)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    const uint32_t format = surface->format;
    // Accepts 8 to 32 bits per pixel: a 16-bit format passes, while 4-bit indexed and 64-bit
    // formats are refused, as are FourCC formats such as YUV.
    if (IsFourCC(format) || Bits(format) < 8 || Bits(format) > 32) return VYN_SetError("Unsupported surface format");
    if (!VYN_SetupRendererColorspace(renderer, props)) return false;
    // The setup call above fills in this field from the properties, so it can only be tested
    // afterwards.
    if (renderer->output_colorspace != VYN_COLORSPACE_SRGB) return VYN_SetError("Unsupported output colorspace");

    SW_RenderData *data = static_cast<SW_RenderData *>(VYN_calloc(1, sizeof(SW_RenderData)));
    if (!data) return false;
    data->surface = surface;
    // Both pointers start on the same surface, so selecting a null render target later leads back
    // to it.
    data->window = surface;

    renderer->WindowEvent = SW_WindowEvent;
    renderer->GetOutputSize = SW_GetOutputSize;
    renderer->CreateTexture = SW_CreateTexture;
    renderer->QueueSetViewport = SW_QueueSetViewportOrColor;
    renderer->QueueSetDrawColor = SW_QueueSetViewportOrColor;
    renderer->QueueDrawPoints = SW_QueueDrawPoints;
    // Lines are queued by the same function as points.
    renderer->QueueDrawLines = SW_QueueDrawPoints; // same payload
    renderer->QueueFillRects = SW_QueueFillRects;
    renderer->QueueCopy = SW_QueueCopy;
    renderer->QueueCopyEx = SW_QueueCopyEx;
    renderer->QueueGeometry = SW_QueueGeometry;
    renderer->InvalidateCachedState = SW_InvalidateCachedState;
    renderer->RunCommandQueue = SW_RunCommandQueue;
    renderer->CreatePalette = SW_CreatePalette;
    renderer->UpdatePalette = SW_UpdatePalette;
    renderer->DestroyPalette = SW_DestroyPalette;
    renderer->ChangeTexturePalette = SW_ChangeTexturePalette;
    renderer->UpdateTexture = SW_UpdateTexture;
    renderer->LockTexture = SW_LockTexture;
    renderer->UnlockTexture = SW_UnlockTexture;
    renderer->SetRenderTarget = SW_SetRenderTarget;
    renderer->RenderReadPixels = SW_RenderReadPixels;
    renderer->RenderPresent = SW_RenderPresent;
    renderer->DestroyTexture = SW_DestroyTexture;
    renderer->DestroyRenderer = SW_DestroyRenderer;
    renderer->internal = data;
    renderer->software = true;
    renderer->name = SW_RenderDriver.name;

    VYN_AddSupportedTextureFormat(renderer, surface->format);
    AddFormatsFor(renderer, surface->format);
    // Paletted textures are offered whatever the output format is.
    VYN_AddSupportedTextureFormat(renderer, VYN_PIXELFORMAT_INDEX8);
    return true;
}

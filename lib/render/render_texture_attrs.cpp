// Texture attributes: properties, modulation, blend and scale modes, palettes, draw preparation.
#include "VYN_internal.h"

#include <math.h>

#include "render/render_core_private.h"

namespace {

// Manages per-texture state and gets textures ready for drawing. Modulation, blend and scale
// setters write to a wrapper and its native counterpart alike, while getters read just the texture
// they are given. Backend palettes are shared between textures through a reference-counted table
// on the renderer, keyed by the VYN_Palette pointer. Edits to a palette's colours are not pushed
// at once: VYN_PrepareTextureDraw compares version numbers at draw time, refreshes what is stale
// and returns the texture to draw with.
uint8_t ToByte(float v)
{
    return uint8_t(roundf(VYN_clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Returns the shared backend palette for this VYN_Palette, creating it on first use. Two textures
// using one palette get the same object, with refcount 1 after the first call and 2 after the
// second. Each successful call needs a matching ReleaseRenderPalette.
RenderPalette *AcquireRenderPalette(VYN_Renderer *renderer, VYN_Palette *palette)
{
    const void *found = nullptr;
    if (HashTable_Find(renderer->palettes, palette, &found)) {
        RenderPalette *shared = static_cast<RenderPalette *>(const_cast<void *>(found));
        ++shared->refcount;
        return shared;
    }
    auto *shared = static_cast<RenderPalette *>(VYN_calloc(1, sizeof(RenderPalette)));
    if (!shared) {
        return nullptr;
    }
    shared->refcount = 1;
    if (renderer->CreatePalette && !renderer->CreatePalette(renderer, shared)) {
        VYN_free(shared);
        return nullptr;
    }
    // If the table can't take the entry, creation is undone in reverse: the backend part goes
    // first, while the struct it belongs to still exists.
    if (!HashTable_Insert(renderer->palettes, palette, shared, false)) {
        if (renderer->DestroyPalette) {
            renderer->DestroyPalette(renderer, shared);
        }
        VYN_free(shared);
        return nullptr;
    }
    return shared;
}

void ReleaseRenderPalette(VYN_Renderer *renderer, VYN_Palette *palette, RenderPalette *shared)
{
    // Only the last user tears the palette down; going from 2 to 1 stops here.
    if (--shared->refcount > 0) {
        return;
    }
    // Queued draws may still refer to this palette, so they are flushed before the backend object
    // goes away. The table entry is removed before the memory is freed, so a later lookup can't
    // return a dangling pointer.
    FlushRenderCommandsIfPaletteNeeded(renderer, shared);
    if (renderer->DestroyPalette) {
        renderer->DestroyPalette(renderer, shared);
    }
    HashTable_Remove(renderer->palettes, palette);
    VYN_free(shared);
}

bool VYNCALL FreeLeftoverPalette(void *userdata, const VYN_HashTable *, const void *, const void *value)
{
    VYN_Renderer *renderer = static_cast<VYN_Renderer *>(userdata);
    RenderPalette *shared = static_cast<RenderPalette *>(const_cast<void *>(value));
    if (renderer->DestroyPalette) {
        renderer->DestroyPalette(renderer, shared);
    }
    VYN_free(shared);
    return true;
}

bool SetPaletteOn(VYN_Texture *texture, VYN_Palette *palette)
{
    VYN_Renderer *renderer = texture->renderer;
    if (!VYN_ISPIXELFORMAT_INDEXED(texture->format)) {
        return VYN_SetError("Texture isn't palettized format");
    }
    // An index of n bits can address 1 << n colours, so an 8-bit texture takes up to 256 entries
    // and a 4-bit one up to 16. Smaller palettes are accepted.
    if (palette && palette->ncolors > (1 << VYN_BITSPERPIXEL(texture->format))) {
        return VYN_SetError("Palette doesn't match surface format");
    }
    // Re-setting the same palette does nothing, even if its colours were edited; the version check
    // at draw time picks those up.
    if (palette == texture->palette) {
        return true;
    }
    // Draws already queued must still see the old palette.
    if (!FlushRenderCommandsIfTextureNeeded(texture)) {
        return false;
    }
    // Only a texture without a native counterpart owns a backend palette. A wrapper instead keeps
    // its indices in palette_surface and has them expanded at draw time.
    const bool native_indexed = !texture->native;
    if (texture->palette) {
        // The backend palette is looked up by the palette's address, so it is released while the
        // texture still holds its reference to that palette. VYN_DestroyPalette then gives the
        // reference up.
        if (native_indexed && texture->palette_resource) {
            ReleaseRenderPalette(renderer, texture->palette, texture->palette_resource);
            texture->palette_resource = nullptr;
        }
        VYN_DestroyPalette(texture->palette);
        texture->palette = nullptr;
    }
    if (palette) {
        if (native_indexed) {
            RenderPalette *shared = AcquireRenderPalette(renderer, palette);
            // The old palette is already detached by now, so on failure the texture ends up with
            // none, and the backend is told about that state.
            if (!shared) {
                if (renderer->ChangeTexturePalette) {
                    renderer->ChangeTexturePalette(renderer, texture);
                }
                return false;
            }
            texture->palette_resource = shared;
        }
        // The texture takes its own reference, so a caller may drop its handle straight after, as
        // VYN_CreateTextureFromSurface does with its copy.
        ++palette->refcount;
        texture->palette = palette;
    }
    // Runs after the palette fields are updated, so the backend sees the final state, including a
    // null palette.
    if (native_indexed && renderer->ChangeTexturePalette) {
        renderer->ChangeTexturePalette(renderer, texture);
    }
    if (texture->palette_surface) {
        VYN_SetSurfacePalette(texture->palette_surface, palette);
    }
    // Forgets which version was last expanded. Otherwise a new palette at version 3 would look
    // already converted if the old one had been at version 3 as well.
    texture->palette_version = 0;
    return true;
}

} // namespace

bool VYN_CheckTexture(VYN_Texture *texture)
{
    if (!VYN_ObjectValid(texture, VYN_OBJECT_TEXTURE)) {
        return VYN_SetInvalidParamError("texture");
    }
    return true;
}

// Frees every shared palette whatever its reference count, and leaves the table entries in place.
// It therefore belongs to renderer teardown: no palette may be looked up or released afterwards.
void RenderDestroyPalettes(VYN_Renderer *renderer)
{
    HashTable_Iterate(renderer->palettes, FreeLeftoverPalette, renderer);
}

VYN_PropertiesID VYN_GetTextureProperties(VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return 0;
    }
    return texture->props;
}

VYN_Renderer *VYN_GetRendererFromTexture(VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return nullptr;
    }
    return texture->renderer;
}

bool VYN_GetTextureSize(VYN_Texture *texture, float *w, float *h)
{
    if (w) {
        *w = 0;
    }
    if (h) {
        *h = 0;
    }
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (w) {
        *w = float(texture->w);
    }
    if (h) {
        *h = float(texture->h);
    }
    return true;
}

bool VYN_SetTextureColorMod(VYN_Texture *texture, uint8_t r, uint8_t g, uint8_t b)
{
    return VYN_SetTextureColorModFloat(texture, r / 255.0f, g / 255.0f, b / 255.0f);
}

bool VYN_SetTextureColorModFloat(VYN_Texture *texture, float r, float g, float b)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    // Starts at the texture itself and then follows native, so the values also reach the texture
    // that VYN_PrepareTextureDraw returns.
    for (VYN_Texture *t = texture; t; t = t->native) {
        t->color.r = r;
        t->color.g = g;
        t->color.b = b;
    }
    return true;
}

bool VYN_GetTextureColorMod(VYN_Texture *texture, uint8_t *r, uint8_t *g, uint8_t *b)
{
    float fr = 1.0f, fg = 1.0f, fb = 1.0f;
    const bool ok = VYN_GetTextureColorModFloat(texture, &fr, &fg, &fb);
    // A failed call reports 255, which is neutral modulation, rather than 0, which would mean
    // black.
    if (r) {
        *r = ok ? ToByte(fr) : 255;
    }
    if (g) {
        *g = ok ? ToByte(fg) : 255;
    }
    if (b) {
        *b = ok ? ToByte(fb) : 255;
    }
    return ok;
}

bool VYN_GetTextureColorModFloat(VYN_Texture *texture, float *r, float *g, float *b)
{
    VYN_FColor color = { 1.0f, 1.0f, 1.0f, 1.0f };
    const bool ok = VYN_CheckTexture(texture);
    if (ok) {
        color = texture->color;
    }
    if (r) {
        *r = color.r;
    }
    if (g) {
        *g = color.g;
    }
    if (b) {
        *b = color.b;
    }
    return ok;
}

bool VYN_SetTextureAlphaMod(VYN_Texture *texture, uint8_t alpha)
{
    return VYN_SetTextureAlphaModFloat(texture, alpha / 255.0f);
}

bool VYN_SetTextureAlphaModFloat(VYN_Texture *texture, float alpha)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    // Alpha is written apart from red, green and blue, so setting one kind of modulation keeps the
    // other.
    for (VYN_Texture *t = texture; t; t = t->native) {
        t->color.a = alpha;
    }
    return true;
}

bool VYN_GetTextureAlphaMod(VYN_Texture *texture, uint8_t *alpha)
{
    float fa = 1.0f;
    const bool ok = VYN_GetTextureAlphaModFloat(texture, &fa);
    if (alpha) {
        *alpha = ok ? ToByte(fa) : 255;
    }
    return ok;
}

bool VYN_GetTextureAlphaModFloat(VYN_Texture *texture, float *alpha)
{
    const bool ok = VYN_CheckTexture(texture);
    if (alpha) {
        *alpha = ok ? texture->color.a : 1.0f;
    }
    return ok;
}

bool VYN_SetTextureBlendMode(VYN_Texture *texture, VYN_BlendMode blendMode)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (blendMode == VYN_BLENDMODE_INVALID) {
        return VYN_SetInvalidParamError("blendMode");
    }
    // Support depends on the renderer that owns the texture, by the same rule as for the draw
    // blend mode.
    if (!VYN_IsSupportedBlendMode(texture->renderer, blendMode)) {
        return VYN_SetUnsupportedError();
    }
    for (VYN_Texture *t = texture; t; t = t->native) {
        t->blendMode = blendMode;
    }
    return true;
}

bool VYN_GetTextureBlendMode(VYN_Texture *texture, VYN_BlendMode *blendMode)
{
    if (blendMode) {
        *blendMode = VYN_BLENDMODE_INVALID;
    }
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (blendMode) {
        *blendMode = texture->blendMode;
    }
    return true;
}

bool VYN_SetTextureScaleMode(VYN_Texture *texture, VYN_ScaleMode scaleMode)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (unsigned(scaleMode) > VYN_SCALEMODE_PIXELART) {
        return VYN_SetInvalidParamError("scaleMode");
    }
    for (VYN_Texture *t = texture; t; t = t->native) {
        t->scale_mode = scaleMode;
    }
    return true;
}

bool VYN_GetTextureScaleMode(VYN_Texture *texture, VYN_ScaleMode *scaleMode)
{
    if (scaleMode) {
        *scaleMode = VYN_SCALEMODE_LINEAR;
    }
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (scaleMode) {
        *scaleMode = texture->scale_mode;
    }
    return true;
}

bool VYN_SetTexturePalette(VYN_Texture *texture, VYN_Palette *palette)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (!SetPaletteOn(texture, palette)) {
        return false;
    }
    // The wrapper comes first, which also updates its palette_surface. The native texture gets the
    // palette only if it is indexed itself; otherwise it receives expanded colours at draw time.
    if (texture->native && VYN_ISPIXELFORMAT_INDEXED(texture->native->format)) {
        return SetPaletteOn(texture->native, palette);
    }
    return true;
}

VYN_Palette *VYN_GetTexturePalette(VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return nullptr;
    }
    // This is a borrowed pointer: no reference is added for the caller.
    return texture->palette;
}

// Returns the texture to hand to the backend, which is the native one for a wrapper, or null on
// failure. The argument must already be validated.
VYN_Texture *VYN_PrepareTextureDraw(VYN_Texture *texture)
{
    VYN_Renderer *renderer = texture->renderer;
    if (VYN_ISPIXELFORMAT_INDEXED(texture->format)) {
        VYN_Palette *palette = texture->palette;
        if (!palette) {
            VYN_SetError("Texture doesn't have a palette");
            return nullptr;
        }
        if (texture->native) {
            // The native pixels were expanded with an older palette state, for example version 4
            // when the palette is now at 5, so the whole texture is converted again.
            if (texture->palette_version != palette->version) {
                VYN_Texture *native = texture->native;
                // Draws already queued expect the old pixels, so they are flushed before those are
                // overwritten.
                if (!FlushRenderCommandsIfTextureNeeded(native)) {
                    return nullptr;
                }
                VYN_Surface *surface = nullptr;
                if (!VYN_LockTextureToSurface(native, nullptr, &surface)) {
                    return nullptr;
                }
                // With blending off the blit replaces the native pixels, alpha included, instead
                // of mixing them with the previous contents.
                VYN_SetSurfaceBlendMode(texture->palette_surface, VYN_BLENDMODE_NONE);
                const bool ok = VYN_BlitSurface(texture->palette_surface, nullptr, surface, nullptr);
                VYN_UnlockTexture(native);
                if (!ok) {
                    return nullptr;
                }
                // Recorded only after a successful blit, so a failed conversion is tried again on
                // the next draw.
                texture->palette_version = palette->version;
            }
        } else if (texture->palette_resource) {
            RenderPalette *shared = texture->palette_resource;
            // The version sits on the shared object, so when several textures use one palette,
            // only the first draw after an edit uploads the colours.
            if (shared->version != palette->version) {
                if (!FlushRenderCommandsIfPaletteNeeded(renderer, shared)) {
                    return nullptr;
                }
                if (renderer->UpdatePalette &&
                    !renderer->UpdatePalette(renderer, shared, palette->ncolors, palette->colors)) {
                    return nullptr;
                }
                shared->version = palette->version;
            }
            shared->last_command_generation = renderer->render_command_generation;
        }
    }
    // Both wrapper and native are stamped because the flush checks are made against either:
    // SetPaletteOn passes the texture it changes, while the expansion above passes the native one.
    texture->last_command_generation = renderer->render_command_generation;
    VYN_Texture *native = texture->native ? texture->native : texture;
    native->last_command_generation = renderer->render_command_generation;
    return native;
}

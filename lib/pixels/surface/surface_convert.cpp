// Conversion of surfaces and pixel buffers between formats and colour spaces, duplication
// and scaling of whole surfaces.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"
#include "pixels/yuv/yuv_internal.h"

#include "pixels/blit/blit_kernels.h"
#include "pixels/blit/pixel_util.h"
#include "pixels/format/format_internal.h"
#include "pixels/surface/surface_internal.h"
#include "pixels/surface/surface_ops.h"

using namespace vyn::pix;

namespace {

// The state a conversion or scaling copy temporarily takes from its source.
struct SavedState {
    // The colour key value has no field here because NeutraliseSource leaves it in place and drops
    // only its flag bit. Putting the old flags back is enough to make the key active again.
    uint32_t flags;
    uint8_t r, g, b, a;
};

// Makes the next blit from src a plain copy: no key, no blending, no modulation. The change is
// made on the caller's own surface, so each call must be paired with RestoreSource, also when the
// blit in between fails.
SavedState NeutraliseSource(VYN_Surface *src)
{
    BlitMap *map = Surface_Map(src);
    SavedState saved = { map->info.flags, map->info.r, map->info.g, map->info.b, map->info.a };
    // 255 is the neutral modulation value, so colours and alpha come through unscaled. The
    // source's own modulation is handed to the result as state; applying it here as well would
    // make it count twice.
    map->info.r = map->info.g = map->info.b = map->info.a = 255;
    // Only the RLE bits survive this mask. The key, blend and modulate bits all go at once.
    map->info.flags &= VYN_COPY_RLE_MASK;
    // What the map holds was set up for the old flags, so it has to be dropped after each direct
    // write to info. The other helpers that write info do the same.
    Blit_InvalidateMap(map);
    return saved;
}

// Also drops the map used for the neutral copy, so a later blit from src cannot go on using it.
void RestoreSource(VYN_Surface *src, const SavedState &saved)
{
    BlitMap *map = Surface_Map(src);
    map->info.flags = saved.flags;
    map->info.r = saved.r;
    map->info.g = saved.g;
    map->info.b = saved.b;
    map->info.a = saved.a;
    Blit_InvalidateMap(map);
}

// Writes the state straight into the map instead of through the public setters. The flags come as
// a separate argument because callers filter them first; mod.flags is ignored and only the four
// modulation values are used.
void SetState(VYN_Surface *surface, uint32_t flags, const SavedState &mod)
{
    BlitMap *map = Surface_Map(surface);
    map->info.flags = flags;
    map->info.r = mod.r;
    map->info.g = mod.g;
    map->info.b = mod.b;
    map->info.a = mod.a;
    Blit_InvalidateMap(map);
}

bool PaletteIsEmpty(const VYN_Palette *palette)
{
    // A palette without entries counts as empty. Otherwise the first entry that is not white
    // settles the answer, and alpha is not looked at.
    if (palette->ncolors <= 0) return true;
    for (int i = 0; i < palette->ncolors; ++i) {
        const VYN_Color &c = palette->colors[i];
        if (c.r != 255 || c.g != 255 || c.b != 255) return false;
    }
    return true;
}

// The source palette and a given target palette agree on every source entry.
bool PaletteCovers(const VYN_Palette *src, const VYN_Palette *given)
{
    // This shortcut serves VYN_DuplicateSurface, which passes the surface's own palette as the
    // target.
    if (src == given) return true;
    if (given->ncolors < src->ncolors) return false;
    // Alpha is compared too, and extra entries in the given palette do no harm. If a 16-entry
    // source matches the first 16 of 256 given entries, each index keeps its colour, and so a key
    // index can be reused as it is.
    return VYN_memcmp(src->colors, given->colors, (size_t)src->ncolors * sizeof(VYN_Color)) == 0;
}

// A surface that must be locked may have null pixels until the lock is taken, so a null pointer
// alone does not prove that there is nothing to copy.
bool NeedsPixels(VYN_Surface *src) { return src->pixels || VYN_MUSTLOCK(src); }

// A source without pixel memory gets a result without it as well: null pixels and pitch 0, with
// only size and format set. Callers therefore test convert->pixels before they write.
VYN_Surface *NewLike(VYN_Surface *src, int w, int h, VYN_PixelFormat format)
{
    if (NeedsPixels(src)) return VYN_CreateSurface(w, h, format);
    return VYN_CreateSurfaceFrom(w, h, format, nullptr, 0);
}

// Key value of `src` in the converted format: a 1x1 surface converted the same way.
bool ConvertKey(VYN_Surface *src, uint32_t key, VYN_PixelFormat format, VYN_Palette *palette,
                VYN_Colorspace colorspace, uint32_t *out)
{
    // The 1x1 surface is given no colour key of its own, so the conversion below cannot come back
    // into ConvertKey and the recursion ends after one level.
    VYN_Surface *one = VYN_CreateSurface(1, 1, src->format);
    if (!one) return false;
    VYN_Palette *pal = Surface_Internal(src)->palette;
    // Palette and colour space must match the source, or the key would convert to a different
    // value than the source pixels that carry it.
    if (pal) VYN_SetSurfacePalette(one, pal);
    VYN_SetSurfaceColorspace(one, Surface_Internal(src)->colorspace);
    VYN_SetSurfaceBlendMode(one, VYN_BLENDMODE_NONE);
    Store(static_cast<uint8_t *>(one->pixels), VYN_max(1, (int)Surface_Internal(one)->fmt->bytes_per_pixel), key);
    VYN_Surface *conv = VYN_ConvertSurfaceAndColorspace(one, format, palette, colorspace, 0);
    // Released before conv is tested, so the success and failure paths both free it.
    VYN_DestroySurface(one);
    if (!conv) return false;
    *out = Load(static_cast<uint8_t *>(conv->pixels), Surface_Internal(conv)->fmt->bytes_per_pixel);
    VYN_DestroySurface(conv);
    return true;
}

// Every pixel equal to the key (alpha bits aside) becomes the key with alpha 0.
void KeyToAlpha(VYN_Surface *surface, uint32_t key)
{
    // Works in place on a surface that has already been converted. The key must therefore be the
    // converted value from ConvertKey, not the source's.
    const VYN_PixelFormatDetails *fmt = Surface_Internal(surface)->fmt;
    const int bpp = fmt->bytes_per_pixel;
    const uint32_t rgb = ~fmt->Amask;
    // With Amask 0xFF000000 and key 0xFFFF00FF the target is 0x00FF00FF. A pixel 0x80FF00FF also
    // matches once its alpha is masked off, and is stored as 0x00FF00FF, which is fully
    // transparent.
    const uint32_t target = key & rgb;
    for (int y = 0; y < surface->h; ++y) {
        uint8_t *row = static_cast<uint8_t *>(surface->pixels) + (ptrdiff_t)y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            uint8_t *p = row + x * bpp;
            if ((Load(p, bpp) & rgb) == target) Store(p, bpp, target);
        }
    }
}

} // namespace

// The source is changed for a while during the copy (blit state, perhaps palette alphas) and put
// back before the result is finished. From the creation of convert onwards, failures only clear ok
// and run on to the shared cleanup at the end, which keeps those restores on every path.
VYN_Surface *VYN_ConvertSurfaceAndColorspace(VYN_Surface *surface, VYN_PixelFormat format, VYN_Palette *palette,
                                             VYN_Colorspace colorspace, VYN_PropertiesID props)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    if (format == VYN_PIXELFORMAT_UNKNOWN) {
        VYN_SetInvalidParamError("format");
        return nullptr;
    }
    // An all-white palette counts as "not filled in" (so a genuinely white palette is refused too).
    if (palette && PaletteIsEmpty(palette)) {
        VYN_SetError("Empty destination palette");
        return nullptr;
    }
    SurfaceInternal *sin = Surface_Internal(surface);
    VYN_Palette *temp_palette = nullptr;
    // An indexed target needs a palette even when the caller gives none. The size follows from the
    // depth: 8 bits give 1 << 8 = 256 entries, which is the one size filled with RGB332 colours.
    if (IsIndexed(format) && !palette) {
        temp_palette = VYN_CreatePalette(1 << Bits(format));
        if (!temp_palette) return nullptr;
        if (temp_palette->ncolors == 256) VYN_FillPaletteRGB332(temp_palette);
    }
    VYN_Palette *target_palette = palette ? palette : temp_palette;

    VYN_Surface *convert = NewLike(surface, surface->w, surface->h, format);
    bool ok = convert != nullptr;
    // The palette has to be in place before any pixels are copied, since the blit matches colours
    // against it.
    if (ok && IsIndexed(format)) ok = VYN_SetSurfacePalette(convert, target_palette);
    if (ok) {
        // An unknown colour space means "keep the source's". This is written before the copy
        // because both the blit and the FourCC path depend on it.
        Surface_Internal(convert)->colorspace = colorspace != VYN_COLORSPACE_UNKNOWN ? colorspace : sin->colorspace;
    }

    const bool target_alpha = HasAlpha(format);
    if (ok && !IsFourCC(format)) {
        if (IsFourCC(surface->format)) {
            // With no pixels on either side there is nothing to convert, and ok stays true: the
            // result is an empty surface of the new format.
            if (surface->pixels && convert->pixels) {
                ok = VYN_ConvertPixelsAndColorspace(surface->w, surface->h, surface->format, sin->colorspace,
                                                    sin->props, surface->pixels, surface->pitch, format,
                                                    Surface_Internal(convert)->colorspace, props, convert->pixels,
                                                    convert->pitch);
            }
        } else {
            // sinfo is a reference into the live map, so the key flag must be read before
            // NeutraliseSource clears it. Read afterwards, keyed would always be false.
            const BlitInfo &sinfo = sin->map.info;
            const bool keyed = (sinfo.flags & VYN_COPY_COLORKEY) != 0;
            const uint32_t key = sinfo.colorkey;
            const SavedState saved = NeutraliseSource(surface);

            // Palette alpha adjustments for the copy, undone below.
            VYN_Palette *spal = sin->palette;
            bool restore_alpha_255 = false;
            int key_entry = -1;
            uint8_t key_alpha = 0;
            if (spal && target_alpha) {
                bool opaque = false, has_alpha = false;
                VYN_DetectPalette(spal, &opaque, &has_alpha);
                // Makes a palette's colours opaque for the copy, so they do not arrive transparent
                // in a target with alpha. The undo below writes 0 into every entry, so this relies
                // on VYN_DetectPalette giving this pair of answers only for palettes whose alphas
                // are all 0.
                if (opaque && !has_alpha) {
                    for (int i = 0; i < spal->ncolors; ++i) spal->colors[i].a = 255;
                    restore_alpha_255 = true;
                }
            }
            // Without a given palette, the key of an indexed source can be expressed as one
            // transparent entry, and the blit then writes the transparent pixels itself. The
            // bounds test is needed because a key may lie beyond the palette's last entry.
            if (keyed && !palette && spal && key < (uint32_t)spal->ncolors) {
                key_entry = (int)key;
                key_alpha = spal->colors[key_entry].a;
                spal->colors[key_entry].a = 0;
            }
            if (NeedsPixels(surface) && convert->pixels) {
                VYN_Rect all = { 0, 0, surface->w, surface->h };
                bool unlock = false;
                // A lock the caller already holds is left alone. Only a lock taken here is
                // released, and if taking it fails the blit is skipped while the restores below
                // still run.
                if (VYN_MUSTLOCK(surface) && !(surface->flags & VYN_SURFACE_LOCKED)) {
                    ok = VYN_LockSurface(surface);
                    unlock = ok;
                }
                if (ok) ok = VYN_BlitSurfaceUnchecked(surface, &all, convert, &all);
                if (unlock) VYN_UnlockSurface(surface);
            }
            // The key entry goes back first. If both adjustments were made, key_alpha was read
            // after the fill and is 255, so the loop must run second to bring that entry back to 0
            // with the rest.
            if (key_entry >= 0) spal->colors[key_entry].a = key_alpha;
            if (restore_alpha_255) {
                for (int i = 0; i < spal->ncolors; ++i) spal->colors[i].a = 0;
            }
            // Comes after the palette is back to normal, because it also drops the map that was
            // used with the temporary alphas.
            RestoreSource(surface, saved);
            if (ok) {
                // The result inherits the modulation but not the key, whose value may differ in
                // the new format and is worked out below. Blending and RLE are likewise set again
                // further down, once the pixels are final.
                SetState(convert,
                         saved.flags & ~(VYN_COPY_COLORKEY | VYN_COPY_BLEND | VYN_COPY_RLE_MASK),
                         saved);
            }

            if (ok && keyed) {
                if (spal && palette && PaletteCovers(spal, palette)) {
                    // The indices mean the same colours in both palettes, so the key needs no
                    // conversion.
                    VYN_SetSurfaceColorKey(convert, true, key);
                } else if (spal && !palette && target_alpha) {
                    // The key entry was copied transparent already.
                } else {
                    uint32_t converted = 0;
                    ok = ConvertKey(surface, key, format, palette, Surface_Internal(convert)->colorspace,
                                    &converted);
                    if (ok) {
                        const int tbpp = Surface_Internal(convert)->fmt->bytes_per_pixel;
                        // With alpha and 2 or 4 bytes per pixel, the key is baked into the pixels
                        // and blending hides them. Other targets keep a real colour key holding
                        // the converted value.
                        if ((!spal || !palette || !PaletteCovers(spal, palette)) && target_alpha &&
                            (tbpp == 2 || tbpp == 4)) {
                            if (convert->pixels) KeyToAlpha(convert, converted);
                            VYN_SetSurfaceBlendMode(convert, VYN_BLENDMODE_BLEND);
                        } else {
                            VYN_SetSurfaceColorKey(convert, true, converted);
                        }
                    }
                }
            }
        }
    } else if (ok) {
        // Compressed data has no rows to convert, so the surface made above is replaced by one
        // that holds a byte copy.
        if (surface->format == VYN_PIXELFORMAT_MJPG && format == VYN_PIXELFORMAT_MJPG) {
            // Compressed bytes: the "pitch" is the byte count.
            VYN_DestroySurface(convert);
            convert = nullptr;
            void *bytes = surface->pitch > 0 ? VYN_malloc((size_t)surface->pitch) : nullptr;
            // A pitch of 0 or less means there are no bytes to copy. That is no failure: the
            // result then has null pixels.
            ok = surface->pitch <= 0 || bytes;
            if (ok) {
                if (bytes) VYN_memcpy(bytes, surface->pixels, (size_t)surface->pitch);
                convert = VYN_CreateSurfaceFrom(surface->w, surface->h, format, nullptr, 0);
                ok = convert != nullptr;
                if (ok) {
                    convert->pixels = bytes;
                    convert->pitch = surface->pitch;
                    // The surface was created around a null pointer, which marks its memory as
                    // belonging to someone else. Clearing the flag hands the copied bytes to the
                    // surface, so that destroying it frees them.
                    convert->flags &= ~VYN_SURFACE_PREALLOCATED;
                } else {
                    VYN_free(bytes);
                }
            }
        } else if (surface->pixels && convert->pixels) {
            ok = VYN_ConvertPixelsAndColorspace(surface->w, surface->h, surface->format, sin->colorspace, sin->props,
                                                surface->pixels, surface->pitch, format,
                                                Surface_Internal(convert)->colorspace, props, convert->pixels,
                                                convert->pitch);
        }
    }

    if (ok) {
        SurfaceInternal *cin = Surface_Internal(convert);
        VYN_Rect full = { 0, 0, convert->w, convert->h };
        // The source's clip rectangle is carried over, cut to the bounds of the result.
        Surface_IntersectRect(&sin->clip_rect, &full, &cin->clip_rect);
        // The source's state is already restored here, so these flags are its real ones. Alpha
        // modulation needs blending to have a visible effect, hence the second condition for
        // targets without alpha.
        if (target_alpha || (sin->map.info.flags & VYN_COPY_MODULATE_ALPHA)) {
            VYN_SetSurfaceBlendMode(convert, VYN_BLENDMODE_BLEND);
        }
        // Requested only now, after the pixels and the key are final, because SetState stripped
        // the RLE bits.
        if (sin->map.info.flags & VYN_COPY_RLE_DESIRED) VYN_SetSurfaceRLE(convert, true);
        // The alternate images are attached as they are, not converted to the new format. The
        // first failure ends the loop and discards the whole result.
        for (int i = 0; ok && i < sin->num_images; ++i) ok = VYN_AddSurfaceAlternateImage(convert, sin->images[i]);
        // Properties given by the caller replace the source's; the two sets are not merged.
        VYN_PropertiesID from = props ? props : sin->props;
        if (ok && from) {
            VYN_PropertiesID to = VYN_GetSurfaceProperties(convert);
            ok = to && VYN_CopyProperties(from, to);
            if (ok) VYN_ClearProperty(to, "vyn2-compat.surface2");
        }
    }
    if (temp_palette) VYN_DestroyPalette(temp_palette);
    if (!ok) {
        VYN_DestroySurface(convert);
        return nullptr;
    }
    return convert;
}

VYN_Surface *VYN_ConvertSurface(VYN_Surface *surface, VYN_PixelFormat format)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    return VYN_ConvertSurfaceAndColorspace(surface, format, nullptr, VYN_GetDefaultColorspaceForFormat(format),
                                           Surface_Internal(surface)->props);
}

VYN_Surface *VYN_DuplicateSurface(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    SurfaceInternal *in = Surface_Internal(surface);
    // Passing the surface's own palette keeps the indices unchanged, and a colour key is then
    // taken over directly through PaletteCovers.
    return VYN_ConvertSurfaceAndColorspace(surface, surface->format, in->palette, in->colorspace, in->props);
}

// Goes through the public setters, so it suits surfaces of different formats. The key is copied as
// a raw number, so with_key is right only where that number means the same colour in both. A key
// already set on the target is not cleared.
void Surface_CopyBlitState(VYN_Surface *from, VYN_Surface *to, bool with_key)
{
    const BlitInfo &info = Surface_Map(from)->info;
    VYN_SetSurfaceColorMod(to, info.r, info.g, info.b);
    VYN_SetSurfaceAlphaMod(to, info.a);
    VYN_BlendMode mode = VYN_BLENDMODE_NONE;
    VYN_GetSurfaceBlendMode(from, &mode);
    VYN_SetSurfaceBlendMode(to, mode);
    if (with_key && (info.flags & VYN_COPY_COLORKEY)) VYN_SetSurfaceColorKey(to, true, info.colorkey);
}

// A temporary view of a region of `src` (same memory, format, palette, colour space and state).
static bool MakeView(SurfaceRecord *view, VYN_Surface *src, const VYN_Rect *rect)
{
    // The view starts inside the source's memory: for a rectangle at x 3, y 2 with pitch 64 and 4
    // bytes per pixel, 2 * 64 + 3 * 4 = 140 bytes in. It is valid only as long as the source's
    // pixels are.
    SurfaceInternal *sin = Surface_Internal(src);
    uint8_t *pixels = static_cast<uint8_t *>(src->pixels) + (ptrdiff_t)rect->y * src->pitch +
                      (ptrdiff_t)rect->x * sin->fmt->bytes_per_pixel;
    if (!Surface_InitEmbedded(view, rect->w, rect->h, src->format, sin->colorspace, 0, pixels, src->pitch)) {
        return false;
    }
    VYN_Surface *v = &view->surface;
    if (sin->palette) VYN_SetSurfacePalette(v, sin->palette);
    BlitMap *map = Surface_Map(v);
    // State is written to the view's own map, so converting the view neutralises and restores the
    // view and leaves the source's map alone.
    map->info.flags = sin->map.info.flags & ~VYN_COPY_RLE_MASK;
    map->info.colorkey = sin->map.info.colorkey;
    map->info.r = sin->map.info.r;
    map->info.g = sin->map.info.g;
    map->info.b = sin->map.info.b;
    map->info.a = sin->map.info.a;
    return true;
}

VYN_Surface *Surface_ConvertRegion(VYN_Surface *src, const VYN_Rect *rect, VYN_PixelFormat format, VYN_Rect *out_rect)
{
    // A view needs a start address that falls on a whole pixel, which FourCC layouts and pixels
    // smaller than a byte cannot promise. These are converted whole, and the caller's rectangle
    // still applies to the result.
    if (IsFourCC(src->format) || Bits(src->format) < 8 || !src->pixels) {
        *out_rect = *rect;
        return VYN_ConvertSurface(src, format);
    }
    SurfaceRecord view;
    if (!MakeView(&view, src, rect)) return nullptr;
    // The view covers just the region, so the result starts at 0,0 and out_rect is moved there.
    // Callers must read from out_rect, not from their original rectangle.
    VYN_Surface *conv = VYN_ConvertSurfaceAndColorspace(&view.surface, format, nullptr,
                                                        Surface_Internal(src)->colorspace, 0);
    VYN_DestroySurface(&view.surface);
    *out_rect = { 0, 0, rect->w, rect->h };
    return conv;
}

VYN_Surface *Surface_ScaleRegion(VYN_Surface *src, const VYN_Rect *rect, int w, int h, VYN_ScaleMode mode)
{
    SurfaceInternal *sin = Surface_Internal(src);
    // Palette indices cannot be averaged: halfway between entries 2 and 4 lies entry 3, which may
    // be any colour.
    if (IsIndexed(src->format)) mode = VYN_SCALEMODE_NEAREST;
    VYN_Surface *convert = NewLike(src, w, h, src->format);
    if (!convert) return nullptr;
    if (sin->palette && !VYN_SetSurfacePalette(convert, sin->palette)) {
        VYN_DestroySurface(convert);
        return nullptr;
    }
    Surface_Internal(convert)->colorspace = sin->colorspace;
    if (sin->map.info.flags & VYN_COPY_RLE_DESIRED) VYN_SetSurfaceRLE(convert, true);
    bool ok = true;
    if (NeedsPixels(src)) {
        // The pixels are scaled raw, and the source's modulation, blending and key are then given
        // to the result, so they take effect once, when the result is drawn.
        const SavedState saved = NeutraliseSource(src);
        VYN_Rect r = *rect;
        ok = VYN_BlitSurfaceScaled(src, &r, convert, nullptr, mode);
        RestoreSource(src, saved);
        SetState(convert, saved.flags & ~VYN_COPY_RLE_MASK, saved);
        // The format is unchanged, so the key value holds as it is; its flag came along with the
        // saved flags.
        Surface_Map(convert)->info.colorkey = sin->map.info.colorkey;
    }
    if (!ok) {
        VYN_DestroySurface(convert);
        return nullptr;
    }
    return convert;
}

// Computes only the rectangle part of the full w by h result, which saves work when most of it
// would be clipped away. A null return has two meanings: with *handled false the caller must scale
// the whole region, with *handled true the attempt failed.
VYN_Surface *Surface_ScaleRegionPart(VYN_Surface *src, const VYN_Rect *rect, int w, int h, const VYN_Rect *part,
                                     VYN_ScaleMode mode, bool *handled)
{
    SurfaceInternal *sin = Surface_Internal(src);
    const VYN_PixelFormat f = src->format;
    if (IsIndexed(f)) mode = VYN_SCALEMODE_NEAREST;
    // The cases the same-format row kernels serve; anything else is scaled whole by the caller.
    const bool kernel = mode == VYN_SCALEMODE_LINEAR ? Bytes(f) == 4 && !Is10Bit(f)
                                                     : BytesPerPixel(f) <= 4 && (!IsIndexed(f) || Bits(f) == 8);
    *handled = kernel && src->pixels && !VYN_MUSTLOCK(src) && !IsFourCC(f) && (rect->w != w || rect->h != h) &&
               rect->w <= 65535 && rect->h <= 65535 && w <= 65535 && h <= 65535;
    if (!*handled) return nullptr;
    // Sized to the part, so the result's 0,0 corresponds to part->x, part->y in the full scaled
    // image.
    VYN_Surface *convert = VYN_CreateSurface(part->w, part->h, f);
    if (!convert) return nullptr;
    if (sin->palette && !VYN_SetSurfacePalette(convert, sin->palette)) {
        VYN_DestroySurface(convert);
        return nullptr;
    }
    Surface_Internal(convert)->colorspace = sin->colorspace;
    if (sin->map.info.flags & VYN_COPY_RLE_DESIRED) VYN_SetSurfaceRLE(convert, true);
    const int bpp = sin->fmt->bytes_per_pixel;
    const uint8_t *s = static_cast<const uint8_t *>(src->pixels) + (ptrdiff_t)rect->y * src->pitch +
                       (ptrdiff_t)rect->x * bpp;
    uint8_t *d = static_cast<uint8_t *>(convert->pixels);
    bool ok = true;
    if (mode == VYN_SCALEMODE_LINEAR) {
        // The full w and h go in next to part, so the sampling steps are those of the whole image
        // and the part matches what a full scale would give there.
        ok = Blit_StretchLinearPart(s, src->pitch, rect->w, rect->h, w, h, *part, d, convert->pitch);
    } else {
        Blit_StretchNearestPart(s, src->pitch, rect->w, rect->h, w, h, *part, d, convert->pitch, bpp);
    }
    if (!ok) {
        VYN_DestroySurface(convert);
        VYN_OutOfMemory();
        return nullptr;
    }
    const BlitInfo &info = sin->map.info;
    // The kernels read the source memory directly and never consult its map, so the source need
    // not be neutralised; its state is simply copied to the result.
    const SavedState state = { info.flags, info.r, info.g, info.b, info.a };
    SetState(convert, state.flags & ~VYN_COPY_RLE_MASK, state);
    Surface_Map(convert)->info.colorkey = info.colorkey;
    return convert;
}

VYN_Surface *VYN_ScaleSurface(VYN_Surface *surface, int width, int height, VYN_ScaleMode scaleMode)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    if (scaleMode != VYN_SCALEMODE_NEAREST && scaleMode != VYN_SCALEMODE_LINEAR &&
        scaleMode != VYN_SCALEMODE_PIXELART) {
        VYN_SetInvalidParamError("scaleMode");
        return nullptr;
    }
    SurfaceInternal *sin = Surface_Internal(surface);
    // FourCC pixels are scaled by way of ARGB8888. That format is not FourCC, so the inner call
    // goes straight to Surface_ScaleRegion. The last conversion brings back the source's format,
    // colour space and properties.
    if (IsFourCC(surface->format)) {
        VYN_Surface *argb = VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ARGB8888);
        if (!argb) return nullptr;
        VYN_Surface *scaled = VYN_ScaleSurface(argb, width, height, scaleMode);
        VYN_DestroySurface(argb);
        if (!scaled) return nullptr;
        VYN_Surface *back = VYN_ConvertSurfaceAndColorspace(scaled, surface->format, sin->palette, sin->colorspace,
                                                            sin->props);
        VYN_DestroySurface(scaled);
        return back;
    }
    VYN_Rect all = { 0, 0, surface->w, surface->h };
    return Surface_ScaleRegion(surface, &all, width, height, scaleMode);
}

// --- pixel buffers ---

// Conversions that involve YUV or compressed data belong to the YUV and image-file code;
// until those are linked in, they are reported as unsupported.
static bool ConvertFourCCPixels(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    // An MJPG frame's pitch is its byte length.
    if (src_format == VYN_PIXELFORMAT_MJPG) {
        return Image_DecodeMJPG(width, height, src, (size_t)src_pitch, dst_format, dst_colorspace, dst_properties,
                                dst, dst_pitch);
    }
    return VYN_ConvertPixels_YUV(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                 dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
}

bool VYN_ConvertPixelsAndColorspace(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                    VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                    VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                    VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    if (!src) return VYN_SetInvalidParamError("src");
    if (!src_pitch) return VYN_SetInvalidParamError("src_pitch");
    if (!dst) return VYN_SetInvalidParamError("dst");
    if (!dst_pitch) return VYN_SetInvalidParamError("dst_pitch");
    // Unknown colour spaces are resolved before the equality test below, so naming a format's
    // default and leaving it unknown lead to the same path.
    if (src_colorspace == VYN_COLORSPACE_UNKNOWN) src_colorspace = VYN_GetDefaultColorspaceForFormat(src_format);
    if (dst_colorspace == VYN_COLORSPACE_UNKNOWN) dst_colorspace = VYN_GetDefaultColorspaceForFormat(dst_format);

    if (IsFourCC(src_format) || IsFourCC(dst_format)) {
        return ConvertFourCCPixels(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                   dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
    }
    if (src_format == dst_format && src_colorspace == dst_colorspace) {
        // Sub-byte formats copy whole bytes of the row, not one byte per pixel.
        const uint64_t bits = Bits(src_format);
        // Rounds up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes, and 5 pixels
        // at 4 bits give (20 + 7) / 8 = 3.
        const size_t row = bits >= 8 ? (size_t)width * Bytes(src_format) : (size_t)(((uint64_t)width * bits + 7) / 8);
        if (src_pitch == dst_pitch && (size_t)src_pitch >= row) {
            VYN_memcpy(dst, src, (size_t)src_pitch * (size_t)height);
        } else {
            const uint8_t *s = static_cast<const uint8_t *>(src);
            uint8_t *d = static_cast<uint8_t *>(dst);
            // Only the bytes that hold pixels are copied here, so any padding at the end of the
            // destination rows keeps its content.
            for (int y = 0; y < height; ++y, s += src_pitch, d += dst_pitch) VYN_memcpy(d, s, row);
        }
        return true;
    }

    // Both buffers are wrapped in surface records on the stack that point at the caller's memory,
    // so the blit writes straight into dst. The const_cast is only there to fit the surface type;
    // the source is just read.
    SurfaceRecord srec, drec;
    if (!Surface_InitEmbedded(&srec, width, height, src_format, src_colorspace, src_properties,
                              const_cast<void *>(src), src_pitch)) {
        return false;
    }
    if (!Surface_InitEmbedded(&drec, width, height, dst_format, dst_colorspace, dst_properties, dst, dst_pitch)) {
        VYN_DestroySurface(&srec.surface);
        return false;
    }
    // The pixels must replace what dst held. With blending on, a source with alpha would be mixed
    // with the old content instead.
    VYN_SetSurfaceBlendMode(&srec.surface, VYN_BLENDMODE_NONE);
    VYN_Rect all = { 0, 0, width, height };
    bool ok = VYN_BlitSurfaceUnchecked(&srec.surface, &all, &drec.surface, &all);
    VYN_DestroySurface(&drec.surface);
    VYN_DestroySurface(&srec.surface);
    return ok;
}

bool VYN_ConvertPixels(int width, int height, VYN_PixelFormat src_format, const void *src, int src_pitch,
                       VYN_PixelFormat dst_format, void *dst, int dst_pitch)
{
    // Unknown colour spaces make the called function pick each format's default.
    return VYN_ConvertPixelsAndColorspace(width, height, src_format, VYN_COLORSPACE_UNKNOWN, 0, src, src_pitch,
                                          dst_format, VYN_COLORSPACE_UNKNOWN, 0, dst, dst_pitch);
}

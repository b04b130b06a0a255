// Surface properties, palette, alternate images, locking and blit state.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Keeps the state that a surface carries beside its pixels: properties, colour space, palette,
// alternate images, lock count, clip rectangle and blit settings. It sits in the surface's
// internal record, where the copy flags of the blit map say which blit features are on. Setters
// that change a blit setting invalidate that map, so a blitter chosen for the old state is not
// used again. Palettes and alternate images are shared through reference counts, and locks nest
// through a counter.
VYN_PropertiesID VYN_GetSurfaceProperties(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return 0;
    }
    SurfaceInternal *in = Surface_Internal(surface);
    // The set is made on first request. If creation yields 0, that 0 is returned and the next call
    // tries again.
    if (!in->props) in->props = VYN_CreateProperties();
    return in->props;
}

bool VYN_SetSurfaceColorspace(VYN_Surface *surface, VYN_Colorspace colorspace)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    Surface_Internal(surface)->colorspace = colorspace;
    return true;
}

// An invalid surface reads as unknown, and no error is set here, unlike in the setter.
VYN_Colorspace VYN_GetSurfaceColorspace(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return VYN_COLORSPACE_UNKNOWN;
    return Surface_Internal(surface)->colorspace;
}

// Makes a palette as large as the format can index and attaches it. The returned pointer is
// borrowed: the surface holds the reference, so the caller must not destroy it.
VYN_Palette *VYN_CreateSurfacePalette(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    if (!IsIndexed(surface->format)) {
        VYN_SetError("The surface is not indexed format");
        return nullptr;
    }
    // A 4-bit format gives 1 << 4 = 16 entries, an 8-bit one 256.
    int ncolors = 1 << Bits(surface->format);
    VYN_Palette *palette = VYN_CreatePalette(ncolors);
    if (!palette) return nullptr;
    if (ncolors == 2) {
        // Two colours: white and black, the usual bitmap look.
        VYN_Color colors[2] = { { 255, 255, 255, 255 }, { 0, 0, 0, 255 } };
        VYN_SetPaletteColors(palette, colors, 0, 2);
    }
    // Attaching adds a reference, so the destroy on either path drops only the one from creation.
    // After a failed attach that was the last one, and the palette goes away.
    if (!VYN_SetSurfacePalette(surface, palette)) {
        VYN_DestroyPalette(palette);
        return nullptr;
    }
    VYN_DestroyPalette(palette); // the surface holds the reference now
    return palette;
}

// Null detaches the current palette and is accepted for any format. A palette may hold fewer
// colours than the format can index but not more: a 4-bit surface takes up to 16.
bool VYN_SetSurfacePalette(VYN_Surface *surface, VYN_Palette *palette)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (palette) {
        if (!IsIndexed(surface->format)) return VYN_SetError("Surface doesn't use a palette");
        if (palette->ncolors > (1 << Bits(surface->format))) {
            return VYN_SetError("Palette doesn't match surface format");
        }
    }
    SurfaceInternal *in = Surface_Internal(surface);
    // Setting the same palette again must leave the count alone. For a different one, the new
    // reference is taken before the old one is dropped.
    if (palette != in->palette) {
        if (palette) ++palette->refcount;
        if (in->palette) VYN_DestroyPalette(in->palette);
        in->palette = palette;
    }
    // This runs for an unchanged pointer too, so a repeated call still forces a fresh blit map.
    Surface_InvalidateMap(surface);
    return true;
}

VYN_Palette *VYN_GetSurfacePalette(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return nullptr;
    return Surface_Internal(surface)->palette;
}

// Appends the image and takes a reference of its own, so the caller still has to release its own.
// Duplicates are not filtered: an image added twice is listed twice and holds two references.
bool VYN_AddSurfaceAlternateImage(VYN_Surface *surface, VYN_Surface *image)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (!Surface_Valid(image)) return VYN_SetInvalidParamError("image");
    SurfaceInternal *in = Surface_Internal(surface);
    auto *images = static_cast<VYN_Surface **>(
        VYN_realloc(in->images, (size_t)(in->num_images + 1) * sizeof(VYN_Surface *)));
    // When growing fails the old array is still valid and still stored, so the existing images are
    // kept.
    if (!images) return false;
    images[in->num_images++] = image;
    in->images = images;
    ++image->refcount;
    return true;
}

bool VYN_SurfaceHasAlternateImages(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return false;
    return Surface_Internal(surface)->num_images > 0;
}

// Lists the surface itself first, then its alternates in the order they were added. The caller
// frees the array but not its entries: no references are taken, so the pointers last only as long
// as their owners keep them.
VYN_Surface **VYN_GetSurfaceImages(VYN_Surface *surface, int *count)
{
    if (count) *count = 0;
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return nullptr;
    }
    SurfaceInternal *in = Surface_Internal(surface);
    int n = in->num_images + 1;
    // One slot more than the count is reserved for the closing null: two alternates give n = 3 and
    // four slots.
    auto *images = static_cast<VYN_Surface **>(VYN_malloc((size_t)(n + 1) * sizeof(VYN_Surface *)));
    if (!images) return nullptr;
    images[0] = surface;
    for (int i = 0; i < in->num_images; ++i) images[i + 1] = in->images[i];
    images[n] = nullptr;
    if (count) *count = n;
    return images;
}

void VYN_RemoveSurfaceAlternateImages(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return;
    SurfaceInternal *in = Surface_Internal(surface);
    VYN_Surface **images = in->images;
    int n = in->num_images;
    // The list is detached before anything is released, so code reached from the destroy calls
    // sees an empty list and not one with dead pointers.
    in->images = nullptr;
    in->num_images = 0;
    for (int i = 0; i < n; ++i) VYN_DestroySurface(images[i]);
    VYN_free(images);
}

bool VYN_LockSurface(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    SurfaceInternal *in = Surface_Internal(surface);
    // Only the outermost lock has to decode; a nested lock finds the pixels already plain.
    if (in->locked == 0 && (in->flags & VYN_INTERNAL_SURFACE_RLE)) {
        // The encoded form cannot be edited: hand out the plain pixels, and encode again at
        // the next blitter choice.
        RLE_Decode(surface);
    }
    ++in->locked;
    Surface_UpdateLockFlags(surface);
    return true;
}

// Takes back one lock. The surface stays locked until the calls balance, and nothing is encoded
// here.
void VYN_UnlockSurface(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return;
    SurfaceInternal *in = Surface_Internal(surface);
    // A surplus unlock is ignored, which keeps the count from going below zero.
    if (in->locked == 0) return;
    --in->locked;
    Surface_UpdateLockFlags(surface);
}

// --- blit state ---

static uint32_t &CopyFlags(VYN_Surface *surface) { return Surface_Map(surface)->info.flags; }

// Takes the complete new flag word, not a change to it. Equal flags leave the map valid, so
// repeating a setting costs no new blitter choice.
static void SetCopyFlags(VYN_Surface *surface, uint32_t flags)
{
    if (CopyFlags(surface) != flags) {
        CopyFlags(surface) = flags;
        Surface_InvalidateMap(surface);
    }
}

// Records a wish only; no pixels are encoded in this call. FourCC formats are refused with the
// same error as an invalid surface.
bool VYN_SetSurfaceRLE(VYN_Surface *surface, bool enabled)
{
    if (!Surface_Valid(surface) || IsFourCC(surface->format)) return VYN_SetInvalidParamError("surface");
    uint32_t flags = CopyFlags(surface);
    if (enabled) {
        flags |= VYN_COPY_RLE_DESIRED;
    } else {
        flags &= ~VYN_COPY_RLE_DESIRED;
    }
    if (flags != CopyFlags(surface)) {
        CopyFlags(surface) = flags;
        Surface_InvalidateMap(surface);
    }
    return true;
}

// Answers whether encoding was asked for, which can differ from whether the pixels are encoded at
// this moment.
bool VYN_SurfaceHasRLE(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return false;
    return (CopyFlags(surface) & VYN_COPY_RLE_DESIRED) != 0;
}

bool VYN_SetSurfaceColorKey(VYN_Surface *surface, bool enabled, uint32_t key)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    SurfaceInternal *in = Surface_Internal(surface);
    // With a palette the key is an index, so 16 colours allow 0 to 15. The test applies when
    // keying is being switched off as well.
    if (in->palette && key >= (uint32_t)in->palette->ncolors) return VYN_SetInvalidParamError("key");
    uint32_t flags = CopyFlags(surface);
    if (enabled) {
        flags |= VYN_COPY_COLORKEY;
        // The key is not part of the flags. Going from one key to another leaves the flags equal,
        // so the map has to be invalidated here.
        if (in->map.info.colorkey != key) {
            in->map.info.colorkey = key;
            Surface_InvalidateMap(surface);
        }
    } else {
        // The key value stays stored, but the getter refuses to report it while the flag is off.
        flags &= ~VYN_COPY_COLORKEY;
    }
    SetCopyFlags(surface, flags);
    return true;
}

bool VYN_SurfaceHasColorKey(VYN_Surface *surface)
{
    if (!Surface_Valid(surface)) return false;
    return (CopyFlags(surface) & VYN_COPY_COLORKEY) != 0;
}

// The output is zeroed first, so a failed call leaves a defined value. A null key still lets the
// caller test for presence.
bool VYN_GetSurfaceColorKey(VYN_Surface *surface, uint32_t *key)
{
    if (key) *key = 0;
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (!(CopyFlags(surface) & VYN_COPY_COLORKEY)) return VYN_SetError("Surface doesn't have a colorkey");
    if (key) *key = Surface_Map(surface)->info.colorkey;
    return true;
}

bool VYN_SetSurfaceColorMod(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    BlitInfo &info = Surface_Map(surface)->info;
    if (info.r != r || info.g != g || info.b != b) {
        // Colour tables bake the modulation in: a new value needs a new table.
        info.r = r;
        info.g = g;
        info.b = b;
        Surface_InvalidateMap(surface);
    }
    uint32_t flags = info.flags;
    // The AND is 255 only when all three channels are 255: 255, 255 and 254 give 254, which turns
    // modulation on.
    if ((r & g & b) != 255) {
        flags |= VYN_COPY_MODULATE_COLOR;
    } else {
        flags &= ~VYN_COPY_MODULATE_COLOR;
    }
    SetCopyFlags(surface, flags);
    return true;
}

// Each output may be null. For an invalid surface they receive 255, the value that leaves colours
// unchanged, along with the error.
bool VYN_GetSurfaceColorMod(VYN_Surface *surface, uint8_t *r, uint8_t *g, uint8_t *b)
{
    if (!Surface_Valid(surface)) {
        if (r) *r = 255;
        if (g) *g = 255;
        if (b) *b = 255;
        return VYN_SetInvalidParamError("surface");
    }
    const BlitInfo &info = Surface_Map(surface)->info;
    if (r) *r = info.r;
    if (g) *g = info.g;
    if (b) *b = info.b;
    return true;
}

bool VYN_SetSurfaceAlphaMod(VYN_Surface *surface, uint8_t alpha)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    BlitInfo &info = Surface_Map(surface)->info;
    // Going from 128 to 64 leaves the modulate flag set, so the later flag comparison would miss
    // it; this test catches the change of value.
    if (info.a != alpha) {
        info.a = alpha;
        Surface_InvalidateMap(surface);
    }
    uint32_t flags = info.flags;
    if (alpha != 255) {
        flags |= VYN_COPY_MODULATE_ALPHA;
    } else {
        flags &= ~VYN_COPY_MODULATE_ALPHA;
    }
    SetCopyFlags(surface, flags);
    return true;
}

bool VYN_GetSurfaceAlphaMod(VYN_Surface *surface, uint8_t *alpha)
{
    if (!Surface_Valid(surface)) {
        if (alpha) *alpha = 255;
        return VYN_SetInvalidParamError("surface");
    }
    if (alpha) *alpha = Surface_Map(surface)->info.a;
    return true;
}

bool VYN_SetSurfaceBlendMode(VYN_Surface *surface, VYN_BlendMode blendMode)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (blendMode == VYN_BLENDMODE_INVALID) return VYN_SetInvalidParamError("blendMode");
    // The whole blend group is cleared first, so at most one mode is set afterwards, while colour
    // key, modulation and RLE flags survive.
    uint32_t flags = CopyFlags(surface) & ~VYN_COPY_BLEND_MASK;
    bool ok = true;
    switch (blendMode) {
    case VYN_BLENDMODE_NONE: break;
    case VYN_BLENDMODE_BLEND: flags |= VYN_COPY_BLEND; break;
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED: flags |= VYN_COPY_BLEND_PREMULTIPLIED; break;
    case VYN_BLENDMODE_ADD: flags |= VYN_COPY_ADD; break;
    case VYN_BLENDMODE_ADD_PREMULTIPLIED: flags |= VYN_COPY_ADD_PREMULTIPLIED; break;
    case VYN_BLENDMODE_MOD: flags |= VYN_COPY_MOD; break;
    case VYN_BLENDMODE_MUL: flags |= VYN_COPY_MUL; break;
    // An unlisted mode returns false, yet the cleared flags are still stored below, so the surface
    // ends up without blending.
    default: ok = VYN_SetUnsupportedError(); break;
    }
    SetCopyFlags(surface, flags);
    return ok;
}

bool VYN_GetSurfaceBlendMode(VYN_Surface *surface, VYN_BlendMode *blendMode)
{
    if (blendMode) *blendMode = VYN_BLENDMODE_INVALID;
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    if (!blendMode) return true;
    // Comparing the masked value as a whole works because the setter stores at most one mode; no
    // mode at all falls to the default.
    switch (CopyFlags(surface) & VYN_COPY_BLEND_MASK) {
    case VYN_COPY_BLEND: *blendMode = VYN_BLENDMODE_BLEND; break;
    case VYN_COPY_BLEND_PREMULTIPLIED: *blendMode = VYN_BLENDMODE_BLEND_PREMULTIPLIED; break;
    case VYN_COPY_ADD: *blendMode = VYN_BLENDMODE_ADD; break;
    case VYN_COPY_ADD_PREMULTIPLIED: *blendMode = VYN_BLENDMODE_ADD_PREMULTIPLIED; break;
    case VYN_COPY_MOD: *blendMode = VYN_BLENDMODE_MOD; break;
    case VYN_COPY_MUL: *blendMode = VYN_BLENDMODE_MUL; break;
    default: *blendMode = VYN_BLENDMODE_NONE; break;
    }
    return true;
}

// Null resets the clip to the whole surface. Otherwise the part inside the surface is stored: on a
// 100 x 50 surface, { 80, 40, 40, 40 } becomes { 80, 40, 20, 10 }. The result of the intersection
// is passed on, so false does not always mean an invalid surface.
bool VYN_SetSurfaceClipRect(VYN_Surface *surface, const VYN_Rect *rect)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    SurfaceInternal *in = Surface_Internal(surface);
    VYN_Rect full = { 0, 0, surface->w, surface->h };
    if (!rect) {
        in->clip_rect = full;
        return true;
    }
    return VYN_GetRectIntersection(rect, &full, &in->clip_rect);
}

bool VYN_GetSurfaceClipRect(VYN_Surface *surface, VYN_Rect *rect)
{
    if (!Surface_Valid(surface)) {
        if (rect) VYN_zerop(rect);
        return VYN_SetInvalidParamError("surface");
    }
    if (!rect) return VYN_SetInvalidParamError("rect");
    *rect = Surface_Internal(surface)->clip_rect;
    return true;
}

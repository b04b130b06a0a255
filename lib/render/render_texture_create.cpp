// Texture creation: native textures, wrappers with a native counterpart, from surfaces.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"
#include "pixels/surface/surface_internal.h"
#include "render/render_core_private.h"
#include "render/render_yuv_texture.h"

namespace {

// Builds textures from properties, from plain arguments or from a surface. Each request is
// validated, allocated and linked into the renderer's list. Then either the backend creates it
// directly, or it becomes a wrapper around a second, native texture in a format the renderer
// lists, made by a nested call to the same creation function. Wrappers may also get CPU-side
// storage for their source format. Creation from a surface first picks a format and colour space,
// then copies or converts the pixels and carries over palette, modulation and blend mode.
bool IsSupportedFormat(VYN_Renderer *renderer, VYN_PixelFormat format)
{
    for (int i = 0; i < renderer->num_texture_formats; ++i) {
        if (renderer->texture_formats[i] == format) {
            return true;
        }
    }
    return false;
}

// Returns the first match in the renderer's own order, so earlier entries in texture_formats win.
// The predicate gets the candidate first and the reference second; UNKNOWN means nothing matched.
VYN_PixelFormat FirstFormatWhere(VYN_Renderer *renderer, bool (*pred)(VYN_PixelFormat, VYN_PixelFormat),
                                 VYN_PixelFormat ref)
{
    for (int i = 0; i < renderer->num_texture_formats; ++i) {
        if (pred(renderer->texture_formats[i], ref)) {
            return renderer->texture_formats[i];
        }
    }
    return VYN_PIXELFORMAT_UNKNOWN;
}

bool SameLayout10(VYN_PixelFormat f, VYN_PixelFormat ref)
{
    return VYN_ISPIXELFORMAT_10BIT(f) && VYN_PIXELLAYOUT(f) == VYN_PIXELLAYOUT(ref);
}

// The unnamed second parameter is there only to fit the predicate signature of FirstFormatWhere,
// as in IsFloat.
bool Is10Bit(VYN_PixelFormat f, VYN_PixelFormat)
{
    return VYN_ISPIXELFORMAT_10BIT(f);
}

bool IsFloat(VYN_PixelFormat f, VYN_PixelFormat)
{
    return VYN_ISPIXELFORMAT_FLOAT(f);
}

// Channel order may differ but size, alpha and indexing may not. ARGB8888 can map to ABGR8888, yet
// not to XRGB8888, which has no alpha.
bool SameKind(VYN_PixelFormat f, VYN_PixelFormat ref)
{
    return !VYN_ISPIXELFORMAT_FOURCC(f) && VYN_BYTESPERPIXEL(f) == VYN_BYTESPERPIXEL(ref) &&
           VYN_ISPIXELFORMAT_ALPHA(f) == VYN_ISPIXELFORMAT_ALPHA(ref) &&
           VYN_ISPIXELFORMAT_INDEXED(f) == VYN_ISPIXELFORMAT_INDEXED(ref);
}

// Reads entry 0 unconditionally, so the format list must not be empty. The creation functions
// reject an empty list before getting here.
VYN_PixelFormat OrFirst(VYN_Renderer *renderer, VYN_PixelFormat f)
{
    return f != VYN_PIXELFORMAT_UNKNOWN ? f : renderer->texture_formats[0];
}

VYN_PixelFormat ClosestSupportedFormat(VYN_Renderer *renderer, VYN_PixelFormat format)
{
    // MJPG has to be handled before the general FOURCC branch, which would also catch it and skip
    // the NV12 and ABGR8888 preferences.
    if (format == VYN_PIXELFORMAT_MJPG) {
        if (IsSupportedFormat(renderer, VYN_PIXELFORMAT_NV12)) {
            return VYN_PIXELFORMAT_NV12;
        }
        if (IsSupportedFormat(renderer, VYN_PIXELFORMAT_ABGR8888)) {
            return VYN_PIXELFORMAT_ABGR8888;
        }
        return renderer->texture_formats[0];
    }
    if (VYN_ISPIXELFORMAT_FOURCC(format)) {
        return IsSupportedFormat(renderer, format) ? format : renderer->texture_formats[0];
    }
    if (VYN_ISPIXELFORMAT_10BIT(format)) {
        VYN_PixelFormat f = FirstFormatWhere(renderer, SameLayout10, format);
        // With no 10-bit format of the same layout, a float format is preferred over the first
        // listed one, so precision isn't dropped while a wide format exists.
        if (f == VYN_PIXELFORMAT_UNKNOWN) {
            f = FirstFormatWhere(renderer, IsFloat, format);
        }
        return OrFirst(renderer, f);
    }
    if (VYN_ISPIXELFORMAT_FLOAT(format)) {
        return OrFirst(renderer, FirstFormatWhere(renderer, IsFloat, format));
    }
    return OrFirst(renderer, FirstFormatWhere(renderer, SameKind, format));
}

// FOURCC codes pass without a lookup. Other formats must be packed, array or indexed and also have
// a details entry.
bool ValidFormat(VYN_PixelFormat format)
{
    if (VYN_ISPIXELFORMAT_FOURCC(format)) {
        return true;
    }
    if (!VYN_ISPIXELFORMAT_PACKED(format) && !VYN_ISPIXELFORMAT_ARRAY(format) && !VYN_ISPIXELFORMAT_INDEXED(format)) {
        return false;
    }
    return VYN_GetPixelFormatDetails(format) != nullptr;
}

void LinkAtHead(VYN_Renderer *renderer, VYN_Texture *texture)
{
    texture->prev = nullptr;
    texture->next = renderer->textures;
    if (renderer->textures) {
        renderer->textures->prev = texture;
    }
    renderer->textures = texture;
}

void Unlink(VYN_Renderer *renderer, VYN_Texture *texture)
{
    if (texture->prev) {
        // A texture without a predecessor is either the head or not in the list at all. The head
        // moves only in the first case, and since both links are cleared at the end, a repeated
        // call changes nothing.
        texture->prev->next = texture->next;
    } else if (renderer->textures == texture) {
        renderer->textures = texture->next;
    }
    if (texture->next) {
        texture->next->prev = texture->prev;
    }
    texture->prev = texture->next = nullptr;
}

// The anchor must already be in the list. The head pointer needs no update because the new entry
// never comes first.
void LinkAfter(VYN_Texture *anchor, VYN_Texture *texture)
{
    texture->prev = anchor;
    texture->next = anchor->next;
    if (anchor->next) {
        anchor->next->prev = texture;
    }
    anchor->next = texture;
}

// Creates the texture the backend really draws with and ties it to the given wrapper. The wrapper
// must already be linked in the renderer's list, since the native one is placed right behind it.
bool CreateNative(VYN_Texture *texture)
{
    VYN_Renderer *renderer = texture->renderer;
    const VYN_PixelFormat format = texture->format;
    // A FOURCC render target skips the closest-format search, which could return that same FOURCC
    // format, and uses the renderer's first format.
    VYN_PixelFormat native_format = (VYN_ISPIXELFORMAT_FOURCC(format) && texture->access == VYN_TEXTUREACCESS_TARGET)
                                        ? renderer->texture_formats[0]
                                        : ClosestSupportedFormat(renderer, format);
    VYN_Colorspace colorspace = texture->colorspace;
    if (format == VYN_PIXELFORMAT_MJPG && native_format == VYN_PIXELFORMAT_NV12) {
        colorspace = VYN_COLORSPACE_JPEG;
    } else {
        const VYN_Colorspace native_default = VYN_GetDefaultColorspaceForFormat(native_format);
        // The wrapper's colour space is kept only if its type and transfer agree with the native
        // format's default. A YUV colour space, for instance, can't describe an RGB native
        // texture, so the default replaces it.
        if (VYN_COLORSPACETYPE(native_default) != VYN_COLORSPACETYPE(colorspace) ||
            VYN_COLORSPACETRANSFER(native_default) != VYN_COLORSPACETRANSFER(colorspace)) {
            colorspace = native_default;
        }
    }
    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return false;
    }
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_FORMAT_NUMBER, native_format);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER, colorspace);
    // Indexed wrappers need a lockable native texture, because VYN_PrepareTextureDraw locks it to
    // write the expanded colours. Other wrappers pass on their own access mode.
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER,
                          VYN_ISPIXELFORMAT_INDEXED(format) ? VYN_TEXTUREACCESS_STREAMING : texture->access);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_WIDTH_NUMBER, texture->w);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, texture->h);
    // This nested call links the native texture at the head of the list, which is why it is moved
    // afterwards.
    VYN_Texture *native = VYN_CreateTextureWithProperties(renderer, props);
    VYN_DestroyProperties(props);
    if (!native) {
        return false;
    }
    // Lets VYN_GetRenderTarget find its way from the native texture back to the wrapper the caller
    // knows.
    VYN_SetPointerProperty(native->props, "VYN.internal.texture.parent", texture);
    // The wrapper stays directly before its native texture.
    Unlink(renderer, native);
    LinkAfter(texture, native);
    texture->native = native;
    native->scale_mode = texture->scale_mode;
    return true;
}

// Allocates what a wrapper needs to hold data in its own format: a YUV buffer, an indexed surface
// or a plain pixel block. At most one is made. MJPG and non-streaming ordinary formats need none.
bool CreateCompanions(VYN_Texture *texture)
{
    const VYN_PixelFormat format = texture->format;
    if (format == VYN_PIXELFORMAT_MJPG) {
        return true;
    }
    if (VYN_ISPIXELFORMAT_FOURCC(format)) {
        texture->yuv = YUVTexture_Create(format, texture->colorspace, texture->w, texture->h);
        return texture->yuv != nullptr;
    }
    if (VYN_ISPIXELFORMAT_INDEXED(format)) {
        texture->palette_surface = VYN_CreateSurface(texture->w, texture->h, format);
        return texture->palette_surface != nullptr;
    }
    if (texture->access == VYN_TEXTUREACCESS_STREAMING) {
        // Rounds each row up to a multiple of 4 bytes. Five pixels of 3 bytes take 15 bytes, and
        // (15 + 3) & ~3 gives 16; a row of 20 bytes stays at 20.
        texture->pitch = (texture->w * VYN_BYTESPERPIXEL(format) + 3) & ~3;
        // The factors are widened before multiplying, so the total isn't computed in int. The
        // block starts zero-filled.
        texture->pixels = VYN_calloc(1, size_t(texture->pitch) * size_t(texture->h));
        return texture->pixels != nullptr;
    }
    return true;
}

void PublishProperties(VYN_Texture *texture)
{
    VYN_PropertiesID props = texture->props;
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_COLORSPACE_NUMBER, texture->colorspace);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_FORMAT_NUMBER, texture->format);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_ACCESS_NUMBER, texture->access);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_WIDTH_NUMBER, texture->w);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_HEIGHT_NUMBER, texture->h);
    VYN_SetFloatProperty(props, VYN_PROP_TEXTURE_SDR_WHITE_POINT_FLOAT, texture->SDR_white_point);
    // The headroom property is left unset when the value is zero or less, so a reader sees it as
    // absent rather than as 0.
    if (texture->HDR_headroom > 0.0f) {
        VYN_SetFloatProperty(props, VYN_PROP_TEXTURE_HDR_HEADROOM_FLOAT, texture->HDR_headroom);
    }
}

} // namespace

// Returns a texture with one reference held by the caller, or null on failure. CreateNative calls
// this again for the native texture, so the checks below apply to both.
VYN_Texture *VYN_CreateTextureWithProperties(VYN_Renderer *renderer, VYN_PropertiesID props)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    VYN_PixelFormat format =
        VYN_PixelFormat(VYN_GetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_FORMAT_NUMBER, VYN_PIXELFORMAT_UNKNOWN));
    const auto access = VYN_TextureAccess(
        VYN_GetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER, VYN_TEXTUREACCESS_STATIC));
    const int w = int(VYN_GetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_WIDTH_NUMBER, 0));
    const int h = int(VYN_GetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, 0));

    // An unspecified format means the renderer's first one, so an empty list is an error here
    // already. The later check covers an empty list with an explicit format.
    if (format == VYN_PIXELFORMAT_UNKNOWN) {
        if (renderer->num_texture_formats == 0) {
            VYN_SetError("Invalid texture format");
            return nullptr;
        }
        format = renderer->texture_formats[0];
    }
    if (!ValidFormat(format)) {
        VYN_SetError("Invalid texture format");
        return nullptr;
    }
    if (VYN_ISPIXELFORMAT_INDEXED(format) && access == VYN_TEXTUREACCESS_TARGET) {
        VYN_SetError("Palettized textures can't be render targets");
        return nullptr;
    }
    if (w <= 0 || h <= 0) {
        VYN_SetError("Texture dimensions can't be 0");
        return nullptr;
    }
    const int max_size = int(VYN_GetNumberProperty(VYN_GetRendererProperties(renderer),
                                                   VYN_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0));
    // A limit of 0 means none is set. With a limit of 4096, a side of 4096 passes and 4097 fails.
    if (max_size && (w > max_size || h > max_size)) {
        VYN_SetError("Texture dimensions are limited to %dx%d", max_size, max_size);
        return nullptr;
    }
    if (renderer->num_texture_formats == 0) {
        VYN_SetError("Invalid texture format");
        return nullptr;
    }

    // Zeroed memory matters: native, palette, yuv, pixels and the other pointers start as null,
    // and later code tests them to see what the texture has.
    auto *texture = static_cast<VYN_Texture *>(VYN_calloc(1, sizeof(VYN_Texture)));
    if (!texture) {
        return nullptr;
    }
    texture->props = VYN_CreateProperties();
    if (!texture->props) {
        VYN_free(texture);
        return nullptr;
    }
    texture->format = format;
    texture->w = w;
    texture->h = h;
    texture->refcount = 1;
    texture->renderer = renderer;
    // Set before the white point and headroom, whose defaults are derived from this colour space.
    texture->colorspace = VYN_Colorspace(VYN_GetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER,
                                                               VYN_GetDefaultColorspaceForFormat(format)));
    texture->SDR_white_point = VYN_GetFloatProperty(props, VYN_PROP_TEXTURE_CREATE_SDR_WHITE_POINT_FLOAT,
                                                    Surface_DefaultSDRWhitePoint(texture->colorspace));
    texture->HDR_headroom = VYN_GetFloatProperty(props, VYN_PROP_TEXTURE_CREATE_HDR_HEADROOM_FLOAT,
                                                 Surface_DefaultHDRHeadroom(texture->colorspace));
    texture->access = access;
    texture->blendMode = VYN_ISPIXELFORMAT_ALPHA(format) ? VYN_BLENDMODE_BLEND : VYN_BLENDMODE_NONE;
    // Copies the renderer's default at creation time, so later changes to that default don't
    // affect existing textures.
    texture->scale_mode = renderer->scale_mode;
    texture->color = VYN_FColor{ 1.0f, 1.0f, 1.0f, 1.0f };
    RenderInitView(&texture->view, w, h);
    // From here on the texture is registered and listed, so failures go through
    // RenderDestroyTextureInternal instead of a plain free. CreateNative needs the list position,
    // and VYN_SetTexturePalette checks that the object is valid.
    VYN_RegisterObject(texture, VYN_OBJECT_TEXTURE, true);
    LinkAtHead(renderer, texture);

    bool ok;
    // Even a FOURCC format the renderer supports goes through a wrapper when it is to be a render
    // target.
    if (IsSupportedFormat(renderer, format) &&
        !(VYN_ISPIXELFORMAT_FOURCC(format) && access == VYN_TEXTUREACCESS_TARGET)) {
        ok = renderer->CreateTexture && renderer->CreateTexture(renderer, texture, props);
        // Holds the result of the backend's creation hook. Wrappers keep the false left by calloc,
        // as no backend call was made for them.
        texture->backend_created = ok;
    } else {
        ok = CreateNative(texture) && CreateCompanions(texture);
    }
    // Comes after the native texture and the companions exist, because SetPaletteOn looks at
    // native to choose its path and passes the palette on to palette_surface.
    if (ok && VYN_ISPIXELFORMAT_INDEXED(format)) {
        VYN_Palette *palette =
            static_cast<VYN_Palette *>(VYN_GetPointerProperty(props, VYN_PROP_TEXTURE_CREATE_PALETTE_POINTER, nullptr));
        if (palette) {
            ok = VYN_SetTexturePalette(texture, palette);
        }
    }
    if (!ok) {
        RenderDestroyTextureInternal(texture, false);
        return nullptr;
    }
    // Done last, so the published values describe the finished texture, with defaults already
    // filled in.
    PublishProperties(texture);
    return texture;
}

VYN_Texture *VYN_CreateTexture(VYN_Renderer *renderer, VYN_PixelFormat format, VYN_TextureAccess access, int w, int h)
{
    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_FORMAT_NUMBER, format);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER, access);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_WIDTH_NUMBER, w);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, h);
    // The property set is only a carrier for the arguments and is destroyed whether or not
    // creation worked. Colour space, white point and headroom take their defaults.
    VYN_Texture *texture = VYN_CreateTextureWithProperties(renderer, props);
    VYN_DestroyProperties(props);
    return texture;
}

namespace {

VYN_PixelFormat ChooseFormatForSurface(VYN_Renderer *renderer, VYN_Surface *surface, bool needAlpha, bool colorkey)
{
    const VYN_PixelFormat sf = surface->format;
    // A supported format with alpha is kept even when there is a colour key, since it can already
    // express transparency.
    if (VYN_ISPIXELFORMAT_ALPHA(sf) && IsSupportedFormat(renderer, sf)) {
        return sf;
    }
    // A colour key needs an alpha channel. XRGB8888 and XBGR8888 first try their counterparts with
    // the same channel order; other keyed formats go on to the searches below instead of being
    // used as they are.
    if (colorkey) {
        if (sf == VYN_PIXELFORMAT_XRGB8888 && IsSupportedFormat(renderer, VYN_PIXELFORMAT_ARGB8888)) {
            return VYN_PIXELFORMAT_ARGB8888;
        }
        if (sf == VYN_PIXELFORMAT_XBGR8888 && IsSupportedFormat(renderer, VYN_PIXELFORMAT_ABGR8888)) {
            return VYN_PIXELFORMAT_ABGR8888;
        }
    } else if (IsSupportedFormat(renderer, sf)) {
        return sf;
    }
    if (VYN_ISPIXELFORMAT_10BIT(sf)) {
        const VYN_PixelFormat f = FirstFormatWhere(renderer, Is10Bit, sf);
        if (f != VYN_PIXELFORMAT_UNKNOWN) {
            return f;
        }
    }
    // Tested for 10-bit surfaces too, so one with no 10-bit match tries a float format before the
    // general search.
    if (VYN_ISPIXELFORMAT_FLOAT(sf) || VYN_ISPIXELFORMAT_10BIT(sf)) {
        const VYN_PixelFormat f = FirstFormatWhere(renderer, IsFloat, sf);
        if (f != VYN_PIXELFORMAT_UNKNOWN) {
            return f;
        }
    }
    if (VYN_ISPIXELFORMAT_FOURCC(sf)) {
        return renderer->texture_formats[0];
    }
    const VYN_PixelFormat first = renderer->texture_formats[0];
    // A surface that needs alpha can't stay indexed. An INDEX8 surface with a colour key therefore
    // looks for a non-indexed format with alpha, while one without a key looks for an indexed
    // format.
    const bool want_indexed = VYN_ISPIXELFORMAT_INDEXED(sf) && !needAlpha;
    for (int i = 0; i < renderer->num_texture_formats; ++i) {
        const VYN_PixelFormat f = renderer->texture_formats[i];
        // Pixel size is compared with the renderer's first format, not with the surface, so the
        // search stays near the renderer's preferred layout. If nothing fits, that first format is
        // used.
        if (!VYN_ISPIXELFORMAT_FOURCC(f) && VYN_BYTESPERPIXEL(f) == VYN_BYTESPERPIXEL(first) &&
            VYN_ISPIXELFORMAT_ALPHA(f) == needAlpha && VYN_ISPIXELFORMAT_INDEXED(f) == want_indexed) {
            return f;
        }
    }
    return first;
}

bool IsHDRTransfer(VYN_Colorspace cs)
{
    const auto transfer = VYN_COLORSPACETRANSFER(cs);
    return transfer == VYN_TRANSFER_CHARACTERISTICS_PQ || transfer == VYN_TRANSFER_CHARACTERISTICS_HLG;
}

} // namespace

// Makes a static texture with the surface's pixels and drawing attributes. The surface is not
// taken over, and any failure after creation destroys the new texture.
VYN_Texture *VYN_CreateTextureFromSurface(VYN_Renderer *renderer, VYN_Surface *surface)
{
    if (!VYN_CheckRenderer(renderer)) {
        return nullptr;
    }
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("VYN_CreateTextureFromSurface(): surface");
        return nullptr;
    }
    if (renderer->num_texture_formats == 0) {
        VYN_SetError("Invalid texture format");
        return nullptr;
    }
    const bool colorkey = VYN_SurfaceHasColorKey(surface);
    VYN_Palette *surface_palette = VYN_GetSurfacePalette(surface);
    bool palette_alpha = false;
    if (surface_palette) {
        bool opaque = true;
        VYN_DetectPalette(surface_palette, &opaque, &palette_alpha);
        // Alpha in the palette counts only if detection doesn't also call the palette opaque;
        // otherwise it wouldn't be a reason to leave the indexed format.
        palette_alpha = palette_alpha && !opaque;
    }
    const bool needAlpha = VYN_ISPIXELFORMAT_ALPHA(surface->format) || colorkey || palette_alpha;
    const VYN_PixelFormat format = ChooseFormatForSurface(renderer, surface, needAlpha, colorkey);

    const VYN_Colorspace surface_cs = VYN_GetSurfaceColorspace(surface);
    VYN_Colorspace colorspace = surface_cs;
    bool keep_colorspace = true;
    // Linear and HDR content gets a colour space that suits the chosen format: linear sRGB for
    // float, HDR10 for 10-bit, plain sRGB otherwise. A PQ surface stored in an 8-bit format thus
    // becomes sRGB and goes through conversion.
    if (surface_cs == VYN_COLORSPACE_SRGB_LINEAR || IsHDRTransfer(surface_cs)) {
        if (VYN_ISPIXELFORMAT_FLOAT(format)) {
            colorspace = VYN_COLORSPACE_SRGB_LINEAR;
        } else if (VYN_ISPIXELFORMAT_10BIT(format)) {
            colorspace = VYN_COLORSPACE_HDR10;
        } else {
            colorspace = VYN_COLORSPACE_SRGB;
        }
        keep_colorspace = (colorspace == surface_cs);
    }

    VYN_PropertiesID props = VYN_CreateProperties();
    if (!props) {
        return nullptr;
    }
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_COLORSPACE_NUMBER, colorspace);
    // The surface's white point is expressed in its own colour space, so it is passed on only if
    // the texture keeps that space. Otherwise creation picks the default for the new one.
    if (keep_colorspace) {
        VYN_SetFloatProperty(props, VYN_PROP_TEXTURE_CREATE_SDR_WHITE_POINT_FLOAT,
                             Surface_GetSDRWhitePoint(surface, surface_cs));
    }
    VYN_SetFloatProperty(props, VYN_PROP_TEXTURE_CREATE_HDR_HEADROOM_FLOAT, Surface_GetHDRHeadroom(surface, surface_cs));
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_FORMAT_NUMBER, format);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_ACCESS_NUMBER, VYN_TEXTUREACCESS_STATIC);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_WIDTH_NUMBER, surface->w);
    VYN_SetNumberProperty(props, VYN_PROP_TEXTURE_CREATE_HEIGHT_NUMBER, surface->h);
    VYN_Texture *texture = VYN_CreateTextureWithProperties(renderer, props);
    VYN_DestroyProperties(props);
    if (!texture) {
        return nullptr;
    }

    bool ok;
    // Raw bytes can be uploaded only if format and colour space both match. A surface with alpha
    // and a colour key is excluded too, because a raw copy would carry the keyed colour over as
    // ordinary pixels.
    if (texture->format == surface->format && texture->colorspace == surface_cs &&
        !(VYN_ISPIXELFORMAT_ALPHA(surface->format) && colorkey)) {
        if (VYN_MUSTLOCK(surface)) {
            ok = VYN_LockSurface(surface);
            if (ok) {
                ok = VYN_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
                VYN_UnlockSurface(surface);
            }
        } else {
            ok = VYN_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch);
        }
    } else {
        // Uses the format and colour space the texture really ended up with, not those requested,
        // so the temporary matches what the update expects.
        VYN_Surface *temp = VYN_ConvertSurfaceAndColorspace(surface, texture->format, texture->palette,
                                                            texture->colorspace, VYN_GetSurfaceProperties(surface));
        ok = temp && VYN_UpdateTexture(texture, nullptr, temp->pixels, temp->pitch);
        VYN_DestroySurface(temp);
    }
    // Indices keep their meaning only if the format is unchanged. The texture gets its own copy of
    // the palette, so later edits to the surface's colours don't reach it.
    if (ok && texture->format == surface->format && surface_palette) {
        VYN_Palette *copy = VYN_CreatePalette(surface_palette->ncolors);
        ok = copy && VYN_SetPaletteColors(copy, surface_palette->colors, 0, surface_palette->ncolors) &&
             VYN_SetTexturePalette(texture, copy);
        // Drops only the local handle; the texture took a reference when the palette was set.
        VYN_DestroyPalette(copy);
    }
    if (!ok) {
        VYN_DestroyTexture(texture);
        return nullptr;
    }
    uint8_t r = 255, g = 255, b = 255, a = 255;
    VYN_GetSurfaceColorMod(surface, &r, &g, &b);
    VYN_SetTextureColorMod(texture, r, g, b);
    VYN_GetSurfaceAlphaMod(surface, &a);
    VYN_SetTextureAlphaMod(texture, a);
    // The key has become alpha in the texture, so blending is forced on whatever the surface used.
    // Without a key the surface's own blend mode is kept.
    if (colorkey) {
        VYN_SetTextureBlendMode(texture, VYN_BLENDMODE_BLEND);
    } else {
        VYN_BlendMode blend = VYN_BLENDMODE_NONE;
        VYN_GetSurfaceBlendMode(surface, &blend);
        VYN_SetTextureBlendMode(texture, blend);
    }
    return texture;
}

// Texture list maintenance for the destroy path.
void RenderUnlinkTexture(VYN_Texture *texture)
{
    Unlink(texture->renderer, texture);
}

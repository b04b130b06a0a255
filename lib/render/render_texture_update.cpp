// Texture contents: updates (RGB, YUV, NV), locks, lock-to-surface, unlock and destruction.
#include "VYN_internal.h"

#include "render/render_core_private.h"
#include "render/render_yuv_texture.h"

namespace {

// The whole native texture from the CPU YUV planes.
bool ConvertYUVIntoNative(VYN_Texture *texture)
{
    VYN_Texture *native = texture->native;
    const VYN_Rect full = { 0, 0, texture->w, texture->h };
    // A streaming native is locked and converted into directly. Other access kinds can't be
    // locked, so they need a temporary buffer followed by an upload.
    if (native->access == VYN_TEXTUREACCESS_STREAMING) {
        void *pixels = nullptr;
        int pitch = 0;
        if (!VYN_LockTexture(native, &full, &pixels, &pitch)) {
            return false;
        }
        // The result is kept until after the unlock, so a failed conversion does not leave the
        // native texture locked.
        const bool ok = YUVTexture_CopyToRGB(texture->yuv, &full, native->format, pixels, pitch);
        VYN_UnlockTexture(native);
        return ok;
    }
    // Rounds the row up to a multiple of four bytes: 5 pixels of 3 bytes give 15, and (15 + 3) &
    // ~3 is 16.
    const int pitch = (texture->w * VYN_BYTESPERPIXEL(native->format) + 3) & ~3;
    vyn::MallocPtr<void> temp(VYN_malloc(size_t(pitch) * size_t(texture->h)));
    if (!temp) {
        return false;
    }
    return YUVTexture_CopyToRGB(texture->yuv, &full, native->format, temp.get(), pitch) &&
           VYN_UpdateTexture(native, &full, temp.get(), pitch);
}

// Writes the indices into palette_surface only. Neither the native texture nor the backend is
// touched here.
bool UpdateIndexedWrapper(VYN_Texture *texture, const VYN_Rect &rect, const void *pixels, int pitch)
{
    VYN_Surface *surface = texture->palette_surface;
    const int bpp = VYN_BITSPERPIXEL(texture->format);
    // Bits round up to whole bytes, so 5 pixels at 4 bits are 20 bits and (20 + 7) / 8 copies 3
    // bytes.
    const size_t row_bytes = size_t((bpp * rect.w + 7) / 8);
    const size_t x_offset = size_t(rect.x * bpp / 8);
    uint8_t *dst = static_cast<uint8_t *>(surface->pixels) + size_t(rect.y) * size_t(surface->pitch) + x_offset;
    const uint8_t *src = static_cast<const uint8_t *>(pixels);
    // Source and surface advance by their own pitch while only row_bytes are copied, so the two
    // strides may differ and surface bytes beyond the rectangle's last byte stay as they were.
    for (int row = 0; row < rect.h; ++row) {
        VYN_memcpy(dst, src, row_bytes);
        dst += surface->pitch;
        src += pitch;
    }
    // The stored indices have changed. VYN_UnlockTexture makes the same reset after direct writes
    // to the surface, so a new path that writes there has to do it too.
    texture->palette_version = 0;
    return true;
}

// Converts the caller's pixels from the texture's format and colorspace to those of the native
// texture, touching just the given rectangle. The rectangle must already be clipped, because a
// streaming native refuses one that overhangs.
bool UpdateGeneralWrapper(VYN_Texture *texture, const VYN_Rect &rect, const void *pixels, int pitch)
{
    VYN_Texture *native = texture->native;
    if (native->access == VYN_TEXTUREACCESS_STREAMING) {
        void *dst = nullptr;
        int dst_pitch = 0;
        // The address returned belongs to the corner of rect, so the conversion writes from there
        // without adding x or y again.
        if (!VYN_LockTexture(native, &rect, &dst, &dst_pitch)) {
            return false;
        }
        const bool ok = VYN_ConvertPixelsAndColorspace(rect.w, rect.h, texture->format, texture->colorspace, 0,
                                                       pixels, pitch, native->format, native->colorspace, 0, dst,
                                                       dst_pitch);
        VYN_UnlockTexture(native);
        return ok;
    }
    // The buffer covers the rectangle, not the texture, so its pitch follows rect.w: 7 pixels of 3
    // bytes are 21, padded to 24.
    const int temp_pitch = (rect.w * VYN_BYTESPERPIXEL(native->format) + 3) & ~3;
    vyn::MallocPtr<void> temp(VYN_malloc(size_t(temp_pitch) * size_t(rect.h)));
    if (!temp) {
        return false;
    }
    // The upload is skipped when the conversion fails. It re-enters VYN_UpdateTexture with the
    // native texture, which repeats the validation and takes whichever path suits that texture.
    return VYN_ConvertPixelsAndColorspace(rect.w, rect.h, texture->format, texture->colorspace, 0, pixels, pitch,
                                          native->format, native->colorspace, 0, temp.get(), temp_pitch) &&
           VYN_UpdateTexture(native, &rect, temp.get(), temp_pitch);
}

// Clips rect to the texture; false when nothing is left.
bool ClipRect(VYN_Texture *texture, const VYN_Rect *rect, VYN_Rect *out)
{
    const VYN_Rect full = { 0, 0, texture->w, texture->h };
    // A null rect means the whole texture and is not tested for being empty.
    if (!rect) {
        *out = full;
        return true;
    }
    return VYN_GetRectIntersection(rect, &full, out);
}

} // namespace

// Checks the arguments, clips, then picks the path by how the texture is stored: CPU planes,
// indexed surface, converted native or plain backend texture. The yuv test has to precede the
// native one, because a YUV wrapper has a native as well and would otherwise be treated as
// ordinary pixels.
bool VYN_UpdateTexture(VYN_Texture *texture, const VYN_Rect *rect, const void *pixels, int pitch)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (!pixels) {
        return VYN_SetInvalidParamError("pixels");
    }
    if (!pitch) {
        return VYN_SetInvalidParamError("pitch");
    }
    VYN_Rect real;
    // A rectangle entirely outside the texture leaves nothing to write, which counts as success.
    if (!ClipRect(texture, rect, &real)) {
        return true;
    }
    // With a rect at x -2, y -1 and four bytes per pixel, clipping moves the corner to 0, 0, so
    // the source advances by one pitch plus 8 bytes.
    if (rect && !VYN_ISPIXELFORMAT_FOURCC(texture->format) && !VYN_ISPIXELFORMAT_INDEXED(texture->format)) {
        // Skip the source pixels that fell outside the texture.
        pixels = static_cast<const uint8_t *>(pixels) + ptrdiff_t(real.y - rect->y) * pitch +
                 ptrdiff_t(real.x - rect->x) * VYN_BYTESPERPIXEL(texture->format);
    }
    VYN_Renderer *renderer = texture->renderer;
    // The planes are updated first because the conversion reads them. Even a small rectangle
    // causes the whole native texture to be rebuilt.
    if (texture->yuv) {
        return YUVTexture_Update(texture->yuv, &real, pixels, pitch) && ConvertYUVIntoNative(texture);
    }
    if (texture->palette_surface) {
        return UpdateIndexedWrapper(texture, real, pixels, pitch);
    }
    if (texture->native) {
        return UpdateGeneralWrapper(texture, real, pixels, pitch);
    }
    // Has to come before the backend overwrites the contents, since commands already queued may
    // still draw with the old ones. If it fails, the texture is left unchanged.
    if (!FlushRenderCommandsIfTextureNeeded(texture)) {
        return false;
    }
    // The backend hook is optional, and a renderer without it reports the operation as
    // unsupported.
    if (!renderer->UpdateTexture) {
        return VYN_SetUnsupportedError();
    }
    return renderer->UpdateTexture(renderer, texture, &real, pixels, pitch);
}

// Takes the three planes separately, each with its own pitch. Pointers and pitches are checked in
// parameter order before the format, so a missing plane is reported even when the format is wrong
// too.
bool VYN_UpdateYUVTexture(VYN_Texture *texture, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                          const uint8_t *Uplane, int Upitch, const uint8_t *Vplane, int Vpitch)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (!Yplane) {
        return VYN_SetInvalidParamError("Yplane");
    }
    if (!Ypitch) {
        return VYN_SetInvalidParamError("Ypitch");
    }
    if (!Uplane) {
        return VYN_SetInvalidParamError("Uplane");
    }
    if (!Upitch) {
        return VYN_SetInvalidParamError("Upitch");
    }
    if (!Vplane) {
        return VYN_SetInvalidParamError("Vplane");
    }
    if (!Vpitch) {
        return VYN_SetInvalidParamError("Vpitch");
    }
    // These two formats differ in the order of their chroma planes. The caller passes U and V by
    // name and so need not know that order.
    if (texture->format != VYN_PIXELFORMAT_YV12 && texture->format != VYN_PIXELFORMAT_IYUV) {
        return VYN_SetError("Texture format must be YV12 or IYUV");
    }
    VYN_Rect real;
    if (!ClipRect(texture, rect, &real)) {
        return true;
    }
    // As in VYN_UpdateTexture, a software YUV texture takes the new planes first and converts only
    // if that succeeded.
    if (texture->yuv) {
        return YUVTexture_UpdateYUVPlanar(texture->yuv, &real, Yplane, Ypitch, Uplane, Upitch, Vplane, Vpitch) &&
               ConvertYUVIntoNative(texture);
    }
    VYN_Renderer *renderer = texture->renderer;
    if (!FlushRenderCommandsIfTextureNeeded(texture)) {
        return false;
    }
    if (!renderer->UpdateTextureYUV) {
        return VYN_SetUnsupportedError();
    }
    return renderer->UpdateTextureYUV(renderer, texture, &real, Yplane, Ypitch, Uplane, Upitch, Vplane, Vpitch);
}

// The counterpart of VYN_UpdateYUVTexture for formats with one luma plane and one plane of
// interleaved chroma, hence two pointers and two pitches.
bool VYN_UpdateNVTexture(VYN_Texture *texture, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                         const uint8_t *UVplane, int UVpitch)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (!Yplane) {
        return VYN_SetInvalidParamError("Yplane");
    }
    if (!Ypitch) {
        return VYN_SetInvalidParamError("Ypitch");
    }
    if (!UVplane) {
        return VYN_SetInvalidParamError("UVplane");
    }
    if (!UVpitch) {
        return VYN_SetInvalidParamError("UVpitch");
    }
    // P010 shares the two-plane layout of NV12 but has 16-bit samples, so its pitches, counted in
    // bytes, are larger for the same width.
    if (texture->format != VYN_PIXELFORMAT_NV12 && texture->format != VYN_PIXELFORMAT_NV21 &&
        texture->format != VYN_PIXELFORMAT_P010) {
        return VYN_SetError("Texture format must be NV12, NV21, or P010");
    }
    VYN_Rect real;
    if (!ClipRect(texture, rect, &real)) {
        return true;
    }
    if (texture->yuv) {
        return YUVTexture_UpdateNVPlanar(texture->yuv, &real, Yplane, Ypitch, UVplane, UVpitch) &&
               ConvertYUVIntoNative(texture);
    }
    VYN_Renderer *renderer = texture->renderer;
    if (!FlushRenderCommandsIfTextureNeeded(texture)) {
        return false;
    }
    if (!renderer->UpdateTextureNV) {
        return VYN_SetUnsupportedError();
    }
    return renderer->UpdateTextureNV(renderer, texture, &real, Yplane, Ypitch, UVplane, UVpitch);
}

// Hands out an address for writing; which memory it is depends on the storage path. For wrapped
// textures it is CPU memory, and the writes take effect only through VYN_UnlockTexture, so each
// successful lock needs an unlock.
bool VYN_LockTexture(VYN_Texture *texture, const VYN_Rect *rect, void **pixels, int *pitch)
{
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    if (texture->access != VYN_TEXTUREACCESS_STREAMING) {
        return VYN_SetError("VYN_LockTexture(): texture must be streaming");
    }
    if (!pixels) {
        return VYN_SetInvalidParamError("pixels");
    }
    if (!pitch) {
        return VYN_SetInvalidParamError("pitch");
    }
    const VYN_Rect full = { 0, 0, texture->w, texture->h };
    // Unlike the updates, a lock does not clip, because the caller would still write the full size
    // it asked for. The sums below use 64 bits, so x 2147483647 with w 1 gives 2147483648 and is
    // refused instead of overflowing an int.
    const VYN_Rect r = rect ? *rect : full;
    // Every path below turns the corner into an address: it must lie inside the texture.
    if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || int64_t(r.x) + r.w > texture->w ||
        int64_t(r.y) + r.h > texture->h) {
        return VYN_SetInvalidParamError("rect");
    }
    VYN_Renderer *renderer = texture->renderer;
    if (texture->yuv) {
        // The flush is for the native texture, since that is the one the unlock will rewrite from
        // the planes.
        if (!FlushRenderCommandsIfTextureNeeded(texture->native)) {
            return false;
        }
        return YUVTexture_Lock(texture->yuv, &r, pixels, pitch);
    }
    if (texture->palette_surface) {
        VYN_Surface *surface = texture->palette_surface;
        // The column is turned from bits into bytes: row 2 with pitch 64 and x 6 at 4 bits gives
        // 128 + 3, byte 131 of the surface.
        const int bpp = VYN_BITSPERPIXEL(texture->format);
        *pixels = static_cast<uint8_t *>(surface->pixels) + size_t(r.y) * size_t(surface->pitch) + size_t(r.x * bpp / 8);
        *pitch = surface->pitch;
        return true;
    }
    if (texture->native) {
        // A converting wrapper can be locked only if it has a CPU buffer to hand out.
        if (!texture->pixels) {
            return VYN_SetUnsupportedError();
        }
        // The unlock takes no rectangle and converts just this one. A second lock before the
        // unlock would replace it, and the first area would not be transferred.
        texture->locked_rect = r;
        *pixels = static_cast<uint8_t *>(texture->pixels) + size_t(r.y) * size_t(texture->pitch) +
                  size_t(r.x) * size_t(VYN_BYTESPERPIXEL(texture->format));
        *pitch = texture->pitch;
        return true;
    }
    if (!FlushRenderCommandsIfTextureNeeded(texture)) {
        return false;
    }
    if (!renderer->LockTexture) {
        return VYN_SetUnsupportedError();
    }
    return renderer->LockTexture(renderer, texture, &r, pixels, pitch);
}

// Locks the area and presents it as a surface. The surface belongs to the texture:
// VYN_UnlockTexture destroys it, so the caller must neither free it nor use it afterwards.
bool VYN_LockTextureToSurface(VYN_Texture *texture, const VYN_Rect *rect, VYN_Surface **surface)
{
    if (!surface) {
        return VYN_SetInvalidParamError("surface");
    }
    *surface = nullptr;
    if (!VYN_CheckTexture(texture)) {
        return false;
    }
    VYN_Rect real;
    // Here an overhanging rectangle is cut, not refused: x 90, w 20 on a texture 100 wide becomes
    // w 10. With no overlap, an empty rectangle is used, which still passes the bounds test of
    // VYN_LockTexture.
    if (!ClipRect(texture, rect, &real)) {
        real = VYN_Rect{ 0, 0, 0, 0 };
    }
    void *pixels = nullptr;
    int pitch = 0;
    if (!VYN_LockTexture(texture, &real, &pixels, &pitch)) {
        return false;
    }
    texture->locked_surface = VYN_CreateSurfaceFrom(real.w, real.h, texture->format, pixels, pitch);
    // The lock has already succeeded, so it must be released before reporting failure.
    if (!texture->locked_surface) {
        VYN_UnlockTexture(texture);
        return false;
    }
    if (texture->palette) {
        VYN_SetSurfacePalette(texture->locked_surface, texture->palette);
    }
    *surface = texture->locked_surface;
    return true;
}

// Passes on what was written during the lock, by the same storage order as VYN_LockTexture, so
// that memory handed out by one path is collected by the matching one.
void VYN_UnlockTexture(VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return;
    }
    if (texture->access != VYN_TEXTUREACCESS_STREAMING) {
        return;
    }
    VYN_Renderer *renderer = texture->renderer;
    if (texture->yuv) {
        // There is no rectangle to go by, so the whole texture is converted. The result is dropped
        // because an unlock has no way to report failure.
        ConvertYUVIntoNative(texture);
    } else if (texture->palette_surface) {
        texture->palette_version = 0;
    } else if (texture->native) {
        if (texture->pixels) {
            // The nested lock below is on the native texture, so this reference keeps the values
            // stored by the wrapper's own lock.
            const VYN_Rect &r = texture->locked_rect;
            VYN_Texture *native = texture->native;
            void *dst = nullptr;
            int dst_pitch = 0;
            if (VYN_LockTexture(native, &r, &dst, &dst_pitch)) {
                // Repeats the address arithmetic of the lock: row 3 with pitch 400 and x 5 at four
                // bytes gives 1200 + 20, the same byte the caller was given.
                const uint8_t *src = static_cast<const uint8_t *>(texture->pixels) + size_t(r.y) * size_t(texture->pitch) +
                                     size_t(r.x) * size_t(VYN_BYTESPERPIXEL(texture->format));
                VYN_ConvertPixelsAndColorspace(r.w, r.h, texture->format, texture->colorspace, 0, src, texture->pitch,
                                               native->format, native->colorspace, 0, dst, dst_pitch);
                VYN_UnlockTexture(native);
            }
        }
    } else if (renderer->UnlockTexture) {
        renderer->UnlockTexture(renderer, texture);
    }
    // Comes after the contents were passed on. The pointer is cleared because destroying the
    // texture also destroys locked_surface, and a stale value would be freed twice.
    if (texture->locked_surface) {
        VYN_DestroySurface(texture->locked_surface);
        texture->locked_surface = nullptr;
    }
}

// Tears a texture down without looking at its refcount. With is_destroying set, the renderer
// itself is going away, so nothing is flushed and the target is reset by plain assignment.
void RenderDestroyTextureInternal(VYN_Texture *texture, bool is_destroying)
{
    VYN_Renderer *renderer = texture->renderer;
    if (texture->palette) {
        if (texture->palette_resource) {
            // Released through the palette path so the shared backend palette is counted down.
            VYN_SetTexturePalette(texture, nullptr);
        } else {
            VYN_DestroyPalette(texture->palette);
            texture->palette = nullptr;
        }
    }
    if (texture->props) {
        VYN_DestroyProperties(texture->props);
        texture->props = 0;
    }
    if (!is_destroying) {
        if (renderer->target == texture) {
            VYN_SetRenderTarget(renderer, nullptr);
        } else {
            FlushRenderCommandsIfTextureNeeded(texture);
        }
    } else if (renderer->target == texture) {
        // Target and view change together: RenderUpdateLogicalPresentation reads renderer->target
        // whenever the view is not main_view, and would meet a null pointer if only the target
        // were cleared.
        renderer->target = nullptr;
        renderer->view = &renderer->main_view;
    }
    // The renderer keeps its own pointers to these two textures, and they must not outlive the
    // struct.
    if (renderer->debug_char_texture_atlas == texture) {
        renderer->debug_char_texture_atlas = nullptr;
    }
    if (renderer->shape_texture == texture) {
        renderer->shape_texture = nullptr;
    }
    VYN_RegisterObject(texture, VYN_OBJECT_TEXTURE, false);
    RenderUnlinkTexture(texture);
    // The wrapper owns its native texture, which goes through the same teardown with the same
    // flag, whatever its refcount.
    if (texture->native) {
        RenderDestroyTextureInternal(texture->native, is_destroying);
        texture->native = nullptr;
    }
    YUVTexture_Destroy(texture->yuv);
    VYN_free(texture->pixels);
    // The backend is called only if its side was created, and while the struct it receives still
    // exists.
    if (texture->backend_created && renderer->DestroyTexture) {
        renderer->DestroyTexture(renderer, texture);
    }
    VYN_DestroySurface(texture->palette_surface);
    // Still set when a texture is destroyed between VYN_LockTextureToSurface and the unlock.
    VYN_DestroySurface(texture->locked_surface);
    VYN_free(texture);
}

void VYN_DestroyTexture(VYN_Texture *texture)
{
    if (!VYN_CheckTexture(texture)) {
        return;
    }
    // Only the last reference destroys: a count of 2 drops to 1 and returns, a count of 1 drops to
    // 0 and goes on.
    if (--texture->refcount > 0) {
        return;
    }
    RenderDestroyTextureInternal(texture, false);
}

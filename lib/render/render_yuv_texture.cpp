// CPU YUV planes: plane layout, partial updates and conversion into the native texture.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_internal.h"
#include "render/render_yuv_texture.h"

namespace {

// Keeps YUV images in CPU memory, takes partial updates and converts the result to RGB.
// YUVTexture_Create lays all planes end to end in one zeroed block, and the update functions clip
// their rectangle and then copy luma and chroma rows into it. Chroma is halved with rounding up,
// so odd sizes keep their last column and row. YUVTexture_CopyToRGB hands the converter only the
// start of the block and the first pitch, so the planes must stay contiguous in the order the
// format dictates. Plane 1 is U and plane 2 is V for both planar formats, whichever is stored
// first.
bool IsPlanar(VYN_PixelFormat f)
{
    return f == VYN_PIXELFORMAT_YV12 || f == VYN_PIXELFORMAT_IYUV;
}

// These have one luma plane and one plane of chroma byte pairs. The two formats differ only in the
// order inside a pair, which a byte copy preserves, so the copying code treats them alike.
bool IsNV(VYN_PixelFormat f)
{
    return f == VYN_PIXELFORMAT_NV12 || f == VYN_PIXELFORMAT_NV21;
}

// Each side advances by its own pitch, so source and destination may pad their rows differently.
// Zero rows copy nothing, but bytes is unsigned, so a caller must not let a negative width reach
// it.
void CopyRows(uint8_t *dst, int dst_pitch, const uint8_t *src, int src_pitch, size_t bytes, int rows)
{
    for (int row = 0; row < rows; ++row) {
        VYN_memcpy(dst, src, bytes);
        dst += dst_pitch;
        src += src_pitch;
    }
}

// Chroma rows touched by luma rows [y, y + h): y/2 .. (y+h-1)/2, limited to what the source
// holds ((h+1)/2 rows) and to the plane.
int ChromaRows(const SoftwareYUVTexture *yuv, int y, int h)
{
    const int first = y / 2;
    const int last = (y + h - 1) / 2;
    const int plane_rows = (yuv->h + 1) / 2;
    // With y = 1 and h = 3, luma rows 1 to 3 touch chroma rows 0 and 1, giving 2. With y = 1 and h
    // = 2 two rows are touched as well, but the source holds only (2 + 1) / 2 = 1, so 1 is copied.
    int rows = VYN_min(last - first + 1, (h + 1) / 2);
    rows = VYN_min(rows, plane_rows - first);
    return VYN_max(rows, 0);
}

// A null rect selects the whole texture. A false result means nothing overlaps, which the update
// functions report as success without copying.
bool ClipToTexture(const SoftwareYUVTexture *yuv, const VYN_Rect *rect, VYN_Rect *out)
{
    const VYN_Rect full = { 0, 0, yuv->w, yuv->h };
    if (!rect) {
        *out = full;
        return true;
    }
    return VYN_GetRectIntersection(rect, &full, out);
}

void CopyLuma(SoftwareYUVTexture *yuv, const VYN_Rect &r, const uint8_t *src, int src_pitch)
{
    CopyRows(yuv->planes[0] + r.y * yuv->pitches[0] + r.x, yuv->pitches[0], src, src_pitch, size_t(r.w), r.h);
}

void CopyChromaPlane(SoftwareYUVTexture *yuv, int plane, const VYN_Rect &r, const uint8_t *src, int src_pitch)
{
    const int cx = r.x / 2;
    // The width rounds up, then stops at the plane's edge. In a texture 7 wide, x = 4 and w = 3
    // give cx = 2 and min(2, 4 - 2) = 2 samples.
    const int cw = VYN_min((r.w + 1) / 2, (yuv->w + 1) / 2 - cx);
    CopyRows(yuv->planes[plane] + (r.y / 2) * yuv->pitches[plane] + cx, yuv->pitches[plane], src, src_pitch,
             size_t(cw), ChromaRows(yuv, r.y, r.h));
}

void CopyNVChroma(SoftwareYUVTexture *yuv, const VYN_Rect &r, const uint8_t *src, int src_pitch)
{
    // Offsets here are in bytes, two per chroma pair, so an odd x is rounded down to the start of
    // its pair: x = 5 gives 4. Starting in the middle of a pair would swap U and V.
    const int cx = 2 * (r.x / 2);
    const int bytes = VYN_min((r.w + 1) & ~1, yuv->pitches[1] - cx);
    CopyRows(yuv->planes[1] + (r.y / 2) * yuv->pitches[1] + cx, yuv->pitches[1], src, src_pitch, size_t(bytes),
             ChromaRows(yuv, r.y, r.h));
}

} // namespace

SoftwareYUVTexture *YUVTexture_Create(VYN_PixelFormat format, VYN_Colorspace colorspace, int w, int h)
{
    const bool packed =
        format == VYN_PIXELFORMAT_YUY2 || format == VYN_PIXELFORMAT_UYVY || format == VYN_PIXELFORMAT_YVYU;
    if (!IsPlanar(format) && !IsNV(format) && !packed) {
        VYN_SetError("Unsupported YUV format");
        return nullptr;
    }
    size_t size = 0, pitch = 0;
    // The block size comes from this call, while the plane offsets below are worked out by hand,
    // so the two must agree on the layout.
    if (!VYN_CalculateYUVSize(format, w, h, &size, &pitch)) {
        return nullptr;
    }
    auto *yuv = static_cast<SoftwareYUVTexture *>(VYN_calloc(1, sizeof(SoftwareYUVTexture)));
    if (!yuv) {
        return nullptr;
    }
    yuv->format = format;
    yuv->colorspace = colorspace;
    yuv->w = w;
    yuv->h = h;
    // Aligned memory has its own release function, so YUVTexture_Destroy must pair this with
    // VYN_aligned_free.
    yuv->pixels = static_cast<uint8_t *>(VYN_aligned_alloc(VYN_GetSIMDAlignment(), size));
    if (!yuv->pixels) {
        VYN_free(yuv);
        return nullptr;
    }
    VYN_memset(yuv->pixels, 0, size);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    if (packed) {
        // Two pixels share four bytes and an odd last pixel still takes a full group: a width of 5
        // gives cw = 3 and a pitch of 12.
        yuv->pitches[0] = 4 * cw;
        yuv->planes[0] = yuv->pixels;
    } else if (IsNV(format)) {
        yuv->pitches[0] = w;
        yuv->pitches[1] = 2 * cw;
        yuv->planes[0] = yuv->pixels;
        yuv->planes[1] = yuv->pixels + size_t(w) * size_t(h);
    } else {
        yuv->pitches[0] = w;
        yuv->pitches[1] = yuv->pitches[2] = cw;
        yuv->planes[0] = yuv->pixels;
        uint8_t *first = yuv->pixels + size_t(w) * size_t(h);
        uint8_t *second = first + size_t(cw) * size_t(ch);
        // YV12 stores V first, IYUV U first.
        yuv->planes[1] = (format == VYN_PIXELFORMAT_YV12) ? second : first;
        yuv->planes[2] = (format == VYN_PIXELFORMAT_YV12) ? first : second;
    }
    return yuv;
}

// The planes and both cached surfaces belong to the texture and go with it. The memory behind
// display belongs to the caller of YUVTexture_CopyToRGB.
void YUVTexture_Destroy(SoftwareYUVTexture *yuv)
{
    if (!yuv) {
        return;
    }
    VYN_DestroySurface(yuv->stretch);
    VYN_DestroySurface(yuv->display);
    VYN_aligned_free(yuv->pixels);
    VYN_free(yuv);
}

bool YUVTexture_IsPacked(const SoftwareYUVTexture *yuv)
{
    return !IsPlanar(yuv->format) && !IsNV(yuv->format);
}

bool YUVTexture_Update(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const void *pixels, int pitch)
{
    VYN_Rect r;
    if (!ClipToTexture(yuv, rect, &r)) {
        return true;
    }
    const uint8_t *src = static_cast<const uint8_t *>(pixels);
    if (YUVTexture_IsPacked(yuv)) {
        // Rounds the width up to whole four-byte groups: 3 pixels give 8 & ~3 = 8 bytes, and 4
        // pixels give 10 & ~3 = 8. The limit below then keeps the row within the pitch.
        const size_t bytes = size_t((2 * r.w + 2) & ~3);
        const size_t limit = size_t(yuv->pitches[0] - 2 * r.x);
        CopyRows(yuv->planes[0] + r.y * yuv->pitches[0] + 2 * r.x, yuv->pitches[0], src, pitch,
                 VYN_min(bytes, limit), r.h);
        return true;
    }
    const int cw = (yuv->w + 1) / 2, ch = (yuv->h + 1) / 2;
    // Whole texture in the same layout: one block.
    if (r.x == 0 && r.y == 0 && r.w == yuv->w && r.h == yuv->h && pitch == yuv->w) {
        VYN_memcpy(yuv->pixels, src, size_t(yuv->w) * size_t(yuv->h) + 2 * size_t(cw) * size_t(ch));
        return true;
    }
    CopyLuma(yuv, r, src, pitch);
    // Chroma starts after r.h full luma rows, counted in source pitch and not in copied width.
    src += size_t(r.h) * size_t(pitch);
    if (IsNV(yuv->format)) {
        CopyNVChroma(yuv, r, src, 2 * ((pitch + 1) / 2));
        return true;
    }
    // Source chroma planes follow in the texture's own order.
    const int src_cpitch = (pitch + 1) / 2;
    const int first_plane = (yuv->format == VYN_PIXELFORMAT_YV12) ? 2 : 1;
    // The planes are numbered 1 and 2, so subtracting from 3 yields the other one.
    const int second_plane = 3 - first_plane;
    CopyChromaPlane(yuv, first_plane, r, src, src_cpitch);
    // The source's chroma rows round up, so 5 luma rows are followed by 3 chroma rows before the
    // next plane.
    src += size_t((r.h + 1) / 2) * size_t(src_cpitch);
    CopyChromaPlane(yuv, second_plane, r, src, src_cpitch);
    return true;
}

// Each source plane has its own pointer and pitch, so the storage order of the two formats does
// not matter here. The rectangle is clipped first, so one that misses the texture succeeds even
// for a format this function refuses.
bool YUVTexture_UpdateYUVPlanar(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                                const uint8_t *Uplane, int Upitch, const uint8_t *Vplane, int Vpitch)
{
    VYN_Rect r;
    if (!ClipToTexture(yuv, rect, &r)) {
        return true;
    }
    if (!IsPlanar(yuv->format)) {
        return VYN_SetError("Texture format must be YV12 or IYUV");
    }
    CopyLuma(yuv, r, Yplane, Ypitch);
    CopyChromaPlane(yuv, 1, r, Uplane, Upitch);
    CopyChromaPlane(yuv, 2, r, Vplane, Vpitch);
    return true;
}

bool YUVTexture_UpdateNVPlanar(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                               const uint8_t *UVplane, int UVpitch)
{
    VYN_Rect r;
    if (!ClipToTexture(yuv, rect, &r)) {
        return true;
    }
    if (!IsNV(yuv->format)) {
        return VYN_SetError("Texture format must be NV12, NV21, or P010");
    }
    CopyLuma(yuv, r, Yplane, Ypitch);
    CopyNVChroma(yuv, r, UVplane, UVpitch);
    return true;
}

// Planar formats return the start of the block, from which the caller reaches the chroma planes
// behind the luma. For packed formats x = 5 is rounded to 4, which puts the pointer 8 bytes into
// the row.
bool YUVTexture_Lock(SoftwareYUVTexture *yuv, const VYN_Rect *rect, void **pixels, int *pitch)
{
    if (!YUVTexture_IsPacked(yuv)) {
        if (rect && (rect->x != 0 || rect->y != 0 || rect->w != yuv->w || rect->h != yuv->h)) {
            return VYN_SetError("YV12, IYUV, NV12, NV21 textures only support full surface locks");
        }
        *pixels = yuv->planes[0];
        *pitch = yuv->pitches[0];
        return true;
    }
    // Packed 4:2:2: two pixels share four bytes, so the lock starts at an even column.
    const int x = rect ? rect->x : 0;
    const int y = rect ? rect->y : 0;
    *pixels = yuv->planes[0] + size_t(y) * size_t(yuv->pitches[0]) + 2 * size_t(x & ~1);
    *pitch = yuv->pitches[0];
    return true;
}

// Unlike in the update functions, rect must not be null. A rect covering the whole texture is
// converted straight into the destination, without the staging surface.
bool YUVTexture_CopyToRGB(SoftwareYUVTexture *yuv, const VYN_Rect *rect, VYN_PixelFormat target_format, void *pixels,
                          int pitch)
{
    if (rect->x == 0 && rect->y == 0 && rect->w == yuv->w && rect->h == yuv->h) {
        return VYN_ConvertPixelsAndColorspace(yuv->w, yuv->h, yuv->format, yuv->colorspace, 0, yuv->pixels,
                                              yuv->pitches[0], target_format, VYN_COLORSPACE_SRGB, 0, pixels, pitch);
    }
    // The staging surface is kept between calls and rebuilt only when the target format changes.
    // If creation fails the pointer is left null, so the next call tries again.
    if (!yuv->stretch || yuv->target_format != target_format) {
        VYN_DestroySurface(yuv->stretch);
        yuv->stretch = VYN_CreateSurface(yuv->w, yuv->h, target_format);
        if (!yuv->stretch) {
            return false;
        }
        yuv->target_format = target_format;
    }
    if (!VYN_ConvertPixelsAndColorspace(yuv->w, yuv->h, yuv->format, yuv->colorspace, 0, yuv->pixels,
                                        yuv->pitches[0], target_format, VYN_COLORSPACE_SRGB, 0,
                                        yuv->stretch->pixels, yuv->stretch->pitch)) {
        return false;
    }
    // The destination pointer, pitch and size can differ on each call, so the wrapper is never
    // reused.
    VYN_DestroySurface(yuv->display);
    yuv->display = VYN_CreateSurfaceFrom(rect->w, rect->h, target_format, pixels, pitch);
    if (!yuv->display) {
        return false;
    }
    // Without blending, the converted pixels replace what the destination held.
    VYN_SetSurfaceBlendMode(yuv->stretch, VYN_BLENDMODE_NONE);
    return VYN_BlitSurfaceScaled(yuv->stretch, nullptr, yuv->display, nullptr, VYN_SCALEMODE_NEAREST);
}

// Premultiplying colour channels by alpha, between buffers or in place.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/format/format_internal.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

namespace {

// Multiplies colour channels by alpha, from one buffer to another or within one surface. The
// pixels are brought to a working format, either a 32-bit one or a four-float one with alpha
// first, multiplied there, and converted to the destination format if that differs. The
// destination serves as the work buffer when its format and colour space already match; otherwise
// a temporary one is used. The surface version passes the same pixels as source and destination
// and holds the lock throughout.
bool IsDirect8888(uint32_t f)
{
    return f == VYN_PIXELFORMAT_ARGB8888 || f == VYN_PIXELFORMAT_RGBA8888 || f == VYN_PIXELFORMAT_ABGR8888 ||
           f == VYN_PIXELFORMAT_BGRA8888;
}

void Premultiply8888(uint8_t *pixels, int w, int h, int pitch, const VYN_PixelFormatDetails *fmt)
{
    const uint32_t rgb = fmt->Rmask | fmt->Gmask | fmt->Bmask;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = pixels + (ptrdiff_t)y * pitch;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = Load32(row + x * 4);
            const uint32_t a = (p >> fmt->Ashift) & 0xFF;
            // Starts with the bits outside the colour masks, so alpha is carried over unchanged.
            uint32_t out = p & ~rgb;
            for (int sh = 0; sh < 32; sh += 8) {
                // Skips the alpha byte. This loop relies on each channel filling one whole byte,
                // which holds for the 8888 working formats.
                if (!((rgb >> sh) & 0xFF)) continue;
                // The division truncates: colour 200 with alpha 128 gives 25600 / 255 = 100. Alpha
                // 255 leaves the colour as it is and alpha 0 makes it black.
                out |= (((p >> sh) & 0xFF) * a / 255) << sh;
            }
            Store32(row + x * 4, out);
        }
    }
}

// ARGB128_FLOAT and ABGR128_FLOAT both keep alpha first.
void PremultiplyFloat(uint8_t *pixels, int w, int h, int pitch)
{
    for (int y = 0; y < h; ++y) {
        float *row = reinterpret_cast<float *>(pixels + (ptrdiff_t)y * pitch);
        for (int x = 0; x < w; ++x) {
            float *p = row + x * 4;
            // p[0] is alpha and is not modified, so the three products use the same factor.
            p[1] *= p[0];
            p[2] *= p[0];
            p[3] *= p[0];
        }
    }
}

bool Premultiply(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_cs, const void *src,
                 int src_pitch, VYN_PixelFormat dst_format, VYN_Colorspace dst_cs, void *dst, int dst_pitch,
                 bool linear)
{
    if (!src) return VYN_SetInvalidParamError("src");
    if (!src_pitch) return VYN_SetInvalidParamError("src_pitch");
    if (!dst) return VYN_SetInvalidParamError("dst");
    if (!dst_pitch) return VYN_SetInvalidParamError("dst_pitch");
    // An empty area succeeds, but only after the pointers and pitches have passed their checks.
    if (width <= 0 || height <= 0) return true;

    VYN_PixelFormat work;
    // Floats are used when 8 bits per channel would lose precision on either side, and for linear
    // work.
    if (Is10Bit(src_format) || Is10Bit(dst_format) || BitsPerPixel(src_format) > 32 ||
        BitsPerPixel(dst_format) > 32 || Bytes(src_format) > 4 || Bytes(dst_format) > 4 || linear) {
        work = src_format == VYN_PIXELFORMAT_ABGR128_FLOAT ? VYN_PIXELFORMAT_ABGR128_FLOAT
                                                           : VYN_PIXELFORMAT_ARGB128_FLOAT;
    } else {
        work = IsDirect8888(src_format) ? src_format : VYN_PIXELFORMAT_ARGB8888;
    }
    const VYN_Colorspace work_cs = linear ? VYN_COLORSPACE_SRGB_LINEAR : VYN_COLORSPACE_SRGB;
    const VYN_PixelFormatDetails *wf = VYN_GetPixelFormatDetails(work);
    if (!wf) return false;

    // Work straight in the destination when it already has the working format.
    const bool in_dst = dst_format == work && dst_cs == work_cs;
    uint8_t *buf = static_cast<uint8_t *>(dst);
    int pitch = dst_pitch;
    void *temp = nullptr;
    if (!in_dst) {
        // The temporary buffer has tightly packed rows, so its pitch is independent of the
        // caller's.
        pitch = width * wf->bytes_per_pixel;
        temp = VYN_malloc((size_t)pitch * (size_t)height);
        if (!temp) return false;
        buf = static_cast<uint8_t *>(temp);
    }
    bool ok = true;
    // The copy is skipped only when the source already is the work buffer in the right format and
    // colour space. A separate source is converted even if its format matches, so the
    // multiplication never alters it.
    if (!(src == buf && src_format == work && src_cs == work_cs)) {
        ok = VYN_ConvertPixelsAndColorspace(width, height, src_format, src_cs, 0, src, src_pitch, work, work_cs, 0,
                                            buf, pitch);
    }
    if (ok) {
        if (wf->bytes_per_pixel == 16) {
            PremultiplyFloat(buf, width, height, pitch);
        } else {
            Premultiply8888(buf, width, height, pitch, wf);
        }
        if (!in_dst) {
            ok = VYN_ConvertPixelsAndColorspace(width, height, work, work_cs, 0, buf, pitch, dst_format, dst_cs, 0, dst,
                                                dst_pitch);
        }
    }
    VYN_free(temp);
    return ok;
}

} // namespace

bool VYN_PremultiplyAlpha(int width, int height, VYN_PixelFormat src_format, const void *src, int src_pitch,
                          VYN_PixelFormat dst_format, void *dst, int dst_pitch, bool linear)
{
    // Raw buffers carry no colour space of their own, so each side gets the default for its
    // format.
    return Premultiply(width, height, src_format, VYN_GetDefaultColorspaceForFormat(src_format), src, src_pitch,
                       dst_format, VYN_GetDefaultColorspaceForFormat(dst_format), dst, dst_pitch, linear);
}

bool VYN_PremultiplySurfaceAlpha(VYN_Surface *surface, bool linear)
{
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    // With no pixels and no lock that could provide them, there is nothing to multiply and the
    // call succeeds.
    if (!surface->pixels && !VYN_MUSTLOCK(surface)) return true;
    // Decided once before locking, so the unlock below matches the lock even when the
    // multiplication fails.
    const bool lock = VYN_MUSTLOCK(surface);
    if (lock && !VYN_LockSurface(surface)) return false;
    SurfaceInternal *in = Surface_Internal(surface);
    bool ok = Premultiply(surface->w, surface->h, surface->format, in->colorspace, surface->pixels, surface->pitch,
                          surface->format, in->colorspace, surface->pixels, surface->pitch, linear);
    if (lock) VYN_UnlockSurface(surface);
    return ok;
}

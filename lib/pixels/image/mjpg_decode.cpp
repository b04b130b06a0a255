// Decoding MJPG (JPEG) frames for pixel conversion of camera frames.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"

namespace {

// Decodes one JPEG frame and delivers it in the format the caller asks for. NV12 is decoded
// straight into the destination, the other listed YUV formats pass through a temporary NV12 frame,
// and the remaining formats go through RGBA. The JPEG's size must equal the requested size on all
// three routes, since the destination is laid out for that size.
bool IsYUVTarget(VYN_PixelFormat f)
{
    switch (f) {
    case VYN_PIXELFORMAT_IYUV: case VYN_PIXELFORMAT_YV12: case VYN_PIXELFORMAT_NV21: case VYN_PIXELFORMAT_P010:
    case VYN_PIXELFORMAT_YUY2: case VYN_PIXELFORMAT_UYVY: case VYN_PIXELFORMAT_YVYU:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Image_DecodeMJPG(int width, int height, const void *src, size_t srclen, VYN_PixelFormat dst_format,
                      VYN_Colorspace dst_colorspace, VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    if (!src) return VYN_SetInvalidParamError("src");
    if (!dst) return VYN_SetInvalidParamError("dst");
    if (width <= 0 || height <= 0) return VYN_SetError("Expected image size %dx%d", width, height);
    const uint8_t *data = static_cast<const uint8_t *>(src);
    // The header's size is checked before the decoder allocates anything.
    int w = 0, h = 0;
    // The table check comes before the first decoder call, which is the size query below, so
    // rejected data never reaches the decoder.
    if (!Image_CheckJPEGTables(data, srclen)) return false;
    if (!Image_StbJPEGSize(data, srclen, &w, &h)) return false;

    if (dst_format == VYN_PIXELFORMAT_NV12) {
        if (w != width || h != height) return VYN_SetError("Unexpected size");
        return Image_StbJPEGToNV12(data, srclen, width, height, static_cast<uint8_t *>(dst), dst_pitch);
    }
    if (IsYUVTarget(dst_format)) {
        if (w != width || h != height) return VYN_SetError("Unexpected size");
        // A temporary NV12 frame (Y plane, then the U/V plane at half size rounded up).
        const size_t y_size = (size_t)width * height;
        // Chroma is stored as U/V pairs, so odd sizes round up. A 5 x 3 frame has 15 luma bytes
        // and 2 chroma rows of 6, 27 bytes in all.
        const size_t uv_pitch = (size_t)((width + 1) & ~1);
        const size_t uv_size = uv_pitch * ((size_t)(height + 1) / 2);
        vyn::MallocPtr<uint8_t> nv12(static_cast<uint8_t *>(VYN_malloc(y_size + uv_size)));
        if (!nv12.get()) return false;
        if (!Image_StbJPEGToNV12(data, srclen, width, height, nv12.get(), width)) return false;
        // JPEG frames are full-range BT.601.
        return VYN_ConvertPixelsAndColorspace(width, height, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_JPEG, 0,
                                              nv12.get(), width, dst_format, dst_colorspace, dst_properties, dst,
                                              dst_pitch);
    }
    if (w != width || h != height) {
        return VYN_SetError("Expected image size %dx%d, actual size %dx%d", width, height, w, h);
    }
    int comp = 0;
    // The result has four components per pixel whatever the JPEG holds, hence the pitch of width *
    // 4 below. The buffer belongs to this function and is freed whether or not the conversion
    // succeeds.
    uint8_t *rgba = Image_StbLoadJPEG(data, srclen, &w, &h, &comp);
    if (!rgba) return false;
    const bool ok = VYN_ConvertPixelsAndColorspace(width, height, VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0,
                                                   rgba, width * 4, dst_format, dst_colorspace, dst_properties, dst,
                                                   dst_pitch);
    VYN_free(rgba);
    return ok;
}

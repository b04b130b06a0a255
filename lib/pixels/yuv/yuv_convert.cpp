// Entry for pixel conversions with a YUV side: chooses the direction.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/yuv/yuv_internal.h"

// Routes a pixel conversion to one of three converters according to which side has a FourCC
// format, handing the arguments on unchanged and returning that converter's result. The test for
// YUV on both sides has to come first: the later ones look at one side only and would send such a
// pair to an RGB converter.
bool VYN_ConvertPixels_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                           VYN_PropertiesID src_properties, const void *src, int src_pitch,
                           VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                           VYN_PropertiesID dst_properties, void *dst, int dst_pitch)
{
    const bool src_yuv = vyn::pix::IsFourCC(src_format);
    const bool dst_yuv = vyn::pix::IsFourCC(dst_format);
    if (src_yuv && dst_yuv) {
        return VYN_ConvertPixels_YUV_to_YUV(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                            dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
    }
    if (src_yuv) {
        return VYN_ConvertPixels_YUV_to_RGB(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                            dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
    }
    if (dst_yuv) {
        return VYN_ConvertPixels_RGB_to_YUV(width, height, src_format, src_colorspace, src_properties, src, src_pitch,
                                            dst_format, dst_colorspace, dst_properties, dst, dst_pitch);
    }
    // With no YUV side there is nothing to route, so the call fails and leaves the destination
    // untouched.
    return VYN_SetUnsupportedError();
}

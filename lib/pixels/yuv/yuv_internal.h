// YUV buffer layouts and the software conversions between YUV layouts and RGB.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_pixels.h"

// Bytes and Y pitch of a w x h buffer of an 8-bit YUV layout (chroma planes included).
// P010 and other FourCC codes are refused as unsupported.
bool VYN_CalculateYUVSize(uint32_t format, int w, int h, size_t *size, size_t *pitch);

// Plane pointers of a YUV buffer whose Y pitch is `yuv_pitch`. Packed layouts return the
// first byte of each component within the row and the row pitch as both strides.
bool VYN_GetYUVPlanes(int width, int height, VYN_PixelFormat format, const void *yuv, int yuv_pitch,
                      const uint8_t **y, const uint8_t **u, const uint8_t **v, int *y_stride, int *uv_stride);

// Conversion type of a YUV colour space (0..4), or -1 after "Unsupported YUV colorspace".
int VYN_GetYUVConversionType(VYN_Colorspace colorspace);

// True for the eight YUV layouts this code knows (IYUV, YV12, NV12, NV21, P010, YUY2, UYVY, YVYU).
bool VYN_IsYUVFormat(uint32_t format);

bool VYN_ConvertPixels_YUV_to_RGB(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch);

bool VYN_ConvertPixels_RGB_to_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch);

bool VYN_ConvertPixels_YUV_to_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                                  VYN_PropertiesID src_properties, const void *src, int src_pitch,
                                  VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                                  VYN_PropertiesID dst_properties, void *dst, int dst_pitch);

// Picks one of the three above by which side is a FourCC format (MJPG is not handled here).
bool VYN_ConvertPixels_YUV(int width, int height, VYN_PixelFormat src_format, VYN_Colorspace src_colorspace,
                           VYN_PropertiesID src_properties, const void *src, int src_pitch,
                           VYN_PixelFormat dst_format, VYN_Colorspace dst_colorspace,
                           VYN_PropertiesID dst_properties, void *dst, int dst_pitch);

namespace vyn::yuv {

// Fixed-point YUV -> RGB row (6 fractional bits, chroma centred at 128).
struct DecodeRow {
    int y_offset, y_factor, v_r, u_g, v_g, u_b;
};
// Float RGB -> YUV row.
struct EncodeRow {
    float y_offset;
    float y[3], u[3], v[3];
};
extern const DecodeRow kDecodeRows[5];
extern const EncodeRow kEncodeRows[5];

} // namespace vyn::yuv

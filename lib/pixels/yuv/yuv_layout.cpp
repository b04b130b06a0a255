// Sizes and plane layouts of YUV buffers, conversion types and coefficient rows.
#include "VYN_internal.h"

#include <climits>

#include "pixels/yuv/yuv_internal.h"

namespace vyn::yuv {

// Factors are in 1/64 units, so 64 stands for 1.0 and 75 for about 1.17. The row index is the
// value VYN_GetYUVConversionType returns, so the order of rows here and the return values there
// must change together.
const DecodeRow kDecodeRows[5] = {
    { 0, 64, 90, -22, -46, 113 },   // BT.601 full
    { 16, 75, 102, -25, -52, 129 }, // BT.601 limited
    { 0, 64, 101, -12, -30, 119 },  // BT.709 full
    { 16, 75, 115, -14, -34, 135 }, // BT.709 limited
    { 0, 64, 94, -11, -37, 121 },   // BT.2020 full
};

const EncodeRow kEncodeRows[5] = {
    { 0.0f, { 0.2990f, 0.5870f, 0.1140f }, { -0.1687f, -0.3313f, 0.5000f }, { 0.5000f, -0.4187f, -0.0813f } },
    { 16.0f, { 0.2568f, 0.5041f, 0.0979f }, { -0.1482f, -0.2910f, 0.4392f }, { 0.4392f, -0.3678f, -0.0714f } },
    { 0.0f, { 0.2126f, 0.7152f, 0.0722f }, { -0.1141f, -0.3839f, 0.4980f }, { 0.4980f, -0.4524f, -0.0457f } },
    { 16.0f, { 0.1826f, 0.6142f, 0.0620f }, { -0.1006f, -0.3386f, 0.4392f }, { 0.4392f, -0.3989f, -0.0403f } },
    { 0.0f, { 0.2627f, 0.6780f, 0.0593f }, { -0.1395f, -0.3600f, 0.4995f }, { 0.4995f, -0.4593f, -0.0402f } },
};

} // namespace vyn::yuv

bool VYN_IsYUVFormat(uint32_t format)
{
    switch (format) {
    case VYN_PIXELFORMAT_YV12:
    case VYN_PIXELFORMAT_IYUV:
    case VYN_PIXELFORMAT_NV12:
    case VYN_PIXELFORMAT_NV21:
    case VYN_PIXELFORMAT_P010:
    case VYN_PIXELFORMAT_YUY2:
    case VYN_PIXELFORMAT_UYVY:
    case VYN_PIXELFORMAT_YVYU:
        return true;
    default:
        return false;
    }
}

// Sizes a buffer without padding between rows. Products are formed in 64 bits and compared with
// INT_MAX before being narrowed. Either output pointer may be null, and neither is written on
// failure.
bool VYN_CalculateYUVSize(uint32_t format, int w, int h, size_t *size, size_t *pitch)
{
    const uint64_t sw = (uint64_t)w, sh = (uint64_t)h;
    switch (format) {
    case VYN_PIXELFORMAT_YV12:
    case VYN_PIXELFORMAT_IYUV:
    case VYN_PIXELFORMAT_NV12:
    case VYN_PIXELFORMAT_NV21: {
        if (w == INT_MAX) return VYN_SetError("width + 1 would overflow");
        // VYN_GetYUVPlanes computes (height + 1) / 2 in int, which would overflow for INT_MAX.
        if (h == INT_MAX) return VYN_SetError("height + 1 would overflow");
        const uint64_t y = sw * sh;
        if (y > SIZE_MAX || y > INT_MAX) return VYN_SetError("width * height would overflow");
        // Odd sizes round the chroma up: 5 x 3 has 15 luma bytes and 3 * 2 = 6 bytes per chroma
        // plane, 27 in total.
        const uint64_t uv = ((sw + 1) / 2) * ((sh + 1) / 2);
        if (y + uv > INT_MAX) return VYN_SetError("Y + U would overflow");
        if (y + 2 * uv > INT_MAX) return VYN_SetError("Y + U + V would overflow");
        if (size) *size = (size_t)(y + 2 * uv);
        if (pitch) *pitch = (size_t)sw;
        return true;
    }
    case VYN_PIXELFORMAT_YUY2:
    case VYN_PIXELFORMAT_UYVY:
    case VYN_PIXELFORMAT_YVYU: {
        if (w == INT_MAX) return VYN_SetError("width + 1 would overflow");
        // Two pixels share four bytes, and an odd last pixel still takes a full group: width 5
        // gives 3 * 4 = 12 bytes.
        const uint64_t p = ((sw + 1) / 2) * 4;
        if (p > INT_MAX) return VYN_SetError("width * 4 would overflow");
        const uint64_t s = p * sh;
        if (s > INT_MAX) return VYN_SetError("plane * 4 would overflow");
        if (size) *size = (size_t)s;
        if (pitch) *pitch = (size_t)p;
        return true;
    }
    default:
        return VYN_SetUnsupportedError();
    }
}

// Only computes addresses and reads no pixel. All output pointers must be valid, and y and
// y_stride are set even when the format is rejected.
bool VYN_GetYUVPlanes(int width, int height, VYN_PixelFormat format, const void *yuv, int yuv_pitch,
                      const uint8_t **y, const uint8_t **u, const uint8_t **v, int *y_stride, int *uv_stride)
{
    const uint8_t *base = static_cast<const uint8_t *>(yuv);
    const ptrdiff_t luma = (ptrdiff_t)height * yuv_pitch;
    const int chroma_rows = (height + 1) / 2;
    *y = base;
    *y_stride = yuv_pitch;
    switch (format) {
    case VYN_PIXELFORMAT_YV12:
    case VYN_PIXELFORMAT_IYUV: {
        // The chroma pitch follows the Y pitch (padding included), not the width.
        *uv_stride = (yuv_pitch + 1) / 2;
        const uint8_t *first = base + luma;
        // With height 5 and pitch 5 the chroma stride is 3, so the first plane starts at byte 25
        // and the second at 25 + 3 * 3 = 34.
        const uint8_t *second = first + (ptrdiff_t)chroma_rows * *uv_stride;
        if (format == VYN_PIXELFORMAT_IYUV) {
            *u = first;
            *v = second;
        } else {
            *v = first;
            *u = second;
        }
        return true;
    }
    // U and V alternate in one plane, so their pointers lie one byte apart and readers step by
    // two. The stride is rounded up to whole pairs: a pitch of 5 gives 6.
    case VYN_PIXELFORMAT_NV12:
    case VYN_PIXELFORMAT_NV21: {
        *uv_stride = 2 * ((yuv_pitch + 1) / 2);
        const uint8_t *uv = base + luma;
        *u = format == VYN_PIXELFORMAT_NV12 ? uv : uv + 1;
        *v = format == VYN_PIXELFORMAT_NV12 ? uv + 1 : uv;
        return true;
    }
    // Samples are 16 bits wide, so V lies two bytes after U and a pair takes four bytes. Width 5
    // with a pitch of 10 needs a chroma stride of 4 * 3 = 12.
    case VYN_PIXELFORMAT_P010: {
        *uv_stride = VYN_max(4 * ((width + 1) / 2), yuv_pitch);
        const uint8_t *uv = base + luma;
        *u = uv;
        *v = uv + 2;
        return true;
    }
    // The packed formats have one plane; the pointers select the first Y, U and V byte within a
    // four-byte group, here Y U Y V.
    case VYN_PIXELFORMAT_YUY2:
        *uv_stride = yuv_pitch;
        *u = base + 1;
        *v = base + 3;
        return true;
    case VYN_PIXELFORMAT_UYVY:
        *uv_stride = yuv_pitch;
        *y = base + 1;
        *u = base;
        *v = base + 2;
        return true;
    case VYN_PIXELFORMAT_YVYU:
        *uv_stride = yuv_pitch;
        *u = base + 3;
        *v = base + 1;
        return true;
    default:
        return VYN_SetError("GetYUVPlanes(): Unsupported YUV format: %s", VYN_GetPixelFormatName(format));
    }
}

int VYN_GetYUVConversionType(VYN_Colorspace colorspace)
{
    if (VYN_ISCOLORSPACE_MATRIX_BT601(colorspace)) return VYN_ISCOLORSPACE_FULL_RANGE(colorspace) ? 0 : 1;
    if (VYN_ISCOLORSPACE_MATRIX_BT709(colorspace)) return VYN_ISCOLORSPACE_FULL_RANGE(colorspace) ? 2 : 3;
    // The tables hold only a full-range BT.2020 row, so the limited range ends in the error below.
    if (VYN_ISCOLORSPACE_MATRIX_BT2020_NCL(colorspace) && VYN_ISCOLORSPACE_FULL_RANGE(colorspace)) return 4;
    VYN_SetError("Unsupported YUV colorspace");
    return -1;
}

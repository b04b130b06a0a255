// The colour space a pixel buffer has when none is given.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"

// Picks a fallback from the format code alone, testing FourCC first, then float, then 10-bit; the
// first match wins, and formats matching none of these get sRGB. FourCC codes other than MJPG and
// P010 count as limited-range BT.601.
VYN_Colorspace VYN_GetDefaultColorspaceForFormat(VYN_PixelFormat format)
{
    if (VYN_ISPIXELFORMAT_FOURCC(format)) {
        if (format == VYN_PIXELFORMAT_MJPG) {
            return VYN_COLORSPACE_SRGB;
        }
        if (format == VYN_PIXELFORMAT_P010) {
            return VYN_COLORSPACE_HDR10;
        }
        return VYN_COLORSPACE_BT601_LIMITED;
    }
    if (VYN_ISPIXELFORMAT_FLOAT(format)) {
        return VYN_COLORSPACE_SRGB_LINEAR;
    }
    if (VYN_ISPIXELFORMAT_10BIT(format)) {
        return VYN_COLORSPACE_HDR10;
    }
    return VYN_COLORSPACE_SRGB;
}

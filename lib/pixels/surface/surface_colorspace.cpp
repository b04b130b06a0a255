// The white point and HDR headroom of a surface, as the float blit path reads them.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

float Surface_DefaultSDRWhitePoint(VYN_Colorspace colorspace)
{
    return CSTransfer(colorspace) == TRANSFER_PQ ? 203.0f : 1.0f;
}

float Surface_DefaultHDRHeadroom(VYN_Colorspace colorspace)
{
    const uint32_t t = CSTransfer(colorspace);
    return (t == TRANSFER_PQ || t == TRANSFER_LINEAR) ? 0.0f : 1.0f;
}

float Surface_GetSDRWhitePoint(VYN_Surface *surface, VYN_Colorspace colorspace)
{
    const uint32_t t = CSTransfer(colorspace);
    if (t != TRANSFER_PQ && t != TRANSFER_LINEAR) return 1.0f;
    const float def = Surface_DefaultSDRWhitePoint(colorspace);
    VYN_PropertiesID props = Surface_Internal(surface)->props;
    return props ? VYN_GetFloatProperty(props, VYN_PROP_SURFACE_SDR_WHITE_POINT_FLOAT, def) : def;
}

float Surface_GetHDRHeadroom(VYN_Surface *surface, VYN_Colorspace colorspace)
{
    const uint32_t t = CSTransfer(colorspace);
    if (t != TRANSFER_PQ && t != TRANSFER_LINEAR) return 1.0f;
    VYN_PropertiesID props = Surface_Internal(surface)->props;
    // 0 means "not known yet": a destination then takes the source's headroom.
    return props ? VYN_GetFloatProperty(props, VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT, 0.0f) : 0.0f;
}

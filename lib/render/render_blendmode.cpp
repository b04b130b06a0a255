// Field readers of blend modes: predefined modes are read as their composed equivalents.
#include "VYN_internal.h"

#include "render/render_internal.h"

namespace {

// Turns a predefined mode into the packed word of 4-bit fields that the getters below shift and
// mask: colour operation, source factor and destination factor from bit 0, the same three for
// alpha from bit 16. Any other value passes through unchanged, so composed modes take the same
// path.
uint32_t Expand(VYN_BlendMode mode)
{
    switch (mode) {
    case VYN_BLENDMODE_NONE: return 0x01210121u;
    case VYN_BLENDMODE_BLEND: return 0x06210651u;
    case VYN_BLENDMODE_BLEND_PREMULTIPLIED: return 0x06210621u;
    case VYN_BLENDMODE_ADD: return 0x02110251u;
    case VYN_BLENDMODE_ADD_PREMULTIPLIED: return 0x02110221u;
    case VYN_BLENDMODE_MOD: return 0x02110311u;
    case VYN_BLENDMODE_MUL: return 0x02110671u;
    default: return mode;
    }
}

} // namespace

VYN_BlendOperation VYN_GetBlendModeColorOperation(VYN_BlendMode blendMode)
{
    return VYN_BlendOperation(Expand(blendMode) & 0xF);
}

VYN_BlendFactor VYN_GetBlendModeSrcColorFactor(VYN_BlendMode blendMode)
{
    // VYN_BLENDMODE_BLEND expands to 0x06210651, so this returns factor 5, while the colour
    // operation is 1 and the colour destination factor 6.
    return VYN_BlendFactor((Expand(blendMode) >> 4) & 0xF);
}

VYN_BlendFactor VYN_GetBlendModeDstColorFactor(VYN_BlendMode blendMode)
{
    return VYN_BlendFactor((Expand(blendMode) >> 8) & 0xF);
}

VYN_BlendOperation VYN_GetBlendModeAlphaOperation(VYN_BlendMode blendMode)
{
    return VYN_BlendOperation((Expand(blendMode) >> 16) & 0xF);
}

VYN_BlendFactor VYN_GetBlendModeSrcAlphaFactor(VYN_BlendMode blendMode)
{
    return VYN_BlendFactor((Expand(blendMode) >> 20) & 0xF);
}

VYN_BlendFactor VYN_GetBlendModeDstAlphaFactor(VYN_BlendMode blendMode)
{
    return VYN_BlendFactor((Expand(blendMode) >> 24) & 0xF);
}

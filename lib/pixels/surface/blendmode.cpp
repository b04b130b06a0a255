/*
 * Packs blend factors and operations into one 32-bit blend mode, returning the predefined constant
 * when the combination matches one.
 */
#include "VYN_internal.h"

#include "VYN_blendmode.h"

static uint32_t PackBlendMode(uint32_t src_color, uint32_t dst_color, uint32_t color_op, uint32_t src_alpha,
                              uint32_t dst_alpha, uint32_t alpha_op)
{
    // Each part keeps only its low four bits. In the table's 0x06210651, the colour operation is 1
    // with factors 5 and 6, and the alpha operation is 1 with factors 2 and 6.
    return (color_op & 0xF) | ((src_color & 0xF) << 4) | ((dst_color & 0xF) << 8) | ((alpha_op & 0xF) << 16) |
           ((src_alpha & 0xF) << 20) | ((dst_alpha & 0xF) << 24);
}

VYN_BlendMode VYN_ComposeCustomBlendMode(VYN_BlendFactor srcColorFactor, VYN_BlendFactor dstColorFactor,
                                         VYN_BlendOperation colorOperation, VYN_BlendFactor srcAlphaFactor,
                                         VYN_BlendFactor dstAlphaFactor, VYN_BlendOperation alphaOperation)
{
    static const struct {
        VYN_BlendMode mode;
        uint32_t packed;
    } predefined[] = {
        { VYN_BLENDMODE_NONE, 0x01210121 },
        { VYN_BLENDMODE_BLEND, 0x06210651 },
        { VYN_BLENDMODE_BLEND_PREMULTIPLIED, 0x06210621 },
        { VYN_BLENDMODE_ADD, 0x02110251 },
        { VYN_BLENDMODE_ADD_PREMULTIPLIED, 0x02110221 },
        { VYN_BLENDMODE_MOD, 0x02110311 },
        { VYN_BLENDMODE_MUL, 0x02110671 },
    };
    uint32_t packed = PackBlendMode(srcColorFactor, dstColorFactor, colorOperation, srcAlphaFactor,
                                    dstAlphaFactor, alphaOperation);
    for (const auto &p : predefined) {
        if (p.packed == packed) return p.mode;
    }
    // A combination outside the table is returned in packed form, with no check that its factors
    // and operations are valid.
    return packed;
}

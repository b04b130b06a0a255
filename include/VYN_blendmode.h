/* Blend modes: the predefined ones and composed (custom) ones. */
#ifndef VYN_blendmode_h_
#define VYN_blendmode_h_

#include "VYN_stdinc.h"

#include "VYN_begin_code.h"

/* A predefined mode below, or six packed 4-bit fields (see VYN_ComposeCustomBlendMode). */
typedef uint32_t VYN_BlendMode;

#define VYN_BLENDMODE_NONE                0x00000000u /* dst = src */
#define VYN_BLENDMODE_BLEND               0x00000001u /* dst = src * a + dst * (1 - a) */
#define VYN_BLENDMODE_ADD                 0x00000002u /* dst = src * a + dst */
#define VYN_BLENDMODE_MOD                 0x00000004u /* dst = src * dst */
#define VYN_BLENDMODE_MUL                 0x00000008u /* dst = src * dst + dst * (1 - a) */
#define VYN_BLENDMODE_BLEND_PREMULTIPLIED 0x00000010u /* dst = src + dst * (1 - a) */
#define VYN_BLENDMODE_ADD_PREMULTIPLIED   0x00000020u /* dst = src + dst */
#define VYN_BLENDMODE_INVALID             0x7FFFFFFFu

typedef enum VYN_BlendOperation {
    VYN_BLENDOPERATION_ADD = 0x1,
    VYN_BLENDOPERATION_SUBTRACT = 0x2,
    VYN_BLENDOPERATION_REV_SUBTRACT = 0x3,
    VYN_BLENDOPERATION_MINIMUM = 0x4,
    VYN_BLENDOPERATION_MAXIMUM = 0x5
} VYN_BlendOperation;

typedef enum VYN_BlendFactor {
    VYN_BLENDFACTOR_ZERO = 0x1,
    VYN_BLENDFACTOR_ONE = 0x2,
    VYN_BLENDFACTOR_SRC_COLOR = 0x3,
    VYN_BLENDFACTOR_ONE_MINUS_SRC_COLOR = 0x4,
    VYN_BLENDFACTOR_SRC_ALPHA = 0x5,
    VYN_BLENDFACTOR_ONE_MINUS_SRC_ALPHA = 0x6,
    VYN_BLENDFACTOR_DST_COLOR = 0x7,
    VYN_BLENDFACTOR_ONE_MINUS_DST_COLOR = 0x8,
    VYN_BLENDFACTOR_DST_ALPHA = 0x9,
    VYN_BLENDFACTOR_ONE_MINUS_DST_ALPHA = 0xA
} VYN_BlendFactor;

/* Packs the six fields; returns the predefined code when the packing equals one. */
extern VYN_DECLSPEC VYN_BlendMode VYNCALL VYN_ComposeCustomBlendMode(VYN_BlendFactor srcColorFactor,
                                                                     VYN_BlendFactor dstColorFactor,
                                                                     VYN_BlendOperation colorOperation,
                                                                     VYN_BlendFactor srcAlphaFactor,
                                                                     VYN_BlendFactor dstAlphaFactor,
                                                                     VYN_BlendOperation alphaOperation);

#include "VYN_end_code.h"

#endif /* VYN_blendmode_h_ */

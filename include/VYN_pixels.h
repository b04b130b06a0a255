/* Pixel formats, colour spaces, palettes and the mapping between colours and pixel values. */
#ifndef VYN_pixels_h_
#define VYN_pixels_h_

#include "VYN_stdinc.h"
#include "VYN_error.h"

#include "VYN_begin_code.h"

/* Alpha values of a fully opaque and a fully transparent pixel. */
#define VYN_ALPHA_OPAQUE 255
/* For VYN_FColor, whose channels are nominally 0..1; the integer 255 would be far out of range
   there. */
#define VYN_ALPHA_OPAQUE_FLOAT 1.0f
#define VYN_ALPHA_TRANSPARENT 0
#define VYN_ALPHA_TRANSPARENT_FLOAT 0.0f

/* Pixel type: bits 24-27 of a packed format code. */
typedef enum VYN_PixelType {
    /* These numbers are part of every packed format code, so they must stay fixed and fit in four
       bits. INDEX2 is 12, apart from the other indexed types, so a range comparison cannot pick
       out the indexed formats. */
    VYN_PIXELTYPE_UNKNOWN = 0,
    VYN_PIXELTYPE_INDEX1 = 1,
    VYN_PIXELTYPE_INDEX4 = 2,
    VYN_PIXELTYPE_INDEX8 = 3,
    VYN_PIXELTYPE_PACKED8 = 4,
    VYN_PIXELTYPE_PACKED16 = 5,
    VYN_PIXELTYPE_PACKED32 = 6,
    VYN_PIXELTYPE_ARRAYU8 = 7,
    VYN_PIXELTYPE_ARRAYU16 = 8,
    VYN_PIXELTYPE_ARRAYU32 = 9,
    VYN_PIXELTYPE_ARRAYF16 = 10,
    VYN_PIXELTYPE_ARRAYF32 = 11,
    VYN_PIXELTYPE_INDEX2 = 12
} VYN_PixelType;

/* Bit order of indexed formats: 4321 = least significant bit first, 1234 = most significant first. */
typedef enum VYN_BitmapOrder {
    /* Orders share bits 20-23 of a format code, and their meaning depends on the pixel type: 1 is
       4321 for indexed, XRGB for packed and RGB for array formats. */
    VYN_BITMAPORDER_NONE = 0,
    VYN_BITMAPORDER_4321 = 1,
    VYN_BITMAPORDER_1234 = 2
} VYN_BitmapOrder;

/* Component order of packed formats, from the most significant bits down. */
typedef enum VYN_PackedOrder {
    /* Positions refer to the pixel's integer value, not to memory. ARGB has alpha in the highest
       bits, so a little-endian machine stores an 8888 pixel as B, G, R, A. */
    VYN_PACKEDORDER_NONE = 0,
    VYN_PACKEDORDER_XRGB = 1,
    VYN_PACKEDORDER_RGBX = 2,
    VYN_PACKEDORDER_ARGB = 3,
    VYN_PACKEDORDER_RGBA = 4,
    VYN_PACKEDORDER_XBGR = 5,
    VYN_PACKEDORDER_BGRX = 6,
    VYN_PACKEDORDER_ABGR = 7,
    VYN_PACKEDORDER_BGRA = 8
} VYN_PackedOrder;

/* Component order of array formats, in memory order. */
typedef enum VYN_ArrayOrder {
    /* Numbered differently from VYN_PackedOrder: RGBA is 2 here but 4 there. Check the pixel type
       before interpreting an order. */
    VYN_ARRAYORDER_NONE = 0,
    VYN_ARRAYORDER_RGB = 1,
    VYN_ARRAYORDER_RGBA = 2,
    VYN_ARRAYORDER_ARGB = 3,
    VYN_ARRAYORDER_BGR = 4,
    VYN_ARRAYORDER_BGRA = 5,
    VYN_ARRAYORDER_ABGR = 6
} VYN_ArrayOrder;

/* Field widths of packed formats, from the most significant bits down. */
typedef enum VYN_PackedLayout {
    /* Widths only; the order says which component each field holds. With 2101010 and order ARGB,
       the top two bits are alpha. */
    VYN_PACKEDLAYOUT_NONE = 0,
    VYN_PACKEDLAYOUT_332 = 1,
    VYN_PACKEDLAYOUT_4444 = 2,
    VYN_PACKEDLAYOUT_1555 = 3,
    VYN_PACKEDLAYOUT_5551 = 4,
    VYN_PACKEDLAYOUT_565 = 5,
    VYN_PACKEDLAYOUT_8888 = 6,
    VYN_PACKEDLAYOUT_2101010 = 7,
    VYN_PACKEDLAYOUT_1010102 = 8
} VYN_PackedLayout;

/* In the named codes below, the first character lies in the lowest byte: 'Y','V','1','2' is
   0x32315659. */
#define VYN_DEFINEPIXELFOURCC(A, B, C, D) VYN_FOURCC(A, B, C, D)

/* Bit 28 marks a packed code, as opposed to a FourCC. ARGB8888 has type 6, order 3, layout 6, 32
   bits and 4 bytes, which gives 0x16362004. Arguments are not masked, so a type, order or layout
   above 15 would spill into the neighbouring field. */
#define VYN_DEFINEPIXELFORMAT(type, order, layout, bits, bytes) \
    ((uint32_t)((1u << 28) | ((uint32_t)(type) << 24) | ((uint32_t)(order) << 20) | \
                ((uint32_t)(layout) << 16) | ((uint32_t)(bits) << 8) | ((uint32_t)(bytes) << 0)))

/* Yields 1 for codes built by VYN_DEFINEPIXELFORMAT. A FourCC ending in a printable ASCII
   character has 2 to 7 here: YV12 ends in '2' (0x32) and yields 3. */
#define VYN_PIXELFLAG(format) ((((uint32_t)(format)) >> 28) & 0x0F)
/* Meaningful only when the flag is 1. On YV12 (0x32315659) this would yield 2, the number of
   VYN_PIXELTYPE_INDEX4, so the predicates below rule out FourCC codes first. */
#define VYN_PIXELTYPE(format) ((((uint32_t)(format)) >> 24) & 0x0F)
#define VYN_PIXELORDER(format) ((((uint32_t)(format)) >> 20) & 0x0F)
#define VYN_PIXELLAYOUT(format) ((((uint32_t)(format)) >> 16) & 0x0F)

/* The zero test keeps VYN_PIXELFORMAT_UNKNOWN out, since its flag is also not 1. The argument is
   evaluated twice, so it must have no side effects. */
#define VYN_ISPIXELFORMAT_FOURCC(format) \
    (((uint32_t)(format) != 0) && (VYN_PIXELFLAG(format) != 1))

/* Significant bits per pixel (0 for FourCC formats). */
#define VYN_BITSPERPIXEL(format) \
    (VYN_ISPIXELFORMAT_FOURCC(format) ? 0 : ((((uint32_t)(format)) >> 8) & 0xFF))

/* Storage bytes per pixel; FourCC formats give the bytes per luma sample. */
#define VYN_BYTESPERPIXEL(format) \
    (VYN_ISPIXELFORMAT_FOURCC(format) \
         ? ((((uint32_t)(format)) == VYN_PIXELFORMAT_YUY2 || ((uint32_t)(format)) == VYN_PIXELFORMAT_UYVY || \
             ((uint32_t)(format)) == VYN_PIXELFORMAT_YVYU || ((uint32_t)(format)) == VYN_PIXELFORMAT_P010) ? 2 : 1) \
         : ((((uint32_t)(format)) >> 0) & 0xFF))

/* Lists each type separately because INDEX2 is not numbered next to the others. */
#define VYN_ISPIXELFORMAT_INDEXED(format) \
    (!VYN_ISPIXELFORMAT_FOURCC(format) && \
     ((VYN_PIXELTYPE(format) == VYN_PIXELTYPE_INDEX1) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_INDEX2) || \
      (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_INDEX4) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_INDEX8)))

/* Without the FourCC check, YVYU (0x55595659) would match, because its type bits read 5, the same
   as PACKED16. */
#define VYN_ISPIXELFORMAT_PACKED(format) \
    (!VYN_ISPIXELFORMAT_FOURCC(format) && \
     ((VYN_PIXELTYPE(format) == VYN_PIXELTYPE_PACKED8) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_PACKED16) || \
      (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_PACKED32)))

/* The FourCC check matters here too: MJPG (0x47504a4d) has type bits 7, the same as ARRAYU8. */
#define VYN_ISPIXELFORMAT_ARRAY(format) \
    (!VYN_ISPIXELFORMAT_FOURCC(format) && \
     ((VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYU8) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYU16) || \
      (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYU32) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYF16) || \
      (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYF32)))

/* Matches the 2101010 layout only. P010 yields false although its samples have ten bits, because a
   FourCC code has no layout field. */
#define VYN_ISPIXELFORMAT_10BIT(format) \
    (!VYN_ISPIXELFORMAT_FOURCC(format) && (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_PACKED32) && \
     (VYN_PIXELLAYOUT(format) == VYN_PACKEDLAYOUT_2101010))

/* Float formats are array formats as well, so both predicates hold for them; code that treats
   arrays as integers has to test this first. */
#define VYN_ISPIXELFORMAT_FLOAT(format) \
    (!VYN_ISPIXELFORMAT_FOURCC(format) && \
     ((VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYF16) || (VYN_PIXELTYPE(format) == VYN_PIXELTYPE_ARRAYF32)))

/* The order is compared within its own type, because packed and array orders use different
   numbers. Indexed formats yield false even though palette entries carry an alpha value, and so do
   FourCC formats. */
#define VYN_ISPIXELFORMAT_ALPHA(format) \
    ((VYN_ISPIXELFORMAT_PACKED(format) && \
      ((VYN_PIXELORDER(format) == VYN_PACKEDORDER_ARGB) || (VYN_PIXELORDER(format) == VYN_PACKEDORDER_RGBA) || \
       (VYN_PIXELORDER(format) == VYN_PACKEDORDER_ABGR) || (VYN_PIXELORDER(format) == VYN_PACKEDORDER_BGRA))) || \
     (VYN_ISPIXELFORMAT_ARRAY(format) && \
      ((VYN_PIXELORDER(format) == VYN_ARRAYORDER_ARGB) || (VYN_PIXELORDER(format) == VYN_ARRAYORDER_RGBA) || \
       (VYN_PIXELORDER(format) == VYN_ARRAYORDER_ABGR) || (VYN_PIXELORDER(format) == VYN_ARRAYORDER_BGRA))))

/* Every named pixel format. */
typedef enum VYN_PixelFormat {
    VYN_PIXELFORMAT_UNKNOWN = 0,
    /* Formats below eight bits per pixel store 0 as their byte count, here with 1 bit. Row sizes
       must come from the bit count, rounded up to whole bytes. */
    VYN_PIXELFORMAT_INDEX1LSB = 0x11100100u,
    VYN_PIXELFORMAT_INDEX1MSB = 0x11200100u,
    VYN_PIXELFORMAT_INDEX2LSB = 0x1c100200u,
    VYN_PIXELFORMAT_INDEX2MSB = 0x1c200200u,
    VYN_PIXELFORMAT_INDEX4LSB = 0x12100400u,
    VYN_PIXELFORMAT_INDEX4MSB = 0x12200400u,
    VYN_PIXELFORMAT_INDEX8 = 0x13000801u,
    /* Uses order XRGB although layout 332 leaves no spare bits, so an X in the order does not
       prove there is padding. RGB565 and BGR565 follow the same pattern. */
    VYN_PIXELFORMAT_RGB332 = 0x14110801u,
    /* Counts 12 significant bits (0x0c) in 2 storage bytes; the unused four bits are left out. The
       1555 formats without alpha likewise count 15. */
    VYN_PIXELFORMAT_XRGB4444 = 0x15120c02u,
    VYN_PIXELFORMAT_XBGR4444 = 0x15520c02u,
    VYN_PIXELFORMAT_XRGB1555 = 0x15130f02u,
    VYN_PIXELFORMAT_XBGR1555 = 0x15530f02u,
    VYN_PIXELFORMAT_ARGB4444 = 0x15321002u,
    VYN_PIXELFORMAT_RGBA4444 = 0x15421002u,
    VYN_PIXELFORMAT_ABGR4444 = 0x15721002u,
    VYN_PIXELFORMAT_BGRA4444 = 0x15821002u,
    VYN_PIXELFORMAT_ARGB1555 = 0x15331002u,
    VYN_PIXELFORMAT_RGBA5551 = 0x15441002u,
    VYN_PIXELFORMAT_ABGR1555 = 0x15731002u,
    VYN_PIXELFORMAT_BGRA5551 = 0x15841002u,
    VYN_PIXELFORMAT_RGB565 = 0x15151002u,
    VYN_PIXELFORMAT_BGR565 = 0x15551002u,
    /* An array format: bytes lie in memory as R, G, B on any byte order, unlike the packed
       formats. The layout field is 0. */
    VYN_PIXELFORMAT_RGB24 = 0x17101803u,
    VYN_PIXELFORMAT_BGR24 = 0x17401803u,
    /* Says 24 bits (0x18) but 4 bytes, so buffer sizes must be computed from VYN_BYTESPERPIXEL and
       not from the bit count divided by 8. */
    VYN_PIXELFORMAT_XRGB8888 = 0x16161804u,
    VYN_PIXELFORMAT_RGBX8888 = 0x16261804u,
    VYN_PIXELFORMAT_XBGR8888 = 0x16561804u,
    VYN_PIXELFORMAT_BGRX8888 = 0x16661804u,
    VYN_PIXELFORMAT_ARGB8888 = 0x16362004u,
    VYN_PIXELFORMAT_RGBA8888 = 0x16462004u,
    VYN_PIXELFORMAT_ABGR8888 = 0x16762004u,
    VYN_PIXELFORMAT_BGRA8888 = 0x16862004u,
    /* Counts 32 bits although the top two are unused, whereas XRGB8888 counts 24. The bit count
       therefore does not reveal whether there is alpha; use VYN_ISPIXELFORMAT_ALPHA. */
    VYN_PIXELFORMAT_XRGB2101010 = 0x16172004u,
    VYN_PIXELFORMAT_XBGR2101010 = 0x16572004u,
    VYN_PIXELFORMAT_ARGB2101010 = 0x16372004u,
    VYN_PIXELFORMAT_ABGR2101010 = 0x16772004u,
    VYN_PIXELFORMAT_RGB48 = 0x18103006u,
    VYN_PIXELFORMAT_BGR48 = 0x18403006u,
    VYN_PIXELFORMAT_RGBA64 = 0x18204008u,
    VYN_PIXELFORMAT_ARGB64 = 0x18304008u,
    VYN_PIXELFORMAT_BGRA64 = 0x18504008u,
    VYN_PIXELFORMAT_ABGR64 = 0x18604008u,
    /* Differs from VYN_PIXELFORMAT_RGB48 only in the type digit (a instead of 8); size and order
       fields are equal, so comparing sizes cannot tell half floats from integers. */
    VYN_PIXELFORMAT_RGB48_FLOAT = 0x1a103006u,
    VYN_PIXELFORMAT_BGR48_FLOAT = 0x1a403006u,
    VYN_PIXELFORMAT_RGBA64_FLOAT = 0x1a204008u,
    VYN_PIXELFORMAT_ARGB64_FLOAT = 0x1a304008u,
    VYN_PIXELFORMAT_BGRA64_FLOAT = 0x1a504008u,
    VYN_PIXELFORMAT_ABGR64_FLOAT = 0x1a604008u,
    VYN_PIXELFORMAT_RGB96_FLOAT = 0x1b10600cu,
    VYN_PIXELFORMAT_BGR96_FLOAT = 0x1b40600cu,
    /* 128 bits is 0x80 and 16 bytes is 0x10, both still within their eight-bit fields. */
    VYN_PIXELFORMAT_RGBA128_FLOAT = 0x1b208010u,
    VYN_PIXELFORMAT_ARGB128_FLOAT = 0x1b308010u,
    VYN_PIXELFORMAT_BGRA128_FLOAT = 0x1b508010u,
    VYN_PIXELFORMAT_ABGR128_FLOAT = 0x1b608010u,
    /* Three planes: Y, then V, then U at quarter size each. IYUV is the same with U before V, so
       mixing them up swaps the chroma. */
    VYN_PIXELFORMAT_YV12 = 0x32315659u,         /* 'Y','V','1','2' */
    VYN_PIXELFORMAT_IYUV = 0x56555949u,         /* 'I','Y','U','V' */
    /* Packed 4:2:2: four bytes cover two pixels that share one U and one V, hence the 2 bytes from
       VYN_BYTESPERPIXEL. The next two formats differ only in byte order. */
    VYN_PIXELFORMAT_YUY2 = 0x32595559u,         /* 'Y','U','Y','2' */
    VYN_PIXELFORMAT_UYVY = 0x59565955u,         /* 'U','Y','V','Y' */
    VYN_PIXELFORMAT_YVYU = 0x55595659u,         /* 'Y','V','Y','U' */
    /* A Y plane followed by one plane of interleaved U, V pairs; NV21 stores the pairs as V, U. */
    VYN_PIXELFORMAT_NV12 = 0x3231564eu,         /* 'N','V','1','2' */
    VYN_PIXELFORMAT_NV21 = 0x3132564eu,         /* 'N','V','2','1' */
    /* Laid out like NV12 but with 16-bit samples that hold ten significant bits at the top, so a
       luma sample takes 2 bytes. */
    VYN_PIXELFORMAT_P010 = 0x30313050u,         /* 'P','0','1','0' */
    VYN_PIXELFORMAT_EXTERNAL_OES = 0x2053454fu, /* 'O','E','S',' ' */
    /* Compressed data without a fixed pixel size; the 1 that VYN_BYTESPERPIXEL yields cannot be
       used to compute a buffer size. */
    VYN_PIXELFORMAT_MJPG = 0x47504a4du          /* 'M','J','P','G' */
} VYN_PixelFormat;

/* Colour space code: type, range, chroma siting and the ITU-T H.273 code points. */
typedef enum VYN_ColorType {
    VYN_COLOR_TYPE_UNKNOWN = 0,
    VYN_COLOR_TYPE_RGB = 1,
    VYN_COLOR_TYPE_YCBCR = 2
} VYN_ColorType;

/* Limited range keeps luma in 16..235 for 8-bit samples, while full range uses 0..255. */
typedef enum VYN_ColorRange {
    VYN_COLOR_RANGE_UNKNOWN = 0,
    VYN_COLOR_RANGE_LIMITED = 1,
    VYN_COLOR_RANGE_FULL = 2
} VYN_ColorRange;

/* The gaps belong to the numbering of the standard and must not be closed. CUSTOM is 31, the
   largest value the five-bit field can hold. */
typedef enum VYN_ColorPrimaries {
    VYN_COLOR_PRIMARIES_UNKNOWN = 0,
    VYN_COLOR_PRIMARIES_BT709 = 1,
    VYN_COLOR_PRIMARIES_UNSPECIFIED = 2,
    VYN_COLOR_PRIMARIES_BT470M = 4,
    VYN_COLOR_PRIMARIES_BT470BG = 5,
    VYN_COLOR_PRIMARIES_BT601 = 6,
    VYN_COLOR_PRIMARIES_SMPTE240 = 7,
    VYN_COLOR_PRIMARIES_GENERIC_FILM = 8,
    VYN_COLOR_PRIMARIES_BT2020 = 9,
    VYN_COLOR_PRIMARIES_XYZ = 10,
    VYN_COLOR_PRIMARIES_SMPTE431 = 11,
    VYN_COLOR_PRIMARIES_SMPTE432 = 12,
    VYN_COLOR_PRIMARIES_EBU3213 = 22,
    VYN_COLOR_PRIMARIES_CUSTOM = 31
} VYN_ColorPrimaries;

typedef enum VYN_TransferCharacteristics {
    VYN_TRANSFER_CHARACTERISTICS_UNKNOWN = 0,
    VYN_TRANSFER_CHARACTERISTICS_BT709 = 1,
    VYN_TRANSFER_CHARACTERISTICS_UNSPECIFIED = 2,
    VYN_TRANSFER_CHARACTERISTICS_GAMMA22 = 4,
    VYN_TRANSFER_CHARACTERISTICS_GAMMA28 = 5,
    VYN_TRANSFER_CHARACTERISTICS_BT601 = 6,
    VYN_TRANSFER_CHARACTERISTICS_SMPTE240 = 7,
    VYN_TRANSFER_CHARACTERISTICS_LINEAR = 8,
    VYN_TRANSFER_CHARACTERISTICS_LOG100 = 9,
    VYN_TRANSFER_CHARACTERISTICS_LOG100_SQRT10 = 10,
    VYN_TRANSFER_CHARACTERISTICS_IEC61966 = 11,
    VYN_TRANSFER_CHARACTERISTICS_BT1361 = 12,
    VYN_TRANSFER_CHARACTERISTICS_SRGB = 13,
    VYN_TRANSFER_CHARACTERISTICS_BT2020_10BIT = 14,
    VYN_TRANSFER_CHARACTERISTICS_BT2020_12BIT = 15,
    VYN_TRANSFER_CHARACTERISTICS_PQ = 16,
    VYN_TRANSFER_CHARACTERISTICS_SMPTE428 = 17,
    VYN_TRANSFER_CHARACTERISTICS_HLG = 18,
    VYN_TRANSFER_CHARACTERISTICS_CUSTOM = 31
} VYN_TransferCharacteristics;

/* Here 0 means identity, as used for RGB, and not unknown. VYN_COLORSPACE_UNKNOWN therefore also
   reads back as the identity matrix. */
typedef enum VYN_MatrixCoefficients {
    VYN_MATRIX_COEFFICIENTS_IDENTITY = 0,
    VYN_MATRIX_COEFFICIENTS_BT709 = 1,
    VYN_MATRIX_COEFFICIENTS_UNSPECIFIED = 2,
    VYN_MATRIX_COEFFICIENTS_FCC = 4,
    VYN_MATRIX_COEFFICIENTS_BT470BG = 5,
    VYN_MATRIX_COEFFICIENTS_BT601 = 6,
    VYN_MATRIX_COEFFICIENTS_SMPTE240 = 7,
    VYN_MATRIX_COEFFICIENTS_YCGCO = 8,
    VYN_MATRIX_COEFFICIENTS_BT2020_NCL = 9,
    VYN_MATRIX_COEFFICIENTS_BT2020_CL = 10,
    VYN_MATRIX_COEFFICIENTS_SMPTE2085 = 11,
    VYN_MATRIX_COEFFICIENTS_CHROMA_DERIVED_NCL = 12,
    VYN_MATRIX_COEFFICIENTS_CHROMA_DERIVED_CL = 13,
    VYN_MATRIX_COEFFICIENTS_ICTCP = 14,
    VYN_MATRIX_COEFFICIENTS_CUSTOM = 31
} VYN_MatrixCoefficients;

/* Tells where a subsampled chroma sample lies relative to its luma samples; NONE suits RGB, which
   has no subsampling. */
typedef enum VYN_ChromaLocation {
    VYN_CHROMA_LOCATION_NONE = 0,
    VYN_CHROMA_LOCATION_LEFT = 1,
    VYN_CHROMA_LOCATION_CENTER = 2,
    VYN_CHROMA_LOCATION_TOPLEFT = 3
} VYN_ChromaLocation;

/* Chroma comes last in the arguments but is stored in bits 20-23, above the primaries.
   BT601_LIMITED is type 2, range 1, chroma 1 and 6 for the other three: 0x21100000 | 0x1800 | 0xc0
   | 6 = 0x211018c6. */
#define VYN_DEFINE_COLORSPACE(type, range, primaries, transfer, matrix, chroma) \
    (((uint32_t)(type) << 28) | ((uint32_t)(range) << 24) | ((uint32_t)(chroma) << 20) | \
     ((uint32_t)(primaries) << 10) | ((uint32_t)(transfer) << 5) | ((uint32_t)(matrix) << 0))

#define VYN_COLORSPACETYPE(cspace) ((VYN_ColorType)((((uint32_t)(cspace)) >> 28) & 0x0F))
#define VYN_COLORSPACERANGE(cspace) ((VYN_ColorRange)((((uint32_t)(cspace)) >> 24) & 0x0F))
#define VYN_COLORSPACECHROMA(cspace) ((VYN_ChromaLocation)((((uint32_t)(cspace)) >> 20) & 0x0F))
/* The lower three fields are five bits wide, hence 0x1F. For HDR10 (0x12002600), primaries read 9
   (BT.2020) and transfer reads 16 (PQ). */
#define VYN_COLORSPACEPRIMARIES(cspace) ((VYN_ColorPrimaries)((((uint32_t)(cspace)) >> 10) & 0x1F))
#define VYN_COLORSPACETRANSFER(cspace) ((VYN_TransferCharacteristics)((((uint32_t)(cspace)) >> 5) & 0x1F))
#define VYN_COLORSPACEMATRIX(cspace) ((VYN_MatrixCoefficients)(((uint32_t)(cspace)) & 0x1F))

/* Accepts two code points because BT.470BG and BT.601 define the same matrix coefficients. */
#define VYN_ISCOLORSPACE_MATRIX_BT601(cspace) \
    (VYN_COLORSPACEMATRIX(cspace) == VYN_MATRIX_COEFFICIENTS_BT601 || \
     VYN_COLORSPACEMATRIX(cspace) == VYN_MATRIX_COEFFICIENTS_BT470BG)
#define VYN_ISCOLORSPACE_MATRIX_BT709(cspace) (VYN_COLORSPACEMATRIX(cspace) == VYN_MATRIX_COEFFICIENTS_BT709)
#define VYN_ISCOLORSPACE_MATRIX_BT2020_NCL(cspace) \
    (VYN_COLORSPACEMATRIX(cspace) == VYN_MATRIX_COEFFICIENTS_BT2020_NCL)
/* Anything not marked full counts as limited, including an unknown range, so exactly one of this
   and the next macro holds for any value. */
#define VYN_ISCOLORSPACE_LIMITED_RANGE(cspace) (VYN_COLORSPACERANGE(cspace) != VYN_COLOR_RANGE_FULL)
#define VYN_ISCOLORSPACE_FULL_RANGE(cspace) (VYN_COLORSPACERANGE(cspace) == VYN_COLOR_RANGE_FULL)

typedef enum VYN_Colorspace {
    VYN_COLORSPACE_UNKNOWN = 0,
    /* RGB, full range, BT.709 primaries, sRGB transfer. */
    VYN_COLORSPACE_SRGB = 0x120005a0u,
    /* RGB, full range, BT.709 primaries, linear transfer. */
    VYN_COLORSPACE_SRGB_LINEAR = 0x12000500u,
    /* RGB, full range, BT.2020 primaries, PQ transfer. */
    VYN_COLORSPACE_HDR10 = 0x12002600u,
    /* YCbCr, full range, BT.709 primaries, BT.601 transfer and matrix. */
    VYN_COLORSPACE_JPEG = 0x220004c6u,
    /* YCbCr, BT.601 primaries, transfer and matrix, left chroma siting. */
    VYN_COLORSPACE_BT601_LIMITED = 0x211018c6u,
    /* Same fields as the limited variant except for the range digit, 2 instead of 1. */
    VYN_COLORSPACE_BT601_FULL = 0x221018c6u,
    /* YCbCr, BT.709 primaries, transfer and matrix, left chroma siting. */
    VYN_COLORSPACE_BT709_LIMITED = 0x21100421u,
    VYN_COLORSPACE_BT709_FULL = 0x22100421u,
    /* YCbCr, BT.2020 primaries, 10-bit transfer, non-constant-luminance matrix, left siting. */
    VYN_COLORSPACE_BT2020_LIMITED = 0x211025c9u,
    VYN_COLORSPACE_BT2020_FULL = 0x221025c9u,
    /* The defaults are aliases with equal values, so a switch cannot have a case for both an alias
       and its target. */
    VYN_COLORSPACE_RGB_DEFAULT = VYN_COLORSPACE_SRGB,
    VYN_COLORSPACE_YUV_DEFAULT = VYN_COLORSPACE_BT601_LIMITED
} VYN_Colorspace;

/* One colour, four bytes in memory order r, g, b, a. */
typedef struct VYN_Color {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
} VYN_Color;

/* One colour as floats, nominally 0..1. */
typedef struct VYN_FColor {
    float r;
    float g;
    float b;
    float a;
} VYN_FColor;

/* A reference-counted colour table; the version changes whenever colours are set (never 0). */
typedef struct VYN_Palette {
    /* Number of entries in colors; valid indices are 0 to ncolors - 1. */
    int ncolors;
    VYN_Color *colors;
    /* Lets a cached mapping notice that it is stale by comparing versions. As 0 is never used, it
       can stand for nothing cached yet. */
    uint32_t version;
    int refcount;
} VYN_Palette;

/* The cached, immutable description of one format code (32 bytes). */
typedef struct VYN_PixelFormatDetails {
    VYN_PixelFormat format;
    uint8_t bits_per_pixel;
    uint8_t bytes_per_pixel;
    /* Makes the gap explicit so that the 32-bit masks start at offset 8: 8 + 16 mask bytes + 8
       trailing bytes = 32. */
    uint8_t padding[2];
    /* Mask, bit count and shift describe the same field and must agree. Red in RGB565 has mask
       0xF800, 5 bits and shift 11. */
    uint32_t Rmask;
    uint32_t Gmask;
    uint32_t Bmask;
    uint32_t Amask;
    uint8_t Rbits;
    uint8_t Gbits;
    uint8_t Bbits;
    uint8_t Abits;
    uint8_t Rshift;
    uint8_t Gshift;
    uint8_t Bshift;
    uint8_t Ashift;
} VYN_PixelFormatDetails;

extern VYN_DECLSPEC const char *VYNCALL VYN_GetPixelFormatName(VYN_PixelFormat format);
/* The masks are 32 bits wide, so they cannot describe the channels of the 48-bit and larger array
   formats. */
extern VYN_DECLSPEC bool VYNCALL VYN_GetMasksForPixelFormat(VYN_PixelFormat format, int *bpp, uint32_t *Rmask,
                                                            uint32_t *Gmask, uint32_t *Bmask, uint32_t *Amask);
extern VYN_DECLSPEC VYN_PixelFormat VYNCALL VYN_GetPixelFormatForMasks(int bpp, uint32_t Rmask, uint32_t Gmask,
                                                                       uint32_t Bmask, uint32_t Amask);
/* The record stays valid for the life of the process. */
extern VYN_DECLSPEC const VYN_PixelFormatDetails *VYNCALL VYN_GetPixelFormatDetails(VYN_PixelFormat format);

extern VYN_DECLSPEC VYN_Palette *VYNCALL VYN_CreatePalette(int ncolors);
extern VYN_DECLSPEC bool VYNCALL VYN_SetPaletteColors(VYN_Palette *palette, const VYN_Color *colors, int firstcolor,
                                                      int ncolors);
extern VYN_DECLSPEC void VYNCALL VYN_DestroyPalette(VYN_Palette *palette);

/* Takes the palette separately because the format record is shared and holds none. The result is
   32 bits, so pixels of more than 4 bytes do not fit in it. */
extern VYN_DECLSPEC uint32_t VYNCALL VYN_MapRGB(const VYN_PixelFormatDetails *format, const VYN_Palette *palette,
                                                uint8_t r, uint8_t g, uint8_t b);
extern VYN_DECLSPEC uint32_t VYNCALL VYN_MapRGBA(const VYN_PixelFormatDetails *format, const VYN_Palette *palette,
                                                 uint8_t r, uint8_t g, uint8_t b, uint8_t a);
/* The reverse of the mapping above. Narrow channels have lost bits, so a colour mapped to a pixel
   and back need not come out identical. */
extern VYN_DECLSPEC void VYNCALL VYN_GetRGB(uint32_t pixel, const VYN_PixelFormatDetails *format,
                                            const VYN_Palette *palette, uint8_t *r, uint8_t *g, uint8_t *b);
extern VYN_DECLSPEC void VYNCALL VYN_GetRGBA(uint32_t pixel, const VYN_PixelFormatDetails *format,
                                             const VYN_Palette *palette, uint8_t *r, uint8_t *g, uint8_t *b,
                                             uint8_t *a);

#include "VYN_end_code.h"

#endif /* VYN_pixels_h_ */

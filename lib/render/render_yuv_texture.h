// CPU YUV planes for textures whose YUV format the backend cannot draw.
#pragma once

#include "render/render_internal.h"

struct SoftwareYUVTexture {
    VYN_PixelFormat format;
    VYN_Colorspace colorspace;
    VYN_PixelFormat target_format; // of the last conversion
    int w, h;
    uint8_t *pixels;  // all planes, SIMD aligned
    int pitches[3];   // Y, U, V (NV: Y, UV; packed: the one plane)
    uint8_t *planes[3];
    VYN_Surface *stretch; // full-size staging surface for partial conversions
    VYN_Surface *display; // wraps the destination memory
};

// NULL after "Unsupported YUV format" or "Out of memory".
SoftwareYUVTexture *YUVTexture_Create(VYN_PixelFormat format, VYN_Colorspace colorspace, int w, int h);
void YUVTexture_Destroy(SoftwareYUVTexture *yuv);
bool YUVTexture_IsPacked(const SoftwareYUVTexture *yuv);
// From one buffer in the texture's own layout (source Y pitch `pitch`); rect is clipped.
bool YUVTexture_Update(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const void *pixels, int pitch);
bool YUVTexture_UpdateYUVPlanar(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                                const uint8_t *Uplane, int Upitch, const uint8_t *Vplane, int Vpitch);
bool YUVTexture_UpdateNVPlanar(SoftwareYUVTexture *yuv, const VYN_Rect *rect, const uint8_t *Yplane, int Ypitch,
                               const uint8_t *UVplane, int UVpitch);
// Planar and NV formats: whole-texture locks only. Packed: the pixel of the rect's corner.
bool YUVTexture_Lock(SoftwareYUVTexture *yuv, const VYN_Rect *rect, void **pixels, int *pitch);
// Converts the planes into destination memory that holds `rect` of an RGB image.
bool YUVTexture_CopyToRGB(SoftwareYUVTexture *yuv, const VYN_Rect *rect, VYN_PixelFormat target_format,
                          void *pixels, int pitch);

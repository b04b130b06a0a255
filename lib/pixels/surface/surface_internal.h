// The internal part of a surface, its validity marker and the helpers shared by the surface
// and blit code.
#pragma once

#include "VYN_stdinc.h"
#include "VYN_surface.h"
#include "pixels/blit/blit_internal.h"

enum : uint32_t {
    VYN_INTERNAL_SURFACE_DONTFREE = 0x1, // window surfaces: VYN_DestroySurface ignores them
    VYN_INTERNAL_SURFACE_STACK = 0x2,    // embedded: the record itself is not freed
    VYN_INTERNAL_SURFACE_RLE = 0x4,
};

struct SurfaceInternal {
    uint32_t flags;
    VYN_PropertiesID props;
    const VYN_PixelFormatDetails *fmt;
    VYN_Colorspace colorspace;
    VYN_Palette *palette;
    int num_images;
    VYN_Surface **images;
    int locked;
    VYN_Rect clip_rect;
    BlitMap map;
};

// What the library allocates for every surface: the public record first, so a
// VYN_Surface pointer is also a pointer to the whole record.
struct SurfaceRecord {
    VYN_Surface surface;
    SurfaceInternal internal;
};

extern const char g_surface_marker;

inline SurfaceInternal *Surface_Internal(VYN_Surface *surface)
{
    return &reinterpret_cast<SurfaceRecord *>(surface)->internal;
}
inline const SurfaceInternal *Surface_Internal(const VYN_Surface *surface)
{
    return &reinterpret_cast<const SurfaceRecord *>(surface)->internal;
}
inline bool Surface_Valid(const VYN_Surface *surface)
{
    return surface && surface->reserved == &g_surface_marker;
}
inline BlitMap *Surface_Map(VYN_Surface *surface) { return &Surface_Internal(surface)->map; }

// Creation helpers.
bool Surface_CalculateSize(VYN_PixelFormat format, int width, int height, size_t *size, size_t *pitch,
                           bool minimal_pitch);
// Initialises a caller-provided record wrapping caller memory (temporary conversions).
bool Surface_InitEmbedded(SurfaceRecord *record, int width, int height, VYN_PixelFormat format,
                          VYN_Colorspace colorspace, VYN_PropertiesID props, void *pixels, int pitch);
void Surface_UpdateLockFlags(VYN_Surface *surface);
// Marks the map invalid after a change of blit state.
void Surface_InvalidateMap(VYN_Surface *surface);

// Colour space properties read by the float path.
float Surface_GetSDRWhitePoint(VYN_Surface *surface, VYN_Colorspace colorspace);
float Surface_GetHDRHeadroom(VYN_Surface *surface, VYN_Colorspace colorspace);
float Surface_DefaultSDRWhitePoint(VYN_Colorspace colorspace);
float Surface_DefaultHDRHeadroom(VYN_Colorspace colorspace);

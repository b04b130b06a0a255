// Surface creation, reference counting and destruction.
#include "VYN_internal.h"

#include "pixels/yuv/yuv_internal.h"

#include <climits>

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Its address marks live surfaces (the public record's reserved field).
const char g_surface_marker = 0;

// Works out pitch and byte size in 64-bit arithmetic, so an oversized product is caught before it
// is narrowed. On the non-FourCC path the outputs are written after the last check has passed.
// Width and height must not be negative, because they are cast to unsigned here; CheckCreateParams
// rejects such values before the two public creators get this far.
bool Surface_CalculateSize(VYN_PixelFormat format, int width, int height, size_t *size, size_t *pitch,
                           bool minimal_pitch)
{
    // MJPG has no size that follows from its dimensions, so zero is reported as a success and
    // VYN_CreateSurface then allocates no pixels.
    if (format == VYN_PIXELFORMAT_MJPG) {
        *size = 0;
        *pitch = 0;
        return true;
    }
    if (IsFourCC(format)) return VYN_CalculateYUVSize(format, width, height, size, pitch);

    // Pitch and size are stored in ints: anything beyond INT_MAX would be truncated and
    // rows addressed out of bounds.
    const uint64_t bits = Bits(format);
    uint64_t p;
    if (bits >= 8) {
        p = (uint64_t)width * Bytes(format);
    } else {
        // Partial bytes round up: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes.
        p = ((uint64_t)width * bits + 7) / 8;
    }
    if (p > INT_MAX) return VYN_SetError("width * bpp would overflow");
    if (!minimal_pitch) {
        // Rows are padded to a multiple of 4: 5 pixels of 3 bytes take 15 bytes and become 16. The
        // limit is tested again because rounding up INT_MAX itself gives 2147483648.
        p = (p + 3) & ~(uint64_t)3;
        if (p > INT_MAX) return VYN_SetError("aligning pitch would overflow");
    }
    uint64_t s = p * (uint64_t)height;
    if (s > INT_MAX || s > SIZE_MAX) return VYN_SetError("height * pitch would overflow");
    *size = (size_t)s;
    *pitch = (size_t)p;
    return true;
}

// Puts the record in a state that VYN_DestroySurface can already handle: marker set, one
// reference, no pixels. PREALLOCATED is the starting assumption, and VYN_CreateSurface clears it
// when it allocates the pixels itself.
static void InitRecord(SurfaceRecord *record, int width, int height, VYN_PixelFormat format, int pitch,
                       uint32_t internal_flags)
{
    VYN_zerop(record);
    VYN_Surface *s = &record->surface;
    SurfaceInternal *in = &record->internal;
    s->flags = VYN_SURFACE_PREALLOCATED;
    s->format = format;
    s->w = width;
    s->h = height;
    s->pitch = pitch;
    s->reserved = (void *)&g_surface_marker;
    s->refcount = 1;
    in->flags = internal_flags;
    // The clip rectangle starts as the whole surface; its x and y are zero from the clearing
    // above.
    in->clip_rect.w = width;
    in->clip_rect.h = height;
    in->colorspace = (VYN_Colorspace)DefaultColorspace(format);
    Blit_InitMap(&in->map);
}

// Second half of creation: details and the initial blend mode.
static bool FinishInit(VYN_Surface *surface)
{
    SurfaceInternal *in = Surface_Internal(surface);
    in->fmt = VYN_GetPixelFormatDetails(surface->format);
    if (!in->fmt) return false;
    // Formats with alpha start out blending, so code that wants a plain copy from such a surface
    // must set VYN_BLENDMODE_NONE itself.
    if (HasAlpha(surface->format)) VYN_SetSurfaceBlendMode(surface, VYN_BLENDMODE_BLEND);
    return true;
}

static bool CheckCreateParams(int width, int height, VYN_PixelFormat format)
{
    if (width < 0) return VYN_SetInvalidParamError("width");
    if (height < 0) return VYN_SetInvalidParamError("height");
    if (format == VYN_PIXELFORMAT_UNKNOWN) return VYN_SetInvalidParamError("format");
    return true;
}

static VYN_Surface *NewSurface(int width, int height, VYN_PixelFormat format, int pitch)
{
    SurfaceRecord *record = static_cast<SurfaceRecord *>(VYN_malloc(sizeof(SurfaceRecord)));
    if (!record) return nullptr;
    InitRecord(record, width, height, format, pitch, 0);
    if (!FinishInit(&record->surface)) {
        // The ordinary destroy path does the cleanup: the refcount drops from 1 to 0, there are no
        // pixels yet, and the record is freed because the STACK flag is not set.
        VYN_DestroySurface(&record->surface);
        return nullptr;
    }
    return &record->surface;
}

VYN_Surface *VYN_CreateSurface(int width, int height, VYN_PixelFormat format)
{
    if (!CheckCreateParams(width, height, format)) return nullptr;
    size_t size = 0, pitch = 0;
    if (!Surface_CalculateSize(format, width, height, &size, &pitch, false)) return nullptr;

    VYN_Surface *surface = NewSurface(width, height, format, (int)pitch);
    if (!surface) return nullptr;
    // A surface with no area, or an MJPG one, is still created successfully; it keeps null pixels
    // and the PREALLOCATED flag.
    if (width && height && format != VYN_PIXELFORMAT_MJPG && size > 0) {
        surface->flags &= ~VYN_SURFACE_PREALLOCATED;
        if (VYN_GetHintBoolean(VYN_HINT_SURFACE_MALLOC, false)) {
            surface->pixels = VYN_malloc(size);
        } else {
            surface->pixels = VYN_aligned_alloc(VYN_GetSIMDAlignment(), size);
            // Records which allocator was used, since VYN_DestroySurface picks the matching free
            // function from this flag.
            surface->flags |= VYN_SURFACE_SIMD_ALIGNED;
        }
        if (!surface->pixels) {
            surface->flags &= ~VYN_SURFACE_SIMD_ALIGNED;
            VYN_DestroySurface(surface);
            return nullptr;
        }
        VYN_memset(surface->pixels, 0, size);
    }
    return surface;
}

VYN_Surface *VYN_CreateSurfaceFrom(int width, int height, VYN_PixelFormat format, void *pixels, int pitch)
{
    if (!CheckCreateParams(width, height, format)) return nullptr;
    size_t size = 0, minimal = 0;
    if (!Surface_CalculateSize(format, width, height, &size, &minimal, true)) return nullptr;
    if (pixels || pitch) {
        // The pitch may exceed the unpadded row but not fall short of it: 10 pixels of 4 bytes
        // need 40, so 39 is refused and 64 accepted. A zero pitch reaches this test too when
        // pixels were given.
        if (pitch < 0 || (size_t)pitch < minimal) {
            VYN_SetInvalidParamError("pitch");
            return nullptr;
        }
    } else {
        pitch = (int)minimal;
    }
    VYN_Surface *surface = NewSurface(width, height, format, pitch);
    // PREALLOCATED stays set, so the buffer remains the caller's and must outlive the surface's
    // use of it.
    if (surface) surface->pixels = pixels;
    return surface;
}

bool Surface_InitEmbedded(SurfaceRecord *record, int width, int height, VYN_PixelFormat format,
                          VYN_Colorspace colorspace, VYN_PropertiesID props, void *pixels, int pitch)
{
    // The STACK flag lets VYN_DestroySurface release what the surface holds while leaving the
    // record's memory to its owner.
    InitRecord(record, width, height, format, pitch, VYN_INTERNAL_SURFACE_STACK);
    VYN_Surface *s = &record->surface;
    s->pixels = pixels;
    if (!FinishInit(s)) {
        VYN_DestroySurface(s);
        return false;
    }
    if (colorspace != VYN_COLORSPACE_UNKNOWN) record->internal.colorspace = colorspace;
    if (props) {
        // The properties are copied into the surface's own set instead of sharing the caller's id,
        // because destruction destroys the set stored in the surface.
        VYN_PropertiesID own = VYN_GetSurfaceProperties(s);
        if (!own || !VYN_CopyProperties(props, own)) {
            VYN_DestroySurface(s);
            return false;
        }
    }
    return true;
}

// Rebuilds both public flags from the internal lock count and RLE state, so it has to run after
// either changes. With the count back at 0, an RLE surface keeps LOCK_NEEDED while a plain one
// loses both.
void Surface_UpdateLockFlags(VYN_Surface *surface)
{
    SurfaceInternal *in = Surface_Internal(surface);
    surface->flags &= ~(VYN_SURFACE_LOCKED | VYN_SURFACE_LOCK_NEEDED);
    if (in->locked > 0) surface->flags |= VYN_SURFACE_LOCKED | VYN_SURFACE_LOCK_NEEDED;
    if (in->flags & VYN_INTERNAL_SURFACE_RLE) surface->flags |= VYN_SURFACE_LOCK_NEEDED;
}

void Surface_InvalidateMap(VYN_Surface *surface) { Blit_InvalidateMap(Surface_Map(surface)); }

void VYN_DestroySurface(VYN_Surface *surface)
{
    // Null and unmarked surfaces are ignored, so callers may pass the result of a failed creation.
    if (!Surface_Valid(surface)) return;
    SurfaceInternal *in = Surface_Internal(surface);
    // Tested before the decrement, so the reference count of such a surface is left as it was.
    if (in->flags & VYN_INTERNAL_SURFACE_DONTFREE) return;
    if (--surface->refcount > 0) return;

    VYN_RemoveSurfaceAlternateImages(surface);
    if (in->props) {
        VYN_DestroyProperties(in->props);
        in->props = 0;
    }
    Blit_InvalidateMap(&in->map);
    while (in->locked > 0) VYN_UnlockSurface(surface);
    // Decoding comes after the locks are released and before the map, palette and pixels go, since
    // the steps below decide what to free from the surface's state after decoding.
    if (in->flags & VYN_INTERNAL_SURFACE_RLE) RLE_Decode(surface);
    Blit_FreeMap(&in->map);
    if (in->palette) {
        VYN_DestroyPalette(in->palette);
        in->palette = nullptr;
    }
    if (surface->pixels && !(surface->flags & VYN_SURFACE_PREALLOCATED)) {
        if (surface->flags & VYN_SURFACE_SIMD_ALIGNED) {
            VYN_aligned_free(surface->pixels);
        } else {
            VYN_free(surface->pixels);
        }
    }
    surface->pixels = nullptr;
    // An embedded record stays in memory after this call; without its marker Surface_Valid rejects
    // it, and a second destroy does nothing.
    surface->reserved = nullptr;
    if (!(in->flags & VYN_INTERNAL_SURFACE_STACK)) VYN_free(reinterpret_cast<SurfaceRecord *>(surface));
}

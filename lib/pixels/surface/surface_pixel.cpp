// Reading and writing single pixels, and mapping colours to a surface's pixel values.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Maps colours to a surface's pixel values and reads or writes one pixel in bytes or floats. Each
// access checks the surface and coordinates, locks if needed, then takes one of two paths: pixels
// of up to 4 bytes go through the format details and palette, wider ones through a 1x1 colour
// space conversion. The float calls hand narrow formats to the byte calls. FourCC surfaces can be
// read by converting a copy but not written.
uint32_t VYN_MapSurfaceRGB(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return 0;
    }
    const SurfaceInternal *in = Surface_Internal(surface);
    return VYN_MapRGB(in->fmt, in->palette, r, g, b);
}

// An invalid surface yields 0, which can also be a real pixel value, so the result alone does not
// reveal the failure.
uint32_t VYN_MapSurfaceRGBA(VYN_Surface *surface, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!Surface_Valid(surface)) {
        VYN_SetInvalidParamError("surface");
        return 0;
    }
    const SurfaceInternal *in = Surface_Internal(surface);
    return VYN_MapRGBA(in->fmt, in->palette, r, g, b, a);
}

namespace {

// Locks for the duration of a pixel access when the surface needs it.
struct AccessLock {
    VYN_Surface *s = nullptr;
    bool ok = true;
    explicit AccessLock(VYN_Surface *surface)
    {
        if (VYN_MUSTLOCK(surface)) {
            ok = VYN_LockSurface(surface);
            // The surface is remembered only after a successful lock, so the destructor never
            // unlocks one that was not locked here. Callers must test ok before touching the
            // pixels.
            if (ok) s = surface;
        }
    }
    ~AccessLock()
    {
        if (s) VYN_UnlockSurface(s);
    }
};

// Null pixels are tolerated on a surface that needs locking, because the lock is taken after this
// check. The marker is tested first, so the other fields are not read from an invalid surface.
bool CheckAccess(VYN_Surface *surface, int x, int y)
{
    if (!Surface_Valid(surface) || !surface->format || (!surface->pixels && !VYN_MUSTLOCK(surface))) {
        return VYN_SetInvalidParamError("surface");
    }
    if (x < 0 || x >= surface->w) return VYN_SetInvalidParamError("x");
    if (y < 0 || y >= surface->h) return VYN_SetInvalidParamError("y");
    return true;
}

// Must be called with the lock held, since the pixel pointer may be null before that. It also
// needs a format of whole bytes per pixel.
uint8_t *PixelAt(VYN_Surface *s, int x, int y)
{
    return static_cast<uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch +
           (ptrdiff_t)x * Surface_Internal(s)->fmt->bytes_per_pixel;
}

// Indexed formats below 8 bits pack several pixels in a byte: the bit order of the format
// (least or most significant bits first) says where pixel x sits.
struct SubBytePixel {
    uint8_t *byte;
    int shift;
    uint8_t mask;
};

// For a 1-bit format and x = 10, slot is 2 and the byte is the second of the row. The shift is 2
// when the least significant bits come first, and 8 - 1 - 2 = 5 otherwise. The mask is applied
// after shifting down.
SubBytePixel SubByteAt(VYN_Surface *s, int x, int y)
{
    const int bits = Surface_Internal(s)->fmt->bits_per_pixel;
    const int per_byte = 8 / bits;
    uint8_t *row = static_cast<uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch;
    const int slot = x % per_byte;
    const int shift = VYN_PIXELORDER(s->format) == VYN_BITMAPORDER_4321 ? slot * bits : 8 - bits - slot * bits;
    return { row + x / per_byte, shift, static_cast<uint8_t>((1u << bits) - 1) };
}

bool IsSubByte(VYN_Surface *s)
{
    return Surface_Internal(s)->fmt->bits_per_pixel < 8;
}

uint32_t LoadPixel(VYN_Surface *s, int x, int y, int bpp)
{
    if (IsSubByte(s)) {
        const SubBytePixel p = SubByteAt(s, x, y);
        return (*p.byte >> p.shift) & p.mask;
    }
    return Load(PixelAt(s, x, y), VYN_max(bpp, 1));
}

// Below 8 bits the byte is read, changed and written back so that neighbouring pixels survive:
// storing 0xC at shift 4 in 0xAB gives 0x0B | 0xC0 = 0xCB.
void StorePixel(VYN_Surface *s, int x, int y, int bpp, uint32_t value)
{
    if (IsSubByte(s)) {
        const SubBytePixel p = SubByteAt(s, x, y);
        *p.byte = static_cast<uint8_t>((*p.byte & ~(p.mask << p.shift)) | ((value & p.mask) << p.shift));
        return;
    }
    Store(PixelAt(s, x, y), VYN_max(bpp, 1), value);
}

uint8_t FloatToByte(float v)
{
    // Out-of-range input saturates: 1.7 becomes 255 and -0.5 becomes 0, while 0.2 becomes 51.
    v = VYN_clamp(v, 0.0f, 1.0f);
    return (uint8_t)VYN_roundf(v * 255.0f);
}

// The colour space a float pixel is exchanged in for a surface.
VYN_Colorspace FloatSpaceFor(VYN_Surface *surface)
{
    return Surface_Internal(surface)->colorspace == VYN_COLORSPACE_SRGB_LINEAR ? VYN_COLORSPACE_SRGB_LINEAR
                                                                               : VYN_COLORSPACE_SRGB;
}

// Points missing outputs at `dummy` and zeroes all four, so that a failure leaves zeros.
template <typename T>
void ClearChannels(T &dummy, T *&r, T *&g, T *&b, T *&a)
{
    if (!r) r = &dummy;
    if (!g) g = &dummy;
    if (!b) b = &dummy;
    if (!a) a = &dummy;
    *r = *g = *b = *a = T(0);
}

// Writes through all four pointers without testing them, so ClearChannels has to run first to
// replace the null ones.
template <typename T>
void SplitChannels(const T (&px)[4], T *r, T *g, T *b, T *a)
{
    *r = px[0];
    *g = px[1];
    *b = px[2];
    *a = px[3];
}

} // namespace

bool VYN_ReadSurfacePixel(VYN_Surface *surface, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    uint8_t dummy;
    // Runs before the checks, so a refused surface or coordinate still leaves zeros in the
    // caller's outputs.
    ClearChannels(dummy, r, g, b, a);
    if (!CheckAccess(surface, x, y)) return false;
    SurfaceInternal *in = Surface_Internal(surface);
    if (IsFourCC(surface->format)) {
        // Whole-surface conversion: fine for a single probe, not for loops.
        VYN_Surface *argb = VYN_ConvertSurface(surface, VYN_PIXELFORMAT_ARGB8888);
        if (!argb) return false;
        // The converted copy is no longer FourCC, so this second call takes the direct path.
        bool ok = VYN_ReadSurfacePixel(argb, x, y, r, g, b, a);
        VYN_DestroySurface(argb);
        return ok;
    }
    AccessLock lock(surface);
    if (!lock.ok) return false;
    const int bpp = in->fmt->bytes_per_pixel;
    // Up to 4 bytes fit the 32-bit value that LoadPixel returns; wider pixels need the conversion
    // below.
    if (bpp <= 4) {
        VYN_GetRGBA(LoadPixel(surface, x, y, bpp), in->fmt, in->palette, r, g, b, a);
        return true;
    }
    uint8_t px[4];
    if (!VYN_ConvertPixelsAndColorspace(1, 1, surface->format, in->colorspace, in->props, PixelAt(surface, x, y),
                                        surface->pitch, VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0, px, 4)) {
        return false;
    }
    SplitChannels(px, r, g, b, a);
    return true;
}

bool VYN_ReadSurfacePixelFloat(VYN_Surface *surface, int x, int y, float *r, float *g, float *b, float *a)
{
    float dummy;
    ClearChannels(dummy, r, g, b, a);
    if (!CheckAccess(surface, x, y)) return false;
    SurfaceInternal *in = Surface_Internal(surface);
    // Delegation happens before this function takes a lock, as the byte version takes its own. The
    // results are multiples of 1/255.
    if (IsFourCC(surface->format) || in->fmt->bytes_per_pixel <= 4) {
        uint8_t r8, g8, b8, a8;
        if (!VYN_ReadSurfacePixel(surface, x, y, &r8, &g8, &b8, &a8)) return false;
        *r = r8 / 255.0f;
        *g = g8 / 255.0f;
        *b = b8 / 255.0f;
        *a = a8 / 255.0f;
        return true;
    }
    AccessLock lock(surface);
    if (!lock.ok) return false;
    float px[4];
    // A linear sRGB surface returns linear values; other colour spaces are converted to sRGB.
    // VYN_WriteSurfacePixelFloat makes the same choice, so values read can be written back in the
    // same space.
    if (!VYN_ConvertPixelsAndColorspace(1, 1, surface->format, in->colorspace, in->props, PixelAt(surface, x, y),
                                        surface->pitch, VYN_PIXELFORMAT_RGBA128_FLOAT, FloatSpaceFor(surface), 0, px,
                                        (int)sizeof(px))) {
        return false;
    }
    SplitChannels(px, r, g, b, a);
    return true;
}

bool VYN_WriteSurfacePixel(VYN_Surface *surface, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!CheckAccess(surface, x, y)) return false;
    // A conversion for reading works on a copy, which would not carry a written pixel back to the
    // surface.
    if (IsFourCC(surface->format)) return VYN_SetUnsupportedError();
    SurfaceInternal *in = Surface_Internal(surface);
    AccessLock lock(surface);
    if (!lock.ok) return false;
    const int bpp = in->fmt->bytes_per_pixel;
    if (bpp <= 4) {
        StorePixel(surface, x, y, bpp, VYN_MapRGBA(in->fmt, in->palette, r, g, b, a));
        return true;
    }
    const uint8_t px[4] = { r, g, b, a };
    return VYN_ConvertPixelsAndColorspace(1, 1, VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0, px, 4,
                                          surface->format, in->colorspace, in->props, PixelAt(surface, x, y),
                                          surface->pitch);
}

bool VYN_WriteSurfacePixelFloat(VYN_Surface *surface, int x, int y, float r, float g, float b, float a)
{
    if (!CheckAccess(surface, x, y)) return false;
    if (IsFourCC(surface->format)) return VYN_SetUnsupportedError();
    SurfaceInternal *in = Surface_Internal(surface);
    if (in->fmt->bytes_per_pixel <= 4) {
        // Narrow formats receive the colour clamped to 0..1 and rounded to 8 bits per channel.
        return VYN_WriteSurfacePixel(surface, x, y, FloatToByte(r), FloatToByte(g), FloatToByte(b), FloatToByte(a));
    }
    AccessLock lock(surface);
    if (!lock.ok) return false;
    const float px[4] = { r, g, b, a };
    return VYN_ConvertPixelsAndColorspace(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT, FloatSpaceFor(surface), 0, px,
                                          (int)sizeof(px), surface->format, in->colorspace, in->props,
                                          PixelAt(surface, x, y), surface->pitch);
}

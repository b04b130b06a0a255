// Writing Windows BMP files: 8-bit palettes, 24-bit BGR, or 32-bit ARGB (bit-field V5 header
// unless the legacy hint asks for the 40-byte one).
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/image/image_internal.h"
#include "pixels/surface/surface_internal.h"

namespace {

// Saves a surface as a BMP in two stages. Prepare picks the output layout and converts the surface
// if needed, recording the result in a Prepared; WriteBMP then writes headers, palette and rows
// from it. The surface pointer may refer to the caller's surface or to the converted copy, and
// only the copy is destroyed with the struct. Fields that depend on later output are written as
// zero and patched, so the destination must be seekable.
struct Prepared {
    VYN_Surface *surface = nullptr;   // what is written
    VYN_Surface *converted = nullptr; // a copy to destroy afterwards
    bool save32 = false;
    bool v5 = false;
    ~Prepared() { VYN_DestroySurface(converted); }
};

bool Prepare(VYN_Surface *surface, Prepared &p)
{
    using namespace vyn::pix;
    if (!Surface_Valid(surface)) return VYN_SetInvalidParamError("surface");
    const VYN_PixelFormat format = surface->format;
    // Alpha or a colour key needs 32-bit output. This takes precedence over the palette, so an
    // 8-bit indexed surface with a colour key is converted instead of being written as indices.
    const bool save32 = !IsFourCC(format) && Bits(format) >= 8 &&
                        (HasAlpha(format) || VYN_SurfaceHasColorKey(surface));
    VYN_Palette *palette = VYN_GetSurfacePalette(surface);
    p.save32 = save32;
    if (palette && !save32) {
        if (Bits(format) != 8) return VYN_SetError("%u bpp BMP files not supported", (unsigned)Bits(format));
        p.surface = surface;
        return true;
    }
    const VYN_PixelFormat want = save32 ? VYN_PIXELFORMAT_ARGB8888 : VYN_PIXELFORMAT_BGR24;
    if (format == want) {
        p.surface = surface;
    } else {
        p.converted = VYN_ConvertSurface(surface, want);
        if (!p.converted) return VYN_SetError("Couldn't convert image to %d bpp", save32 ? 32 : 24);
        p.surface = p.converted;
    }
    // Only 32-bit output can use the long header; palette and 24-bit files keep the 40-byte one.
    p.v5 = save32 && !VYN_GetHintBoolean(VYN_HINT_BMP_SAVE_LEGACY_FORMAT, false);
    return true;
}

bool Put16(VYN_IOStream *dst, uint16_t v) { return VYN_WriteU16LE(dst, v); }
bool Put32(VYN_IOStream *dst, uint32_t v) { return VYN_WriteU32LE(dst, v); }

// Overwrites a 32-bit field already written, then moves to the end of the stream so that the next
// write appends.
bool PatchAt(VYN_IOStream *dst, int64_t at, uint32_t value)
{
    if (VYN_SeekIO(dst, at, VYN_IO_SEEK_SET) < 0) return false;
    if (!Put32(dst, value)) return false;
    return VYN_SeekIO(dst, 0, VYN_IO_SEEK_END) >= 0;
}

bool WriteBMP(const Prepared &p, VYN_IOStream *dst)
{
    VYN_Surface *s = p.surface;
    if (!VYN_LockSurface(s)) return false;
    bool ok = false;
    do {
        const int64_t start = VYN_TellIO(dst);
        if (start < 0) break;
        const VYN_Palette *palette = VYN_GetSurfacePalette(s);
        // Zero colours also makes the table loop below write nothing, so 24-bit and 32-bit files
        // go straight from header to pixels.
        const int ncolors = (!p.save32 && palette) ? palette->ncolors : 0;
        const int bpp = (int)vyn::pix::Bits(s->format);
        const int bytes = (int)vyn::pix::Bytes(s->format);
        const uint32_t header_size = p.v5 ? 124 : 40;
        // The zeros at offsets 2 and 10 hold the places of the file size and the pixel offset,
        // both patched once known.
        bool w = VYN_WriteIO(dst, "BM", 2) == 2 && Put32(dst, 0) && Put16(dst, 0) && Put16(dst, 0) && Put32(dst, 0);
        w = w && Put32(dst, header_size) && Put32(dst, (uint32_t)s->w) && Put32(dst, (uint32_t)s->h) &&
            Put16(dst, 1) && Put16(dst, (uint16_t)bpp) && Put32(dst, p.v5 ? 3 : 0) &&
            Put32(dst, (uint32_t)((int64_t)s->h * s->pitch)) && Put32(dst, 0) && Put32(dst, 0) &&
            Put32(dst, (uint32_t)ncolors) && Put32(dst, 0);
        if (w && p.v5) {
            // These 21 fields take 84 bytes and bring the 40-byte header to the declared 124.
            // Adding or dropping one would break that size.
            w = Put32(dst, 0x00FF0000) && Put32(dst, 0x0000FF00) && Put32(dst, 0x000000FF) &&
                Put32(dst, 0xFF000000) && Put32(dst, 0x73524742);
            for (int i = 0; i < 9 && w; ++i) w = Put32(dst, 0); // end points
            for (int i = 0; i < 3 && w; ++i) w = Put32(dst, 0); // gamma
            w = w && Put32(dst, 2) && Put32(dst, 0) && Put32(dst, 0) && Put32(dst, 0);
        }
        for (int i = 0; i < ncolors && w; ++i) {
            const VYN_Color &c = palette->colors[i];
            const uint8_t e[4] = { c.b, c.g, c.r, c.a };
            w = VYN_WriteIO(dst, e, 4) == 4;
        }
        if (!w) break;
        int64_t pos = VYN_TellIO(dst);
        // The position after the colour table is the pixel offset: 14 + 40 + 256 * 4 = 1078 for a
        // full 8-bit palette.
        if (pos < 0 || !PatchAt(dst, start + 10, (uint32_t)(pos - start))) break;
        const size_t row_bytes = (size_t)s->w * bytes;
        // The outer remainder turns 4 into 0 for aligned rows. Five 24-bit pixels take 15 bytes
        // and need 1 byte of padding.
        const size_t pad = (4 - row_bytes % 4) % 4;
        static const uint8_t zeros[4] = { 0, 0, 0, 0 };
        const uint8_t *pixels = static_cast<const uint8_t *>(s->pixels);
        // Rows go out bottom first, matching the positive height in the header. Only row_bytes are
        // written, so extra bytes in the surface pitch stay out of the file.
        for (int y = s->h - 1; y >= 0 && w; --y) {
            w = VYN_WriteIO(dst, pixels + (size_t)y * s->pitch, row_bytes) == row_bytes &&
                (pad == 0 || VYN_WriteIO(dst, zeros, pad) == pad);
        }
        if (!w) break;
        pos = VYN_TellIO(dst);
        if (pos < 0 || !PatchAt(dst, start + 2, (uint32_t)(pos - start))) break;
        ok = true;
    } while (false);
    VYN_UnlockSurface(s);
    if (!ok && !*VYN_GetError()) VYN_SetError("Error writing to datastream");
    return ok;
}

} // namespace

// With closeio set, dst is closed even if the surface was rejected. A failed close turns success
// into failure. The inner block destroys any converted copy before the close.
bool VYN_SaveBMP_IO(VYN_Surface *surface, VYN_IOStream *dst, bool closeio)
{
    bool ok = false;
    {
        Prepared p;
        if (Prepare(surface, p)) {
            if (!dst) {
                VYN_SetInvalidParamError("dst");
            } else {
                ok = WriteBMP(p, dst);
            }
        }
    }
    if (dst && closeio && !VYN_CloseIO(dst)) ok = false;
    return ok;
}

bool VYN_SaveBMP(VYN_Surface *surface, const char *file)
{
    Prepared p;
    // Preparing first means that a surface that cannot be saved leaves an existing file of that
    // name untouched.
    if (!Prepare(surface, p)) return false;
    VYN_IOStream *dst = VYN_IOFromFile(file, "wb");
    if (!dst) return false;
    bool ok = WriteBMP(p, dst);
    if (!VYN_CloseIO(dst)) ok = false;
    return ok;
}

// Loading a surface from an image stream: BMP first, then PNG.
#include "VYN_internal.h"

#include "pixels/surface/surface_internal.h"

// The image-file readers live with the BMP and PNG code; they are bound weakly so this
// file links (answering "Unsupported image format") where that code is not part of the build.
extern "C" {
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadBMP_IO(VYN_IOStream *src, bool closeio) __attribute__((weak));
extern VYN_DECLSPEC VYN_Surface *VYNCALL VYN_LoadPNG_IO(VYN_IOStream *src, bool closeio) __attribute__((weak));
}

// Reads `n` signature bytes at the current position and seeks back.
static bool HasSignature(VYN_IOStream *src, const uint8_t *sig, size_t n)
{
    const int64_t start = VYN_TellIO(src);
    if (start < 0) return false;
    uint8_t buf[8];
    const bool match = VYN_ReadIO(src, buf, n) == n && VYN_memcmp(buf, sig, n) == 0;
    VYN_SeekIO(src, start, VYN_IO_SEEK_SET);
    return match;
}

VYN_Surface *VYN_LoadSurface_IO(VYN_IOStream *src, bool closeio)
{
    if (!src) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    static const uint8_t bmp[2] = { 'B', 'M' };
    static const uint8_t png[4] = { 0x89, 'P', 'N', 'G' };
    if (HasSignature(src, bmp, sizeof(bmp)) && VYN_LoadBMP_IO) return VYN_LoadBMP_IO(src, closeio);
    if (HasSignature(src, png, sizeof(png)) && VYN_LoadPNG_IO) return VYN_LoadPNG_IO(src, closeio);
    if (closeio) VYN_CloseIO(src);
    VYN_SetError("Unsupported image format");
    return nullptr;
}

VYN_Surface *VYN_LoadSurface(const char *file)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "rb");
    if (!stream) return nullptr;
    return VYN_LoadSurface_IO(stream, true);
}

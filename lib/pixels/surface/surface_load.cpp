// Loading a surface from an image stream: BMP first, then PNG.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"
#include "pixels/surface/surface_internal.h"

// Recognises the stream's format and hands it to the matching loader, which also receives the duty
// to close it. A null stream fails at once.
VYN_Surface *VYN_LoadSurface_IO(VYN_IOStream *src, bool closeio)
{
    if (!src) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    if (Image_IsBMP(src)) return VYN_LoadBMP_IO(src, closeio);
    if (Image_IsPNG(src)) return VYN_LoadPNG_IO(src, closeio);
    // Closing comes first, so the format error is set last.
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

// Reading PNG files: paletted images as INDEX8 with their palette, others through the
// general decoder as INDEX8 grey, RGB24 or ABGR8888.
#include "VYN_internal.h"

#include "pixels/image/image_internal.h"
#include "pixels/surface/surface_internal.h"

namespace {

// A surface over a VYN_malloc'd buffer it takes over.
VYN_Surface *AdoptPixels(int w, int h, VYN_PixelFormat format, uint8_t *pixels, int pitch)
{
    // The buffer passes to this function in both outcomes: it is freed here on failure and belongs
    // to the surface on success, so callers never free it after the call.
    VYN_Surface *s = VYN_CreateSurfaceFrom(w, h, format, pixels, pitch);
    if (!s) {
        VYN_free(pixels);
        return nullptr;
    }
    // With the flag cleared, the pixels count as the surface's own and go when the surface is
    // destroyed. Left set, the buffer would be treated as the caller's and leak.
    s->flags &= ~VYN_SURFACE_PREALLOCATED;
    return s;
}

VYN_Surface *LoadPaletted(const uint8_t *data, size_t len)
{
    int w = 0, h = 0;
    uint8_t *indices = nullptr;
    uint8_t pal[256 * 4];
    if (!Image_DecodePalettedPNG(data, len, &w, &h, &indices, pal)) return nullptr;
    // Decoded rows are packed with one byte per index, so the pitch equals the width.
    VYN_Surface *s = AdoptPixels(w, h, VYN_PIXELFORMAT_INDEX8, indices, w);
    if (!s) return nullptr;
    VYN_Palette *palette = VYN_CreateSurfacePalette(s);
    if (!palette) {
        VYN_DestroySurface(s);
        return nullptr;
    }
    VYN_Color colors[256];
    // key keeps the first index whose alpha is 0, or -1 when there is none.
    int transparent = 0, translucent = 0, key = -1;
    for (int i = 0; i < 256; ++i) {
        colors[i] = { pal[i * 4], pal[i * 4 + 1], pal[i * 4 + 2], pal[i * 4 + 3] };
        if (colors[i].a == 0) {
            ++transparent;
            if (key < 0) key = i;
        } else if (colors[i].a != 255) {
            ++translucent;
        }
    }
    if (!VYN_SetPaletteColors(palette, colors, 0, 256)) {
        VYN_DestroySurface(s);
        return nullptr;
    }
    // A colour key can name only one index, so it serves just the case of a single fully clear
    // entry with all others opaque. With alpha 0 at index 5 and 255 elsewhere, key is 5; one
    // further entry of alpha 128 makes translucent 1 and selects blending instead.
    if (translucent || transparent >= 2) {
        VYN_SetSurfaceBlendMode(s, VYN_BLENDMODE_BLEND);
    } else if (transparent == 1) {
        VYN_SetSurfaceColorKey(s, true, (uint32_t)key);
    }
    return s;
}

VYN_Surface *LoadGeneral(const uint8_t *data, size_t len)
{
    int w = 0, h = 0, comp = 0;
    // The size check comes before the decode, so a rejected image never has its pixels allocated.
    if (!Image_CheckPNGSize(data, len)) return nullptr;
    uint8_t *pixels = Image_StbLoadPNG(data, len, &w, &h, &comp);
    if (!pixels) return nullptr;
    switch (comp) {
    case 1: {
        VYN_Surface *s = AdoptPixels(w, h, VYN_PIXELFORMAT_INDEX8, pixels, w);
        if (!s) return nullptr;
        VYN_Palette *palette = VYN_CreateSurfacePalette(s);
        if (!palette) {
            VYN_DestroySurface(s);
            return nullptr;
        }
        VYN_Color grey[256];
        // Entry i is grey level i, so the decoded samples serve as indices without being changed.
        for (int i = 0; i < 256; ++i) grey[i] = { (uint8_t)i, (uint8_t)i, (uint8_t)i, 255 };
        VYN_SetPaletteColors(palette, grey, 0, 256);
        return s;
    }
    case 3:
        return AdoptPixels(w, h, VYN_PIXELFORMAT_RGB24, pixels, 3 * w);
    case 4:
        return AdoptPixels(w, h, VYN_PIXELFORMAT_ABGR8888, pixels, 4 * w);
    // Grey with alpha is widened into a new surface, since its two bytes per pixel match none of
    // the formats used here. The decoder's buffer is only a source and is freed whether or not the
    // surface was created.
    case 2: {
        VYN_Surface *s = VYN_CreateSurface(w, h, VYN_PIXELFORMAT_ABGR8888);
        if (s) {
            for (int y = 0; y < h; ++y) {
                // Source rows are packed at 2 bytes per pixel while the target has its own pitch,
                // so each side computes its row start separately. The input pair 200, 128 becomes
                // 200, 200, 200, 128.
                const uint8_t *in = pixels + (size_t)y * w * 2;
                uint8_t *out = static_cast<uint8_t *>(s->pixels) + (size_t)y * s->pitch;
                for (int x = 0; x < w; ++x) {
                    out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = in[x * 2];
                    out[x * 4 + 3] = in[x * 2 + 1];
                }
            }
        }
        VYN_free(pixels);
        return s;
    }
    default:
        VYN_free(pixels);
        VYN_SetError("Unknown image format: %d", comp);
        return nullptr;
    }
}

} // namespace

VYN_Surface *VYN_LoadPNG_IO(VYN_IOStream *src, bool closeio)
{
    if (!src) {
        VYN_SetInvalidParamError("src");
        return nullptr;
    }
    VYN_Surface *surface = nullptr;
    const int64_t start = VYN_TellIO(src);
    if (!Image_IsPNG(src)) {
        VYN_SetError("File is not a PNG file");
    } else {
        size_t len = 0;
        // The file's bytes are held until the end of this block; both loaders only read them and
        // return separate pixels.
        vyn::MallocPtr<uint8_t> data(Image_ReadAll(src, &len));
        if (data.get()) {
            // Colour type 3 (byte 25 of a file starting with the signature and IHDR) takes
            // the palette path.
            const uint8_t *d = data.get();
            // The length test must come first, as it guards the read of d[25]. The offset is the
            // signature (8), chunk length and type (8), width and height (8) and bit depth (1).
            const bool paletted = len >= 26 && VYN_memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0 &&
                                  VYN_memcmp(d + 12, "IHDR", 4) == 0 && d[25] == 3;
            surface = paletted ? LoadPaletted(d, len) : LoadGeneral(d, len);
        }
        // A failed load puts the stream back where the caller had it, provided the position could
        // be read at the start.
        if (!surface && start >= 0) VYN_SeekIO(src, start, VYN_IO_SEEK_SET);
    }
    if (closeio) VYN_CloseIO(src);
    return surface;
}

VYN_Surface *VYN_LoadPNG(const char *file)
{
    VYN_IOStream *stream = VYN_IOFromFile(file, "rb");
    if (!stream) return nullptr;
    // Passing true hands the stream over, so it is closed after a failed load as well.
    return VYN_LoadPNG_IO(stream, true);
}

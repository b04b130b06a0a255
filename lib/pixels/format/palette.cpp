// Reference-counted palettes with a version counter that changes with every colour update.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"

// Creates, updates, inspects and releases palettes. A new palette starts with one reference and
// version 1; each accepted colour update moves the version on, so a holder can detect a change by
// comparing versions. The last VYN_DestroyPalette frees the colour array and then the palette.
// Code that writes the colours directly, as the RGB332 fill does, leaves the version as it was.
VYN_Palette *VYN_CreatePalette(int ncolors)
{
    if (ncolors <= 0) {
        VYN_SetInvalidParamError("ncolors");
        return nullptr;
    }
    vyn::MallocPtr<VYN_Palette> palette(static_cast<VYN_Palette *>(VYN_malloc(sizeof(VYN_Palette))));
    if (!palette) {
        return nullptr;
    }
    auto *colors = static_cast<VYN_Color *>(VYN_malloc(sizeof(VYN_Color) * static_cast<size_t>(ncolors)));
    if (!colors) {
        return nullptr;
    }
    // Every byte 0xFF makes all entries opaque white, so VYN_DetectPalette reports an untouched
    // palette as opaque with an alpha channel.
    VYN_memset(colors, 0xFF, sizeof(VYN_Color) * static_cast<size_t>(ncolors));
    palette.get()->ncolors = ncolors;
    palette.get()->colors = colors;
    palette.get()->version = 1;
    palette.get()->refcount = 1;
    return palette.release();
}

// Copies as many colours as fit and returns false if some were cut off. With 256 entries,
// firstcolor 250 and ncolors 10, six are copied, the version still changes and the result is
// false.
bool VYN_SetPaletteColors(VYN_Palette *palette, const VYN_Color *colors, int firstcolor, int ncolors)
{
    if (!palette) {
        return false;
    }
    // Out-of-range positions would write before or past the colour array: refuse them
    // outright, without touching the colours or the version.
    if (firstcolor < 0 || firstcolor > palette->ncolors) {
        return VYN_SetInvalidParamError("firstcolor");
    }
    if (ncolors < 0) {
        return VYN_SetInvalidParamError("ncolors");
    }
    if (!colors && ncolors > 0) {
        return VYN_SetInvalidParamError("colors");
    }

    const int room = palette->ncolors - firstcolor;
    const int copied = VYN_min(ncolors, room);
    VYN_Color *target = palette->colors + firstcolor;
    // When the caller edited the palette's own array in place, there is nothing to copy and only
    // the version moves. Memmove allows a source that overlaps the target.
    if (copied > 0 && colors != target) {
        VYN_memmove(target, colors, sizeof(VYN_Color) * static_cast<size_t>(copied));
    }
    ++palette->version;
    if (palette->version == 0) {
        palette->version = 1; // 0 is never a valid version
    }
    return ncolors <= room;
}

void VYN_DestroyPalette(VYN_Palette *palette)
{
    if (!palette) {
        return;
    }
    if (--palette->refcount > 0) {
        return;
    }
    VYN_free(palette->colors);
    VYN_free(palette);
}

// A null or empty palette leaves both flags true and so counts as opaque with alpha. Both output
// pointers must be valid.
void VYN_DetectPalette(const VYN_Palette *palette, bool *is_opaque, bool *has_alpha_channel)
{
    bool all_opaque = true;
    bool all_transparent = true;
    if (palette) {
        for (int i = 0; i < palette->ncolors; ++i) {
            const uint8_t a = palette->colors[i].a;
            all_opaque = all_opaque && (a == VYN_ALPHA_OPAQUE);
            all_transparent = all_transparent && (a == VYN_ALPHA_TRANSPARENT);
        }
    }
    if (all_opaque) {
        *is_opaque = true;
        *has_alpha_channel = true;
    } else if (all_transparent) {
        // Palettes whose alpha was never filled in: treat the alpha as absent.
        *is_opaque = true;
        *has_alpha_channel = false;
    } else {
        *is_opaque = false;
        *has_alpha_channel = true;
    }
}

void VYN_FillPaletteRGB332(VYN_Palette *palette)
{
    if (!palette || palette->ncolors != 256) {
        return;
    }
    for (int i = 0; i < 256; ++i) {
        VYN_Color &c = palette->colors[i];
        // Times 36 puts a 3-bit value at bits 5 and 2, and its top two bits fill the rest: 4 gives
        // 144 | 2 = 146, and 7 gives 252 | 3 = 255. Blue has 2 bits, and 3 * 85 = 255.
        c.r = static_cast<uint8_t>((((i >> 5) & 7) * 36) | ((i >> 6) & 3));
        c.g = static_cast<uint8_t>((((i >> 2) & 7) * 36) | ((i >> 3) & 3));
        c.b = static_cast<uint8_t>((i & 3) * 85);
        c.a = VYN_ALPHA_OPAQUE;
    }
}

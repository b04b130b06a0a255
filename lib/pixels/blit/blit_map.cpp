// The blit map: cached choice of blitter per source surface, its colour tables and the
// wrapper that computes the blit parameters.
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;

// Zeroing leaves dst_fmt null, which Blit_ValidateMap takes as no mapping yet, so the first use
// goes through Blit_MapSurface. Modulation starts at 255, which leaves colours unchanged. Owned
// pointers are overwritten without being freed, so a map in use must go through Blit_FreeMap
// first.
void Blit_InitMap(BlitMap *map)
{
    VYN_zerop(map);
    map->info.r = map->info.g = map->info.b = map->info.a = 255;
}

// Forgets the destination and frees the colour tables, so the next validation maps again. The
// flags, colour key, modulation and RLE data are left as they are.
void Blit_InvalidateMap(BlitMap *map)
{
    map->dst = nullptr;
    map->dst_fmt = nullptr;
    map->dst_pal = nullptr;
    map->dst_palette_version = 0;
    map->src_palette_version = 0;
    map->src_colorspace = VYN_COLORSPACE_UNKNOWN;
    map->dst_colorspace = VYN_COLORSPACE_UNKNOWN;
    if (map->table) {
        VYN_free(map->table);
        map->table = nullptr;
    }
    if (map->palette_map) {
        HashTable_Destroy(map->palette_map);
        map->palette_map = nullptr;
    }
    // These alias the tables just freed, so they are cleared too and no blitter is handed a
    // dangling pointer.
    map->info.table = nullptr;
    map->info.palette_map = nullptr;
}

// Also drops the RLE data, which invalidation keeps. The BlitMap itself is not freed.
void Blit_FreeMap(BlitMap *map)
{
    Blit_InvalidateMap(map);
    if (map->rle_data) {
        VYN_free(map->rle_data);
        map->rle_data = nullptr;
    }
}

// True when each source index shows the same colour in the destination, so indices can be copied
// unchanged. The destination may be longer: 16 colours match a 256-colour palette whose first 16
// entries are equal. The caller rules out null palettes.
static bool PalettesCompatible(const VYN_Palette *src, const VYN_Palette *dst)
{
    if (src == dst) return true;
    if (dst->ncolors < src->ncolors) return false;
    return VYN_memcmp(src->colors, dst->colors, (size_t)src->ncolors * sizeof(VYN_Color)) == 0;
}

// Indexed onto indexed: each source index to the nearest destination index.
static uint8_t *MapIndexedToIndexed(const VYN_Palette *src, const VYN_Palette *dst)
{
    // The zero fill makes source indices past the end of the palette map to index 0.
    auto *table = static_cast<uint8_t *>(VYN_calloc(256, 1));
    if (!table) return nullptr;
    for (int i = 0; i < src->ncolors && i < 256; ++i) {
        const VYN_Color &c = src->colors[i];
        table[i] = NearestColor(dst, c.r, c.g, c.b, c.a);
    }
    return table;
}

static int ColorTableEntryWidth(uint32_t dst_format, const VYN_PixelFormatDetails *dst)
{
    if (IsFourCC(dst_format)) return FourCCBytes(dst_format);
    if (dst->bytes_per_pixel == 3) return 4;
    return dst->bytes_per_pixel;
}

// Fits an 8-bit component into its field: 255 in 5 bits at shift 11 becomes 31 << 11 = 0xF800.
// Fields wider than 8 bits get zeros below, so 255 in 10 bits is 1020, not 1023.
static inline uint32_t Place(uint32_t c, int bits, int shift)
{
    if (bits == 0) return 0;
    return bits <= 8 ? (c >> (8 - bits)) << shift : (c << (bits - 8)) << shift;
}

// Indexed onto packed: each palette colour, modulated, as a destination pixel.
static uint8_t *MapIndexedToPacked(const VYN_Palette *pal, const BlitInfo &info, uint32_t dst_format,
                                   const VYN_PixelFormatDetails *dst)
{
    const int width = ColorTableEntryWidth(dst_format, dst);
    auto *table = static_cast<uint8_t *>(VYN_calloc(256, (size_t)width));
    if (!table) return nullptr;
    for (int i = 0; i < pal->ncolors && i < 256; ++i) {
        const VYN_Color &c = pal->colors[i];
        // c * m / 255, truncated.
        uint32_t r = ((uint32_t)c.r * info.r * 32897u) >> 23;
        // The product stays in 32 bits: 255 * 255 * 32897 is 2139127425, which shifts down to 255.
        // For 200 * 128 the result is 100.
        uint32_t g = ((uint32_t)c.g * info.g * 32897u) >> 23;
        uint32_t b = ((uint32_t)c.b * info.b * 32897u) >> 23;
        uint32_t a = ((uint32_t)c.a * info.a * 32897u) >> 23;
        uint8_t *entry = table + (size_t)i * width;
        // Three-byte pixels are written by byte position (shift 16 is byte 2); the fourth byte of
        // the entry stays zero.
        if (!IsFourCC(dst_format) && dst->bytes_per_pixel == 3) {
            entry[dst->Rshift / 8] = (uint8_t)r;
            entry[dst->Gshift / 8] = (uint8_t)g;
            entry[dst->Bshift / 8] = (uint8_t)b;
            continue;
        }
        uint32_t px = Place(r, dst->Rbits, dst->Rshift) | Place(g, dst->Gbits, dst->Gshift) |
                      Place(b, dst->Bbits, dst->Bshift) | Place(a, dst->Abits, dst->Ashift);
        Store(entry, width, px);
    }
    return table;
}

// Builds the colour table or cache for this pair, records what it depends on, then has a blitter
// chosen. If a table cannot be built it returns before recording the destination, so dst_fmt stays
// null and the next validation tries again.
bool Blit_MapSurface(VYN_Surface *src, VYN_Surface *dst)
{
    SurfaceInternal *sin = Surface_Internal(src);
    SurfaceInternal *din = Surface_Internal(dst);
    BlitMap *map = &sin->map;

    if (sin->flags & VYN_INTERNAL_SURFACE_RLE) RLE_Decode(src);
    Blit_InvalidateMap(map);
    map->identity = false;

    const VYN_PixelFormatDetails *srcfmt = sin->fmt;
    const VYN_PixelFormatDetails *dstfmt = din->fmt;
    const VYN_Palette *srcpal = sin->palette;
    const VYN_Palette *dstpal = din->palette;

    if (IsIndexed(src->format)) {
        if (IsIndexed(dst->format)) {
            // A missing palette on either side counts as identity, so MapIndexedToIndexed is not
            // reached with a null palette.
            map->identity = !srcpal || !dstpal || PalettesCompatible(srcpal, dstpal);
            if (!map->identity) {
                map->table = MapIndexedToIndexed(srcpal, dstpal);
                if (!map->table) return false;
            }
            // Equal palettes do not make pixels of different depth copyable; in that case identity
            // is false while the table stays null.
            if (srcfmt->bits_per_pixel != dstfmt->bits_per_pixel) map->identity = false;
        } else {
            if (!srcpal) return VYN_SetError("src does not have a palette set");
            map->table = MapIndexedToPacked(srcpal, map->info, dst->format, dstfmt);
            if (!map->table) return false;
        }
    } else {
        if (IsIndexed(dst->format)) {
            map->palette_map = CreateNearestCache();
            if (!map->palette_map) return false;
        } else {
            map->identity = (srcfmt == dstfmt);
        }
    }

    // Filled in before the chooser runs, because Blit_ChooseNtoN reads dst_fmt and identity from
    // the map.
    map->dst = dst;
    map->dst_fmt = dstfmt;
    map->dst_pal = dstpal;
    // An edited palette keeps its address, so the version is what reveals the change.
    map->dst_palette_version = dstpal ? dstpal->version : 0;
    map->src_palette_version = srcpal ? srcpal->version : 0;
    map->src_colorspace = sin->colorspace;
    map->dst_colorspace = din->colorspace;
    map->info.table = map->table;
    map->info.palette_map = map->palette_map;
    return Blit_ChooseBlitter(src);
}

// Reuses the mapping while formats, palettes, versions and colour spaces still agree. It does not
// depend on which surface is the destination, so switching to another one with the same properties
// only replaces dst.
bool Blit_ValidateMap(VYN_Surface *src, VYN_Surface *dst)
{
    SurfaceInternal *sin = Surface_Internal(src);
    SurfaceInternal *din = Surface_Internal(dst);
    BlitMap *map = &sin->map;
    if (map->dst_fmt && map->blit && map->dst_fmt == din->fmt && map->dst_pal == din->palette &&
        (!din->palette || din->palette->version == map->dst_palette_version) &&
        (!sin->palette || sin->palette->version == map->src_palette_version) &&
        map->src_colorspace == sin->colorspace && map->dst_colorspace == din->colorspace) {
        map->dst = dst;
        return true;
    }
    return Blit_MapSurface(src, dst);
}

// For formats below 8 bits, x = 5 at 2 bits per pixel gives byte 10 / 8 = 1 and pixel index (10 %
// 8) / 2 = 1 inside it.
static uint8_t *PixelAddress(VYN_Surface *s, const VYN_PixelFormatDetails *fmt, int x, int y, int *bit_offset)
{
    uint8_t *row = static_cast<uint8_t *>(s->pixels) + (ptrdiff_t)y * s->pitch;
    if (fmt->bits_per_pixel < 8) {
        *bit_offset = (int)(((unsigned)x * fmt->bits_per_pixel) % 8) / fmt->bits_per_pixel;
        return row + ((ptrdiff_t)x * fmt->bits_per_pixel) / 8;
    }
    *bit_offset = 0;
    return row + (ptrdiff_t)x * fmt->bytes_per_pixel;
}

// Both rectangles are used unchecked, so they must already lie inside their surfaces. The
// destination is locked first and released again if the source lock fails. The result reports
// locking only: it is true even when no blitter is set.
bool Blit_Wrapper(VYN_Surface *src, const VYN_Rect *srcrect, VYN_Surface *dst, const VYN_Rect *dstrect)
{
    bool dst_locked = false, src_locked = false;
    if (VYN_MUSTLOCK(dst)) {
        if (!VYN_LockSurface(dst)) return false;
        dst_locked = true;
    }
    if (VYN_MUSTLOCK(src)) {
        if (!VYN_LockSurface(src)) {
            if (dst_locked) VYN_UnlockSurface(dst);
            return false;
        }
        src_locked = true;
    }

    SurfaceInternal *sin = Surface_Internal(src);
    SurfaceInternal *din = Surface_Internal(dst);
    BlitMap *map = &sin->map;
    BlitInfo *info = &map->info;
    info->src_surface = src;
    info->dst_surface = dst;
    info->src_fmt = sin->fmt;
    info->src_pal = sin->palette;
    info->dst_fmt = din->fmt;
    info->dst_pal = din->palette;

    int dummy = 0;
    info->src = PixelAddress(src, sin->fmt, srcrect->x, srcrect->y, &info->src_bit_offset);
    info->src_w = srcrect->w;
    info->src_h = srcrect->h;
    info->src_pitch = src->pitch;
    info->src_skip = src->pitch - info->src_w * sin->fmt->bytes_per_pixel;
    info->dst = PixelAddress(dst, din->fmt, dstrect->x, dstrect->y, &dummy);
    info->dst_w = dstrect->w;
    info->dst_h = dstrect->h;
    info->dst_pitch = dst->pitch;
    info->dst_skip = dst->pitch - info->dst_w * din->fmt->bytes_per_pixel;

    if (map->func && info->src && info->dst) map->func(info);

    if (src_locked) VYN_UnlockSurface(src);
    if (dst_locked) VYN_UnlockSurface(dst);
    return true;
}

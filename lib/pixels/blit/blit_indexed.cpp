// The bit-source family (INDEX1, INDEX2, INDEX4 sources) and the INDEX8 family.
#include "VYN_internal.h"

#include "pixels/blit/blit_rows.h"
#include "pixels/surface/surface_internal.h"

using namespace vyn::pix;
using namespace vyn::blit;

namespace {

// Stores colour-table entry `v` (or the raw index onto 1-byte destinations without a table).
template <int DBPP>
inline void StoreEntry(uint8_t *d, const uint8_t *table, uint32_t v)
{
    // Only 1-byte destinations may come without a table, in which case the index itself is stored;
    // the wider branches read the table unconditionally.
    if constexpr (DBPP == 1) {
        *d = table ? table[v] : (uint8_t)v;
    } else if constexpr (DBPP == 2) {
        __builtin_memcpy(d, table + v * 2, 2);
    } else if constexpr (DBPP == 3) {
        __builtin_memcpy(d, table + v * 4, 3); // 3-byte destinations use 4-byte entries
    } else {
        __builtin_memcpy(d, table + v * 4, 4);
    }
}

// Index of pixel i (counted from the start of the row) of a BITS-per-pixel row.
template <int BITS>
inline uint32_t BitIndex(const uint8_t *row, int i, bool msb_first)
{
    // With 2 bits per pixel, pixel 5 is in byte 1 at k = 1: the shift is 4 when the most
    // significant bits come first, otherwise 2.
    constexpr int per_byte = 8 / BITS;
    constexpr uint32_t mask = (1u << BITS) - 1;
    const uint32_t byte = row[i / per_byte];
    const int k = i % per_byte;
    return msb_first ? (byte >> (8 - (k + 1) * BITS)) & mask : (byte >> (k * BITS)) & mask;
}

// Copies through the colour table without blending. Sub-byte pixels cannot be addressed by a
// pointer, so src_bit_offset, counted here in pixels, is added to x to find the first one within
// its byte. The key is compared with the index, before the table is used.
template <int BITS, int DBPP, bool KEYED>
void BitSourceCopy(BlitInfo *info)
{
    const bool msb = Order(info->src_fmt->format) == 2;
    const int off = info->src_bit_offset;
    const uint8_t *table = info->table;
    const uint32_t key = info->colorkey;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, d += DBPP) {
            uint32_t v = BitIndex<BITS>(s, x + off, msb);
            if (KEYED && v == key) continue;
            StoreEntry<DBPP>(d, table, v);
        }
    });
}

// Blends palette colours with the single alpha in info->a; the palette's own alpha is not used. An
// index past the palette therefore blends as black at that same alpha.
template <int BITS, bool KEYED>
void BitSourceAlpha(BlitInfo *info)
{
    const bool msb = Order(info->src_fmt->format) == 2;
    const int off = info->src_bit_offset;
    const VYN_Palette *pal = info->src_pal;
    const VYN_PixelFormatDetails *df = info->dst_fmt;
    const int dbpp = df->bytes_per_pixel;
    const uint32_t key = info->colorkey, a = info->a;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, d += dbpp) {
            uint32_t v = BitIndex<BITS>(s, x + off, msb);
            if (KEYED && v == key) continue;
            VYN_Color c = { 0, 0, 0, 0 };
            if (pal && (int)v < pal->ncolors) c = pal->colors[v];
            BlendStore(df, d, dbpp, c.r, c.g, c.b, a);
        }
    });
}

// Turns the run-time pixel size and key flag into template arguments, so that the loops carry
// neither decision; sizes outside 1 to 4 give null.
template <int BITS>
BlitFunc BitCopyFor(int dbpp, bool keyed)
{
    switch (dbpp) {
    case 1: return keyed ? BitSourceCopy<BITS, 1, true> : BitSourceCopy<BITS, 1, false>;
    case 2: return keyed ? BitSourceCopy<BITS, 2, true> : BitSourceCopy<BITS, 2, false>;
    case 3: return keyed ? BitSourceCopy<BITS, 3, true> : BitSourceCopy<BITS, 3, false>;
    case 4: return keyed ? BitSourceCopy<BITS, 4, true> : BitSourceCopy<BITS, 4, false>;
    default: return nullptr;
    }
}

// Same table copy as the bit sources, but each index is a whole byte, so no bit offset is needed.
template <int DBPP, bool KEYED>
void Index8Copy(BlitInfo *info)
{
    const uint8_t *table = info->table;
    const uint32_t key = info->colorkey;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, d += DBPP) {
            uint32_t v = s[x];
            if (KEYED && v == key) continue;
            StoreEntry<DBPP>(d, table, v);
        }
    });
}

// Unlike the bit sources, each palette entry's alpha counts and is scaled by info->a: 128 with 128
// gives 64. An index past the palette gets alpha 0.
template <bool KEYED>
void Index8Alpha(BlitInfo *info)
{
    const VYN_Palette *pal = info->src_pal;
    const VYN_PixelFormatDetails *df = info->dst_fmt;
    const int dbpp = df->bytes_per_pixel;
    const uint32_t key = info->colorkey, ma = info->a;
    ForEachRow(info, [&](const uint8_t *s, uint8_t *d, int w) {
        for (int x = 0; x < w; ++x, d += dbpp) {
            uint32_t v = s[x];
            if (KEYED && v == key) continue;
            VYN_Color c = { 0, 0, 0, 0 };
            if (pal && (int)v < pal->ncolors) c = pal->colors[v];
            BlendStore(df, d, dbpp, c.r, c.g, c.b, (uint32_t)c.a * ma / 255);
        }
    });
}

BlitFunc Index8CopyFor(int dbpp, bool keyed)
{
    switch (dbpp) {
    case 1: return keyed ? Index8Copy<1, true> : Index8Copy<1, false>;
    case 2: return keyed ? Index8Copy<2, true> : Index8Copy<2, false>;
    case 3: return keyed ? Index8Copy<3, true> : Index8Copy<3, false>;
    case 4: return keyed ? Index8Copy<4, true> : Index8Copy<4, false>;
    default: return nullptr;
    }
}

} // namespace

// Picks a bit-source routine from the destination size and the exact flag set, or returns null for
// a combination it does not cover. Blit_ChooseBlitter then tries the generated table, but
// Blit_Generic is no fallback here, because GenericUsable accepts INDEX8 as the only indexed
// format.
BlitFunc Blit_ChooseBitSource(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const int bits = (int)Bits(surface->format);
    const int dbpp = map->dst_fmt->bytes_per_pixel;
    if (dbpp < 1 || dbpp > 4) return nullptr;
    // The RLE bits are removed because the comparisons below need an exact match; a leftover bit
    // would reject a supported combination.
    const uint32_t flags = map->info.flags & ~VYN_COPY_RLE_MASK;
    if (flags == 0 || flags == VYN_COPY_COLORKEY) {
        const bool keyed = flags == VYN_COPY_COLORKEY;
        switch (bits) {
        case 1: return BitCopyFor<1>(dbpp, keyed);
        case 2: return BitCopyFor<2>(dbpp, keyed);
        case 4: return BitCopyFor<4>(dbpp, keyed);
        default: return nullptr;
        }
    }
    // Blending is taken only together with alpha modulation, since BitSourceAlpha gets its alpha
    // from info->a alone. One-byte destinations are left out: BlendStore is given a pixel format
    // but no palette map.
    if ((flags == (VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA) ||
         flags == (VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA | VYN_COPY_COLORKEY)) &&
        dbpp >= 2) {
        const bool keyed = (flags & VYN_COPY_COLORKEY) != 0;
        switch (bits) {
        case 1: return keyed ? BitSourceAlpha<1, true> : BitSourceAlpha<1, false>;
        case 2: return keyed ? BitSourceAlpha<2, true> : BitSourceAlpha<2, false>;
        case 4: return keyed ? BitSourceAlpha<4, true> : BitSourceAlpha<4, false>;
        default: return nullptr;
        }
    }
    return nullptr;
}

// Chooses by exact flag set, as for bit sources. After a null result Blit_ChooseBlitter can still
// use Blit_Generic, provided the source has a palette and the destination is usable too, so colour
// modulation and the other blend modes end up there.
BlitFunc Blit_ChooseIndex8(VYN_Surface *surface)
{
    BlitMap *map = Surface_Map(surface);
    const int dbpp = map->dst_fmt->bytes_per_pixel;
    if (dbpp < 1 || dbpp > 4) return nullptr;
    const uint32_t flags = map->info.flags & ~VYN_COPY_RLE_MASK;
    const bool opaque_mod = map->info.a == 255;
    switch (flags) {
    case 0:
        return Index8CopyFor(dbpp, false);
    case VYN_COPY_COLORKEY:
        return Index8CopyFor(dbpp, true);
    // With info.a at 255 this pair uses the keyed copy, which writes table entries without
    // blending and also serves 1-byte destinations. Any lower value needs Index8Alpha and at least
    // 2 bytes per pixel.
    case VYN_COPY_COLORKEY | VYN_COPY_BLEND:
        if (opaque_mod) return Index8CopyFor(dbpp, true);
        return dbpp >= 2 ? Index8Alpha<true> : nullptr;
    // Both sets share one routine because info->a is multiplied in either way, and 255 leaves the
    // palette alpha unchanged.
    case VYN_COPY_BLEND:
    case VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA:
        return dbpp >= 2 ? Index8Alpha<false> : nullptr;
    case VYN_COPY_BLEND | VYN_COPY_MODULATE_ALPHA | VYN_COPY_COLORKEY:
        return dbpp >= 2 ? Index8Alpha<true> : nullptr;
    default:
        return nullptr;
    }
}

// Nearest palette colour, directly and through a per-blit cache.
#include "VYN_internal.h"

#include "pixels/format/format_internal.h"

// Finds a palette index for a colour by a linear scan, and lets callers keep the results in a hash
// table keyed by the packed colour. The key holds neither the palette nor its version, so a cache
// is valid only for one palette with unchanged colours.
int VYN_FindColor(const VYN_Palette *palette, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    if (!palette || palette->ncolors <= 0 || !palette->colors) {
        return 0;
    }
    // Alpha takes part in the distance, so a translucent entry is not picked for opaque input.
    unsigned best = 0xFFFFFFFFu;
    int pixel = 0;
    for (int i = 0; i < palette->ncolors; ++i) {
        const VYN_Color &c = palette->colors[i];
        const int dr = static_cast<int>(c.r) - r;
        const int dg = static_cast<int>(c.g) - g;
        const int db = static_cast<int>(c.b) - b;
        const int da = static_cast<int>(c.a) - a;
        const unsigned distance = static_cast<unsigned>(dr * dr + dg * dg + db * db + da * da);
        // The strict comparison keeps the first of equal entries. The largest distance, 4 * 255 *
        // 255 = 260100, fits an int and is below the starting value, so the first entry is always
        // accepted.
        if (distance < best) {
            pixel = i;
            if (distance == 0) {
                break;
            }
            best = distance;
        }
    }
    return pixel;
}

VYN_HashTable *VYN_CreateNearestColorCache(void)
{
    return HashTable_Create(256, false, HashTable_HashID, HashTable_MatchID, nullptr, nullptr);
}

// A hit returns the stored index without looking at the palette.
int VYN_LookupRGBAColor(VYN_HashTable *cache, uint32_t rgba, const VYN_Palette *palette)
{
    const void *key = reinterpret_cast<const void *>(static_cast<uintptr_t>(rgba));
    if (cache) {
        const void *value = nullptr;
        if (HashTable_Find(cache, key, &value)) {
            return static_cast<int>(reinterpret_cast<uintptr_t>(value));
        }
    }
    // The casts drop the higher bits: 0xFF000080 becomes r 255, g 0, b 0, a 128.
    const int index = VYN_FindColor(palette, static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                    static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba));
    if (cache) {
        // A failed insert only costs a recomputation next time.
        HashTable_Insert(cache, key, reinterpret_cast<const void *>(static_cast<uintptr_t>(index)), false);
    }
    return index;
}

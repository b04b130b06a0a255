/*
 * Builds the table that widens 0 to 8 bit components to bytes, and finds palette indices for
 * colours, optionally through a hash table that remembers earlier answers. Colours and indices
 * travel inside the pointer values themselves, so lookups need no allocated keys.
 */
#include "VYN_internal.h"

#include "pixels/blit/pixel_util.h"
#include "pixels/format/format_internal.h"

namespace vyn::pix {

static constexpr ExpandTables MakeExpandTables()
{
    ExpandTables e{};
    for (int bits = 0; bits <= 8; ++bits) {
        for (int v = 0; v < 256; ++v) {
            if (bits == 0) {
                e.t[0][v] = 255; // a missing component (alpha) reads opaque
                continue;
            }
            // Bits above the field width are dropped, so any byte is a valid index.
            uint32_t x = (uint32_t)v & ((1u << bits) - 1);
            // Repeat the n-bit pattern downward from bit 7.
            uint32_t out = 0;
            int pos = 8 - bits;
            // With 5 bits and x = 22, pos 3 gives 176 and pos -2 adds 22 >> 2 = 5, making 181.
            while (pos > -bits) {
                out |= pos >= 0 ? (x << pos) : (x >> -pos);
                pos -= bits;
            }
            e.t[bits][v] = (uint8_t)(out & 0xFF);
        }
    }
    return e;
}

const ExpandTables g_expand = MakeExpandTables();

uint32_t DefaultColorspace(uint32_t format)
{
    return (uint32_t)VYN_GetDefaultColorspaceForFormat((VYN_PixelFormat)format);
}

uint8_t NearestColor(const VYN_Palette *pal, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return (uint8_t)VYN_FindColor(pal, r, g, b, a);
}

static uint32_t HashRGBA(void *, const void *key)
{
    uint32_t x = (uint32_t)(uintptr_t)key;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

static bool MatchRGBA(void *, const void *a, const void *b) { return a == b; }

VYN_HashTable *CreateNearestCache(void)
{
    return HashTable_Create(256, false, HashRGBA, MatchRGBA, nullptr, nullptr);
}

// The key holds only the colour, so a cache must serve one palette whose entries stay unchanged.
uint8_t CachedNearestColor(VYN_HashTable *cache, const VYN_Palette *pal, uint8_t r, uint8_t g, uint8_t b,
                           uint8_t a)
{
    uint32_t key = ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8) | a;
    if (!cache || key == 0) return NearestColor(pal, r, g, b, a); // a null key cannot be stored
    const void *value = nullptr;
    if (HashTable_Find(cache, (const void *)(uintptr_t)key, &value)) {
        return (uint8_t)(uintptr_t)value;
    }
    uint8_t index = NearestColor(pal, r, g, b, a);
    // The insert result is ignored: the index is already known and returned either way.
    HashTable_Insert(cache, (const void *)(uintptr_t)key, (const void *)(uintptr_t)index, true);
    return index;
}

} // namespace vyn::pix

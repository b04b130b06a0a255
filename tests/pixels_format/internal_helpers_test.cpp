// The internal helpers of the format layer: nearest colour, its cache, palette alpha
// detection, the RGB332 ramp, widening tables and default colour spaces.
#include <gtest/gtest.h>

#include <cmath>

#include "VYN_internal.h"
#include "pixels/format/format_internal.h"

namespace {

// Owns a palette for the length of a scope, so a test that returns early on a failed ASSERT still
// frees it. The colours are written straight into the array, without going through
// VYN_SetPaletteColors.
struct PaletteHolder {
    explicit PaletteHolder(std::initializer_list<VYN_Color> colors)
    {
        p = VYN_CreatePalette(static_cast<int>(colors.size()));
        int i = 0;
        for (const VYN_Color &c : colors) {
            p->colors[i++] = c;
        }
    }
    ~PaletteHolder() { VYN_DestroyPalette(p); }
    VYN_Palette *p;
};

// The distance is the sum of the squared differences of the four channels, and the lowest index
// wins a tie.
TEST(FindColor, SmallestDistanceFirstWins)
{
    // Entries 0 and 2 are equal on purpose, so that a search which let later matches win would
    // return 2.
    PaletteHolder pal({ { 10, 10, 10, 255 }, { 20, 20, 20, 255 }, { 10, 10, 10, 255 }, { 0, 0, 0, 0 } });
    EXPECT_EQ(VYN_FindColor(pal.p, 14, 14, 14, 255), 0); // tie between 0 and 1? 0 is 48 away, 1 is 108
    EXPECT_EQ(VYN_FindColor(pal.p, 15, 15, 15, 255), 0); // exact tie 75 vs 75: the first entry
    EXPECT_EQ(VYN_FindColor(pal.p, 10, 10, 10, 255), 0); // exact match ends the search
    EXPECT_EQ(VYN_FindColor(pal.p, 20, 20, 20, 255), 1);
    EXPECT_EQ(VYN_FindColor(pal.p, 10, 10, 10, 0), 3);   // alpha counts: 300 vs 65025
}

// With nothing to search the answer is 0, which is also a valid index, so a caller cannot tell the
// two apart from the result.
TEST(FindColor, EmptyOrMissingPaletteGivesZero)
{
    EXPECT_EQ(VYN_FindColor(nullptr, 1, 2, 3, 4), 0);
    // A count of 0 goes with a null colour array, so the search must not touch the first entry
    // before checking the count.
    VYN_Palette empty = { 0, nullptr, 1, 1 };
    EXPECT_EQ(VYN_FindColor(&empty, 1, 2, 3, 4), 0);
}

TEST(FindColor, ReachesPastIndex255)
{
    // Larger than a byte can index: if the result were cut to 8 bits, 299 would come back as 43.
    VYN_Palette *p = VYN_CreatePalette(300);
    p->colors[299] = { 1, 2, 3, 4 };
    EXPECT_EQ(VYN_FindColor(p, 1, 2, 3, 4), 299);
    VYN_DestroyPalette(p);
}

// Checks that a lookup stores its answer in the table and that later lookups use it.
TEST(NearestColorCache, StoresAndReusesIndices)
{
    PaletteHolder pal({ { 0, 0, 0, 255 }, { 255, 255, 255, 255 } });
    VYN_HashTable *cache = VYN_CreateNearestColorCache();
    ASSERT_NE(cache, nullptr);
    // The key has red in the top byte and alpha in the lowest. This near-white is 3 * 15 * 15 =
    // 675 away from entry 1 and far from entry 0.
    const uint32_t white = 0xF0F0F0FFu;
    EXPECT_EQ(VYN_LookupRGBAColor(cache, white, pal.p), 1);
    const void *stored = nullptr;
    // Key and index are kept as integers inside the pointer values themselves, so there is no
    // separate memory behind them to free.
    ASSERT_TRUE(HashTable_Find(cache, reinterpret_cast<const void *>(uintptr_t(white)), &stored));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stored), 1u);
    // The cache answers even after the palette changed: its owner invalidates it.
    pal.p->colors[1] = { 0, 0, 0, 0 };
    // A new search would now give 0, since entry 1 has become transparent black. The answer 1 can
    // therefore only come from the cache.
    EXPECT_EQ(VYN_LookupRGBAColor(cache, white, pal.p), 1);
    EXPECT_EQ(VYN_LookupRGBAColor(cache, 0x000000FFu, pal.p), 0); // key 0-index value, r = 0
    // The stored index 0 looks like a null pointer, so a hit must be recognised by the result of
    // the find and not by the value. The repeated call covers that.
    EXPECT_EQ(VYN_LookupRGBAColor(cache, 0x000000FFu, pal.p), 0);
    // Without a cache the lookup still has to search the palette and answer.
    EXPECT_EQ(VYN_LookupRGBAColor(nullptr, 0x000000FFu, pal.p), 0);
    HashTable_Destroy(cache);
}

TEST(DetectPalette, ThreeCases)
{
    struct Case {
        uint8_t a0, a1;
        bool opaque, has_alpha;
    } cases[] = {
        { 255, 255, true, true },
        { 0, 0, true, false },   // alpha never filled in: treated as opaque
        { 0, 255, false, true },
        { 128, 255, false, true },
    };
    for (const Case &c : cases) {
        PaletteHolder pal({ { 1, 2, 3, c.a0 }, { 4, 5, 6, c.a1 } });
        // Both flags start as the opposite of what is expected, so a flag that is not written
        // fails the test.
        bool opaque = !c.opaque, has_alpha = !c.has_alpha;
        VYN_DetectPalette(pal.p, &opaque, &has_alpha);
        EXPECT_EQ(opaque, c.opaque) << int(c.a0) << "," << int(c.a1);
        EXPECT_EQ(has_alpha, c.has_alpha) << int(c.a0) << "," << int(c.a1);
    }
}

TEST(FillPaletteRGB332, Ramp)
{
    VYN_Palette *p = VYN_CreatePalette(256);
    VYN_FillPaletteRGB332(p);
    EXPECT_EQ(p->version, 1u);
    const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(VYN_PIXELFORMAT_RGB332);
    for (int i = 0; i < 256; ++i) {
        const VYN_Color &c = p->colors[i];
        // Multiplying by 36 (100100b) writes the three bits twice, and the OR adds their top two
        // at the bottom. Red 5 gives 180 | 2 = 182, and 7 gives 252 | 3 = 255.
        EXPECT_EQ(c.r, (((i >> 5) & 7) * 36) | ((i >> 6) & 3)) << i;
        EXPECT_EQ(c.g, (((i >> 2) & 7) * 36) | ((i >> 3) & 3)) << i;
        EXPECT_EQ(c.b, (i & 3) * 85) << i;
        EXPECT_EQ(c.a, 255);
        // The ramp is the RGB332 colour of each index.
        uint8_t r, g, b;
        // Treats the index as an RGB332 pixel, which ties the ramp to the general widening code.
        VYN_GetRGB(uint32_t(i), d, nullptr, &r, &g, &b);
        EXPECT_EQ(c.r, r);
        EXPECT_EQ(c.g, g);
        EXPECT_EQ(c.b, b);
    }
    EXPECT_EQ(p->colors[255].r, 255);
    VYN_DestroyPalette(p);

    // Too few entries for the 256-colour ramp, which would have put red 0 at index 0.
    VYN_Palette *small = VYN_CreatePalette(16);
    VYN_FillPaletteRGB332(small);
    EXPECT_EQ(small->colors[0].r, 255); // left alone
    VYN_DestroyPalette(small);
}

TEST(ExpandTables, ReplicationRules)
{
    // A field of width zero widens to 255, which is how a format without alpha reads as opaque.
    EXPECT_EQ(VYN_expand_byte[0][0], 255);
    for (uint32_t v = 0; v < 2; ++v) {
        EXPECT_EQ(VYN_expand_byte[1][v], v * 255);
    }
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(VYN_expand_byte[2][v], v * 85);
    }
    for (uint32_t v = 0; v < 8; ++v) {
        // Three bits fill a byte in two and two-thirds copies: 5 (101b) becomes 10110110b, or 182.
        EXPECT_EQ(VYN_expand_byte[3][v], ((v << 5) | (v << 2) | (v >> 1)) & 0xFF);
    }
    for (uint32_t v = 0; v < 16; ++v) {
        EXPECT_EQ(VYN_expand_byte[4][v], v * 17);
    }
    for (uint32_t v = 0; v < 32; ++v) {
        EXPECT_EQ(VYN_expand_byte[5][v], (v << 3) | (v >> 2));
    }
    for (uint32_t v = 0; v < 64; ++v) {
        EXPECT_EQ(VYN_expand_byte[6][v], (v << 2) | (v >> 4));
    }
    for (uint32_t v = 0; v < 128; ++v) {
        EXPECT_EQ(VYN_expand_byte[7][v], (v << 1) | (v >> 6));
    }
    for (uint32_t v = 0; v < 256; ++v) {
        EXPECT_EQ(VYN_expand_byte[8][v], v);
        // The ten-bit table rounds to the nearest value and does not repeat bits: 128 gives 513.5,
        // stored as 514.
        EXPECT_EQ(VYN_expand_byte10[v], static_cast<uint16_t>(std::lround(v * 1023.0 / 255.0)));
    }
}

// Being a FourCC does not settle the answer: MJPG and P010 differ from the other YUV formats.
// Ten-bit packed formats map to HDR10, while the 16-bit integer RGBA64 stays sRGB, and an unknown
// format falls back to sRGB.
TEST(DefaultColorspace, ByFormat)
{
    struct Case {
        VYN_PixelFormat format;
        VYN_Colorspace expected;
    } cases[] = {
        { VYN_PIXELFORMAT_MJPG, VYN_COLORSPACE_SRGB },
        { VYN_PIXELFORMAT_P010, VYN_COLORSPACE_HDR10 },
        { VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT601_LIMITED },
        { VYN_PIXELFORMAT_YUY2, VYN_COLORSPACE_BT601_LIMITED },
        { VYN_PIXELFORMAT_EXTERNAL_OES, VYN_COLORSPACE_BT601_LIMITED },
        { VYN_PIXELFORMAT_RGBA64_FLOAT, VYN_COLORSPACE_SRGB_LINEAR },
        { VYN_PIXELFORMAT_ABGR128_FLOAT, VYN_COLORSPACE_SRGB_LINEAR },
        { VYN_PIXELFORMAT_XRGB2101010, VYN_COLORSPACE_HDR10 },
        { VYN_PIXELFORMAT_ABGR2101010, VYN_COLORSPACE_HDR10 },
        { VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB },
        { VYN_PIXELFORMAT_RGBA64, VYN_COLORSPACE_SRGB },
        { VYN_PIXELFORMAT_INDEX8, VYN_COLORSPACE_SRGB },
        { VYN_PIXELFORMAT_UNKNOWN, VYN_COLORSPACE_SRGB },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VYN_GetDefaultColorspaceForFormat(c.format), c.expected) << VYN_GetPixelFormatName(c.format);
    }
}

TEST(QuitPixelFormatDetails, KeepsRecordsValid)
{
    const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(VYN_PIXELFORMAT_BGRA4444);
    ASSERT_NE(d, nullptr);
    VYN_QuitPixelFormatDetails();
    // The second call checks that quitting twice in a row does no harm.
    VYN_QuitPixelFormatDetails();
    EXPECT_EQ(d->Amask, 0xFu); // ASan would flag a freed record
    EXPECT_EQ(VYN_GetPixelFormatDetails(VYN_PIXELFORMAT_BGRA4444), d);
}

} // namespace

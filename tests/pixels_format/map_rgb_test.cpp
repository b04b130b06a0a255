// Colours to pixels (truncation, 10-bit rounding) and pixels to colours (bit replication).
#include <gtest/gtest.h>

#include <cmath>

#include "VYN.h"

namespace {

// Uses EXPECT because ASSERT needs a function returning void. A failed lookup is therefore
// reported here, but the null pointer still goes back to the test.
const VYN_PixelFormatDetails *D(VYN_PixelFormat f)
{
    const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(f);
    EXPECT_NE(d, nullptr);
    return d;
}

// Independent reference of widening: repeat the n-bit pattern downward from bit 7.
uint8_t Replicate(uint32_t v, int n)
{
    // Zero width stands for a missing channel, which reads as 255. The early return also keeps the
    // loop below from running forever, as its step would be 0.
    if (n == 0) {
        return 255;
    }
    uint32_t out = 0;
    // For v = 5 and n = 3 the copies land at 5, 2 and -1, giving 160 | 20 | 2 = 182. The loop ends
    // once a copy would lie wholly below bit 0.
    for (int pos = 8 - n; pos > -n; pos -= n) {
        // The last copy may hang over the low end, and as a negative shift count is undefined it
        // is shifted right instead.
        out |= pos >= 0 ? (v << pos) : (v >> -pos);
    }
    return static_cast<uint8_t>(out);
}

TEST(MapRGB, Rgb565TruncatesWithoutRounding)
{
    const VYN_PixelFormatDetails *d = D(VYN_PIXELFORMAT_RGB565);
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 255, 255, 255), 0xFFFFu);
    // Each value is one below the first step of its field: 7 >> 3 and 3 >> 2 are both 0. Rounding
    // would have given 1.
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 7, 3, 7), 0u);
    // One step in each field: 1 << 11, 1 << 5 and 1 add up to 0x0821.
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 8, 4, 8), 0x0821u);
}

TEST(GetRGB, Rgb565ReplicatesBits)
{
    const VYN_PixelFormatDetails *d = D(VYN_PIXELFORMAT_RGB565);
    // Nonzero starting values, so that the zeros expected for red and green must have been
    // written.
    uint8_t r = 1, g = 1, b = 1;
    VYN_GetRGB(0x1F, d, nullptr, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    VYN_GetRGB(0x10, d, nullptr, &r, &g, &b);
    EXPECT_EQ(b, 132); // 10000b -> 10000100b
}

TEST(MapRGBA, FormatWithoutAlphaIgnoresAlphaAndReadsOpaque)
{
    const VYN_PixelFormatDetails *d = D(VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(VYN_MapRGBA(d, nullptr, 1, 2, 3, 4), 0x010203u);
    uint8_t r, g, b, a = 0;
    // The 0xAB sits in the unused top byte and must not leak into the colour or the alpha.
    VYN_GetRGBA(0xAB010203, d, nullptr, &r, &g, &b, &a);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(a, 255);
}

// VYN_MapRGB has no alpha argument, so it gives an opaque pixel; VYN_MapRGBA narrows the alpha it
// is handed.
TEST(MapRGB, OrsInTheFullAlphaMask)
{
    EXPECT_EQ(VYN_MapRGB(D(VYN_PIXELFORMAT_ARGB8888), nullptr, 1, 2, 3), 0xFF010203u);
    EXPECT_EQ(VYN_MapRGBA(D(VYN_PIXELFORMAT_ARGB8888), nullptr, 1, 2, 3, 0x80), 0x80010203u);
    EXPECT_EQ(VYN_MapRGB(D(VYN_PIXELFORMAT_RGBA5551), nullptr, 0, 0, 0), 0x0001u);
    // Each channel keeps its top four bits: alpha 0x7F gives 7, red 0xFF gives F, green 0x80 gives
    // 8 and blue 0x10 gives 1.
    EXPECT_EQ(VYN_MapRGBA(D(VYN_PIXELFORMAT_ARGB4444), nullptr, 0xFF, 0x80, 0x10, 0x7F), 0x7F81u);
}

// Here the eight-bit value has to grow to ten bits, so it is scaled by 1023 / 255 and rounded,
// unlike the narrower fields that just drop bits.
TEST(MapRGB, TenBitFormatsRound)
{
    const VYN_PixelFormatDetails *x = D(VYN_PIXELFORMAT_XRGB2101010);
    const VYN_PixelFormatDetails *a = D(VYN_PIXELFORMAT_ARGB2101010);
    // 128 * 1023 / 255 = 513.5 -> 514
    EXPECT_EQ(VYN_MapRGB(x, nullptr, 255, 128, 0), (1023u << 20) | (514u << 10));
    EXPECT_EQ(VYN_MapRGB(a, nullptr, 255, 128, 0), 0xC0000000u | (1023u << 20) | (514u << 10));
    // The two-bit alpha is narrowed as usual: 0x80 >> 6 is 2, which lands in bit 31.
    EXPECT_EQ(VYN_MapRGBA(a, nullptr, 0, 0, 1, 0x80), 0x80000000u | 4u); // 1 * 1023 / 255 = 4.01
    for (int v = 0; v < 256; ++v) {
        const uint32_t expected = static_cast<uint32_t>(std::lround(v * 1023.0 / 255.0));
        EXPECT_EQ(VYN_MapRGB(x, nullptr, 0, 0, static_cast<uint8_t>(v)), expected) << v;
    }
}

TEST(GetRGB, TenBitFormatsTakeTheTopEightBits)
{
    const VYN_PixelFormatDetails *a = D(VYN_PIXELFORMAT_ABGR2101010);
    uint8_t r, g, b, al;
    // Built from alpha down to red, which sits in the lowest bits of this format. Each field has a
    // different value, so swapped channels would show.
    const uint32_t pixel = (2u << 30) | (0x3FCu << 20) | (514u << 10) | 0x3u;
    VYN_GetRGBA(pixel, a, nullptr, &r, &g, &b, &al);
    EXPECT_EQ(r, 0);        // 3 >> 2
    EXPECT_EQ(g, 128);      // 514 >> 2
    EXPECT_EQ(b, 255);      // 0x3FC >> 2
    EXPECT_EQ(al, 170);     // 2-bit alpha widened
    // No alpha field here, so even an all-zero pixel reads as opaque.
    VYN_GetRGBA(0, D(VYN_PIXELFORMAT_XRGB2101010), nullptr, &r, &g, &b, &al);
    EXPECT_EQ(al, 255);
}

// Compares the library with Replicate above for fields of one to six bits, and for missing alpha,
// where both sides must say 255.
TEST(GetRGB, EveryFieldWidthWidensByReplication)
{
    const VYN_PixelFormat formats[] = { VYN_PIXELFORMAT_RGB332, VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_XRGB1555,
                                        VYN_PIXELFORMAT_ARGB1555, VYN_PIXELFORMAT_RGBA4444, VYN_PIXELFORMAT_BGRA5551 };
    for (VYN_PixelFormat f : formats) {
        const VYN_PixelFormatDetails *d = D(f);
        SCOPED_TRACE(VYN_GetPixelFormatName(f));
        const uint32_t limit = d->bytes_per_pixel == 1 ? 0x100 : 0x10000;
        // One-byte pixels are tried in full. For two-byte pixels a step of 7 keeps the run short,
        // and being odd it still varies the low bits.
        for (uint32_t p = 0; p < limit; p += (limit == 0x100 ? 1 : 7)) {
            uint8_t r, g, b, a;
            VYN_GetRGBA(p, d, nullptr, &r, &g, &b, &a);
            ASSERT_EQ(r, Replicate((p & d->Rmask) >> d->Rshift, d->Rbits)) << p;
            ASSERT_EQ(g, Replicate((p & d->Gmask) >> d->Gshift, d->Gbits)) << p;
            ASSERT_EQ(b, Replicate((p & d->Bmask) >> d->Bshift, d->Bbits)) << p;
            ASSERT_EQ(a, Replicate((p & d->Amask) >> d->Ashift, d->Abits)) << p;
        }
    }
}

TEST(MapRGB, NarrowingThenWideningIsStableForEveryValue)
{
    // Widening a field and narrowing it again gives the field back, for every field width.
    const VYN_PixelFormat formats[] = { VYN_PIXELFORMAT_RGB332, VYN_PIXELFORMAT_RGB565, VYN_PIXELFORMAT_ARGB4444,
                                        VYN_PIXELFORMAT_ARGB1555, VYN_PIXELFORMAT_BGRA8888 };
    for (VYN_PixelFormat f : formats) {
        const VYN_PixelFormatDetails *d = D(f);
        SCOPED_TRACE(VYN_GetPixelFormatName(f));
        for (int v = 0; v < 256; ++v) {
            const uint8_t c = static_cast<uint8_t>(v);
            const uint32_t p = VYN_MapRGBA(d, nullptr, c, c, c, c);
            // Narrowing is a plain shift: for five bits, 100 >> 3 is 12.
            EXPECT_EQ((p & d->Rmask) >> d->Rshift, uint32_t(v) >> (8 - d->Rbits));
            EXPECT_EQ((p & d->Amask) >> d->Ashift, d->Abits ? uint32_t(v) >> (8 - d->Abits) : 0u);
            uint8_t r, g, b, a;
            VYN_GetRGBA(p, d, nullptr, &r, &g, &b, &a);
            // Follows the same value on: 12 widens to 99, and 99 >> 3 is 12 again. A colour read
            // from a pixel can thus be written back without changing it.
            EXPECT_EQ(VYN_MapRGBA(d, nullptr, r, g, b, a), p);
        }
    }
}

TEST(MapRGBA, EightBitFormatsRoundTripExactly)
{
    const VYN_PixelFormat formats[] = { VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_RGBA8888, VYN_PIXELFORMAT_ABGR8888,
                                        VYN_PIXELFORMAT_BGRA8888 };
    for (VYN_PixelFormat f : formats) {
        const VYN_PixelFormatDetails *d = D(f);
        for (int v = 0; v < 256; v += 5) {
            // Four different sequences, so that mixed-up channels are noticed. The casts wrap
            // modulo 256: for v = 40, blue is 280 - 256 = 24.
            const uint8_t r = uint8_t(v), g = uint8_t(255 - v), b = uint8_t(v * 7), a = uint8_t(v * 3);
            uint8_t r2, g2, b2, a2;
            VYN_GetRGBA(VYN_MapRGBA(d, nullptr, r, g, b, a), d, nullptr, &r2, &g2, &b2, &a2);
            EXPECT_EQ(r2, r);
            EXPECT_EQ(g2, g);
            EXPECT_EQ(b2, b);
            EXPECT_EQ(a2, a);
        }
    }
}

TEST(MapRGB, ByteArrayMasks)
{
    // RGB24 stores red in the lowest byte.
    EXPECT_EQ(VYN_MapRGB(D(VYN_PIXELFORMAT_RGB24), nullptr, 1, 2, 3), 0x030201u);
    // The opposite order: blue is in the lowest byte and red in the highest of the three.
    EXPECT_EQ(VYN_MapRGB(D(VYN_PIXELFORMAT_BGR24), nullptr, 1, 2, 3), 0x010203u);
}

TEST(MapRGB, NullDetails)
{
    VYN_ClearError();
    EXPECT_EQ(VYN_MapRGB(nullptr, nullptr, 1, 2, 3), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'format' is invalid");
    // Cleared again so that the second message cannot be left over from the first call.
    VYN_ClearError();
    EXPECT_EQ(VYN_MapRGBA(nullptr, nullptr, 1, 2, 3, 4), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'format' is invalid");
    // Starts at 9 to show that a failed read still sets the outputs, to zero.
    uint8_t r = 9, g = 9, b = 9, a = 9;
    VYN_GetRGBA(0xFFFFFFFF, nullptr, nullptr, &r, &g, &b, &a);
    EXPECT_EQ(r | g | b | a, 0);
    // The output pointers may be null as well, even together with missing details.
    VYN_GetRGB(0xFFFFFFFF, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(MapRGB, IndexedNeedsPalette)
{
    const VYN_PixelFormatDetails *d = D(VYN_PIXELFORMAT_INDEX8);
    VYN_ClearError();
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 1, 2, 3), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'palette' is invalid");

    VYN_Palette *p = VYN_CreatePalette(4);
    ASSERT_NE(p, nullptr);
    const VYN_Color colors[4] = { { 0, 0, 0, 255 }, { 255, 0, 0, 255 }, { 255, 0, 0, 0 }, { 0, 0, 255, 128 } };
    VYN_SetPaletteColors(p, colors, 0, 4);
    // Entries 1 and 2 have the same red and differ in alpha. Without an alpha argument the colour
    // counts as opaque, so entry 1 wins at 25 + 100 = 125.
    EXPECT_EQ(VYN_MapRGB(d, p, 250, 10, 0), 1u);         // opaque red
    // With alpha 10, entry 2 is 125 + 100 = 225 away, while entry 1 is 125 + 245 * 245 = 60150
    // away.
    EXPECT_EQ(VYN_MapRGBA(d, p, 250, 10, 0, 10), 2u);    // alpha takes part in the distance
    EXPECT_EQ(VYN_MapRGBA(d, p, 0, 0, 200, 128), 3u);

    uint8_t r, g, b, a;
    VYN_GetRGBA(3, d, p, &r, &g, &b, &a);
    EXPECT_EQ(b, 255);
    EXPECT_EQ(a, 128);
    r = g = b = a = 7;
    // The palette has indices 0 to 3, so 4 is the first invalid one and must give transparent
    // black without reading beyond the array.
    VYN_GetRGBA(4, d, p, &r, &g, &b, &a); // past the end
    EXPECT_EQ(r | g | b | a, 0);
    r = g = b = a = 7;
    VYN_GetRGBA(1, d, nullptr, &r, &g, &b, &a); // no palette
    EXPECT_EQ(r | g | b | a, 0);
    VYN_DestroyPalette(p);
}

TEST(MapRGB, WideFieldsOfUnnamedLayoutsAreSafe)
{
    // The 1010102 layout has no named format but is describable; its 10-bit fields must
    // neither shift by a negative amount nor index past the widening tables.
    const auto f = static_cast<VYN_PixelFormat>(
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED32, VYN_PACKEDORDER_RGBA, VYN_PACKEDLAYOUT_1010102, 32, 4));
    const VYN_PixelFormatDetails *d = D(f);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Rmask, 0xFFC00000u);
    EXPECT_EQ(d->Amask, 0x3u);
    // Red fills bits 22 to 31, and the two alpha bits at the bottom are set because VYN_MapRGB is
    // opaque.
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 255, 0, 0), 0xFFC00003u);
    // 0x80 becomes 514, or 0x202, in ten bits.
    EXPECT_EQ(VYN_MapRGB(d, nullptr, 0x80, 0, 0), 0x202u << 22 | 0x3u);
    uint8_t r, g, b, a;
    // Green 0x200 sits at bit 12 and reads back as 0x200 >> 2 = 128. Alpha 1 of two bits repeats
    // to 01010101b, or 85.
    VYN_GetRGBA(0xFFC00000u | (0x200u << 12) | 0x1u, d, nullptr, &r, &g, &b, &a);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 128);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 85);
}

} // namespace

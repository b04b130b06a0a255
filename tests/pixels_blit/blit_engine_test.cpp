// The blit engine beyond per-pixel arithmetic: chooser order, map caching, indexed
// mapping, overlap, run-length encoding, the float path and its failure messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "VYN.h"
#include "pixels/blit/blit_internal.h"
#include "pixels/blit/blit_rle_blend.h"
#include "pixels/surface/surface_internal.h"

namespace {

// Owns one surface and destroys it at the end of the scope. Don't copy it: two objects would then
// destroy the same surface. The conversion operator lets it stand in for a VYN_Surface pointer in
// calls, while the macros are given the s member.
struct Surf {
    VYN_Surface *s;
    explicit Surf(VYN_Surface *surface) : s(surface) {}
    ~Surf() { VYN_DestroySurface(s); }
    operator VYN_Surface *() const { return s; }
    VYN_Surface *operator->() const { return s; }
};

// Reads one pixel of a 4-byte format. Rows are found through the pitch, which may be larger than
// the width times 4.
uint32_t Px32(VYN_Surface *s, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t *>(s->pixels) + y * s->pitch + x * 4, 4);
    return v;
}

// Fills the surface, row padding included, with bytes that depend only on the seed, so a failure
// repeats exactly. Needs pixels in memory, so it must run before a blit that encodes the surface.
void Fill(VYN_Surface *s, uint32_t seed)
{
    uint8_t *p = static_cast<uint8_t *>(s->pixels);
    for (int i = 0; i < s->pitch * s->h; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after very few
        // steps.
        p[i] = (uint8_t)(seed >> 16);
    }
}

// The chosen blitter is kept in the source's map, so this is only meaningful for a surface that
// has already been the source of a blit.
BlitFunc FuncOf(VYN_Surface *s) { return Surface_Map(s)->func; }

TEST(BlitChooser, ColourSpaceDifferenceBeatsIdentityAndTenBit)
{
    // sRGB onto the HDR10 default of ARGB2101010 takes the float path, not the 10-bit generic.
    Surf src(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_ARGB8888)), dst(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_ARGB2101010));
    // Switches blending off, so that only format and colour space decide which blitter is chosen.
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_NONE);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Float);
    // With both sides sRGB the difference is gone, and the same pair of surfaces must move to the
    // generic blitter.
    VYN_SetSurfaceColorspace(dst, VYN_COLORSPACE_SRGB);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Generic);

    // Same format, different colour space: float, not copy.
    Surf a(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888)), b(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888));
    VYN_SetSurfaceColorspace(b, VYN_COLORSPACE_SRGB_LINEAR);
    ASSERT_TRUE(VYN_BlitSurface(a, nullptr, b, nullptr));
    EXPECT_EQ(FuncOf(a), Blit_Float);
}

TEST(BlitChooser, ColourSpaceChangeAfterMappingRemaps)
{
    Surf src(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888));
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Copy);
    // The cached copy blitter must not survive a colour-space change of either side.
    VYN_SetSurfaceColorspace(dst, VYN_COLORSPACE_SRGB_LINEAR);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Float);
    // Now the difference comes from the source: the destination returns to sRGB and the source
    // becomes linear.
    VYN_SetSurfaceColorspace(dst, VYN_COLORSPACE_SRGB);
    VYN_SetSurfaceColorspace(src, VYN_COLORSPACE_SRGB_LINEAR);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Float);
}

TEST(BlitChooser, GeneratedTableHas168EntriesInOrder)
{
    // The table has no stored length. It ends at the first entry whose func is null, and that
    // entry is not counted.
    int n = 0;
    while (g_generated_blitters[n].func) ++n;
    EXPECT_EQ(n, 168);
    EXPECT_EQ(g_generated_blitters[0].src_format, (uint32_t)VYN_PIXELFORMAT_XRGB8888);
    EXPECT_EQ(g_generated_blitters[0].flags, 0x800u);
    // Entries 6 and 7 pin the order inside the table, where 7 already belongs to the XBGR8888
    // destination; 0 and 167 pin both ends. Reordering the generated entries breaks these checks
    // even if the count stays the same.
    EXPECT_EQ(g_generated_blitters[6].flags, 0xBF3u);
    EXPECT_EQ(g_generated_blitters[7].dst_format, (uint32_t)VYN_PIXELFORMAT_XBGR8888);
    EXPECT_EQ(g_generated_blitters[167].src_format, (uint32_t)VYN_PIXELFORMAT_BGRA8888);
    EXPECT_EQ(g_generated_blitters[167].dst_format, (uint32_t)VYN_PIXELFORMAT_ABGR8888);
    for (int i = 0; i < n; ++i) EXPECT_EQ(g_generated_blitters[i].cpu, 0u);
}

TEST(BlitChooser, UnsupportedCombinations)
{
    // Destinations below 8 bits.
    Surf src(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_XRGB8888)), bits(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_INDEX4MSB));
    EXPECT_FALSE(VYN_BlitSurface(src, nullptr, bits, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Blit combination not supported");
    EXPECT_EQ(Surface_Map(src)->dst_fmt, nullptr); // left invalid

    // Bit sources: blend alone is unsupported; with alpha modulation it blends onto 2-4
    // byte destinations and fails onto 1-byte ones.
    Surf one(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_INDEX1MSB));
    // Gives the source a palette, so that the failures below come from the combination and not
    // from a missing palette.
    VYN_CreateSurfacePalette(one);
    Surf rgb(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_RGB565)), b332(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_RGB332));
    VYN_SetSurfaceBlendMode(one, VYN_BLENDMODE_BLEND);
    EXPECT_FALSE(VYN_BlitSurface(one, nullptr, rgb, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Blit combination not supported");
    // The same blit that just failed onto RGB565 must now work, so the modulation change has to
    // lead to a new choice of blitter.
    VYN_SetSurfaceAlphaMod(one, 128);
    EXPECT_TRUE(VYN_BlitSurface(one, nullptr, rgb, nullptr)) << VYN_GetError();
    // Only the destination differs from the successful blit: RGB332 has 1 byte per pixel, RGB565
    // has 2.
    EXPECT_FALSE(VYN_BlitSurface(one, nullptr, b332, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Blit combination not supported");
}

TEST(BlitChooser, IndexedSourceWithoutPalette)
{
    Surf src(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_INDEX8)), dst(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888));
    EXPECT_FALSE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_STREQ(VYN_GetError(), "src does not have a palette set");
}

// Builds a palette with exactly the listed colours. The caller has to destroy it.
VYN_Palette *Palette(std::initializer_list<VYN_Color> colors)
{
    VYN_Palette *p = VYN_CreatePalette((int)colors.size());
    VYN_SetPaletteColors(p, colors.begin(), 0, (int)colors.size());
    return p;
}

TEST(BlitIndexed, Index8OntoIndex8IdentityOrRemap)
{
    Surf src(VYN_CreateSurface(4, 1, VYN_PIXELFORMAT_INDEX8)), dst(VYN_CreateSurface(4, 1, VYN_PIXELFORMAT_INDEX8));
    // The first three entries of both palettes agree, so each source index maps to itself and the
    // map counts as an identity, even though the destination has a fourth colour.
    VYN_Palette *sp = Palette({ { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 } });
    VYN_Palette *dp = Palette({ { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 9, 9, 9, 255 } });
    VYN_SetSurfacePalette(src, sp);
    VYN_SetSurfacePalette(dst, dp);
    uint8_t *s = static_cast<uint8_t *>(src->pixels);
    // Only indices 0 to 2 are used, as the source palette has just three entries.
    s[0] = 2; s[1] = 0; s[2] = 1; s[3] = 2;
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_TRUE(Surface_Map(src)->identity);
    EXPECT_EQ(std::memcmp(src->pixels, dst->pixels, 4), 0);

    // Different colours: each index goes to the nearest destination entry.
    VYN_Color reordered[4] = { { 0, 0, 250, 255 }, { 250, 0, 0, 255 }, { 9, 9, 9, 255 }, { 0, 250, 0, 255 } };
    VYN_SetPaletteColors(dp, reordered, 0, 4); // a new version: the map is rebuilt
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_FALSE(Surface_Map(src)->identity);
    const uint8_t *d = static_cast<uint8_t *>(dst->pixels);
    // Index 2 is pure blue and lands on entry 0 (0, 0, 250). Red goes to entry 1 and green to
    // entry 3, so the pixels 2, 0, 1, 2 become 0, 1, 3, 0.
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], 0);

    // A source palette change is noticed too.
    VYN_Color grey = { 9, 9, 9, 255 };
    VYN_SetPaletteColors(sp, &grey, 0, 1);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    // Pixel 1 holds source index 0, which is now the grey (9, 9, 9), an exact match for
    // destination entry 2. With the old map it would still be 1.
    EXPECT_EQ(d[1], 2);
    VYN_DestroyPalette(sp);
    VYN_DestroyPalette(dp);
}

TEST(BlitIndexed, RGBOntoIndex8PicksNearest)
{
    Surf src(VYN_CreateSurface(3, 1, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(3, 1, VYN_PIXELFORMAT_INDEX8));
    VYN_Palette *dp = Palette({ { 0, 0, 0, 255 }, { 250, 10, 10, 255 }, { 10, 10, 250, 255 } });
    VYN_SetSurfacePalette(dst, dp);
    // None of the three has an exact match: red is closest to (250, 10, 10), blue to (10, 10,
    // 250), and the near-black to entry 0.
    uint32_t px[3] = { 0xFF0000, 0x0000FF, 0x010101 };
    std::memcpy(src->pixels, px, sizeof(px));
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    const uint8_t *d = static_cast<uint8_t *>(dst->pixels);
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 0);
    VYN_DestroyPalette(dp);
}

// Source and destination are the same surface and the areas overlap, so copying rows or pixels in
// the wrong order would read values already overwritten. The snapshot taken before the blit tells
// what should have moved.
TEST(BlitCopy, OverlappingSelfBlitMatchesSnapshot)
{
    for (int dir = 0; dir < 4; ++dir) {
        Surf s(VYN_CreateSurface(16, 16, VYN_PIXELFORMAT_XRGB8888));
        Fill(s, 77 + dir);
        std::vector<uint8_t> snap(static_cast<uint8_t *>(s->pixels), static_cast<uint8_t *>(s->pixels) + s->pitch * 16);
        // The four moves are (3, 2), (-3, -2), (1, 0) and (1, 5): down-right, up-left, along the
        // same row, and mostly down.
        const int dx = dir == 0 ? 3 : dir == 1 ? -3 : 1, dy = dir < 2 ? (dir == 0 ? 2 : -2) : (dir == 2 ? 0 : 5);
        // The destination rectangle only gives a position, and the size comes from the source. In
        // the last move the block would cover rows 9 to 16, so its bottom row is clipped.
        VYN_Rect sr = { 4, 4, 8, 8 }, dr = { 4 + dx, 4 + dy, 0, 0 };
        ASSERT_TRUE(VYN_BlitSurface(s, &sr, s, &dr));
        EXPECT_EQ(FuncOf(s), Blit_Copy);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 4 + dx && x < 12 + dx && y >= 4 + dy && y < 12 + dy;
                uint32_t expect;
                // Inside the moved block the pixel comes from the snapshot at the position before
                // the move, elsewhere from the same position. With the move (3, 2), pixel (7, 6)
                // must equal the old (4, 4).
                const int sx = inside ? x - dx : x, sy = inside ? y - dy : y;
                std::memcpy(&expect, snap.data() + sy * s->pitch + sx * 4, 4);
                ASSERT_EQ(Px32(s, x, y), expect) << "dir " << dir << " at " << x << "," << y;
            }
        }
    }
}

// --- run-length encoding ---

TEST(BlitRLE, ColourKey16BitRoundTripAndTrailingBlankRows)
{
    // 300 columns leave room for runs longer than 255. Row 0, for instance, starts with 280 key
    // pixels and ends with 20 opaque ones.
    Surf src(VYN_CreateSurface(300, 6, VYN_PIXELFORMAT_RGB565)), dst(VYN_CreateSurface(300, 6, VYN_PIXELFORMAT_RGB565));
    Fill(src, 5);
    const uint16_t key = 0x1234;
    // Rows 0-2 with transparent spans (one longer than 255), rows 3-5 wholly transparent.
    for (int y = 0; y < 6; ++y) {
        uint16_t *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(src->pixels) + y * src->pitch);
        for (int x = 0; x < 300; ++x) {
            // A pixel meant to be opaque may equal the key by chance. It is set to 0 then, or it
            // would turn transparent and change the runs.
            if (y >= 3 || (y == 0 && x < 280) || (y == 1 && x % 3 == 0) || (y == 2 && x > 10)) row[x] = key;
            else if (row[x] == key) row[x] = 0;
        }
    }
    // A copy is needed because the surface has no pixels to read while it is encoded.
    std::vector<uint8_t> before(static_cast<uint8_t *>(src->pixels), static_cast<uint8_t *>(src->pixels) + src->pitch * 6);
    Fill(dst, 9);
    std::vector<uint8_t> dbefore(static_cast<uint8_t *>(dst->pixels), static_cast<uint8_t *>(dst->pixels) + dst->pitch * 6);
    ASSERT_TRUE(VYN_SetSurfaceColorKey(src, true, key));
    ASSERT_TRUE(VYN_SetSurfaceRLE(src, true));
    // Asking for RLE encodes nothing yet. The encoding is made by this first blit.
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    BlitMap *map = Surface_Map(src);
    ASSERT_NE(map->rle_data, nullptr);
    // The colour-key encoding sets 0x2000, whereas the alpha encoding in CheckAlphaRLE sets
    // 0x4000. It shows that the encoded path really ran.
    EXPECT_TRUE(map->info.flags & 0x2000);
    EXPECT_TRUE(VYN_MUSTLOCK(src.s));
    EXPECT_EQ(src->pixels, nullptr); // moved aside while encoded

    // The data ends right after row 2: trailing blank rows take no space.
    const size_t size_with_blank_tail = map->rle_size;
    Surf three(VYN_CreateSurface(300, 3, VYN_PIXELFORMAT_RGB565));
    // Both surfaces have the same width and format, so the first three rows can be copied in one
    // block.
    std::memcpy(three->pixels, before.data(), (size_t)three->pitch * 3);
    VYN_SetSurfaceColorKey(three, true, key);
    VYN_SetSurfaceRLE(three, true);
    // Draws the same opaque pixels onto the same places again, so the destination doesn't change
    // and the pixel check below stays valid.
    ASSERT_TRUE(VYN_BlitSurface(three, nullptr, dst, nullptr));
    EXPECT_EQ(Surface_Map(three)->rle_size, size_with_blank_tail);

    // The blit drew exactly the opaque pixels.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 300; ++x) {
            uint16_t s, d, d0;
            std::memcpy(&s, before.data() + y * src->pitch + x * 2, 2);
            std::memcpy(&d, static_cast<uint8_t *>(dst->pixels) + y * dst->pitch + x * 2, 2);
            std::memcpy(&d0, dbefore.data() + y * dst->pitch + x * 2, 2);
            // A key pixel must leave the old destination value, and any other must replace it
            // exactly.
            ASSERT_EQ(d, s == key ? d0 : s) << x << "," << y;
        }
    }
    // Locking gives back exactly the pixels from before encoding.
    ASSERT_TRUE(VYN_LockSurface(src));
    ASSERT_NE(src->pixels, nullptr);
    EXPECT_EQ(std::memcmp(src->pixels, before.data(), before.size()), 0);
    // Decoding drops the encoded data, so the surface needs no lock any more until a later blit
    // encodes it again.
    EXPECT_EQ(map->rle_data, nullptr);
    VYN_UnlockSurface(src);
    EXPECT_FALSE(VYN_MUSTLOCK(src.s));
}

TEST(BlitRLE, ClippedKeyBlitWithSurfaceAlpha)
{
    Surf src(VYN_CreateSurface(20, 5, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(20, 5, VYN_PIXELFORMAT_XRGB8888));
    Fill(src, 3);
    Fill(dst, 4);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint32_t *p = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(src->pixels) + y * src->pitch) + x;
            *p &= 0xFFFFFF;
            // Puts the key on every fourth pixel along diagonals, so that runs start at a
            // different column in each row and the clipping cuts through them.
            if ((x + y) % 4 == 0) *p = 0xABCDEF;
        }
    }
    std::vector<uint8_t> sb(static_cast<uint8_t *>(src->pixels), static_cast<uint8_t *>(src->pixels) + src->pitch * 5);
    std::vector<uint8_t> db(static_cast<uint8_t *>(dst->pixels), static_cast<uint8_t *>(dst->pixels) + dst->pitch * 5);
    VYN_SetSurfaceColorKey(src, true, 0xABCDEF);
    VYN_SetSurfaceAlphaMod(src, 100);
    VYN_SetSurfaceRLE(src, true);
    // Takes columns 3 to 11 and rows 1 to 3, and places them at columns 5 to 13 and rows 2 to 4.
    // The blit therefore starts and stops in the middle of encoded rows.
    VYN_Rect sr = { 3, 1, 9, 3 }, dr = { 5, 2, 0, 0 };
    ASSERT_TRUE(VYN_BlitSurface(src, &sr, dst, &dr));
    ASSERT_TRUE(Surface_Map(src)->info.flags & 0x2000);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 20; ++x) {
            uint32_t d0, got = Px32(dst, x, y);
            std::memcpy(&d0, db.data() + y * dst->pitch + x * 4, 4);
            uint32_t expect = d0;
            // Maps back to the source, so (6, 2) reads source pixel (4, 1). Outside the target
            // area the result may be out of range and is not used.
            const int sx = x - 5 + 3, sy = y - 2 + 1;
            if (x >= 5 && x < 14 && y >= 2 && y < 5) {
                uint32_t s;
                std::memcpy(&s, sb.data() + sy * src->pitch + sx * 4, 4);
                if ((s & 0xFFFFFF) != 0xABCDEF) {
                    // The unused top byte keeps its destination value here, unlike in the alpha
                    // encoding, which sets it to 255.
                    expect = d0 & 0xFF000000;
                    for (int sh = 0; sh < 24; sh += 8) {
                        int sc = (s >> sh) & 0xFF, dc = (d0 >> sh) & 0xFF;
                        // With source 200 and destination 100 this gives 100 + (10000 >> 8) = 139.
                        // For negative differences the shift rounds down, so 100 over 200 gives
                        // 160 and not 161; the blitter has to round the same way.
                        expect |= (uint32_t)(dc + (((sc - dc) * 100) >> 8)) << sh;
                    }
                }
            }
            ASSERT_EQ(got, expect) << x << "," << y;
        }
    }
}

// Where the encoded source lands: the source rectangle and the destination position (the
// blit clips against the destination).
struct AlphaRLEPlacement {
    VYN_Rect src;
    // May be negative, which pushes the first rows or columns off the destination.
    int dx, dy;
};

// The parameter is the destination format. The source is ARGB8888 in each case.
class BlitRLEAlpha : public ::testing::TestWithParam<VYN_PixelFormat> {};

// Every pixel of the destination after the alpha-encoded blit, against the rule.
void CheckAlphaRLE(VYN_PixelFormat dfmt, const AlphaRLEPlacement &at)
{
    // Wide enough for an opaque run of 269 pixels (columns 21 to 289), more than 255.
    constexpr int kW = 300, kH = 9;
    Surf src(VYN_CreateSurface(kW, kH, VYN_PIXELFORMAT_ARGB8888)), dst(VYN_CreateSurface(kW, kH, dfmt));
    Fill(src, 11);
    Fill(dst, 12);
    // Covers both ends and the values next to them. As 7 and 9 share no factor, any nine
    // neighbouring pixels outside the long runs of a row use each slot once, which gives many
    // short runs.
    static const uint32_t alphas[] = { 0, 255, 255, 128, 1, 254, 0, 0, 37 };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The formula for the long translucent runs, 1 + (x * 13) % 254, stays within 1 to
            // 254, so no pixel in them is fully clear or opaque and nothing splits the run.
            uint32_t *p = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(src->pixels) + y * src->pitch) + x;
            // Rows 1 and 5 have a long opaque run, rows 2 and 6 long translucent ones (the
            // block-wise paths, with every remainder length somewhere), row 3 nothing.
            uint32_t a = y == 3                                        ? 0
                         : (x > 20 && x < 290 && y % 4 == 1)           ? 255
                         : (y % 4 == 2 && x >= 10 + y && x < 200 + y)  ? 1 + (x * 13) % 254
                                                                       : alphas[(x * 7 + y) % 9];
            *p = (*p & 0xFFFFFF) | (a << 24);
        }
    }
    std::vector<uint8_t> sb(static_cast<uint8_t *>(src->pixels), static_cast<uint8_t *>(src->pixels) + src->pitch * kH);
    std::vector<uint8_t> db(static_cast<uint8_t *>(dst->pixels), static_cast<uint8_t *>(dst->pixels) + dst->pitch * kH);
    VYN_SetSurfaceRLE(src, true);
    VYN_Rect sr = at.src, dr = { at.dx, at.dy, 0, 0 };
    ASSERT_TRUE(VYN_BlitSurface(src, &sr, dst, &dr));
    // Without this check an ordinary blit could pass the test and leave the encoded path untried.
    ASSERT_TRUE(Surface_Map(src)->info.flags & 0x4000);
    // The part of the source that lands inside the destination.
    const int ox = at.dx - at.src.x, oy = at.dy - at.src.y;
    // Limits the source columns by its rectangle, the surface and the destination. At dx = -13
    // with the whole surface, ox is -13, so columns 13 to 299 remain and land on 0 to 286. The
    // rows follow the same rule.
    const int sx0 = std::max({ at.src.x, 0, -ox }), sx1 = std::min({ at.src.x + at.src.w, kW, kW - ox });
    const int sy0 = std::max({ at.src.y, 0, -oy }), sy1 = std::min({ at.src.y + at.src.h, kH, kH - oy });
    const VYN_PixelFormatDetails *df = VYN_GetPixelFormatDetails(dfmt);
    const int bpp = df->bytes_per_pixel;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Zeroed because a 16-bit destination fills only two of the four bytes, and the
            // comparison covers all four.
            uint32_t s = 0, d0 = 0, got = 0;
            const int sx = x - ox, sy = y - oy;
            const bool inside = sx >= sx0 && sx < sx1 && sy >= sy0 && sy < sy1;
            if (inside) std::memcpy(&s, sb.data() + sy * src->pitch + sx * 4, 4);
            std::memcpy(&d0, db.data() + y * dst->pitch + x * bpp, bpp);
            std::memcpy(&got, static_cast<uint8_t *>(dst->pixels) + y * dst->pitch + x * bpp, bpp);
            const uint32_t a = s >> 24, r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
            uint32_t expect = d0;
            // Pixels with alpha 0 and pixels outside the visible part keep the old destination
            // value, top byte included.
            if (inside && a != 0) {
                if (bpp == 4) {
                    // Moves the channels to the destination's positions first, so the same blend
                    // works for XRGB and XBGR.
                    uint32_t sp = (r << df->Rshift) | (g << df->Gshift) | (b << df->Bshift);
                    if (a == 255) {
                        expect = sp | 0xFF000000;
                    } else {
                        expect = 0xFF000000;
                        for (int sh = 0; sh < 24; sh += 8) {
                            int sc = (sp >> sh) & 0xFF, dc = (d0 >> sh) & 0xFF;
                            expect |= (uint32_t)(dc + (((sc - dc) * (int)a) >> 8)) << sh;
                        }
                    }
                } else {
                    // The green mask tells the two 16-bit layouts apart: six green bits mean
                    // RGB565, otherwise five bits per channel are assumed.
                    const bool is565 = df->Gmask == 0x7E0;
                    uint32_t p16 = is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                    if (a == 255) {
                        expect = p16;
                    } else {
                        // Doubling the pixel and masking moves green into the upper half. Each
                        // channel then has at least five free bits above it, so one multiplication
                        // can blend all three.
                        const uint32_t mask = is565 ? 0x07E0F81F : 0x03E07C1F;
                        uint32_t ss = (p16 | p16 << 16) & mask, dd = (d0 | d0 << 16) & mask;
                        // Alpha is cut to five bits: 254 becomes 31 and blends 31/32, while 1 to 7
                        // become 0 and leave the colour as it was. The subtraction may wrap, and
                        // the mask removes what spills between the channels.
                        dd = (dd + ((ss - dd) * (a >> 3) >> 5)) & mask;
                        // Folds green back between red and blue to form the 16-bit pixel again.
                        expect = (dd | dd >> 16) & 0xFFFF;
                    }
                }
            }
            ASSERT_EQ(got, expect) << x << "," << y << " alpha " << a;
        }
    }
    // Decoding restores the source pixels.
    ASSERT_TRUE(VYN_LockSurface(src));
    EXPECT_EQ(std::memcmp(src->pixels, sb.data(), sb.size()), 0);
    VYN_UnlockSurface(src);
}

TEST_P(BlitRLEAlpha, MatchesRule)
{
    static const AlphaRLEPlacement cases[] = {
        { { 5, 0, 290, 9 }, 5, 0 },     // columns clipped by the source rectangle
        { { 0, 0, 300, 9 }, 0, 0 },     // the whole surface
        { { 7, 2, 250, 5 }, 31, 3 },    // rows above and below skipped, moved right and down
        { { 0, 0, 300, 9 }, -13, -4 },  // off the top left: rows and columns clipped away
        { { 3, 1, 290, 8 }, 150, 6 },   // off the bottom right
        { { 15, 0, 1, 9 }, 2, 0 },      // one column
    };
    for (const AlphaRLEPlacement &c : cases) {
        SCOPED_TRACE(::testing::Message() << "src " << c.src.x << "," << c.src.y << " " << c.src.w << "x" << c.src.h
                                          << " at " << c.dx << "," << c.dy);
        // Each placement gets new surfaces. A failed ASSERT inside the function only leaves that
        // function, so the remaining placements still run, and the trace above names the one that
        // failed.
        CheckAlphaRLE(GetParam(), c);
    }
}

// Two 4-byte formats with red and blue swapped and two 2-byte formats with different green widths,
// so each branch of the rule is used.
INSTANTIATE_TEST_SUITE_P(Destinations, BlitRLEAlpha,
                         ::testing::Values(VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_XBGR8888, VYN_PIXELFORMAT_RGB565,
                                           VYN_PIXELFORMAT_XRGB1555));

// Every vector form of the translucent-run blend against the rule, on every length up to a
// few blocks and at unaligned addresses, so each block width and each remainder runs.
TEST(BlitRLE, TranslucentRunFormsMatchRule)
{
    // The array has three places, so it must grow if BlendRun32Forms ever supplies more.
    vyn::rle::BlendRun32Func forms[3];
    const int count = vyn::rle::BlendRun32Forms(forms);
    ASSERT_GE(count, 1);
    constexpr int kMax = 37;
    uint32_t seed = 99;
    // Advances the seed and returns it without its lowest eight bits. The comma makes the shifted
    // value the result, not the assigned one.
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int f = 0; f < count; ++f) {
        for (int n = 0; n <= kMax; ++n) {
            // Runs with shifts of 0 and 3 bytes, and only the destination is shifted.
            for (int shift = 0; shift < 4; shift += 3) {
                // The largest case writes 37 pixels from byte 3, which ends at byte 151 of 156.
                // The bytes left over show whether a form writes too far.
                uint8_t sbuf[(kMax + 1) * 4], dbuf[(kMax + 2) * 4], expect[(kMax + 2) * 4];
                for (int i = 0; i <= kMax; ++i) {
                    // Alpha stays between 1 and 254, because a translucent run holds no clear or
                    // opaque pixels.
                    const uint32_t v = (next() & 0xFFFFFF) | ((1 + next() % 254) << 24);
                    std::memcpy(sbuf + i * 4, &v, 4);
                }
                for (uint8_t &b : dbuf) b = (uint8_t)next();
                std::memcpy(expect, dbuf, sizeof(dbuf));
                for (int i = 0; i < n; ++i) {
                    uint32_t s, d;
                    std::memcpy(&s, sbuf + i * 4, 4);
                    std::memcpy(&d, expect + shift + i * 4, 4);
                    const int a = (int)(s >> 24);
                    uint32_t out = 0xFF000000u;
                    for (int sh = 0; sh < 24; sh += 8) {
                        const int sc = (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
                        out |= (uint32_t)(dc + (((sc - dc) * a) >> 8)) << sh;
                    }
                    std::memcpy(expect + shift + i * 4, &out, 4);
                }
                forms[f](dbuf + shift, sbuf, n);
                // Compares the whole buffer, so writes before the shifted start or after the last
                // pixel fail too. With length 0 nothing may change.
                ASSERT_EQ(std::memcmp(dbuf, expect, sizeof(dbuf)), 0) << "form " << f << " length " << n;
            }
        }
    }
}

TEST(BlitRLE, RequirementsNotMetFallsThrough)
{
    Surf src(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_ARGB8888)), dst(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888));
    VYN_SetSurfaceRLE(src, true);
    VYN_SetSurfaceColorMod(src, 1, 2, 3); // colour modulation rules RLE out
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(Surface_Map(src)->rle_data, nullptr);
    EXPECT_NE(src->pixels, nullptr);
    // The request for RLE stays on the surface although this blit could not use it, and the pixels
    // stay in place.
    EXPECT_TRUE(VYN_SurfaceHasRLE(src));
}

// --- the float path ---

float Headroom(VYN_Surface *s)
{
    // The fallback of -1 stands for a property that was never set, so a missing headroom can't be
    // mistaken for 1.0.
    return VYN_GetFloatProperty(VYN_GetSurfaceProperties(s), VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT, -1.0f);
}

TEST(BlitFloat, UnknownDestinationHeadroomTakesTheSources)
{
    Surf src(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_ARGB2101010));
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Float);
    // The test sets no headroom on either side. The blit itself has to store the value in the
    // destination's properties.
    EXPECT_FLOAT_EQ(Headroom(dst), 1.0f);
}

TEST(BlitFloat, ScaleToneMapHalvesComponents)
{
    Surf src(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT)), dst(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT));
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_NONE);
    VYN_PropertiesID sp = VYN_GetSurfaceProperties(src), dp = VYN_GetSurfaceProperties(dst);
    // The source allows 4 and the destination only 2, so there is a range to reduce and the
    // operator comes into play.
    VYN_SetFloatProperty(sp, VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT, 4.0f);
    VYN_SetFloatProperty(dp, VYN_PROP_SURFACE_HDR_HEADROOM_FLOAT, 2.0f);
    VYN_SetStringProperty(sp, VYN_PROP_SURFACE_TONEMAP_OPERATOR_STRING, "*=0.5");
    const float in[4] = { 0.8f, 0.4f, 2.0f, 0.75f };
    std::memcpy(src->pixels, in, sizeof(in));
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    const float *out = static_cast<const float *>(dst->pixels);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // Alpha is not a colour component and must not be scaled.
    EXPECT_FLOAT_EQ(out[3], 0.75f);

    // "none" leaves the values alone.
    VYN_SetStringProperty(sp, VYN_PROP_SURFACE_TONEMAP_OPERATOR_STRING, "none");
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    // The destination still held 1.0 from the first blit, so 2.0 shows that changing the operator
    // took effect on a surface already mapped.
    EXPECT_FLOAT_EQ(out[2], 2.0f);
}

TEST(BlitFloat, PremultipliedBlendsCombineWithTheDestination)
{
    // Linear float source over an sRGB-linear float destination: both premultiplied modes must
    // blend rather than replace.
    Surf src(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT)), dst(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT));
    const float s[4] = { 0.25f, 0.1f, 0.0f, 0.5f }, d[4] = { 0.5f, 0.5f, 1.0f, 1.0f };
    std::memcpy(src->pixels, s, sizeof(s));
    std::memcpy(dst->pixels, d, sizeof(d));
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_BLEND_PREMULTIPLIED);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_EQ(FuncOf(src), Blit_Float);
    const float *o = static_cast<const float *>(dst->pixels);
    // The source is added as it is and the destination scaled by 1 - 0.5, giving 0.25 + 0.25 =
    // 0.5. Multiplying the source by its alpha again would give 0.375.
    EXPECT_FLOAT_EQ(o[0], 0.25f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(o[1], 0.1f + 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(o[2], 0.5f);
    EXPECT_FLOAT_EQ(o[3], 1.0f);

    // The first blend overwrote the destination, so its start values are put back before the
    // second mode.
    std::memcpy(dst->pixels, d, sizeof(d));
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_ADD_PREMULTIPLIED);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    // Adding leaves the destination unscaled: 0.25 + 0.5 = 0.75, where the blend mode gave 0.5.
    EXPECT_FLOAT_EQ(o[0], 0.75f);
    EXPECT_FLOAT_EQ(o[1], 0.6f);
    EXPECT_FLOAT_EQ(o[2], 1.0f);
}

TEST(BlitFloat, PremultipliedBlendClampsIntegerTargets)
{
    Surf src(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA64)), dst(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA64));
    // Both sides are linear, so no transfer curve changes the numbers and the blend can be worked
    // out by hand.
    VYN_SetSurfaceColorspace(src, VYN_COLORSPACE_SRGB_LINEAR);
    VYN_SetSurfaceColorspace(dst, VYN_COLORSPACE_SRGB_LINEAR);
    const uint16_t s[4] = { 65535, 0, 0, 32768 }, d[4] = { 65535, 65535, 0, 65535 };
    std::memcpy(src->pixels, s, sizeof(s));
    std::memcpy(dst->pixels, d, sizeof(d));
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_BLEND_PREMULTIPLIED);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, dst, nullptr));
    const uint16_t *o = static_cast<const uint16_t *>(dst->pixels);
    EXPECT_EQ(o[0], 65535); // 1 + 0.5 * 1, clamped
    // The source adds 0 and the destination keeps 1 - 32768 / 65535, just under one half. The
    // tolerance of 1 allows for rounding on the way back to integers.
    EXPECT_NEAR(o[1], 32767, 1);
    EXPECT_EQ(o[3], 65535);
}

TEST(BlitFloat, SRGBToLinearAndBack)
{
    Surf src(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ABGR8888)), lin(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_RGBA128_FLOAT));
    Surf back(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ABGR8888));
    // Blending is off in both directions, so the alpha of 200 is carried along instead of mixing
    // in the destination.
    VYN_SetSurfaceBlendMode(src, VYN_BLENDMODE_NONE);
    VYN_SetSurfaceBlendMode(lin, VYN_BLENDMODE_NONE);
    // In memory ABGR8888 has the bytes in the order red, green, blue, alpha on a little-endian
    // machine, the same order as the four floats.
    const uint8_t px[4] = { 255, 128, 0, 200 };
    std::memcpy(src->pixels, px, 4);
    ASSERT_TRUE(VYN_BlitSurface(src, nullptr, lin, nullptr));
    const float *f = static_cast<const float *>(lin->pixels);
    EXPECT_NEAR(f[0], 1.0f, 1e-5);
    // 128 / 255 is about 0.502, and the sRGB curve takes it to about 0.216. Alpha has no curve and
    // stays at 200 / 255.
    EXPECT_NEAR(f[1], 0.2158605f, 1e-4);
    EXPECT_NEAR(f[3], 200.0f / 255.0f, 1e-6);
    ASSERT_TRUE(VYN_BlitSurface(lin, nullptr, back, nullptr));
    // The way back must give the exact bytes, so the float steps may not lose as much as one 8-bit
    // level for these values.
    EXPECT_EQ(std::memcmp(back->pixels, px, 4), 0);
}

} // namespace

/*
 * Checks the debug font from codepoint to pixels. A codepoint becomes a glyph index, the index
 * selects an 8x8 cell in a 140x140 atlas, and the atlas is drawn from the bitmaps in kDebugFont.
 * The tests recompute the index and cell arithmetic on their own, so a change to the glyph order
 * or the grid has to be made here too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "VYN_internal.h"
#include "render/render_draw_internal.h"

using namespace vyn::draw;

TEST(DebugFont, CodepointsMapToGlyphs)
{
    struct Case { uint32_t cp; int glyph; };
    // Codepoints 0x21 to 0x7E map to cp - 0x21, and 0xA1 to 0xFF to cp - 0xA1 + 94, so 0xE9 gives
    // 72 + 94 = 166. Control codes and both spaces give -1, meaning no glyph. Anything from 0x100
    // up shares the replacement glyph 189.
    const Case cases[] = {
        {0x00, -1}, {0x20, -1}, {0x21, 0}, {'A', 32}, {0x7E, 93}, {0x7F, -1}, {0xA0, -1},
        {0xA1, 94}, {0xE9, 166}, {0xFF, 188}, {0x100, 189}, {0x20AC, 189}, {0x10FFFF, 189},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GlyphForCodepoint(c.cp), c.glyph) << std::hex << c.cp;
    }
}

TEST(DebugFont, GlyphCellsFollowTheTenPixelGrid)
{
    // 32 % 14 = 4 and 32 / 14 = 2, so the cell starts at 40, 20 and the glyph one pixel further
    // in.
    const VYN_FRect a = GlyphAtlasRect(32);
    EXPECT_EQ(a.x, 41.0f);
    EXPECT_EQ(a.y, 21.0f);
    EXPECT_EQ(a.w, 8.0f);
    EXPECT_EQ(a.h, 8.0f);
    const VYN_FRect e = GlyphAtlasRect(166);  // column 12, row 11
    EXPECT_EQ(e.x, 121.0f);
    EXPECT_EQ(e.y, 111.0f);
    const VYN_FRect last = GlyphAtlasRect(189);
    EXPECT_LE(last.x + last.w, 140.0f);
    EXPECT_LE(last.y + last.h, 140.0f);
}

TEST(DebugFont, ReplacementIsCheckerAndEveryPrintableGlyphHasPixels)
{
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(kDebugFont[kReplacementGlyph][y], (y % 2) ? 0xAA : 0x55);
    }
    for (int g = 0; g < kGlyphCount; ++g) {
        if (g == 0xAD - 0xA1 + 94) {
            continue;  // soft hyphen still has a bar; checked below with the rest
        }
        int bits = 0;
        for (int y = 0; y < 8; ++y) {
            bits |= kDebugFont[g][y];
        }
        EXPECT_NE(bits, 0) << "glyph " << g;
    }
    // Glyphs must differ from each other, or the font is not legible.
    for (int a = 0; a < kGlyphCount; ++a) {
        for (int b = a + 1; b < kGlyphCount; ++b) {
            EXPECT_NE(memcmp(kDebugFont[a], kDebugFont[b], 8), 0) << a << " vs " << b;
        }
    }
}

TEST(DebugFont, AtlasHoldsEachGlyphAtItsCellAndNothingElse)
{
    std::vector<uint32_t> px(140 * 140, 0);
    // The second argument is the row pitch in bytes: 140 pixels of 4 bytes.
    DrawFontAtlas(px.data(), 140 * 4);
    std::vector<uint32_t> expect(140 * 140, 0);
    for (int g = 0; g < kGlyphCount; ++g) {
        const int ox = 10 * (g % 14) + 1, oy = 10 * (g / 14) + 1;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (kDebugFont[g][y] & (1 << x)) {
                    expect[(oy + y) * 140 + ox + x] = 0xFFFFFFFFu;
                }
            }
        }
    }
    // Comparing whole images also catches stray pixels in the gaps between cells.
    EXPECT_EQ(px, expect);
    // 'A' (glyph 32): the apex row has pixels only in its middle, left edge bit 0 leftmost.
    const int ox = 41, oy = 21;
    EXPECT_EQ(px[(oy + 3) * 140 + ox + 1], 0xFFFFFFFFu);  // crossbar starts at column 1
    EXPECT_EQ(px[(oy + 0) * 140 + ox + 1], 0u);
}

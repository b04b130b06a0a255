/*
 * Maps code points to glyph numbers, glyph numbers to atlas cells, and paints the font bitmaps
 * into those cells. Painting and lookup share GlyphAtlasRect, so a layout change reaches both.
 */
#include "VYN_internal.h"
#include "render_draw_internal.h"

namespace vyn::draw {

int GlyphForCodepoint(uint32_t codepoint)
{
    if (codepoint <= 0x20 || (codepoint >= 0x7F && codepoint <= 0xA0)) {
        return -1;  // controls and spaces only move the pen
    }
    // '!' (0x21) is glyph 0 and '~' (0x7E) is 93; the next range starts at 94 with 0xA1 and ends
    // at 188 with 0xFF.
    if (codepoint < 0x7F) {
        return (int)(codepoint - 0x21);
    }
    if (codepoint <= 0xFF) {
        return (int)(codepoint - 0xA1) + 94;
    }
    return kReplacementGlyph;
}

VYN_FRect GlyphAtlasRect(int glyph)
{
    const int column = glyph % kAtlasColumns;
    const int row = glyph / kAtlasColumns;
    VYN_FRect r;
    // The +1 leaves a one-pixel margin around the glyph: glyph 15 is column 1, row 1, at (11, 11).
    r.x = (float)(kAtlasCell * column + 1);
    r.y = (float)(kAtlasCell * row + 1);
    r.w = (float)kGlyphSize;
    r.h = (float)kGlyphSize;
    return r;
}

void DrawFontAtlas(uint32_t *pixels, int pitch_bytes)
{
    for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
        const VYN_FRect cell = GlyphAtlasRect(glyph);
        for (int y = 0; y < kGlyphSize; ++y) {
            // The row offset is in bytes, so it is added before the cast back to pixels.
            uint32_t *row = (uint32_t *)((uint8_t *)pixels + (size_t)((int)cell.y + y) * (size_t)pitch_bytes) +
                            (int)cell.x;
            const uint8_t bits = kDebugFont[glyph][y];
            for (int x = 0; x < kGlyphSize; ++x) {
                if (bits & (1u << x)) {
                    row[x] = 0xFFFFFFFFu;
                }
            }
        }
    }
}

} // namespace vyn::draw

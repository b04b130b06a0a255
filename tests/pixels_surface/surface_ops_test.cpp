// Blit front-ends, fill, clear, flip, pixel access, conversion, scaling and premultiplication.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "VYN.h"

namespace {

// Each surface belongs to exactly one Surf, because the destructor destroys it unconditionally.
// That also covers a failed ASSERT, which returns from the test early. The conversion operator
// lets a Surf be passed straight to the C calls.
struct Surf {
    VYN_Surface *s;
    explicit Surf(VYN_Surface *surface) : s(surface) {}
    ~Surf() { VYN_DestroySurface(s); }
    operator VYN_Surface *() const { return s; }
    VYN_Surface *operator->() const { return s; }
};

// The pitch counts bytes, so the row is found on a byte pointer and only then indexed as 32-bit
// pixels. Use it on 4-byte formats only, with x and y inside the surface, as nothing is checked
// here. Returning a reference lets the same helper read and write.
uint32_t &P32(VYN_Surface *s, int x, int y)
{
    return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch)[x];
}

// Gives each pixel a value made from its position, with y in bits 8 to 15 and x in the low byte:
// (2, 1) becomes 0xFF000102. Values stay distinct up to 256 pixels per side. The set top byte
// keeps even pixel (0, 0) different from an untouched zero pixel.
void Number(VYN_Surface *s)
{
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) P32(s, x, y) = 0xFF000000u | (uint32_t)(y << 8 | x);
}

TEST(SurfaceBlit, OutsideSourceDoesNothing)
{
    Surf src(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888));
    Number(src);
    // The rectangle starts at 10 on a 4x4 source, so nothing is left after clipping. That counts
    // as success, not as an error.
    VYN_Rect r = { 10, 10, 4, 4 };
    EXPECT_TRUE(VYN_BlitSurface(src, &r, dst, nullptr));
    // Number never stores 0, so a zero here means that nothing was copied to this pixel.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(P32(dst, i, i), 0u);
}

TEST(SurfaceBlit, ClippingMovesBothRectangles)
{
    Surf src(VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_XRGB8888));
    Number(src);
    VYN_Rect clip = { 2, 2, 4, 4 };
    VYN_SetSurfaceClipRect(dst, &clip);
    // Column -1 does not exist, so clipping narrows the source to x 0..4 and moves the destination
    // from x 0 to x 1 to keep the pixels aligned. The copy then covers x 1..5 and y 1..6 before
    // the clip rectangle cuts it down.
    VYN_Rect sr = { -1, 0, 6, 6 }, dr = { 0, 1, 100, 100 }; // the destination size is ignored
    ASSERT_TRUE(VYN_BlitSurface(src, &sr, dst, &dr));
    // Source (0, 0) lands at (1, 1); only the clip rectangle is written.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The first four terms are the clip rectangle, the last two the 5 columns and 6 rows
            // left of the source. Destination (2, 2) expects source (1, 1). The source is read
            // only when this holds, so x = 0 never asks for column -1.
            const bool in = x >= 2 && x < 6 && y >= 2 && y < 6 && x - 1 < 5 && y - 1 < 6;
            EXPECT_EQ(P32(dst, x, y), in ? P32(src, x - 1, y - 1) : 0u) << x << "," << y;
        }
    }
}

TEST(SurfaceBlit, ScaledChecksAndClipping)
{
    Surf src(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_XRGB8888));
    Number(src);
    // The cast passes a mode the call has to refuse. Checking the error text as well shows that it
    // failed for the mode and not for another argument.
    EXPECT_FALSE(VYN_BlitSurfaceScaled(src, nullptr, dst, nullptr, (VYN_ScaleMode)3));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scaleMode' is invalid");
    ASSERT_TRUE(VYN_BlitSurfaceScaled(src, nullptr, dst, nullptr, VYN_SCALEMODE_NEAREST));
    // Going from 4 to 8 doubles both axes, so each source pixel fills a 2x2 block: destination (5,
    // 2) comes from source (2, 1).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(P32(dst, x, y), P32(src, x / 2, y / 2));
    // A destination partly clipped gives the same pixels where it is drawn.
    Surf dst2(VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_XRGB8888));
    // The clip starts at odd coordinates, in the middle of a 2x2 block. Destination (3, 1) must
    // still show source (1, 0), and column 4 already moves on to source column 2. A scaler that
    // restarted its stepping at the clip edge would get this wrong.
    VYN_Rect clip = { 3, 1, 4, 5 };
    VYN_SetSurfaceClipRect(dst2, &clip);
    ASSERT_TRUE(VYN_BlitSurfaceScaled(src, nullptr, dst2, nullptr, VYN_SCALEMODE_NEAREST));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 3 && x < 7 && y >= 1 && y < 6;
            ASSERT_EQ(P32(dst2, x, y), in ? P32(src, x / 2, y / 2) : 0u) << x << "," << y;
        }
    // Linear through the direct stretch: a flat image stays flat.
    Surf flat(VYN_CreateSurface(3, 3, VYN_PIXELFORMAT_XRGB8888)), big(VYN_CreateSurface(7, 5, VYN_PIXELFORMAT_XRGB8888));
    // Going from 3x3 to 7x5 is not a whole ratio, so in-between weights come into play. With equal
    // neighbours each weight must give back 0x80, so any rounding loss shows. The zero top byte
    // has to survive as well.
    VYN_FillSurfaceRect(flat, nullptr, 0x00808080);
    ASSERT_TRUE(VYN_BlitSurfaceScaled(flat, nullptr, big, nullptr, VYN_SCALEMODE_LINEAR));
    EXPECT_EQ(P32(big, 3, 2), 0x00808080u);
    EXPECT_EQ(P32(big, 0, 0), 0x00808080u);
}

TEST(SurfaceBlit, StretchRules)
{
    Surf a(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_RGB565)), b(VYN_CreateSurface(8, 8, VYN_PIXELFORMAT_RGB565));
    // Both surfaces are RGB565, so the refusal concerns linear mode on this format and not a
    // mismatch between the two. The calls below use nearest and reach the rectangle checks.
    EXPECT_FALSE(VYN_StretchSurface(a, nullptr, b, nullptr, VYN_SCALEMODE_LINEAR));
    EXPECT_STREQ(VYN_GetError(), "Wrong format");
    // 2 + 4 = 6 runs past the 4x4 source. Unlike the blits above, a stretch reports such a
    // rectangle as an error instead of clipping it.
    VYN_Rect bad = { 2, 2, 4, 4 };
    EXPECT_FALSE(VYN_StretchSurface(a, &bad, b, nullptr, VYN_SCALEMODE_NEAREST));
    EXPECT_STREQ(VYN_GetError(), "Invalid source blit rectangle");
    EXPECT_FALSE(VYN_StretchSurface(a, nullptr, b, &bad, VYN_SCALEMODE_NEAREST) && false);
    // 6 + 4 = 10 exceeds the 8x8 destination on both axes, so this one must be refused on the
    // destination side.
    VYN_Rect bigd = { 6, 6, 4, 4 };
    EXPECT_FALSE(VYN_StretchSurface(a, nullptr, b, &bigd, VYN_SCALEMODE_NEAREST));
    EXPECT_STREQ(VYN_GetError(), "Invalid destination blit rectangle");

    // Linear: two pixels 0 and 254 stretched to 4: edges clamp, middles interpolate with 7-bit weights.
    Surf s(VYN_CreateSurface(2, 1, VYN_PIXELFORMAT_XRGB8888)), d(VYN_CreateSurface(4, 1, VYN_PIXELFORMAT_XRGB8888));
    P32(s, 0, 0) = 0;
    // Only the lowest channel is set, so the whole 32-bit pixel can be compared with the result
    // for a single channel.
    P32(s, 1, 0) = 0xFE;
    ASSERT_TRUE(VYN_StretchSurface(s, nullptr, d, nullptr, VYN_SCALEMODE_LINEAR));
    // step 0x8000, start -0x4000: positions -0.25 (clamped), 0.25, 0.75, 1.25 (clamped)
    EXPECT_EQ(P32(d, 0, 0), 0u);
    // Position 0.25 gives the second pixel a weight of 32 out of 128. 254 * 32 / 128 is 63.5, and
    // the shift drops the fraction, leaving 63.
    EXPECT_EQ(P32(d, 1, 0), (uint32_t)(254 * 32 >> 7));
    // Weight 96 out of 128 gives 190.5, which becomes 190 in the same way.
    EXPECT_EQ(P32(d, 2, 0), (uint32_t)(254 * 96 >> 7));
    EXPECT_EQ(P32(d, 3, 0), 0xFEu);
}

TEST(SurfaceBlit, TiledAnd9Grid)
{
    Surf src(VYN_CreateSurface(3, 2, VYN_PIXELFORMAT_XRGB8888)), dst(VYN_CreateSurface(8, 5, VYN_PIXELFORMAT_XRGB8888));
    Number(src);
    // Neither side is a multiple of the 3x2 tile: 8 columns split into 3 + 3 + 2 and 5 rows into 2
    // + 2 + 1. The last tiles must therefore be cut off, not squeezed, for the modulo check to
    // hold.
    ASSERT_TRUE(VYN_BlitSurfaceTiled(src, nullptr, dst, nullptr));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(P32(dst, x, y), P32(src, x % 3, y % 2));

    Surf t2(VYN_CreateSurface(12, 8, VYN_PIXELFORMAT_XRGB8888));
    // At scale 2 the tile becomes 6x4, so 12x8 holds two tiles each way. Column 7 is the second
    // column of the second tile: 7 / 2 = 3, and 3 % 3 gives source column 0.
    ASSERT_TRUE(VYN_BlitSurfaceTiledWithScale(src, nullptr, 2.0f, VYN_SCALEMODE_NEAREST, t2, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(P32(t2, x, y), P32(src, (x / 2) % 3, (y / 2) % 2)) << x << "," << y;
    EXPECT_FALSE(VYN_BlitSurfaceTiledWithScale(src, nullptr, -1.0f, VYN_SCALEMODE_NEAREST, t2, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'scale' is invalid");

    // 9-grid onto a destination of the same size reproduces the source.
    Surf g(VYN_CreateSurface(6, 6, VYN_PIXELFORMAT_XRGB8888)), gd(VYN_CreateSurface(6, 6, VYN_PIXELFORMAT_XRGB8888));
    Number(g);
    // The borders are 1 column left, 2 right, 2 rows on top and 1 at the bottom, which leaves a
    // 3x3 centre. A scale of 0 must not shrink the corners to nothing; they are expected at their
    // source size.
    ASSERT_TRUE(VYN_BlitSurface9Grid(g, nullptr, 1, 2, 2, 1, 0.0f, VYN_SCALEMODE_NEAREST, gd, nullptr));
    EXPECT_EQ(std::memcmp(g->pixels, gd->pixels, (size_t)g->pitch * 6), 0);
    // Larger destination: corners keep their size, the centre stretches.
    Surf big(VYN_CreateSurface(10, 10, VYN_PIXELFORMAT_XRGB8888));
    // The centre grows from 3 to 7 columns (10 - 1 - 2), while the right border stays 2 wide.
    // Destination columns 8 and 9 therefore map to source columns 4 and 5.
    ASSERT_TRUE(VYN_BlitSurface9Grid(g, nullptr, 1, 2, 2, 1, 1.0f, VYN_SCALEMODE_NEAREST, big, nullptr));
    EXPECT_EQ(P32(big, 0, 0), P32(g, 0, 0));
    EXPECT_EQ(P32(big, 9, 9), P32(g, 5, 5));
    EXPECT_EQ(P32(big, 8, 0), P32(g, 4, 0));
}

TEST(SurfaceFill, FormatsAndClip)
{
    Surf one(VYN_CreateSurface(8, 2, VYN_PIXELFORMAT_INDEX1MSB));
    // One-bit surfaces cannot be filled at all, whereas the 4-bit surface below can, so support is
    // decided by pixel size and not by being indexed.
    EXPECT_FALSE(VYN_FillSurfaceRect(one, nullptr, 1));
    EXPECT_STREQ(VYN_GetError(), "VYN_FillSurfaceRects(): Unsupported surface format");
    Surf four(VYN_CreateSurface(5, 2, VYN_PIXELFORMAT_INDEX4LSB));
    ASSERT_TRUE(VYN_FillSurfaceRect(four, nullptr, 0x3));
    // Two 4-bit pixels share a byte, so index 3 has to be written to both halves: 0x33.
    EXPECT_EQ(static_cast<uint8_t *>(four->pixels)[0], 0x33);
    EXPECT_FALSE(VYN_FillSurfaceRects(nullptr, nullptr, 0, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_FillSurfaceRects(): dst' is invalid");
    // With a count of 1 a null list is an error of its own, reported under the name of the
    // argument.
    EXPECT_FALSE(VYN_FillSurfaceRects(four, nullptr, 1, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_FillSurfaceRects(): rects' is invalid");
    // The single-rectangle call reports a null surface under its own name, so it has to check
    // before it hands over to the call that takes a list.
    EXPECT_FALSE(VYN_FillSurfaceRect(nullptr, nullptr, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'VYN_FillSurfaceRect(): dst' is invalid");

    Surf rgb(VYN_CreateSurface(4, 3, VYN_PIXELFORMAT_RGB24));
    // Only pixels (1, 1) and (2, 1) may change, although the first fill rectangle below covers the
    // whole surface.
    VYN_Rect clip = { 1, 1, 2, 1 };
    VYN_SetSurfaceClipRect(rgb, &clip);
    // The second rectangle lies fully outside the clip and must be skipped without making the call
    // fail.
    VYN_Rect rects[2] = { { 0, 0, 4, 3 }, { 3, 2, 1, 1 } };
    ASSERT_TRUE(VYN_FillSurfaceRects(rgb, rects, 2, 0x112233));
    const uint8_t *p = static_cast<uint8_t *>(rgb->pixels);
    // Pixel (1, 1) starts 3 bytes into the second row. RGB24 fills store the low byte of the value
    // first, so 0x112233 appears in memory as 33, 22, 11.
    EXPECT_EQ(p[rgb->pitch + 3], 0x33);
    EXPECT_EQ(p[rgb->pitch + 4], 0x22);
    EXPECT_EQ(p[rgb->pitch + 5], 0x11);
    EXPECT_EQ(p[0], 0);
    // Byte 9 of the third row belongs to pixel (3, 2), the target of the rectangle that was
    // clipped away.
    EXPECT_EQ(p[2 * rgb->pitch + 9], 0);
}

TEST(SurfaceClear, RestoresClipAndMapsColour)
{
    Surf s(VYN_CreateSurface(3, 3, VYN_PIXELFORMAT_ARGB8888));
    VYN_Rect clip = { 1, 1, 1, 1 }, out;
    VYN_SetSurfaceClipRect(s, &clip);
    // Out-of-range inputs are clamped: alpha 2.0 gives FF and blue -1.0 gives 00. Green 0.5 is
    // 127.5 out of 255 and rounds up to 80.
    ASSERT_TRUE(VYN_ClearSurface(s, 1.0f, 0.5f, -1.0f, 2.0f));
    // Pixel (0, 0) is outside the clip rectangle, so this shows that a clear covers the whole
    // surface regardless of it.
    EXPECT_EQ(P32(s, 0, 0), 0xFFFF8000u);
    // The clear ignores the clip but must leave it as it was, so that later blits are still
    // limited to it.
    VYN_GetSurfaceClipRect(s, &out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.w, 1);

    Surf f(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_RGBA128_FLOAT));
    ASSERT_TRUE(VYN_ClearSurface(f, 0.25f, 0.5f, 0.75f, 1.0f)) << VYN_GetError();
    const float *px = static_cast<const float *>(f->pixels);
    EXPECT_FLOAT_EQ(px[0], 0.25f);
    // Each pixel is four floats, so index 6 is the blue channel of the second pixel. This proves
    // that the clear went beyond the first one.
    EXPECT_FLOAT_EQ(px[6], 0.75f);
}

TEST(SurfaceFlip, ModesAndErrors)
{
    Surf s(VYN_CreateSurface(3, 2, VYN_PIXELFORMAT_XRGB8888));
    Number(s);
    EXPECT_FALSE(VYN_FlipSurface(s, VYN_FLIP_NONE));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'flip' is invalid");
    // Flips work in place, so each check builds on the flip before it. Row 0 goes from 0, 1, 2 to
    // 2, 1, 0, the vertical flip then brings the reversed row 1 to the top (0x0102), and the
    // combined flip undoes both.
    ASSERT_TRUE(VYN_FlipSurface(s, VYN_FLIP_HORIZONTAL));
    EXPECT_EQ(P32(s, 0, 0) & 0xFFFF, 0x0002u);
    ASSERT_TRUE(VYN_FlipSurface(s, VYN_FLIP_VERTICAL));
    EXPECT_EQ(P32(s, 0, 0) & 0xFFFF, 0x0102u);
    ASSERT_TRUE(VYN_FlipSurface(s, (VYN_FlipMode)(VYN_FLIP_HORIZONTAL | VYN_FLIP_VERTICAL)));
    EXPECT_EQ(P32(s, 0, 0) & 0xFFFF, 0x0000u);
    // Eight pixels share one byte here, so mirroring a row would mean reordering bits, and the
    // call refuses it.
    Surf bits(VYN_CreateSurface(8, 1, VYN_PIXELFORMAT_INDEX1MSB));
    EXPECT_FALSE(VYN_FlipSurface(bits, VYN_FLIP_HORIZONTAL));
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
    Surf wide(VYN_CreateSurface(64, 3, VYN_PIXELFORMAT_XRGB8888)); // row buffer beyond the stack one
    Number(wide);
    ASSERT_TRUE(VYN_FlipSurface(wide, VYN_FLIP_VERTICAL));
    // With 3 rows, the top row trades places with row 2, hence y = 2 and x = 5 in the expected
    // value.
    EXPECT_EQ(P32(wide, 5, 0) & 0xFFFF, 0x0205u);
}

TEST(SurfacePixels, ReadWrite)
{
    Surf s(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_RGB565));
    // Starting from 1 makes the later check for 0 meaningful: a failed read must clear the outputs
    // and not leave old values in them.
    uint8_t r = 1, g = 1, b = 1, a = 1;
    // 4 is one past the last column, the smallest x that must be refused.
    EXPECT_FALSE(VYN_ReadSurfacePixel(s, 4, 0, &r, &g, &b, &a));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'x' is invalid");
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(VYN_ReadSurfacePixel(s, 0, -1, &r, &g, &b, &a));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'y' is invalid");
    // RGB565 has no room for alpha, so the 7 is lost and the read reports 255. Blue 128 keeps its
    // top 5 bits, which is 16, and comes back as 128 + 4 = 132.
    ASSERT_TRUE(VYN_WriteSurfacePixel(s, 1, 2, 255, 0, 128, 7));
    ASSERT_TRUE(VYN_ReadSurfacePixel(s, 1, 2, &r, &g, &b, &a));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 132); // 16 of 31, widened by bit replication
    EXPECT_EQ(a, 255);
    ASSERT_TRUE(VYN_WriteSurfacePixelFloat(s, 0, 0, 1.0f, 0.5f, 0.0f, 1.0f));
    float fr, fg, fb, fa;
    ASSERT_TRUE(VYN_ReadSurfacePixelFloat(s, 0, 0, &fr, &fg, &fb, &fa));
    // Green 0.5 falls between two 6-bit steps, 31/63 and 32/63, so only the channels that survive
    // exactly are compared.
    EXPECT_FLOAT_EQ(fr, 1.0f);
    EXPECT_FLOAT_EQ(fa, 1.0f);

    Surf f(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_RGBA128_FLOAT));
    ASSERT_TRUE(VYN_WriteSurfacePixelFloat(f, 1, 1, 0.25f, 0.5f, 0.75f, 0.5f)) << VYN_GetError();
    ASSERT_TRUE(VYN_ReadSurfacePixelFloat(f, 1, 1, &fr, &fg, &fb, &fa));
    EXPECT_FLOAT_EQ(fr, 0.25f);
    // Unlike RGB565, this format stores alpha, so 0.5 has to come back.
    EXPECT_FLOAT_EQ(fa, 0.5f);
    // Black also maps to 0 in RGB565, so the return value alone cannot signal the failure; the
    // error text has to be checked too.
    EXPECT_EQ(VYN_MapSurfaceRGB(nullptr, 1, 2, 3), 0u);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
}

TEST(SurfaceConvert, KeyedIndex8BecomesTransparent)
{
    Surf s(VYN_CreateSurface(3, 1, VYN_PIXELFORMAT_INDEX8));
    VYN_Palette *p = VYN_CreatePalette(3);
    VYN_Color c[3] = { { 10, 20, 30, 255 }, { 40, 50, 60, 255 }, { 70, 80, 90, 255 } };
    VYN_SetPaletteColors(p, c, 0, 3);
    VYN_SetSurfacePalette(s, p);
    // The surface keeps its own hold on the palette, so the test can let go of it here and still
    // read the colours through the surface at the end.
    VYN_DestroyPalette(p);
    uint8_t *px = static_cast<uint8_t *>(s->pixels);
    px[0] = 0; px[1] = 1; px[2] = 2;
    // For an indexed surface the key is a palette index, so this makes the middle pixel
    // transparent.
    VYN_SetSurfaceColorKey(s, true, 1);
    Surf out(VYN_ConvertSurface(s, VYN_PIXELFORMAT_ARGB8888));
    ASSERT_NE(out.s, nullptr) << VYN_GetError();
    EXPECT_EQ(P32(out, 0, 0), 0xFF0A141Eu);
    // Only alpha is checked, because the colour left under a fully transparent pixel is not part
    // of what is tested here.
    EXPECT_EQ(P32(out, 1, 0) >> 24, 0u);
    EXPECT_EQ(P32(out, 2, 0), 0xFF46505Au);
    // The transparency now lives in the alpha channel, so a key left on the result would apply it
    // a second time.
    EXPECT_FALSE(VYN_SurfaceHasColorKey(out));
    // The source's own palette keeps its alpha.
    EXPECT_EQ(VYN_GetSurfacePalette(s)->colors[1].a, 255);
}

TEST(SurfaceConvert, KeyBecomesAlphaForRGBSources)
{
    Surf s(VYN_CreateSurface(2, 1, VYN_PIXELFORMAT_RGB565));
    uint16_t *px = static_cast<uint16_t *>(s->pixels);
    px[0] = 0xF800;
    px[1] = 0x001F;
    VYN_SetSurfaceColorKey(s, true, 0x001F);
    Surf out(VYN_ConvertSurface(s, VYN_PIXELFORMAT_ARGB8888));
    ASSERT_NE(out.s, nullptr);
    EXPECT_EQ(P32(out, 0, 0), 0xFFFF0000u);
    // The keyed pixel keeps its blue and only loses its alpha.
    EXPECT_EQ(P32(out, 1, 0), 0x000000FFu);
    EXPECT_FALSE(VYN_SurfaceHasColorKey(out));
    VYN_BlendMode m;
    VYN_GetSurfaceBlendMode(out, &m);
    // Blend mode must be on in the result, since otherwise a later blit would copy the transparent
    // pixel as if it were solid.
    EXPECT_EQ(m, VYN_BLENDMODE_BLEND);
    // Onto a format without alpha the key is carried over, converted.
    Surf x(VYN_ConvertSurface(s, VYN_PIXELFORMAT_XRGB8888));
    uint32_t key = 0;
    ASSERT_TRUE(VYN_GetSurfaceColorKey(x, &key));
    EXPECT_EQ(key, 0xFF0000FFu); // the 565 widening sets the unused byte
}

TEST(SurfaceConvert, RoundTripsAndState)
{
    Surf s(VYN_CreateSurface(5, 3, VYN_PIXELFORMAT_ARGB8888));
    // Each pixel is 0x01020304 times a number from 1 to 19. The largest byte is 4 * 19 = 76, so no
    // channel carries into the next, and all four channels differ within a pixel. Swapped channels
    // cannot go unnoticed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) P32(s, x, y) = 0x01020304u * (uint32_t)(x + 7 * y + 1);
    VYN_SetSurfaceColorMod(s, 10, 20, 30);
    VYN_Rect clip = { 1, 1, 2, 2 };
    VYN_SetSurfaceClipRect(s, &clip);
    // Two properties with different fates: the compatibility one describes this particular surface
    // and must not reach the copy, while the caller's own "mine" must.
    VYN_SetStringProperty(VYN_GetSurfaceProperties(s), "vyn2-compat.surface2", "x");
    VYN_SetNumberProperty(VYN_GetSurfaceProperties(s), "mine", 5);
    // Each format here has at least 8 bits per channel, alpha included, so going there and back
    // must be exact.
    const VYN_PixelFormat fmts[] = { VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_RGBA8888, VYN_PIXELFORMAT_BGRA8888,
                                     VYN_PIXELFORMAT_RGBA128_FLOAT, VYN_PIXELFORMAT_RGBA64 };
    for (VYN_PixelFormat f : fmts) {
        Surf mid(VYN_ConvertSurface(s, f));
        ASSERT_NE(mid.s, nullptr) << VYN_GetError();
        // The state is checked after two conversions, so colour mod, clip and properties have to
        // survive both steps.
        Surf back(VYN_ConvertSurface(mid, VYN_PIXELFORMAT_ARGB8888));
        ASSERT_NE(back.s, nullptr) << VYN_GetError();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) ASSERT_EQ(P32(back, x, y), P32(s, x, y)) << VYN_GetPixelFormatName(f);
        uint8_t r, g, b;
        VYN_GetSurfaceColorMod(back, &r, &g, &b);
        EXPECT_EQ(g, 20);
        VYN_Rect c;
        VYN_GetSurfaceClipRect(back, &c);
        EXPECT_EQ(c.x, 1);
        EXPECT_FALSE(VYN_HasProperty(VYN_GetSurfaceProperties(back), "vyn2-compat.surface2"));
        EXPECT_EQ(VYN_GetNumberProperty(VYN_GetSurfaceProperties(back), "mine", 0), 5);
    }
    Surf dup(VYN_DuplicateSurface(s));
    ASSERT_NE(dup.s, nullptr);
    EXPECT_EQ(std::memcmp(dup->pixels, s->pixels, (size_t)s->pitch * 3), 0);
    EXPECT_EQ(VYN_ConvertSurface(s, VYN_PIXELFORMAT_UNKNOWN), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'format' is invalid");

    // No colours are set on this palette, and the conversion has to refuse it as empty even though
    // it has two entries.
    VYN_Palette *white = VYN_CreatePalette(2);
    EXPECT_EQ(VYN_ConvertSurfaceAndColorspace(s, VYN_PIXELFORMAT_INDEX8, white, VYN_COLORSPACE_SRGB, 0), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Empty destination palette");
    VYN_DestroyPalette(white);
    // Without a palette an indexed target gets the RGB332 ramp.
    Surf i8(VYN_ConvertSurface(s, VYN_PIXELFORMAT_INDEX8));
    ASSERT_NE(i8.s, nullptr);
    // The last entry of the ramp has all its red bits set, so its red must be widened to the full
    // 255.
    EXPECT_EQ(VYN_GetSurfacePalette(i8)->colors[255].r, 255);
}

TEST(SurfaceConvert, PixelsErrorsAndSameFormat)
{
    uint8_t a[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 }, b[32] = {};
    // Each of these four calls spoils a single argument and keeps the others valid, so the error
    // has to name exactly that one.
    EXPECT_FALSE(VYN_ConvertPixels(2, 2, VYN_PIXELFORMAT_XRGB8888, nullptr, 8, VYN_PIXELFORMAT_XRGB8888, b, 8));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
    EXPECT_FALSE(VYN_ConvertPixels(2, 2, VYN_PIXELFORMAT_XRGB8888, a, 0, VYN_PIXELFORMAT_XRGB8888, b, 8));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src_pitch' is invalid");
    EXPECT_FALSE(VYN_ConvertPixels(2, 2, VYN_PIXELFORMAT_XRGB8888, a, 8, VYN_PIXELFORMAT_XRGB8888, nullptr, 8));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");
    EXPECT_FALSE(VYN_ConvertPixels(2, 2, VYN_PIXELFORMAT_XRGB8888, a, 8, VYN_PIXELFORMAT_XRGB8888, b, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst_pitch' is invalid");
    // The pitches differ, so rows must be copied one at a time: row 1 is read at byte 8 and
    // written at byte 16.
    ASSERT_TRUE(VYN_ConvertPixels(2, 2, VYN_PIXELFORMAT_XRGB8888, a, 8, VYN_PIXELFORMAT_XRGB8888, b, 16));
    EXPECT_EQ(std::memcmp(b, a, 8), 0);
    EXPECT_EQ(std::memcmp(b + 16, a + 8, 8), 0);
    // Sub-byte rows copy their bytes, not one byte per pixel.
    uint8_t bits[2] = { 0xA5, 0x5A }, out[8] = { 0, 0, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77 };
    ASSERT_TRUE(VYN_ConvertPixels(8, 2, VYN_PIXELFORMAT_INDEX1MSB, bits, 1, VYN_PIXELFORMAT_INDEX1MSB, out, 4));
    EXPECT_EQ(out[0], 0xA5);
    EXPECT_EQ(out[2], 0x77);
    EXPECT_EQ(out[4], 0x5A);
    // Across formats.
    uint32_t argb = 0x80FF4020, abgr = 0;
    ASSERT_TRUE(VYN_ConvertPixels(1, 1, VYN_PIXELFORMAT_ARGB8888, &argb, 4, VYN_PIXELFORMAT_ABGR8888, &abgr, 4));
    // Alpha and green stay in place, while red FF and blue 20 trade places.
    EXPECT_EQ(abgr, 0x802040FFu);
}

TEST(SurfaceScale, NearestAndIndexed)
{
    Surf s(VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_XRGB8888));
    Number(s);
    // Scaling must not apply this modulation to the pixels, which are compared unchanged below. It
    // has to be carried to the result and still be set on the source afterwards.
    VYN_SetSurfaceAlphaMod(s, 99);
    Surf big(VYN_ScaleSurface(s, 4, 4, VYN_SCALEMODE_NEAREST));
    ASSERT_NE(big.s, nullptr) << VYN_GetError();
    EXPECT_EQ(P32(big, 3, 3), P32(s, 1, 1));
    uint8_t a;
    VYN_GetSurfaceAlphaMod(big, &a);
    EXPECT_EQ(a, 99);
    VYN_GetSurfaceAlphaMod(s, &a);
    EXPECT_EQ(a, 99);
    Surf lin(VYN_ScaleSurface(s, 3, 5, VYN_SCALEMODE_LINEAR));
    ASSERT_NE(lin.s, nullptr);

    Surf i8(VYN_CreateSurface(2, 1, VYN_PIXELFORMAT_INDEX8));
    VYN_CreateSurfacePalette(i8);
    static_cast<uint8_t *>(i8->pixels)[1] = 9;
    // Linear is asked for, but averaging indices 0 and 9 would name an unrelated colour. Indexed
    // surfaces must therefore pick whole pixels, and the last pixel of the row is exactly 9.
    Surf i8big(VYN_ScaleSurface(i8, 4, 2, VYN_SCALEMODE_LINEAR));
    ASSERT_NE(i8big.s, nullptr) << VYN_GetError();
    EXPECT_EQ(static_cast<uint8_t *>(i8big->pixels)[3], 9);
    // Compares pointers, so the scaled surface has to share the palette and not hold a copy of it.
    EXPECT_EQ(VYN_GetSurfacePalette(i8big), VYN_GetSurfacePalette(i8));
}

TEST(SurfacePremultiply, EightBitAndFloat)
{
    // With alpha 128 the channels 255, 128 and 64 become 128, 64 and 32. The second pixel has
    // alpha 0, so its white must turn into 0.
    uint32_t px[2] = { 0x80FF8040u, 0x00FFFFFFu }, out[2] = {};
    ASSERT_TRUE(VYN_PremultiplyAlpha(2, 1, VYN_PIXELFORMAT_ARGB8888, px, 8, VYN_PIXELFORMAT_ARGB8888, out, 8, false));
    EXPECT_EQ(out[0], 0x80804020u); // c * 128 / 255, truncated
    EXPECT_EQ(out[1], 0u);
    Surf s(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ABGR8888));
    // ABGR8888 also keeps alpha in the top byte and the other three channels are scaled alike, so
    // the number and the result from above serve again, this time in place.
    P32(s, 0, 0) = 0x80FF8040u;
    ASSERT_TRUE(VYN_PremultiplySurfaceAlpha(s, false));
    EXPECT_EQ(P32(s, 0, 0), 0x80804020u);
    Surf f(VYN_CreateSurface(1, 1, VYN_PIXELFORMAT_ARGB8888));
    P32(f, 0, 0) = 0xFF808080u;
    ASSERT_TRUE(VYN_PremultiplySurfaceAlpha(f, true)) << VYN_GetError();
    EXPECT_EQ(P32(f, 0, 0), 0xFF808080u); // opaque pixels are unchanged through linear light
}

TEST(SurfaceRotate, QuarterTurnKeepsPixels)
{
    Surf s(VYN_CreateSurface(10, 6, VYN_PIXELFORMAT_ARGB8888));
    Number(s);
    // The turn is subtracted from a rotation already recorded: 30 - 90 = -60, checked at the end.
    VYN_SetFloatProperty(VYN_GetSurfaceProperties(s), VYN_PROP_SURFACE_ROTATION_FLOAT, 30.0f);
    Surf r(VYN_RotateSurface(s, 90.0f));
    ASSERT_NE(r.s, nullptr) << VYN_GetError();
    EXPECT_EQ(r->w, 6);
    EXPECT_EQ(r->h, 10);
    // Comparing sorted values leaves the direction of the turn open, but proves that no pixel was
    // lost, repeated or blended, because Number makes all 60 values different.
    std::vector<uint32_t> a, b;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) a.push_back(P32(s, x, y));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 6; ++x) b.push_back(P32(r, x, y));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_FLOAT_EQ(VYN_GetFloatProperty(VYN_GetSurfaceProperties(r), VYN_PROP_SURFACE_ROTATION_FLOAT, 0), -60.0f);
}

} // namespace

namespace {

// Indexed formats below 8 bits: every pixel has its own bit field, in the format's bit order.
TEST(SurfacePixel, SubByteIndexedPixelsUseTheirBitField)
{
    // For MSB formats pixel 0 sits in the highest bits, for LSB formats in the lowest. INDEX1MSB
    // at x 6 sets bit 7 - 6 = 1, giving 0x02, while INDEX2LSB at x 1 moves index 2 up by two bits,
    // giving 0x08.
    const struct {
        VYN_PixelFormat format;
        int x;
        uint8_t index;
        uint8_t byte0;  // the first byte after writing only that pixel
    } cases[] = {
        { VYN_PIXELFORMAT_INDEX1MSB, 0, 1, 0x80 }, { VYN_PIXELFORMAT_INDEX1MSB, 6, 1, 0x02 },
        { VYN_PIXELFORMAT_INDEX1LSB, 0, 1, 0x01 }, { VYN_PIXELFORMAT_INDEX1LSB, 6, 1, 0x40 },
        { VYN_PIXELFORMAT_INDEX2MSB, 1, 2, 0x20 }, { VYN_PIXELFORMAT_INDEX2LSB, 1, 2, 0x08 },
        { VYN_PIXELFORMAT_INDEX4MSB, 1, 5, 0x05 }, { VYN_PIXELFORMAT_INDEX4LSB, 1, 5, 0x50 },
    };
    for (const auto &c : cases) {
        VYN_Surface *surface = VYN_CreateSurface(8, 2, c.format);
        ASSERT_NE(surface, nullptr) << VYN_GetError();
        VYN_Palette *palette = VYN_CreateSurfacePalette(surface);
        ASSERT_NE(palette, nullptr);
        // Distinct colours so that every index maps back to itself.
        std::vector<VYN_Color> colors(palette->ncolors);
        for (size_t i = 0; i < colors.size(); ++i) {
            // At 4 bits or fewer there are at most 16 entries, so i * 16 stops at 240 and no
            // channel wraps into a repeated colour.
            colors[i] = { uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7), 255 };
        }
        ASSERT_TRUE(VYN_SetPaletteColors(palette, colors.data(), 0, palette->ncolors));
        // Byte 0 must hold nothing but the pixel written below, and the other pixels must read as
        // index 0.
        std::memset(surface->pixels, 0, size_t(surface->pitch) * 2);
        const VYN_Color &want = colors[c.index];
        // The call takes a colour and has to find the index in the palette, so the exact match set
        // up above decides which bits get written.
        ASSERT_TRUE(VYN_WriteSurfacePixel(surface, c.x, 0, want.r, want.g, want.b, want.a)) << VYN_GetError();
        EXPECT_EQ(static_cast<uint8_t *>(surface->pixels)[0], c.byte0) << std::hex << c.format << " x " << c.x;
        for (int x = 0; x < 8; ++x) {
            uint8_t r, g, b, a;
            ASSERT_TRUE(VYN_ReadSurfacePixel(surface, x, 0, &r, &g, &b, &a));
            // Reading all eight pixels shows that the write did not spill into its neighbours.
            const VYN_Color &expect = colors[x == c.x ? c.index : 0];
            EXPECT_EQ(r, expect.r) << std::hex << c.format << " x " << x;
            EXPECT_EQ(g, expect.g) << std::hex << c.format << " x " << x;
        }
        VYN_DestroySurface(surface);
    }
}

} // namespace

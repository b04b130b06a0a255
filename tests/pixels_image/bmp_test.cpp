// BMP reading and writing: round trips, header variants and hostile files.
#include <gtest/gtest.h>

#include "image_test_support.h"

namespace {

// Tests BMP saving and loading from two sides. Surfaces drawn with FillPattern are saved into a
// MemStream, whose bytes are checked at fixed header offsets with U32 or loaded again and compared
// by ExpectSamePixels. Files that the saver would not write are described by a BmpSpec, built by
// MakeBMP and given to the loader. Streams are mostly handed over with the close flag set, so the
// tests also count closes and look at stream positions after a failure.
class ImageBmp : public ::testing::Test {
protected:
    // Runs after a test even when a failed ASSERT ended its body early.
    void TearDown() override { VYN_Quit(); }
};

void FillPattern(VYN_Surface *s)
{
    // The casts wrap to a byte: pixel (7, 2) gets red 261 - 256 = 5, green 106, blue 154 and alpha
    // 113. Neighbouring pixels differ, so shifted or swapped rows are noticed.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            VYN_WriteSurfacePixel(s, x, y, (uint8_t)(x * 37 + y), (uint8_t)(y * 53), (uint8_t)(x * y * 11),
                                  (uint8_t)(255 - x * 20 - y));
}

void GivePalette(VYN_Surface *s)
{
    VYN_Palette *p = VYN_CreateSurfacePalette(s);
    ASSERT_NE(p, nullptr);
    std::vector<VYN_Color> c(p->ncolors);
    // Green is 255 - i, which is unique for up to 256 entries, so no two palette colours are
    // equal.
    for (int i = 0; i < p->ncolors; ++i) c[i] = { (uint8_t)(i * 7), (uint8_t)(255 - i), (uint8_t)(i * 3), 255 };
    VYN_SetPaletteColors(p, c.data(), 0, p->ncolors);
}

// Pixels are compared as 8-bit RGBA, so the two surfaces may have different formats, as when
// RGB565 is saved with 24 bits. A failed ASSERT returns from this helper only; the calling test
// goes on.
void ExpectSamePixels(VYN_Surface *a, VYN_Surface *b, int tolerance)
{
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            uint8_t c1[4], c2[4];
            ASSERT_TRUE(VYN_ReadSurfacePixel(a, x, y, &c1[0], &c1[1], &c1[2], &c1[3]));
            ASSERT_TRUE(VYN_ReadSurfacePixel(b, x, y, &c2[0], &c2[1], &c2[2], &c2[3]));
            for (int k = 0; k < 4; ++k) ASSERT_NEAR(c1[k], c2[k], tolerance) << x << "," << y << " ch " << k;
        }
}

uint32_t U32(const std::vector<uint8_t> &v, size_t at)
{
    // Reads little-endian and needs at + 3 to be inside v. The cast on the top byte matters: a
    // value of 0x80 or more shifted by 24 would not fit in a signed int.
    return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | ((uint32_t)v[at + 3] << 24);
}

TEST_F(ImageBmp, RoundTripEveryWritableFormat)
{
    const VYN_PixelFormat formats[] = {
        VYN_PIXELFORMAT_INDEX8,   VYN_PIXELFORMAT_RGB332,   VYN_PIXELFORMAT_XRGB4444, VYN_PIXELFORMAT_ARGB4444,
        VYN_PIXELFORMAT_XRGB1555, VYN_PIXELFORMAT_ARGB1555, VYN_PIXELFORMAT_RGB565,   VYN_PIXELFORMAT_BGR565,
        VYN_PIXELFORMAT_RGB24,    VYN_PIXELFORMAT_BGR24,    VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_XBGR8888,
        VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_RGBA8888, VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_BGRA8888,
    };
    for (VYN_PixelFormat f : formats) {
        SCOPED_TRACE(VYN_GetPixelFormatName(f));
        // The widths vary the row padding to 4 bytes: at 24 bits the rows take 3, 9, 15 and 24
        // bytes and need 1, 3, 1 and 0 more.
        for (int w : { 1, 3, 5, 8 }) {
            VYN_Surface *s = VYN_CreateSurface(w, 3, f);
            ASSERT_NE(s, nullptr);
            if (VYN_ISPIXELFORMAT_INDEXED(f)) GivePalette(s);
            FillPattern(s);
            MemStream m;
            // The save closes the stream, but the MemStream keeps its bytes for the checks and the
            // load below.
            ASSERT_TRUE(VYN_SaveBMP_IO(s, m.Open(), true)) << VYN_GetError();
            EXPECT_EQ(m.closes, 1);
            EXPECT_EQ(U32(m.data, 2), m.data.size()); // file size patched
            VYN_Surface *back = LoadBytes(VYN_LoadBMP_IO, m.data);
            ASSERT_NE(back, nullptr) << VYN_GetError();
            ExpectSamePixels(s, back, 0);
            VYN_DestroySurface(back);
            VYN_DestroySurface(s);
        }
    }
}

TEST_F(ImageBmp, HeaderVariantsOnSave)
{
    struct Case {
        VYN_PixelFormat format;
        const char *legacy;
        uint32_t header, bits, compression;
    } cases[] = {
        { VYN_PIXELFORMAT_RGB565, nullptr, 40, 24, 0 },
        { VYN_PIXELFORMAT_ARGB8888, nullptr, 124, 32, 3 },
        { VYN_PIXELFORMAT_ARGB8888, "1", 40, 32, 0 },
        { VYN_PIXELFORMAT_INDEX8, nullptr, 40, 8, 0 },
    };
    for (const Case &c : cases) {
        // Set on each pass, with nullptr too, so that the "1" of the third case does not carry
        // over to the fourth.
        VYN_SetHint(VYN_HINT_BMP_SAVE_LEGACY_FORMAT, c.legacy);
        VYN_Surface *s = VYN_CreateSurface(3, 2, c.format);
        if (VYN_ISPIXELFORMAT_INDEXED(c.format)) GivePalette(s);
        MemStream m;
        ASSERT_TRUE(VYN_SaveBMP_IO(s, m.Open(), true));
        // The info header starts after the 14-byte file header. Its size is at 14, the bit count
        // at 28, the compression at 30 and the colour count at 46. In the 124-byte header the red
        // mask is at 54 and the alpha mask at 66.
        EXPECT_EQ(U32(m.data, 14), c.header);
        EXPECT_EQ(m.data[28], c.bits);
        EXPECT_EQ(U32(m.data, 30), c.compression);
        if (c.header == 124) {
            EXPECT_EQ(U32(m.data, 54), 0x00FF0000u);
            EXPECT_EQ(U32(m.data, 66), 0xFF000000u);
            EXPECT_EQ(U32(m.data, 70), 0x73524742u);
            EXPECT_EQ(U32(m.data, 14 + 108), 2u); // rendering intent
        }
        if (c.format == VYN_PIXELFORMAT_INDEX8) {
            EXPECT_EQ(U32(m.data, 46), 256u);
        }
        // The pixel data offset includes the palette: INDEX8 gives 14 + 40 + 256 * 4 = 1078, and
        // the 124-byte header gives 138.
        EXPECT_EQ(U32(m.data, 10), 14 + c.header + (c.format == VYN_PIXELFORMAT_INDEX8 ? 1024 : 0));
        VYN_DestroySurface(s);
    }
    VYN_ResetHint(VYN_HINT_BMP_SAVE_LEGACY_FORMAT);
}

TEST_F(ImageBmp, SaveAtOffsetPatchesRelativeToStart)
{
    VYN_Surface *s = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_RGB24);
    MemStream m;
    m.data.assign(7, 0xEE);
    m.pos = 7;
    ASSERT_TRUE(VYN_SaveBMP_IO(s, m.Open(), true));
    // Two padded rows of 8 bytes make a file of 54 + 16 = 70 bytes, although the stream holds 77.
    // Sizes and offsets count from where the BMP starts, not from the start of the stream.
    EXPECT_EQ(U32(m.data, 7 + 2), m.data.size() - 7);
    EXPECT_EQ(U32(m.data, 7 + 10), 54u);
    VYN_IOStream *io = VYN_IOFromConstMem(m.data.data(), m.data.size());
    VYN_SeekIO(io, 7, VYN_IO_SEEK_SET);
    VYN_Surface *back = VYN_LoadBMP_IO(io, true);
    ASSERT_NE(back, nullptr) << VYN_GetError();
    VYN_DestroySurface(back);
    VYN_DestroySurface(s);
}

TEST_F(ImageBmp, SaveErrors)
{
    // With both arguments null the surface is the one reported, so it is checked first.
    EXPECT_FALSE(VYN_SaveBMP_IO(nullptr, nullptr, false));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    VYN_Surface *s = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_RGB24);
    EXPECT_FALSE(VYN_SaveBMP_IO(s, nullptr, false));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");
    VYN_Surface *i4 = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_INDEX4MSB);
    GivePalette(i4);
    MemStream m;
    EXPECT_FALSE(VYN_SaveBMP_IO(i4, m.Open(), true));
    EXPECT_STREQ(VYN_GetError(), "4 bpp BMP files not supported");
    EXPECT_EQ(m.closes, 1); // closed on failure too
    // A failed close fails the save; a short write fails it too.
    MemStream c;
    c.fail_close = true;
    EXPECT_FALSE(VYN_SaveBMP_IO(s, c.Open(), true));
    MemStream w;
    // 30 bytes are fewer than the 54 bytes of headers, so the save fails before a pixel is
    // written.
    w.write_limit = 30;
    EXPECT_FALSE(VYN_SaveBMP_IO(s, w.Open(), true));
    VYN_DestroySurface(i4);
    VYN_DestroySurface(s);
}

TEST_F(ImageBmp, ThirtyTwoBitAlphaRepair)
{
    BmpSpec spec;
    spec.bits = 32;
    std::vector<uint8_t> zero_alpha(16, 0x40), one_alpha(16, 0x40);
    for (int i = 0; i < 4; ++i) zero_alpha[i * 4 + 3] = 0, one_alpha[i * 4 + 3] = 0;
    // Byte 7 is the alpha of the second stored pixel. One nonzero alpha is enough for the loader
    // to keep the channel as stored; with four zeros it makes the image opaque.
    one_alpha[7] = 9;
    VYN_Surface *a = LoadBytes(VYN_LoadBMP_IO, MakeBMP(spec, zero_alpha));
    VYN_Surface *b = LoadBytes(VYN_LoadBMP_IO, MakeBMP(spec, one_alpha));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const uint8_t *pa = (const uint8_t *)a->pixels, *pb = (const uint8_t *)b->pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(pa[y * a->pitch + x * 4 + 3], 255);
    int nonzero = 0;
    // Counting avoids depending on the row the pixel lands in, since the stored rows are
    // bottom-up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) nonzero += pb[y * b->pitch + x * 4 + 3] != 0;
    EXPECT_EQ(nonzero, 1);
    VYN_DestroySurface(a);
    VYN_DestroySurface(b);
}

TEST_F(ImageBmp, RowOrderAndPadding)
{
    // 24-bit 1x2: rows padded to 4 bytes; bottom-up unless the height is negative.
    const std::vector<uint8_t> rows = { 1, 2, 3, 0, 4, 5, 6, 0 };
    for (int32_t height : { 2, -2 }) {
        BmpSpec spec;
        spec.width = 1;
        spec.height = height;
        VYN_Surface *s = LoadBytes(VYN_LoadBMP_IO, MakeBMP(spec, rows));
        ASSERT_NE(s, nullptr) << VYN_GetError();
        const uint8_t *p = (const uint8_t *)s->pixels;
        // The first stored row starts with 1. With height 2 it is the bottom row, so the top row
        // in memory starts with 4; with height -2 it is the top row.
        EXPECT_EQ(p[0], height > 0 ? 4 : 1);
        EXPECT_EQ(p[s->pitch], height > 0 ? 1 : 4);
        VYN_DestroySurface(s);
    }
    // The OS/2 core header: 3-byte palette entries.
    BmpSpec core;
    core.header_size = 12;
    core.bits = 8;
    core.width = 2;
    core.height = 1;
    // The 12-byte header has no colour count field, so the 256 entries follow from the 8 bits.
    // 0x102030 is stored as 30 20 10 and must load as red 0x10 and blue 0x30.
    core.palette.assign(256, 0x102030);
    VYN_Surface *s = LoadBytes(VYN_LoadBMP_IO, MakeBMP(core, { 0, 255, 0, 0 }));
    ASSERT_NE(s, nullptr) << VYN_GetError();
    VYN_Palette *p = VYN_GetSurfacePalette(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->colors[255].r, 0x10);
    EXPECT_EQ(p->colors[255].b, 0x30);
    EXPECT_EQ(p->colors[255].a, 255);
    VYN_DestroySurface(s);

    // More colours declared than the bit count allows: capped to 2^bits.
    BmpSpec mono;
    mono.bits = 1;
    mono.width = 3;
    mono.height = 1;
    // Only two entries are really stored, so reading five would run into the pixel data. The byte
    // 0xA0 holds the three pixels 1, 0, 1 in its top bits and stays packed after loading.
    mono.colors_used = 5;
    mono.palette = { 0x000000, 0xFFFFFF };
    s = LoadBytes(VYN_LoadBMP_IO, MakeBMP(mono, { 0xA0, 0, 0, 0 }));
    ASSERT_NE(s, nullptr) << VYN_GetError();
    EXPECT_EQ(VYN_GetSurfacePalette(s)->ncolors, 2);
    EXPECT_EQ(((uint8_t *)s->pixels)[0], 0xA0);
    VYN_DestroySurface(s);
}

TEST_F(ImageBmp, HostileFilesGiveClearErrors)
{
    struct Case {
        const char *name;
        BmpSpec spec;
        std::vector<uint8_t> pixels;
        const char *error;
    };
    // Starts from the default 2x2, 24-bit spec and lets each case change only the fields it is
    // about.
    auto spec = [](auto f) {
        BmpSpec s;
        f(s);
        return s;
    };
    // Where a case leaves a field alone the default shows in the message, as in -4x2. With 16
    // colours the indexes 0 to 15 are valid, so pixel value 16 is the first bad one. The cut
    // palette offers 3 of 16 entries. The RLE data holds a run and an end of line, then stops
    // before the end code.
    std::vector<Case> cases = {
        { "zero height", spec([](BmpSpec &s) { s.width = 4; s.height = 0; }), {}, "BMP file with bad dimensions (4x0)" },
        { "negative width", spec([](BmpSpec &s) { s.width = -4; }), {}, "BMP file with bad dimensions (-4x2)" },
        { "short header", spec([](BmpSpec &s) { s.header_size = 20; }), {}, "BMP file with bad dimensions (0x0)" },
        { "3 bpp", spec([](BmpSpec &s) { s.bits = 3; }), {}, "3 bpp BMP images are not supported" },
        { "huge", spec([](BmpSpec &s) { s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; }), {},
          "BMP file with bad dimensions (2147483647x2147483647)" },
        { "truncated rows", spec([](BmpSpec &s) { s.width = 10000; s.height = 10000; }), { 1, 2, 3 },
          "Error reading from datastream" },
        { "out of palette",
          spec([](BmpSpec &s) { s.bits = 8; s.width = 4; s.height = 1; s.colors_used = 16; s.palette.assign(16, 0); }),
          { 0, 15, 16, 0 }, "A BMP image contains a pixel with a color out of the palette" },
        { "palette cut short",
          spec([](BmpSpec &s) { s.bits = 8; s.colors_used = 16; s.palette.assign(3, 0); }), {},
          "Error reading from datastream" },
        { "rle without end", spec([](BmpSpec &s) { s.bits = 8; s.compression = 1; s.colors_used = 2; s.palette.assign(2, 0); }),
          { 2, 1, 0, 0 }, "Error reading from datastream" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(5, 0xAA); // the file starts at offset 5
        auto file = MakeBMP(c.spec, c.pixels);
        bytes.insert(bytes.end(), file.begin(), file.end());
        VYN_IOStream *io = VYN_IOFromConstMem(bytes.data(), bytes.size());
        VYN_SeekIO(io, 5, VYN_IO_SEEK_SET);
        // The close flag is false so that the position can still be read; the test closes the
        // stream itself.
        EXPECT_EQ(VYN_LoadBMP_IO(io, false), nullptr);
        EXPECT_STREQ(VYN_GetError(), c.error);
        EXPECT_EQ(VYN_TellIO(io), 5); // back at the start position
        VYN_CloseIO(io);
    }
    std::vector<uint8_t> notbmp = { 'P', 'K', 3, 4 };
    MemStream m;
    m.data = notbmp;
    EXPECT_EQ(VYN_LoadBMP_IO(m.Open(), true), nullptr);
    EXPECT_STREQ(VYN_GetError(), "File is not a Windows BMP file");
    EXPECT_EQ(m.closes, 1);
    EXPECT_EQ(VYN_LoadBMP_IO(nullptr, true), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
}

TEST_F(ImageBmp, RleDecodingClipsAndHandlesCodes)
{
    BmpSpec spec;
    spec.bits = 8;
    spec.compression = 1;
    spec.width = 4;
    spec.height = 2;
    spec.colors_used = 4;
    spec.palette.assign(4, 0);
    // Bottom row: a run of 200 x 1 (clipped at the buffer's end), end of line; top row: an
    // absolute run of 3 (padded), a delta one row up (out of the image), a dropped run, end.
    std::vector<uint8_t> rle = { 200, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 5, 3, 0, 1 };
    VYN_Surface *s = LoadBytes(VYN_LoadBMP_IO, MakeBMP(spec, rle));
    ASSERT_NE(s, nullptr) << VYN_GetError();
    const uint8_t *p = (const uint8_t *)s->pixels;
    // The pad byte after the absolute run 2, 3, 1 must be skipped, or the following codes would be
    // read one byte off. The last top pixel is written by no code and is expected to be 0. The
    // bottom row is the second row in memory.
    const uint8_t bottom[4] = { 1, 1, 1, 1 }, top[4] = { 2, 3, 1, 0 };
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(p[s->pitch + x], bottom[x]) << x;
        EXPECT_EQ(p[x], top[x]) << x;
    }
    VYN_DestroySurface(s);

    // RLE4: a run of 4 pixels stores two bytes.
    spec.bits = 4;
    spec.compression = 2;
    spec.height = 1;
    // The two nibbles of 0x12 alternate, so the four pixels are 1, 2, 1, 2, packed as 0x12 0x12.
    // Both indexes fit the four colours kept from the spec above.
    VYN_Surface *s4 = LoadBytes(VYN_LoadBMP_IO, MakeBMP(spec, { 4, 0x12, 0, 1 }));
    ASSERT_NE(s4, nullptr) << VYN_GetError();
    EXPECT_EQ(((const uint8_t *)s4->pixels)[0], 0x12);
    EXPECT_EQ(((const uint8_t *)s4->pixels)[1], 0x12);
    VYN_DestroySurface(s4);
}

TEST_F(ImageBmp, LoadSurfaceFindsBmp)
{
    VYN_Surface *s = VYN_CreateSurface(3, 3, VYN_PIXELFORMAT_XRGB8888);
    FillPattern(s);
    MemStream m;
    ASSERT_TRUE(VYN_SaveBMP_IO(s, m.Open(), true));
    // The general loader gets only bytes, with no file name, so it has to recognise the BMP by its
    // content.
    VYN_Surface *back = LoadBytes(VYN_LoadSurface_IO, m.data);
    ASSERT_NE(back, nullptr) << VYN_GetError();
    ExpectSamePixels(s, back, 0);
    VYN_DestroySurface(back);
    VYN_DestroySurface(s);
}

} // namespace

// PNG reading and writing: round trips, the palette mode and its key/blend rule, hostile files.
#include <gtest/gtest.h>

#include <string>

#include "image_test_support.h"

namespace {

class ImagePng : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

// Gives each channel its own dependence on x and y, so swapped channels, rows or columns show up.
// The casts wrap modulo 256: alpha at x = 32, y = 0 is 255 - 544 = -289, stored as 223.
void FillPattern(VYN_Surface *s)
{
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            VYN_WriteSurfacePixel(s, x, y, (uint8_t)(x * 41 + y), (uint8_t)(y * 29), (uint8_t)(x * y * 13),
                                  (uint8_t)(255 - x * 17 - y * 3));
}

// Fills as many entries as the surface's palette provides; entry 3 becomes (27, 197, 15) with
// alpha 252 or 255. A failed assertion here returns from this helper only, and the caller runs on.
void GivePalette(VYN_Surface *s, bool with_alpha)
{
    VYN_Palette *p = VYN_CreateSurfacePalette(s);
    ASSERT_NE(p, nullptr);
    std::vector<VYN_Color> c(p->ncolors);
    for (int i = 0; i < p->ncolors; ++i)
        c[i] = { (uint8_t)(i * 9), (uint8_t)(200 - i), (uint8_t)(i * 5), (uint8_t)(with_alpha ? 255 - i : 255) };
    VYN_SetPaletteColors(p, c.data(), 0, p->ncolors);
}

// Reads both sides back as 8-bit RGBA, so surfaces of different formats and pitches can be
// compared.
void ExpectSamePixels(VYN_Surface *a, VYN_Surface *b)
{
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            uint8_t c1[4], c2[4];
            ASSERT_TRUE(VYN_ReadSurfacePixel(a, x, y, &c1[0], &c1[1], &c1[2], &c1[3]));
            ASSERT_TRUE(VYN_ReadSurfacePixel(b, x, y, &c2[0], &c2[1], &c2[2], &c2[3]));
            for (int k = 0; k < 4; ++k) ASSERT_EQ(c1[k], c2[k]) << x << "," << y << " ch " << k;
        }
}

TEST_F(ImagePng, RoundTripEverySavableFormat)
{
    const VYN_PixelFormat formats[] = {
        VYN_PIXELFORMAT_INDEX1MSB, VYN_PIXELFORMAT_INDEX1LSB, VYN_PIXELFORMAT_INDEX2MSB, VYN_PIXELFORMAT_INDEX4LSB, VYN_PIXELFORMAT_INDEX8,
        VYN_PIXELFORMAT_RGB332,    VYN_PIXELFORMAT_ARGB4444,  VYN_PIXELFORMAT_XRGB1555,  VYN_PIXELFORMAT_RGB565,
        VYN_PIXELFORMAT_RGB24,     VYN_PIXELFORMAT_BGR24,     VYN_PIXELFORMAT_XRGB8888,  VYN_PIXELFORMAT_ARGB8888,
        VYN_PIXELFORMAT_RGBA8888,  VYN_PIXELFORMAT_ABGR8888,  VYN_PIXELFORMAT_BGRA8888,
    };
    for (VYN_PixelFormat f : formats) {
        SCOPED_TRACE(VYN_GetPixelFormatName(f));
        // The widths leave partly used bytes in the sub-byte formats: 33 one-bit pixels need five
        // bytes, with one bit used in the last.
        for (int w : { 1, 7, 33 }) {
            VYN_Surface *s = VYN_CreateSurface(w, 5, f);
            ASSERT_NE(s, nullptr);
            const bool indexed = VYN_ISPIXELFORMAT_INDEXED(f);
            if (indexed) {
                GivePalette(s, true);
                // Writes raw bytes over the whole pitch, so the unused bits and padding hold data
                // too and must not affect the saved indices.
                for (int y = 0; y < s->h; ++y)
                    for (int i = 0; i < s->pitch; ++i) ((uint8_t *)s->pixels)[y * s->pitch + i] = (uint8_t)(y * 31 + i * 77);
            } else {
                FillPattern(s);
            }
            MemStream m;
            ASSERT_TRUE(VYN_SavePNG_IO(s, m.Open(), true)) << VYN_GetError();
            EXPECT_EQ(m.closes, 1);
            VYN_Surface *back = LoadBytes(VYN_LoadPNG_IO, m.data);
            ASSERT_NE(back, nullptr) << VYN_GetError();
            if (indexed) {
                // Indices by the format's own bit order (bit 7 first for MSB formats).
                const int bits = VYN_BITSPERPIXEL(f), per = 8 / bits;
                const bool lsb = VYN_PIXELORDER(f) == VYN_BITMAPORDER_4321;
                ASSERT_EQ(back->format, VYN_PIXELFORMAT_INDEX8);
                for (int y = 0; y < s->h; ++y)
                    for (int x = 0; x < s->w; ++x) {
                        const uint8_t byte = ((uint8_t *)s->pixels)[y * s->pitch + x / per];
                        // Pixel 5 of a 2-bit MSB row sits in byte 1 at shift 8 - 2 - 1 * 2 = 4;
                        // pixel 1 of a 4-bit LSB row sits in byte 0 at shift 4.
                        const int shift = lsb ? (x % per) * bits : 8 - bits - (x % per) * bits;
                        ASSERT_EQ(((uint8_t *)back->pixels)[y * back->pitch + x], (byte >> shift) & ((1 << bits) - 1));
                    }
                VYN_Palette *a = VYN_GetSurfacePalette(s), *b = VYN_GetSurfacePalette(back);
                // Only the source's entries are compared; the loaded palette may be longer.
                for (int i = 0; i < a->ncolors; ++i) {
                    EXPECT_EQ(a->colors[i].r, b->colors[i].r);
                    EXPECT_EQ(a->colors[i].a, b->colors[i].a);
                }
            } else {
                ExpectSamePixels(s, back);
            }
            VYN_DestroySurface(back);
            VYN_DestroySurface(s);
        }
    }
}

TEST_F(ImagePng, Index4SaveWritesFullPlteAndTrns)
{
    VYN_Surface *s = VYN_CreateSurface(3, 2, VYN_PIXELFORMAT_INDEX4MSB);
    GivePalette(s, true);
    MemStream m;
    ASSERT_TRUE(VYN_SavePNG_IO(s, m.Open(), true));
    const auto &d = m.data;
    // The 8-byte signature and the 25-byte IHDR chunk end at offset 33. A chunk adds 12 bytes to
    // its data (length, type and CRC), so PLTE with 48 bytes ends at 93, where tRNS starts.
    ASSERT_GT(d.size(), 33u + 12 + 48);
    // IHDR data starts at 16; after two 4-byte size fields come depth and colour type. The 4-bit
    // source is written with 8-bit indices.
    EXPECT_EQ(d[25], 3);  // colour type: palette
    EXPECT_EQ(d[24], 8);  // bit depth
    EXPECT_EQ(std::memcmp(&d[37], "PLTE", 4), 0);
    EXPECT_EQ(d[36], 48); // 16 entries x 3
    const size_t trns = 33 + 12 + 48;
    EXPECT_EQ(std::memcmp(&d[trns + 4], "tRNS", 4), 0);
    EXPECT_EQ(d[trns + 3], 16);
    EXPECT_EQ(std::memcmp(&d[d.size() - 8], "IEND", 4), 0);
    VYN_DestroySurface(s);
}

TEST_F(ImagePng, PaletteModeKeyAndBlendRule)
{
    // The cases pin how tRNS maps to surface state: a single alpha of 0 among opaque entries
    // becomes a colour key with no blending, while two zeros or a partial alpha such as 128 select
    // blending and set no key.
    struct Case {
        std::vector<uint8_t> trns;
        bool key;
        uint32_t key_index;
        VYN_BlendMode blend;
    } cases[] = {
        { {}, false, 0, VYN_BLENDMODE_NONE },
        { { 255, 255, 0 }, true, 2, VYN_BLENDMODE_NONE },
        { { 0, 255, 0 }, false, 0, VYN_BLENDMODE_BLEND },
        { { 255, 128 }, false, 0, VYN_BLENDMODE_BLEND },
    };
    for (const Case &c : cases) {
        PngSpec spec;
        spec.plte = { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 };
        spec.trns = c.trns;
        std::vector<uint8_t> idx(16);
        for (int i = 0; i < 16; ++i) idx[i] = (uint8_t)(i % 4);
        VYN_Surface *s = LoadBytes(VYN_LoadPNG_IO, MakePNG(spec, idx));
        ASSERT_NE(s, nullptr) << VYN_GetError();
        EXPECT_EQ(s->format, VYN_PIXELFORMAT_INDEX8);
        uint32_t key = 0;
        EXPECT_EQ(VYN_GetSurfaceColorKey(s, &key), c.key);
        if (c.key) {
            EXPECT_EQ(key, c.key_index);
        }
        VYN_BlendMode mode;
        VYN_GetSurfaceBlendMode(s, &mode);
        EXPECT_EQ(mode, c.blend);
        VYN_Palette *p = VYN_GetSurfacePalette(s);
        ASSERT_EQ(p->ncolors, 256);
        EXPECT_EQ(p->colors[1].r, 40);
        EXPECT_EQ(p->colors[200].r, 255); // unfilled entries stay 0xFF
        for (int i = 0; i < 16; ++i) EXPECT_EQ(((uint8_t *)s->pixels)[(i / 4) * s->pitch + i % 4], i % 4);
        VYN_DestroySurface(s);
    }
}

TEST_F(ImagePng, PaletteModeDepthsFiltersAndInterlace)
{
    // Width 1 leaves the second, fourth and sixth interlace passes without columns, and widths 5
    // and 13 end rows inside a byte at the depths below 8.
    for (int depth : { 1, 2, 4, 8 })
        for (int interlace : { 0, 1 })
            for (uint32_t w : { 1u, 5u, 13u }) {
                SCOPED_TRACE(testing::Message() << depth << " " << interlace << " " << w);
                PngSpec spec;
                spec.width = w;
                spec.height = 11;
                spec.depth = depth;
                spec.interlace = interlace;
                for (int i = 0; i < (1 << depth); ++i) spec.plte.insert(spec.plte.end(), { (uint8_t)i, 0, 0 });
                std::vector<uint8_t> idx(w * 11);
                // The row number is added so that the pattern depends on the row as well as the
                // running position, and the modulo keeps each index inside the palette. For depth
                // 2, w = 5 and i = 6 this is (42 + 1) % 4 = 3.
                for (size_t i = 0; i < idx.size(); ++i) idx[i] = (uint8_t)((i * 7 + i / w) % (1 << depth));
                VYN_Surface *s = LoadBytes(VYN_LoadPNG_IO, MakePNG(spec, idx));
                ASSERT_NE(s, nullptr) << VYN_GetError();
                for (size_t i = 0; i < idx.size(); ++i)
                    ASSERT_EQ(((uint8_t *)s->pixels)[(i / w) * s->pitch + i % w], idx[i]) << i;
                VYN_DestroySurface(s);
            }
}

TEST_F(ImagePng, GreyAndGreyAlpha)
{
    PngSpec grey;
    grey.color = 0;
    grey.width = 3;
    grey.height = 1;
    // Grey pixels are expected to keep their values as indices into a palette whose entry i is the
    // grey i, shown here for 100.
    VYN_Surface *g = LoadBytes(VYN_LoadPNG_IO, MakePNG(grey, { 0, 100, 255 }));
    ASSERT_NE(g, nullptr) << VYN_GetError();
    EXPECT_EQ(g->format, VYN_PIXELFORMAT_INDEX8);
    EXPECT_EQ(VYN_GetSurfacePalette(g)->colors[100].g, 100);
    EXPECT_EQ(((uint8_t *)g->pixels)[1], 100);
    VYN_DestroySurface(g);

    PngSpec ga;
    ga.color = 4;
    ga.channels = 2;
    ga.width = 2;
    ga.height = 1;
    // A pair such as (50, 7) is grey and alpha: the grey is repeated for red, green and blue, and
    // the alpha stays 7.
    VYN_Surface *s = LoadBytes(VYN_LoadPNG_IO, MakePNG(ga, { 50, 7, 200, 255 }));
    ASSERT_NE(s, nullptr) << VYN_GetError();
    EXPECT_EQ(s->format, VYN_PIXELFORMAT_ABGR8888);
    const uint8_t *p = (const uint8_t *)s->pixels;
    const uint8_t want[8] = { 50, 50, 50, 7, 200, 200, 200, 255 };
    EXPECT_EQ(std::memcmp(p, want, 8), 0);
    VYN_DestroySurface(s);
}

// The first byte is cast before its shift because, as a promoted int, a value of 0x80 or more
// would move into the sign bit at << 24.
uint32_t BigEndian32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Every chunk CRC, a single IDAT, and a zlib stream that inflates (Adler-32 checked) to exactly
// the filter-0 rows; noisy images large enough to span many deflate output buffers.
TEST_F(ImagePng, SavedStreamIsExactZlibOfTheRows)
{
    for (int w : { 1, 61, 700 }) {
        const int h = w == 700 ? 260 : 9;
        VYN_Surface *s = VYN_CreateSurface(w, h, VYN_PIXELFORMAT_ABGR8888);
        ASSERT_NE(s, nullptr);
        uint32_t seed = 7u + (uint32_t)w;
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < w * 4; ++i) {
                // Odd bytes are pseudo-random and even ones follow a slow gradient, so the data
                // compresses in part but not away.
                seed = seed * 1664525u + 1013904223u;
                ((uint8_t *)s->pixels)[y * s->pitch + i] = (uint8_t)((i & 1) ? seed >> 24 : y + i / 8);
            }
        MemStream m;
        ASSERT_TRUE(VYN_SavePNG_IO(s, m.Open(), true)) << VYN_GetError();
        const std::vector<uint8_t> &d = m.data;
        std::vector<uint8_t> idat;
        int idat_chunks = 0;
        size_t at = 8;
        bool ended = false;
        while (!ended) {
            // Twelve bytes are the smallest chunk. This must hold before the length is read, and
            // the next check before that length is used to index.
            ASSERT_LE(at + 12, d.size());
            const uint32_t len = BigEndian32(&d[at]);
            ASSERT_LE(at + 12 + len, d.size());
            // The CRC covers the type and the data but not the length field, hence the start at +
            // 4 and len + 4 bytes.
            const uLong crc = crc32(0, &d[at + 4], len + 4);
            EXPECT_EQ(BigEndian32(&d[at + 8 + len]), (uint32_t)crc) << "chunk at " << at;
            if (std::memcmp(&d[at + 4], "IDAT", 4) == 0) {
                ++idat_chunks;
                idat.insert(idat.end(), d.begin() + (ptrdiff_t)at + 8, d.begin() + (ptrdiff_t)(at + 8 + len));
            }
            ended = std::memcmp(&d[at + 4], "IEND", 4) == 0;
            at += 12 + len;
        }
        EXPECT_EQ(at, d.size());
        EXPECT_EQ(idat_chunks, 1);
        // One byte of slack lets an output that is one byte too long show up in raw_len.
        std::vector<uint8_t> raw((size_t)(w * 4 + 1) * h + 1);
        uLongf raw_len = (uLongf)raw.size();
        ASSERT_EQ(uncompress(raw.data(), &raw_len, idat.data(), (uLong)idat.size()), Z_OK) << "width " << w;
        ASSERT_EQ(raw_len, (uLongf)(w * 4 + 1) * h);
        for (int y = 0; y < h; ++y) {
            // A row is one filter byte plus w * 4 pixel bytes: 245 for w = 61. Rows are compared
            // one at a time since surface rows lie pitch bytes apart.
            const uint8_t *row = &raw[(size_t)y * (w * 4 + 1)];
            ASSERT_EQ(row[0], 0);
            ASSERT_EQ(std::memcmp(row + 1, (uint8_t *)s->pixels + y * s->pitch, (size_t)w * 4), 0) << "row " << y;
        }
        VYN_DestroySurface(s);
    }
}

TEST_F(ImagePng, ShortWriteAndFailedCloseAreFailures)
{
    VYN_Surface *s = VYN_CreateSurface(16, 16, VYN_PIXELFORMAT_ABGR8888);
    FillPattern(s);
    MemStream shortw;
    shortw.write_limit = 20;
    EXPECT_FALSE(VYN_SavePNG_IO(s, shortw.Open(), true));
    // Passing true hands the stream over, so it is closed once even when the save fails.
    EXPECT_EQ(shortw.closes, 1);
    MemStream badclose;
    badclose.fail_close = true;
    EXPECT_FALSE(VYN_SavePNG_IO(s, badclose.Open(), true));
    VYN_DestroySurface(s);
}

TEST_F(ImagePng, SaveParameterErrors)
{
    EXPECT_FALSE(VYN_SavePNG(nullptr, "/nonexistent/x.png"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'surface' is invalid");
    VYN_Surface *i8 = VYN_CreateSurface(2, 2, VYN_PIXELFORMAT_INDEX8);
    EXPECT_FALSE(VYN_SavePNG(i8, "/nonexistent/x.png"));
    EXPECT_STREQ(VYN_GetError(), "Indexed surfaces must have a palette");
    MemStream m;
    EXPECT_FALSE(VYN_SavePNG_IO(i8, m.Open(), true));
    EXPECT_STREQ(VYN_GetError(), "Indexed surfaces must have a palette");
    EXPECT_EQ(m.closes, 1);
    // This surface has no palette either, so the message shows that the stream is checked first.
    EXPECT_FALSE(VYN_SavePNG_IO(i8, nullptr, false));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");
    VYN_DestroySurface(i8);
}

TEST_F(ImagePng, HostileFilesFailAtTheStartPosition)
{
    VYN_Surface *s = VYN_CreateSurface(9, 9, VYN_PIXELFORMAT_ABGR8888);
    FillPattern(s);
    MemStream m;
    ASSERT_TRUE(VYN_SavePNG_IO(s, m.Open(), true));
    VYN_DestroySurface(s);

    PngSpec pal;
    pal.plte = { 1, 2, 3 };
    const auto paletted = MakePNG(pal, std::vector<uint8_t>(16, 0));
    // A header claiming far more pixels than the data holds, for both paths.
    auto huge = [](std::vector<uint8_t> f) {
        f[16] = 0x00; f[17] = 0x00; f[18] = 0xF0; f[19] = 0x00; // width 61440
        f[20] = 0x00; f[21] = 0x00; f[22] = 0xF0; f[23] = 0x00; // height 61440
        uint32_t crc = (uint32_t)crc32(0, f.data() + 12, 17);
        for (int i = 0; i < 4; ++i) f[29 + i] = (uint8_t)(crc >> (24 - 8 * i));
        return f;
    };
    std::vector<std::vector<uint8_t>> files;
    // The cuts leave the signature alone, part of IHDR, half the file, and a file that lacks IEND
    // (12 bytes) and the last CRC byte of the chunk before it.
    for (size_t cut : { (size_t)8, (size_t)30, m.data.size() / 2, m.data.size() - 13 }) {
        files.emplace_back(m.data.begin(), m.data.begin() + cut);
        files.emplace_back(paletted.begin(), paletted.begin() + std::min(cut, paletted.size() - 13));
    }
    files.push_back(huge(m.data));
    files.push_back(huge(paletted));
    for (const auto &f : files) {
        // Three leading bytes make the start position non-zero, so a reader that rewinds to 0
        // rather than to where it began is caught.
        std::vector<uint8_t> bytes(3, 0);
        bytes.insert(bytes.end(), f.begin(), f.end());
        VYN_IOStream *io = VYN_IOFromConstMem(bytes.data(), bytes.size());
        VYN_SeekIO(io, 3, VYN_IO_SEEK_SET);
        VYN_ClearError();
        // Passing false keeps the stream open, so its position can be read afterwards; the test
        // closes it itself.
        EXPECT_EQ(VYN_LoadPNG_IO(io, false), nullptr) << f.size();
        EXPECT_STRNE(VYN_GetError(), "") << f.size();
        EXPECT_EQ(VYN_TellIO(io), 3);
        VYN_CloseIO(io);
    }
    std::vector<uint8_t> bmp = { 'B', 'M', 0, 0 };
    EXPECT_EQ(LoadBytes(VYN_LoadPNG_IO, bmp), nullptr);
    EXPECT_STREQ(VYN_GetError(), "File is not a PNG file");
    EXPECT_EQ(VYN_LoadPNG_IO(nullptr, false), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid");
}

TEST_F(ImagePng, FilesOnDisk)
{
    // Absolute paths: relative ones name application assets.
    const std::string png_path = testing::TempDir() + "pixels_image_test.png";
    const std::string bmp_path = testing::TempDir() + "pixels_image_test.bmp";
    const char *path = png_path.c_str();
    VYN_Surface *s = VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_RGB24);
    FillPattern(s);
    ASSERT_TRUE(VYN_SavePNG(s, path)) << VYN_GetError();
    VYN_Surface *back = VYN_LoadPNG(path);
    ASSERT_NE(back, nullptr) << VYN_GetError();
    ExpectSamePixels(s, back);
    VYN_DestroySurface(back);
    VYN_Surface *viaSurface = VYN_LoadSurface(path);
    ASSERT_NE(viaSurface, nullptr);
    VYN_DestroySurface(viaSurface);
    const char *bpath = bmp_path.c_str();
    ASSERT_TRUE(VYN_SaveBMP(s, bpath)) << VYN_GetError();
    back = VYN_LoadBMP(bpath);
    ASSERT_NE(back, nullptr) << VYN_GetError();
    ExpectSamePixels(s, back);
    VYN_DestroySurface(back);
    VYN_DestroySurface(s);
    EXPECT_EQ(VYN_LoadPNG("/nonexistent/none.png"), nullptr);
    VYN_RemovePath(path);
    VYN_RemovePath(bpath);
}

} // namespace

// MJPG frames: RGB targets through the decoder's RGBA output, NV12 straight from its planes.
#include <gtest/gtest.h>

#include <cmath>

#include "VYN_internal.h"
#include "jpeg_fixture.h"
#include "pixels/image/image_internal.h"

namespace {

class ImageMjpg : public ::testing::Test {
protected:
    // Runs after each test, also when a fatal assertion has ended the body early, so each test
    // ends with the library shut down.
    void TearDown() override { VYN_Quit(); }
};

std::vector<uint8_t> Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> v;
    for (int i = 0; i < w * h; ++i) v.insert(v.end(), { r, g, b });
    return v;
}

TEST_F(ImageMjpg, DecodesToRgbTargets)
{
    // Quality 95 lies above the 4:2:0 threshold, so chroma keeps its full resolution. A flat
    // colour leaves only small rounding and quantisation errors, which the tolerance of 4 allows
    // for.
    const auto jpg = EncodeJPEG(16, 16, Flat(16, 16, 200, 100, 50), 95);
    std::vector<uint8_t> out(16 * 16 * 4);
    ASSERT_TRUE(Image_DecodeMJPG(16, 16, jpg.data(), jpg.size(), VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0,
                                 out.data(), 16 * 4))
        << VYN_GetError();
    for (int i = 0; i < 16 * 16; ++i) {
        ASSERT_NEAR(out[i * 4], 200, 4);
        ASSERT_NEAR(out[i * 4 + 1], 100, 4);
        ASSERT_NEAR(out[i * 4 + 2], 50, 4);
        ASSERT_EQ(out[i * 4 + 3], 255);
    }
}

TEST_F(ImageMjpg, DecodesToNv12FromPlanes)
{
    const int r = 30, g = 160, b = 220;
    // Expected values use the full-range JPEG conversion. For (30, 160, 220) they are about y =
    // 127.97, u = 179.94 and v = 58.12.
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    const double u = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
    const double v = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    for (int quality : { 80, 95 }) // 4:2:0 and 4:4:4 chroma
        for (auto [w, h] : { std::pair{ 16, 16 }, std::pair{ 15, 9 }, std::pair{ 1, 1 } }) {
            SCOPED_TRACE(testing::Message() << quality << " " << w << "x" << h);
            const auto jpg = EncodeJPEG(w, h, Flat(w, h, r, g, b), quality);
            // The pitch is wider than the row, so code that assumes tightly packed rows fails. The
            // chroma pitch is rounded up to an even count because U and V are stored in pairs: w =
            // 16 gives 19 and 20, w = 15 gives 18 and 18.
            const int pitch = w + 3;
            const int uv_pitch = (pitch + 1) & ~1;
            std::vector<uint8_t> out((size_t)pitch * h + (size_t)uv_pitch * ((h + 1) / 2) + 16, 0xCD);
            ASSERT_TRUE(Image_DecodeMJPG(w, h, jpg.data(), jpg.size(), VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_JPEG, 0,
                                         out.data(), pitch))
                << VYN_GetError();
            for (int yy = 0; yy < h; ++yy)
                for (int x = 0; x < w; ++x) ASSERT_NEAR(out[yy * pitch + x], y, 3);
            const uint8_t *uv = out.data() + pitch * h;
            // Odd sizes round up: 15x9 has 8x5 chroma pairs, and 1x1 still has one.
            for (int cy = 0; cy < (h + 1) / 2; ++cy)
                for (int cx = 0; cx < (w + 1) / 2; ++cx) {
                    ASSERT_NEAR(uv[cy * uv_pitch + cx * 2], u, 3);
                    ASSERT_NEAR(uv[cy * uv_pitch + cx * 2 + 1], v, 3);
                }
            EXPECT_EQ(out.back(), 0xCD); // nothing written past the frame
        }
}

TEST_F(ImageMjpg, SizeMismatchAndGarbage)
{
    const auto jpg = EncodeJPEG(16, 16, Flat(16, 16, 1, 2, 3), 90);
    std::vector<uint8_t> out(64 * 64 * 4);
    EXPECT_FALSE(Image_DecodeMJPG(8, 8, jpg.data(), jpg.size(), VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0,
                                  out.data(), 32));
    EXPECT_STREQ(VYN_GetError(), "Expected image size 8x8, actual size 16x16");
    EXPECT_FALSE(Image_DecodeMJPG(8, 8, jpg.data(), jpg.size(), VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_JPEG, 0,
                                  out.data(), 8));
    EXPECT_STREQ(VYN_GetError(), "Unexpected size");
    const uint8_t junk[] = { 0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3 };
    // Drops the message of the size check above, so the non-empty text expected below must come
    // from this decode.
    VYN_ClearError();
    EXPECT_FALSE(Image_DecodeMJPG(16, 16, junk, sizeof(junk), VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_JPEG, 0,
                                  out.data(), 16));
    EXPECT_STRNE(VYN_GetError(), "");
    // Truncated frames fail or decode, but never read out of bounds (ASan watches).
    for (size_t cut = 1; cut < jpg.size(); cut += 37) {
        // Each prefix gets its own buffer, so a read past the cut leaves the allocation instead of
        // landing in the rest of the full frame.
        std::vector<uint8_t> part(jpg.begin(), jpg.begin() + cut);
        Image_DecodeMJPG(16, 16, part.data(), part.size(), VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_JPEG, 0, out.data(),
                         16);
    }
}

} // namespace

namespace {

// Regression (found by fuzzing): a Huffman table declaring more than 256 symbols made the
// decoder write past its tables; such frames are now rejected before decoding.
TEST_F(ImageMjpg, OversizedHuffmanTableIsRejected)
{
    auto jpg = EncodeJPEG(16, 16, Flat(16, 16, 9, 99, 199), 80);
    size_t dht = 0;
    // The scan starts after the two-byte start marker, which leaves 0 free to mean that no table
    // marker (FF C4) was found.
    for (size_t i = 2; i + 1 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC4) {
            dht = i;
            break;
        }
    ASSERT_NE(dht, 0u);
    // The marker and the length take two bytes each and the table id one, so the 16 counts start
    // at dht + 5. Entries 14 and 15 are for 15- and 16-bit codes; together they now declare 510
    // symbols.
    jpg[dht + 5 + 14] = 255; // code counts of the first table: 255 + 255 symbols
    jpg[dht + 5 + 15] = 255;
    std::vector<uint8_t> out(16 * 16 * 4);
    for (VYN_PixelFormat f : { VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_ABGR8888 }) {
        EXPECT_FALSE(Image_DecodeMJPG(16, 16, jpg.data(), jpg.size(), f, VYN_COLORSPACE_SRGB, 0, out.data(),
                                      f == VYN_PIXELFORMAT_NV12 ? 16 : 64));
        EXPECT_STREQ(VYN_GetError(), "Corrupt JPEG");
    }
}

} // namespace

// The vector YUV rows against the scalar code, byte for byte: widths around every vector
// width, odd sizes, padded pitches, extreme sample values and every colour space type.
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#include "VYN_internal.h"
#include "pixels/yuv/yuv_simd.h"

namespace {

// Converts the same input twice, once with SIMD enabled and once inside a SIMDOff scope, and
// requires identical output buffers. The small tests loop over formats, widths and heights in both
// directions, and the last one sends a large frame to YUV and back. There is no outside reference,
// so an error common to both paths would go unnoticed here. The random bytes come from one global
// seed that runs on from test to test.
const int kWidths[] = { 1, 2, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 67 };
const int kHeights[] = { 1, 2, 3, 6 };
const VYN_Colorspace kSpaces[] = { VYN_COLORSPACE_JPEG, VYN_COLORSPACE_BT601_LIMITED, VYN_COLORSPACE_BT709_FULL,
                                   VYN_COLORSPACE_BT709_LIMITED, VYN_COLORSPACE_BT2020_FULL };
const VYN_PixelFormat kYUV[] = { VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_NV21, VYN_PIXELFORMAT_IYUV,
                                 VYN_PIXELFORMAT_YV12 };
const VYN_PixelFormat kRGB[] = { VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_RGBA8888,
                                 VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_BGRX8888, VYN_PIXELFORMAT_RGB565 };

uint32_t g_seed = 777;
uint8_t RandomByte()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    // A quarter of the samples at the extremes, where clamping decides the result.
    const uint32_t r = g_seed >> 24;
    // Two of the eight values of these bits give an extreme.
    if ((r & 7) == 0) return 0;
    if ((r & 7) == 1) return 255;
    // Uses bits 16 to 23, apart from the bits 24 to 26 that made the choice above, so the ordinary
    // samples still cover the full byte range.
    return (uint8_t)(g_seed >> 16);
}

// Turns the vector code off for one scope. The destructor also runs when a failed ASSERT returns
// early, so later tests get SIMD back. It sets true rather than the earlier state, so these scopes
// must not be nested.
struct SIMDOff {
    SIMDOff() { vyn::yuv::SetSIMDEnabled(false); }
    ~SIMDOff() { vyn::yuv::SetSIMDEnabled(true); }
};

// Y pitch with padding, and the whole buffer size of the layout.
size_t YUVBytes(VYN_PixelFormat f, int w, int h, int pitch)
{
    (void)f;
    // Two planes of this pitch take as much room as one interleaved plane of twice the pitch, so
    // one formula fits all four layouts of kYUV.
    const size_t chroma_pitch = (size_t)((pitch + 1) / 2);
    // With pitch 8 and height 3 this is 24 + 2 * 4 * 2 + 16 = 56. The 16 spare bytes are compared
    // as well, so a write past the image by only one of the two paths shows up.
    return (size_t)pitch * h + 2 * chroma_pitch * (size_t)((h + 1) / 2) + 16;
}

TEST(YUVSIMD, DecodeMatchesScalar)
{
    for (VYN_PixelFormat yf : kYUV) {
        for (VYN_PixelFormat rf : kRGB) {
            for (int w : kWidths) {
                for (int h : kHeights) {
                    // Deriving the space from the size spreads all five over the runs without
                    // another loop.
                    const VYN_Colorspace cs = kSpaces[(w + h) % 5];
                    // Adds 0 to 2 bytes: width 8 gets pitch 10, width 9 stays at 9.
                    const int pitch = w + (w % 3);
                    std::vector<uint8_t> src(YUVBytes(yf, w, h, pitch));
                    for (uint8_t &b : src) b = RandomByte();
                    const int bpp = VYN_BYTESPERPIXEL(rf), dpitch = w * bpp + 4;
                    // Equal fill bytes let untouched row padding compare equal, while a path that
                    // writes into the padding alone fails the comparison.
                    std::vector<uint8_t> fast((size_t)dpitch * h, 0xA5), slow((size_t)dpitch * h, 0xA5);
                    ASSERT_TRUE(VYN_ConvertPixelsAndColorspace(w, h, yf, cs, 0, src.data(), pitch, rf,
                                                               VYN_COLORSPACE_SRGB, 0, fast.data(), dpitch))
                        << VYN_GetError();
                    {
                        // Only the second call belongs in this scope; the first needs SIMD still
                        // enabled, or the test would compare scalar code with itself.
                        SIMDOff off;
                        ASSERT_TRUE(VYN_ConvertPixelsAndColorspace(w, h, yf, cs, 0, src.data(), pitch, rf,
                                                                   VYN_COLORSPACE_SRGB, 0, slow.data(), dpitch));
                    }
                    ASSERT_EQ(fast, slow) << VYN_GetPixelFormatName(yf) << " -> " << VYN_GetPixelFormatName(rf)
                                          << " " << w << "x" << h;
                }
            }
        }
    }
}

TEST(YUVSIMD, EncodeMatchesScalar)
{
    const VYN_PixelFormat sources[] = { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888 };
    for (VYN_PixelFormat yf : kYUV) {
        for (VYN_PixelFormat rf : sources) {
            for (int w : kWidths) {
                for (int h : kHeights) {
                    const VYN_Colorspace cs = kSpaces[(w * 3 + h) % 5];
                    const int spitch = w * 4 + 8;
                    std::vector<uint8_t> src((size_t)spitch * h);
                    for (uint8_t &b : src) b = RandomByte();
                    // Odd widths get 3 bytes of padding, so the pitch comes out even: 7 becomes
                    // 10. Even widths have none.
                    const int pitch = w + (w % 2) * 3;
                    std::vector<uint8_t> fast(YUVBytes(yf, w, h, pitch), 0x5A), slow(fast.size(), 0x5A);
                    ASSERT_TRUE(VYN_ConvertPixelsAndColorspace(w, h, rf, VYN_COLORSPACE_SRGB, 0, src.data(), spitch,
                                                               yf, cs, 0, fast.data(), pitch))
                        << VYN_GetError();
                    {
                        SIMDOff off;
                        ASSERT_TRUE(VYN_ConvertPixelsAndColorspace(w, h, rf, VYN_COLORSPACE_SRGB, 0, src.data(),
                                                                   spitch, yf, cs, 0, slow.data(), pitch));
                    }
                    ASSERT_EQ(fast, slow) << VYN_GetPixelFormatName(rf) << " -> " << VYN_GetPixelFormatName(yf)
                                          << " " << w << "x" << h;
                }
            }
        }
    }
}

// A full-HD frame: long rows through the vector loops, and the chroma of every block.
TEST(YUVSIMD, LargeFrameRoundTripMatchesScalar)
{
    const int w = 1920, h = 1080;
    std::vector<uint8_t> rgb((size_t)w * h * 4);
    // A row is 7680 bytes, and 7680 * 7 is a multiple of 256, so the first term alone would make
    // all rows equal. The shifted term makes them differ.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)(i * 7 + (i >> 11));
    for (VYN_PixelFormat yf : { VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_IYUV }) {
        // Both dimensions are even, so the chroma takes exactly half as many bytes as the luma.
        std::vector<uint8_t> yuv_fast((size_t)w * h * 3 / 2), yuv_slow(yuv_fast.size());
        std::vector<uint8_t> back_fast(rgb.size()), back_slow(rgb.size());
        ASSERT_TRUE(VYN_ConvertPixels(w, h, VYN_PIXELFORMAT_XRGB8888, rgb.data(), w * 4, yf, yuv_fast.data(), w));
        ASSERT_TRUE(VYN_ConvertPixels(w, h, yf, yuv_fast.data(), w, VYN_PIXELFORMAT_ARGB8888, back_fast.data(), w * 4));
        {
            SIMDOff off;
            ASSERT_TRUE(VYN_ConvertPixels(w, h, VYN_PIXELFORMAT_XRGB8888, rgb.data(), w * 4, yf, yuv_slow.data(), w));
            // Decodes the scalar path's own YUV output, so a difference in encoding can also show
            // up in the second comparison below.
            ASSERT_TRUE(
                VYN_ConvertPixels(w, h, yf, yuv_slow.data(), w, VYN_PIXELFORMAT_ARGB8888, back_slow.data(), w * 4));
        }
        // Comparing inside EXPECT_TRUE keeps a failure message down to the format name instead of
        // buffer contents.
        EXPECT_TRUE(yuv_fast == yuv_slow) << VYN_GetPixelFormatName(yf);
        EXPECT_TRUE(back_fast == back_slow) << VYN_GetPixelFormatName(yf);
    }
}

} // namespace

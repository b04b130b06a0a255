// PUBLIC-INTERFACE tests: YUV through VYN_ConvertPixelsAndColorspace and surfaces. They need the
// pixel-conversion code to hand YUV work to lib/pixels/yuv (enable with -DVYN_YUV_PUBLIC_TESTS=ON
// until that is connected).
#include <gtest/gtest.h>

#include <vector>

#include "VYN.h"
#include "yuv_reference.h"

using namespace yuvref;

namespace {

// Runs YUV conversions through the public calls, on raw pixel buffers and on surfaces. The first
// test builds its expected image with the per-pixel reference, while the others check error texts,
// an in-place change of layout and a grey round trip.
TEST(YUVPublic, OddNV12ToARGBUsesBlockChroma)
{
    const int w = 5, h = 3;
    // The luma takes 15 bytes and the two chroma rows 6 each, 27 in all. Pixel column 4 has a
    // chroma pair to itself, and so does row 2 a chroma row.
    const Layout L{ VYN_PIXELFORMAT_NV12, w, h, w };
    std::vector<uint8_t> src(L.Size());
    Fill(src, 31);
    std::vector<uint32_t> got(w * h), want(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t r, g, b;
            DecodePixel(src[L.Y(x, y)], src[L.C(x, y, false)], src[L.C(x, y, true)], kDecode[1], &r, &g, &b);
            PackRGB(VYN_PIXELFORMAT_ARGB8888, reinterpret_cast<uint8_t *>(&want[y * w + x]), r, g, b);
        }
    // Colour space 0: NV12 defaults to BT.601 limited.
    ASSERT_TRUE(VYN_ConvertPixels(w, h, VYN_PIXELFORMAT_NV12, src.data(), w, VYN_PIXELFORMAT_ARGB8888, got.data(),
                                  w * 4))
        << VYN_GetError();
    EXPECT_EQ(got, want);
}

TEST(YUVPublic, Errors)
{
    uint32_t argb[16] = {};
    uint8_t yuv[64] = {};
    EXPECT_FALSE(VYN_ConvertPixelsAndColorspace(4, 4, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, argb, 16,
                                                VYN_PIXELFORMAT_YV12, VYN_COLORSPACE_BT2020_LIMITED, 0, yuv, 4));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV colorspace");
    // Source and destination are the same buffer. Packed YUY2 cannot be rearranged into two planes
    // there, but NV12 to NV21 below keeps the planes and only swaps the bytes of a chroma pair.
    EXPECT_FALSE(VYN_ConvertPixels(4, 4, VYN_PIXELFORMAT_YUY2, yuv, 8, VYN_PIXELFORMAT_NV12, yuv, 4));
    EXPECT_STREQ(VYN_GetError(), "Can't change YUV plane types in-place");
    EXPECT_TRUE(VYN_ConvertPixels(4, 4, VYN_PIXELFORMAT_NV12, yuv, 4, VYN_PIXELFORMAT_NV21, yuv, 4)) << VYN_GetError();
}

TEST(YUVPublic, SurfaceRoundTrip)
{
    VYN_Surface *rgb = VYN_CreateSurface(6, 4, VYN_PIXELFORMAT_XRGB8888);
    ASSERT_NE(rgb, nullptr);
    ASSERT_TRUE(VYN_FillSurfaceRect(rgb, nullptr, 0xFF808080u));
    VYN_Surface *nv = VYN_ConvertSurface(rgb, VYN_PIXELFORMAT_NV12);
    ASSERT_NE(nv, nullptr) << VYN_GetError();
    VYN_Surface *back = VYN_ConvertSurface(nv, VYN_PIXELFORMAT_XRGB8888);
    ASSERT_NE(back, nullptr) << VYN_GetError();
    // By the BT.601 limited reference factors, grey 128 becomes luma 126, and (126 - 16) * 75 / 64
    // gives 128 again. The tolerance of 2 leaves room for rounding.
    const uint32_t p = *static_cast<uint32_t *>(back->pixels);
    // Grey survives the trip within a step of the limited-range rounding.
    EXPECT_NEAR((int)(p & 0xFF), 0x80, 2);
    // The conversions return surfaces of their own, so all three are destroyed.
    VYN_DestroySurface(back);
    VYN_DestroySurface(nv);
    VYN_DestroySurface(rgb);
}

TEST(YUVPublic, P010SurfacesAreUnsupported)
{
    // Creation itself fails, with the same text that the size calculation gives for P010 in the
    // layout test.
    EXPECT_EQ(VYN_CreateSurface(4, 4, VYN_PIXELFORMAT_P010), nullptr);
    EXPECT_STREQ(VYN_GetError(), "That operation is not supported");
}

} // namespace

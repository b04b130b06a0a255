// YUV -> RGB against the per-pixel reference over layouts, colour spaces, sizes and padded pitches.
#include <gtest/gtest.h>

#include <algorithm>

#include "VYN_internal.h"
#include "pixels/yuv/yuv_internal.h"
#include "yuv_reference.h"

using namespace yuvref;

namespace {

// Compares the library's YUV to RGB conversion with images built pixel by pixel from the reference
// header. The main test crosses seven 8-bit layouts with ten destinations, five colour spaces and
// six sizes, and P010 has a similar test of its own. The remaining tests pin down single values
// worked out by hand, chroma at odd edges, destinations reached in two steps, and error texts.
// They call the internal conversion function directly, so colour spaces are always given
// explicitly.
const uint32_t kYUV8[] = { VYN_PIXELFORMAT_IYUV, VYN_PIXELFORMAT_YV12, VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_NV21,
                           VYN_PIXELFORMAT_YUY2, VYN_PIXELFORMAT_UYVY, VYN_PIXELFORMAT_YVYU };
const uint32_t kRGB[] = { VYN_PIXELFORMAT_RGB565,   VYN_PIXELFORMAT_RGB24,    VYN_PIXELFORMAT_XRGB8888,
                          VYN_PIXELFORMAT_ARGB8888, VYN_PIXELFORMAT_RGBX8888, VYN_PIXELFORMAT_RGBA8888,
                          VYN_PIXELFORMAT_XBGR8888, VYN_PIXELFORMAT_ABGR8888, VYN_PIXELFORMAT_BGRX8888,
                          VYN_PIXELFORMAT_BGRA8888 };
// pad is the extra length of a row beyond its pixels, applied to source and destination alike.
struct Size {
    int w, h, pad;
};
// Odd widths and heights leave chroma blocks that are only partly covered, and 1 x 1 has nothing
// but such a block.
const Size kSizes[] = { { 1, 1, 0 }, { 2, 2, 0 }, { 5, 3, 0 }, { 7, 5, 3 }, { 16, 9, 5 }, { 3, 8, 1 } };

int YPitch(uint32_t f, const Size &s)
{
    // A packed row holds whole groups of two pixels: width 7 with pad 3 gives 4 * 4 + 3 = 19.
    if (IsPacked(f)) return 4 * ((s.w + 1) / 2) + s.pad;
    // The padding is doubled as well, so the pitch stays even and every row starts on a whole
    // 16-bit sample.
    if (f == VYN_PIXELFORMAT_P010) return 2 * s.w + 2 * s.pad;
    return s.w + s.pad;
}

TEST(YUVToRGB, MatchesReferenceForEveryLayoutPackingAndSpace)
{
    uint32_t seed = 1;
    for (uint32_t sf : kYUV8) {
        for (const Size &sz : kSizes) {
            const Layout L{ sf, sz.w, sz.h, YPitch(sf, sz) };
            std::vector<uint8_t> src(L.Size());
            // A new seed for each layout and size gives each pair its own bytes, and the same
            // source then serves all spaces and destinations.
            Fill(src, seed++);
            for (int type = 0; type < 5; ++type) {
                for (uint32_t df : kRGB) {
                    const int dpitch = sz.w * Bpp(df) + sz.pad;
                    // Both buffers start out equal and the reference writes only pixels, so a
                    // conversion that touches the row padding fails.
                    std::vector<uint8_t> got((size_t)dpitch * sz.h, 0xCD), want(got);
                    for (int y = 0; y < sz.h; ++y) {
                        for (int x = 0; x < sz.w; ++x) {
                            uint8_t r, g, b;
                            DecodePixel(src[L.Y(x, y)], src[L.C(x, y, false)], src[L.C(x, y, true)], kDecode[type],
                                        &r, &g, &b);
                            PackRGB(df, &want[(size_t)y * dpitch + (size_t)x * Bpp(df)], r, g, b);
                        }
                    }
                    ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(sz.w, sz.h, (VYN_PixelFormat)sf, kSpaces[type], 0,
                                                             src.data(), L.pitch, (VYN_PixelFormat)df,
                                                             VYN_COLORSPACE_SRGB, 0, got.data(), dpitch))
                        << VYN_GetError();
                    // Stops at the first mismatch, since later combinations would mostly repeat
                    // it; the message names the combination.
                    ASSERT_EQ(got, want) << VYN_GetPixelFormatName((VYN_PixelFormat)sf) << " -> "
                                         << VYN_GetPixelFormatName((VYN_PixelFormat)df) << " type " << type << " "
                                         << sz.w << "x" << sz.h << " pad " << sz.pad;
                }
            }
        }
    }
}

// Decodes a 2 x 2 image of one colour and returns its pixel, after checking that all four came out
// equal. It uses EXPECT because the ASSERT macros of googletest need a function that returns void.
uint32_t DecodeOneARGB(uint32_t sf, VYN_Colorspace cs, uint8_t Y, uint8_t U, uint8_t V)
{
    // Two pixels fill one four-byte group in a packed layout, and two luma bytes in the others.
    const Layout L{ sf, 2, 2, IsPacked(sf) ? 4 : 2 };
    std::vector<uint8_t> src(L.Size());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Pixels that share a chroma sample write the same value to it again, which does no
            // harm here.
            src[L.Y(x, y)] = Y;
            src[L.C(x, y, false)] = U;
            src[L.C(x, y, true)] = V;
        }
    uint32_t out[4] = {};
    EXPECT_TRUE(VYN_ConvertPixels_YUV_to_RGB(2, 2, (VYN_PixelFormat)sf, cs, 0, src.data(), L.pitch,
                                             VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, 8));
    EXPECT_TRUE(out[0] == out[1] && out[1] == out[2] && out[2] == out[3]);
    return out[0];
}

TEST(YUVToRGB, LimitedRangeBlackAndWhite)
{
    for (uint32_t sf : kYUV8) {
        EXPECT_EQ(DecodeOneARGB(sf, VYN_COLORSPACE_BT601_LIMITED, 16, 128, 128), 0xFF000000u);
        // (235 - 16) * 75 = 16425, and divided by 64 that is 256, so white depends on the clamp to
        // 255.
        EXPECT_EQ(DecodeOneARGB(sf, VYN_COLORSPACE_BT601_LIMITED, 235, 128, 128), 0xFFFFFFFFu);
    }
}

// Extreme legal bytes saturate instead of wrapping around the 512-entry clamp range.
TEST(YUVToRGB, ExtremeInputsSaturate)
{
    for (uint32_t sf : kYUV8) {
        // Red and blue reach 482 and 535 and are clamped. Green is (239 * 75 - 127 * 77) / 64 =
        // 127, which is the 7F in the middle.
        EXPECT_EQ(DecodeOneARGB(sf, VYN_COLORSPACE_BT601_LIMITED, 255, 255, 255), 0xFFFF7FFFu);
        const uint32_t dark = DecodeOneARGB(sf, VYN_COLORSPACE_BT601_FULL, 0, 0, 128);
        // Blue is -128 * 113 / 64 = -226 before clamping; wrapping would give a bright value
        // instead of 0.
        EXPECT_EQ(dark & 0xFF, 0u) << "blue of Y=0, U=0";
        // The mask leaves out green, which is not dark here: the negative chroma factors turn into
        // a positive sum, and green comes to 135.
        EXPECT_EQ(DecodeOneARGB(sf, VYN_COLORSPACE_BT601_LIMITED, 0, 0, 0) & 0x00FF00FFu, 0u);
    }
}

TEST(YUVToRGB, OddNV12EdgesTakeTheirBlockChroma)
{
    const int w = 3, h = 3, pitch = 3;
    const Layout L{ VYN_PIXELFORMAT_NV12, w, h, pitch };
    // All samples start at 128, a neutral grey, so only the pixels of the blocks changed below can
    // differ.
    std::vector<uint8_t> src(L.Size(), 128);
    // Block (1, 1) covers only the corner pixel; block (1, 0) the last column's top two.
    src[L.C(2, 2, false)] = 40;
    src[L.C(2, 2, true)] = 200;
    src[L.C(2, 0, false)] = 220;
    uint32_t out[9];
    ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(w, h, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT601_FULL, 0, src.data(),
                                             pitch, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, w * 4));
    // Pixels (2, 0) and (2, 1) lie in the same chroma block, so equal luma must give equal colour.
    EXPECT_EQ(out[2], out[5]);
    EXPECT_NE(out[2], out[0]);
    EXPECT_NE(out[8], out[6]);
    uint8_t r, g, b;
    // Works out to red 229, green 106 and blue -28, clamped to 0.
    DecodePixel(128, 40, 200, kDecode[0], &r, &g, &b);
    EXPECT_EQ(out[8], 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | b);
}

TEST(YUVToRGB, P010ToXBGR2101010MatchesReference)
{
    for (const Size &sz : kSizes) {
        const Layout L{ VYN_PIXELFORMAT_P010, sz.w, sz.h, YPitch(VYN_PIXELFORMAT_P010, sz) };
        std::vector<uint8_t> src(L.Size());
        Fill(src, 77 + sz.w);
        for (int type = 0; type < 5; ++type) {
            const Decode &k = kDecode[type];
            const int dpitch = sz.w * 4 + sz.pad;
            std::vector<uint8_t> got((size_t)dpitch * sz.h, 0xCD), want(got);
            for (int y = 0; y < sz.h; ++y)
                for (int x = 0; x < sz.w; ++x) {
                    // The sample sits in the upper ten bits, so dividing by 64 drops the six
                    // random bits below it; 512 is the neutral value.
                    const int du = Get16(src, L.C(x, y, false)) / 64 - 512;
                    const int dv = Get16(src, L.C(x, y, true)) / 64 - 512;
                    const int luma = FloorDiv64(Get16(src, L.Y(x, y)) - k.yo) * k.yf;
                    // The factors still carry six fractional bits, but the result is clamped to
                    // ten bits instead of eight.
                    auto c10 = [](int v) { return (uint32_t)std::clamp(FloorDiv64(v), 0, 1023); };
                    // Red goes into the lowest ten bits, then green, then blue, with the two alpha
                    // bits set.
                    const uint32_t p = 3u << 30 | c10(luma + du * k.ub) << 20 | c10(luma + du * k.ug + dv * k.vg) << 10 |
                                       c10(luma + dv * k.vr);
                    std::memcpy(&want[(size_t)y * dpitch + (size_t)x * 4], &p, 4);
                }
            ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(sz.w, sz.h, VYN_PIXELFORMAT_P010, kSpaces[type], 0, src.data(),
                                                     L.pitch, VYN_PIXELFORMAT_XBGR2101010, VYN_COLORSPACE_HDR10, 0,
                                                     got.data(), dpitch))
                << VYN_GetError();
            ASSERT_EQ(got, want) << sz.w << "x" << sz.h << " type " << type;
        }
    }
}

// Destinations without a direct member go through ARGB8888 and the blitter.
TEST(YUVToRGB, IndirectDestinationsGoThroughARGB)
{
    const int w = 5, h = 3;
    const Layout L{ VYN_PIXELFORMAT_NV21, w, h, w };
    std::vector<uint8_t> src(L.Size());
    Fill(src, 9);
    std::vector<uint32_t> argb(w * h), abgr(w * h);
    ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(w, h, VYN_PIXELFORMAT_NV21, VYN_COLORSPACE_BT709_LIMITED, 0, src.data(),
                                             w, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, argb.data(), w * 4));
    std::vector<uint8_t> bgr(w * h * 3);
    ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(w, h, VYN_PIXELFORMAT_NV21, VYN_COLORSPACE_BT709_LIMITED, 0, src.data(),
                                             w, VYN_PIXELFORMAT_BGR24, VYN_COLORSPACE_SRGB, 0, bgr.data(), w * 3))
        << VYN_GetError();
    // The same source was decoded straight to ARGB8888 above, so the blue and red bytes of BGR24
    // must match it exactly.
    for (int i = 0; i < w * h; ++i) {
        EXPECT_EQ(bgr[i * 3 + 0], argb[i] & 0xFF);
        EXPECT_EQ(bgr[i * 3 + 2], (argb[i] >> 16) & 0xFF);
    }
    // P010 to an 8-bit destination goes through XBGR2101010.
    const Layout P{ VYN_PIXELFORMAT_P010, 2, 2, 4 };
    std::vector<uint8_t> p010(P.Size(), 0);
    // Shifting by 6 puts the ten-bit values where P010 keeps them: 65472 for full luma and 32768
    // for neutral chroma.
    const uint16_t white = 1023 << 6, neutral = 512 << 6;
    for (int i = 0; i < 4; ++i) std::memcpy(&p010[P.Y(i % 2, i / 2)], &white, 2);
    // A 2 x 2 image has a single chroma pair, so one write each for U and V covers all four
    // pixels.
    std::memcpy(&p010[P.C(0, 0, false)], &neutral, 2);
    std::memcpy(&p010[P.C(0, 0, true)], &neutral, 2);
    uint32_t out[4] = {};
    ASSERT_TRUE(VYN_ConvertPixels_YUV_to_RGB(2, 2, VYN_PIXELFORMAT_P010, VYN_COLORSPACE_BT2020_FULL, 0, p010.data(), 4,
                                             VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, 8))
        << VYN_GetError();
    // Luma 1023 with neutral chroma stays at 1023, the ten-bit maximum, which has to become 255
    // and not 254 in eight bits.
    for (uint32_t p : out) EXPECT_EQ(p, 0xFFFFFFFFu);
}

TEST(YUVToRGB, Errors)
{
    uint8_t buf[64] = {};
    uint32_t out[4];
    EXPECT_FALSE(VYN_ConvertPixels_YUV_to_RGB(2, 2, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT2020_LIMITED, 0, buf, 2,
                                              VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, 8));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV colorspace");
    // An RGB space given for a YUV source is refused rather than replaced by a default.
    EXPECT_FALSE(VYN_ConvertPixels_YUV_to_RGB(2, 2, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_SRGB, 0, buf, 2,
                                              VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, 8));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV colorspace");
    // An unknown layout fails at once rather than looping through ARGB8888.
    EXPECT_FALSE(VYN_ConvertPixels_YUV_to_RGB(2, 2, VYN_PIXELFORMAT_EXTERNAL_OES, VYN_COLORSPACE_BT601_LIMITED, 0, buf,
                                              2, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, out, 8));
    // The prefix shows that the failure comes from the plane lookup, with the same wording as in
    // the layout test.
    EXPECT_STREQ(VYN_GetError(), "GetYUVPlanes(): Unsupported YUV format: VYN_PIXELFORMAT_EXTERNAL_OES");
}

} // namespace

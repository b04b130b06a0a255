// RGB -> YUV against the per-pixel reference: float rows, truncating rounding, truncated averages.
#include <gtest/gtest.h>

#include <algorithm>

#include "VYN_internal.h"
#include "pixels/yuv/yuv_internal.h"
#include "yuv_reference.h"

using namespace yuvref;

namespace {

// The first four formats share a chroma sample between 2x2 pixels, the last three between two
// pixels of the same row. Expect8 relies on IsPacked to tell the groups apart.
const uint32_t kYUV8[] = { VYN_PIXELFORMAT_IYUV, VYN_PIXELFORMAT_YV12, VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_NV21,
                           VYN_PIXELFORMAT_YUY2, VYN_PIXELFORMAT_UYVY, VYN_PIXELFORMAT_YVYU };
struct Size {
    // pad is the number of unused bytes added to each row, in the source as well as in the
    // destination.
    int w, h, pad;
};
// Odd sizes leave chroma blocks with one column or row, and 1x1 leaves a single pixel. The odd
// pads also put source rows at addresses that are not multiples of 4.
const Size kSizes[] = { { 1, 1, 0 }, { 2, 2, 0 }, { 5, 3, 0 }, { 7, 5, 3 }, { 16, 9, 5 }, { 3, 8, 1 } };

// The fields are plain ints so that they can hold 8-bit or 10-bit channels as well as the sums in
// Average.
struct RGB {
    int r, g, b;
};

// Block average of the pixels (x0..x0+bw-1, y0..y0+bh-1), truncated.
template <class Get>
RGB Average(Get get, int x0, int y0, int bw, int bh)
{
    RGB s{ 0, 0, 0 };
    for (int y = y0; y < y0 + bh; ++y)
        for (int x = x0; x < x0 + bw; ++x) {
            const RGB p = get(x, y);
            s.r += p.r, s.g += p.g, s.b += p.b;
        }
    // Dividing by the real block size matters at the edges, where fewer than four pixels are
    // summed. The division drops the fraction, so a sum of 7 over 4 pixels gives 1.
    const int n = bw * bh;
    return { s.r / n, s.g / n, s.b / n };
}

// The expected destination bytes for 8-bit RGB given per pixel by `get`.
template <class Get>
void Expect8(const Layout &L, const Encode &k, Get get, std::vector<uint8_t> &out)
{
    for (int y = 0; y < L.h; ++y)
        for (int x = 0; x < L.w; ++x) {
            const RGB p = get(x, y);
            out[L.Y(x, y)] = Sat(EncodeDot(k.y, p.r, p.g, p.b) + k.yo);
        }
    const bool packed = IsPacked(L.f);
    // Packed formats store chroma for every row, the others for every second row.
    for (int y = 0; y < L.h; y += packed ? 1 : 2)
        for (int x = 0; x < L.w; x += 2) {
            // At an odd edge the block shrinks to the pixels that exist: for width 5 the block at
            // x = 4 is one pixel wide, so get is never called outside the image.
            const RGB a = Average(get, x, y, std::min(2, L.w - x), packed ? 1 : std::min(2, L.h - y));
            // Chroma is signed around zero, and adding 128 moves it to the middle of the byte
            // range before it is saturated.
            out[L.C(x, y, false)] = Sat(EncodeDot(k.u, a.r, a.g, a.b) + 128);
            out[L.C(x, y, true)] = Sat(EncodeDot(k.v, a.r, a.g, a.b) + 128);
            // An odd last pixel repeats its luma in the pair's second slot.
            if (packed && x + 1 == L.w) out[L.Y(x + 1, y)] = out[L.Y(x, y)];
        }
}

TEST(RGBToYUV, MatchesReferenceForEveryLayoutAndSpace)
{
    // The seed moves on for each format and size, so every case sees other pixels but a failure
    // can be repeated.
    uint32_t seed = 3;
    for (uint32_t df : kYUV8) {
        for (const Size &sz : kSizes) {
            const int spitch = sz.w * 4 + sz.pad;
            std::vector<uint8_t> src((size_t)spitch * sz.h);
            Fill(src, seed++);
            auto get = [&](int x, int y) {
                const uint32_t p = Get32(&src[(size_t)y * spitch + (size_t)x * 4]);
                return RGB{ (int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF) };
            };
            // Packed rows hold 4 bytes per pair of pixels, and an odd width still needs a full
            // last pair: 5 pixels take 3 pairs, or 12 bytes.
            const int dpitch = (IsPacked(df) ? 4 * ((sz.w + 1) / 2) : sz.w) + sz.pad;
            const Layout L{ df, sz.w, sz.h, dpitch };
            // type indexes both kEncode and kSpaces, so the two tables must list the colour spaces
            // in the same order.
            for (int type = 0; type < 5; ++type) {
                // get ignores the top byte, so random alpha in an ARGB8888 source must not change
                // the result.
                for (uint32_t sf : { VYN_PIXELFORMAT_XRGB8888, VYN_PIXELFORMAT_ARGB8888 }) {
                    // Both buffers start with the same filler and are compared whole, so a write
                    // into the row padding fails the test too.
                    std::vector<uint8_t> got(L.Size(), 0xCD), want(got);
                    Expect8(L, kEncode[type], get, want);
                    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(sz.w, sz.h, (VYN_PixelFormat)sf, VYN_COLORSPACE_SRGB, 0,
                                                             src.data(), spitch, (VYN_PixelFormat)df, kSpaces[type],
                                                             0, got.data(), dpitch))
                        << VYN_GetError();
                    ASSERT_EQ(got, want) << VYN_GetPixelFormatName((VYN_PixelFormat)df) << " type " << type << " "
                                         << sz.w << "x" << sz.h << " pad " << sz.pad;
                }
            }
        }
    }
}

TEST(RGBToYUV, OtherSourcesGoThroughXRGB8888)
{
    const int w = 5, h = 3;
    std::vector<uint8_t> abgr(w * h * 4), xrgb(w * h * 4);
    Fill(abgr, 11);
    for (int i = 0; i < w * h; ++i) {
        const uint32_t p = Get32(&abgr[i * 4]);
        // ABGR8888 has red in the low byte, so red and blue trade places while green stays where
        // it is. Both sources then describe the same colours and must give identical output.
        const uint32_t q = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
        std::memcpy(&xrgb[i * 4], &q, 4);
    }
    const Layout L{ VYN_PIXELFORMAT_NV12, w, h, w };
    std::vector<uint8_t> a(L.Size()), b(L.Size());
    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(w, h, VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0, abgr.data(), w * 4,
                                             VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT709_LIMITED, 0, a.data(), w))
        << VYN_GetError();
    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(w, h, VYN_PIXELFORMAT_XRGB8888, VYN_COLORSPACE_SRGB, 0, xrgb.data(), w * 4,
                                             VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT709_LIMITED, 0, b.data(), w));
    EXPECT_EQ(a, b);

    // P010 takes 10-bit sources: others are widened first. Full white stays full white.
    std::vector<uint32_t> white(w * h, 0xFFFFFFFFu);
    const Layout P{ VYN_PIXELFORMAT_P010, w, h, w * 2 };
    std::vector<uint8_t> p010(P.Size(), 0);
    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(w, h, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, white.data(),
                                             w * 4, VYN_PIXELFORMAT_P010, VYN_COLORSPACE_BT2020_FULL, 0, p010.data(),
                                             P.pitch))
        << VYN_GetError();
    // P010 keeps its 10 bits at the top of each 16-bit sample, hence the shift by 6. The last
    // pixel sits in an odd corner, where its chroma block is a single pixel.
    EXPECT_EQ(Get16(p010, P.Y(w - 1, h - 1)), 1023 << 6);
    // White has no colour, so chroma must be at the middle of the scale. The tolerance of 64 is
    // one 10-bit step.
    EXPECT_NEAR(Get16(p010, P.C(w - 1, h - 1, false)), 0x8000, 64);
}

// Negative chroma truncates toward zero (int(x + 0.5)), not floor.
TEST(RGBToYUV, ChromaRoundingTruncatesTowardZero)
{
    // Pure green, full-range BT.601: U = -0.3313*255 + 0.5 = -83.98 -> -83 -> 45.
    const uint32_t px[4] = { 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u };
    // A 2x2 IYUV image is four luma bytes followed by one U and one V, so U is at index 4 and V at
    // index 5.
    uint8_t out[6];
    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(2, 2, VYN_PIXELFORMAT_XRGB8888, VYN_COLORSPACE_SRGB, 0, px, 8,
                                             VYN_PIXELFORMAT_IYUV, VYN_COLORSPACE_BT601_FULL, 0, out, 2));
    EXPECT_EQ(out[0], 150); // 0.587 * 255 + 0.5 = 150.18
    EXPECT_EQ(out[4], 128 - 83);
    EXPECT_EQ(out[5], 128 - 106); // -0.4187 * 255 + 0.5 = -106.27 -> -106
}

struct P010Case {
    int w, h, pad;
};

TEST(RGBToYUV, P010FromXBGR2101010MatchesReference)
{
    for (const P010Case &c : { P010Case{ 1, 1, 0 }, P010Case{ 5, 3, 2 }, P010Case{ 8, 6, 0 }, P010Case{ 3, 7, 5 } }) {
        const int spitch = c.w * 4 + c.pad;
        std::vector<uint8_t> src((size_t)spitch * c.h);
        // The widths differ from case to case, so each case gets its own pixels.
        Fill(src, 21 + c.w);
        auto get = [&](int x, int y) {
            const uint32_t p = Get32(&src[(size_t)y * spitch + (size_t)x * 4]);
            // Red is in the lowest ten bits of this format and blue in bits 20 to 29.
            return RGB{ (int)(p & 0x3FF), (int)(p >> 10 & 0x3FF), (int)(p >> 20 & 0x3FF) };
        };
        // The pad counts bytes in the source but whole 16-bit samples here, which keeps each
        // destination row an even number of bytes.
        const Layout L{ VYN_PIXELFORMAT_P010, c.w, c.h, c.w * 2 + 2 * c.pad };
        for (int type = 0; type < 5; ++type) {
            const Encode &k = kEncode[type];
            std::vector<uint8_t> got(L.Size(), 0xCD), want(got);
            // The offset counts bytes, so the sample is copied in with memcpy and not stored
            // through a 16-bit pointer.
            auto put = [&](size_t at, int v) {
                const uint16_t s = (uint16_t)v;
                std::memcpy(&want[at], &s, 2);
            };
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const RGB p = get(x, y);
                    put(L.Y(x, y), (k.yo + EncodeDot(k.y, p.r, p.g, p.b)) * 64);
                }
            for (int y = 0; y < c.h; y += 2)
                for (int x = 0; x < c.w; x += 2) {
                    const RGB a = Average(get, x, y, std::min(2, c.w - x), std::min(2, c.h - y));
                    // Multiplying by 64 moves the value to the top ten bits, and flipping the
                    // highest bit recentres it: -512 becomes 0, 0 becomes 0x8000 and 511 becomes
                    // 0xFFC0. Without the clamp, 512 would turn into 0.
                    auto chroma = [](int v) { return ((std::clamp(v, -512, 511) * 64) & 0xFFFF) ^ 0x8000; };
                    put(L.C(x, y, false), chroma(EncodeDot(k.u, a.r, a.g, a.b)));
                    put(L.C(x, y, true), chroma(EncodeDot(k.v, a.r, a.g, a.b)));
                }
            ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(c.w, c.h, VYN_PIXELFORMAT_XBGR2101010, VYN_COLORSPACE_HDR10, 0,
                                                     src.data(), spitch, VYN_PIXELFORMAT_P010, kSpaces[type], 0,
                                                     got.data(), L.pitch))
                << VYN_GetError();
            ASSERT_EQ(got, want) << c.w << "x" << c.h << " type " << type;
        }
    }
}

// Full blue reaches chroma 512 before the offset flip; it must stay at the top of the scale.
TEST(RGBToYUV, P010FullBlueChromaDoesNotWrap)
{
    // Sets the ten blue bits and the two alpha bits, leaving red and green at zero.
    const uint32_t blue = 0xC0000000u | 1023u << 20;
    const uint32_t px[4] = { blue, blue, blue, blue };
    uint16_t out[8] = {};
    ASSERT_TRUE(VYN_ConvertPixels_RGB_to_YUV(2, 2, VYN_PIXELFORMAT_XBGR2101010, VYN_COLORSPACE_HDR10, 0, px, 8,
                                             VYN_PIXELFORMAT_P010, VYN_COLORSPACE_BT601_FULL, 0, out, 4));
    // Four luma samples come first, so index 4 is U.
    EXPECT_EQ(out[4], 0xFFC0u); // U: 511 << 6 flipped, not 0
}

TEST(RGBToYUV, Errors)
{
    uint32_t px[4] = {};
    uint8_t out[16];
    // The 8-bit destination is refused for its colour space alone; the format itself is one that
    // the tests above convert to.
    EXPECT_FALSE(VYN_ConvertPixels_RGB_to_YUV(2, 2, VYN_PIXELFORMAT_ARGB8888, VYN_COLORSPACE_SRGB, 0, px, 8,
                                              VYN_PIXELFORMAT_YV12, VYN_COLORSPACE_BT2020_LIMITED, 0, out, 2));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV colorspace");
    EXPECT_FALSE(VYN_ConvertPixels_RGB_to_YUV(2, 2, VYN_PIXELFORMAT_XRGB8888, VYN_COLORSPACE_SRGB, 0, px, 8,
                                              VYN_PIXELFORMAT_EXTERNAL_OES, VYN_COLORSPACE_BT601_LIMITED, 0, out, 2));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV destination format: VYN_PIXELFORMAT_EXTERNAL_OES");
    // The source is not XRGB8888 this time, and the error must still name the destination format
    // that was asked for.
    EXPECT_FALSE(VYN_ConvertPixels_RGB_to_YUV(2, 2, VYN_PIXELFORMAT_ABGR8888, VYN_COLORSPACE_SRGB, 0, px, 8,
                                              VYN_PIXELFORMAT_MJPG, VYN_COLORSPACE_BT601_LIMITED, 0, out, 2));
    EXPECT_STREQ(VYN_GetError(), "Unsupported YUV destination format: VYN_PIXELFORMAT_MJPG");
}

} // namespace

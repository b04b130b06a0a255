// YUV -> YUV: copies, plane rearrangement (also in place), packed reordering, packed <-> 4:2:0.
#include <gtest/gtest.h>

#include "VYN_internal.h"
#include "pixels/yuv/yuv_internal.h"
#include "yuv_reference.h"

using namespace yuvref;

namespace {

// Checks VYN_ConvertPixels_YUV_to_YUV against a plain per-sample model. Layout describes a format,
// size and pitch and turns pixel coordinates into byte offsets, so one set of loops serves both
// planar and packed data. Expected builds the wanted destination bytes from the source, while
// Convert makes the real call with a single colorspace for both sides. The pair test compares
// complete buffers, and the in-place tests aim source and destination at the same memory. The
// remaining tests cover P010 copies and the exact error texts.
const uint32_t kYUV8[] = { VYN_PIXELFORMAT_IYUV, VYN_PIXELFORMAT_YV12, VYN_PIXELFORMAT_NV12, VYN_PIXELFORMAT_NV21,
                           VYN_PIXELFORMAT_YUY2, VYN_PIXELFORMAT_UYVY, VYN_PIXELFORMAT_YVYU };
struct Size {
    int w, h, pad;
};
const Size kSizes[] = { { 1, 1, 0 }, { 2, 2, 0 }, { 5, 3, 0 }, { 7, 5, 3 }, { 16, 9, 5 }, { 3, 8, 1 } };

// Packed formats spend four bytes on two pixels, so an odd width rounds up: w = 5 gives 4 * 3 = 12
// bytes, against 5 for a planar luma row. The padding is added in bytes.
int PitchOf(uint32_t f, const Size &s) { return (IsPacked(f) ? 4 * ((s.w + 1) / 2) : s.w) + s.pad; }

// The destination as the sample semantics say: luma per pixel; chroma per block, averaged
// over the two rows when coming from a packed source.
std::vector<uint8_t> Expected(const Layout &S, const std::vector<uint8_t> &src, const Layout &D)
{
    // The same 0xCD fill goes into the test's output buffer, so bytes that neither side writes
    // compare equal and a stray write into padding shows up.
    std::vector<uint8_t> out(D.Size(), 0xCD);
    const int w = S.w, h = S.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[D.Y(x, y)] = src[S.Y(x, y)];
    if (IsPacked(S.f) && IsPacked(D.f)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                // With w = 5 the last step has x = 4 and also copies the luma slot of x = 5,
                // because packed groups move whole, including the unused half.
                out[D.Y(x + 1, y)] = src[S.Y(x + 1, y)];
                out[D.C(x, y, false)] = src[S.C(x, y, false)];
                out[D.C(x, y, true)] = src[S.C(x, y, true)];
            }
    } else if (IsPacked(D.f)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                // A 4:2:0 source has no luma past the edge, so the last sample is repeated: for w
                // = 5, slot 5 receives the luma of pixel 4.
                out[D.Y(x + 1, y)] = src[S.Y(x + 1 < w ? x + 1 : x, y)];
                out[D.C(x, y, false)] = src[S.C(x, y, false)];
                out[D.C(x, y, true)] = src[S.C(x, y, true)];
            }
    } else {
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
                for (bool v : { false, true }) {
                    int c = src[S.C(x, y, v)];
                    // The average truncates: 10 and 13 give 11. On an odd height the last row
                    // pairs with itself, which leaves its chroma unchanged.
                    if (IsPacked(S.f)) c = (c + src[S.C(x, y + 1 < h ? y + 1 : y, v)]) / 2;
                    out[D.C(x, y, v)] = (uint8_t)c;
                }
    }
    return out;
}

bool Convert(const Layout &S, const void *src, const Layout &D, void *dst,
             VYN_Colorspace cs = VYN_COLORSPACE_BT601_LIMITED)
{
    return VYN_ConvertPixels_YUV_to_YUV(S.w, S.h, (VYN_PixelFormat)S.f, cs, 0, src, S.pitch, (VYN_PixelFormat)D.f, cs,
                                        0, dst, D.pitch);
}

TEST(YUVToYUV, EveryPairMatchesReference)
{
    uint32_t seed = 5;
    for (uint32_t sf : kYUV8)
        for (uint32_t df : kYUV8)
            for (const Size &sz : kSizes) {
                const Layout S{ sf, sz.w, sz.h, PitchOf(sf, sz) };
                // The two extra padding bytes make the pitches differ even when both formats are
                // the same, so a copy that ignored pitch would misplace rows.
                const Layout D{ df, sz.w, sz.h, PitchOf(df, { sz.w, sz.h, sz.pad + 2 }) };
                std::vector<uint8_t> src(S.Size());
                Fill(src, seed++);
                std::vector<uint8_t> got(D.Size(), 0xCD);
                ASSERT_TRUE(Convert(S, src.data(), D, got.data())) << VYN_GetError();
                ASSERT_EQ(got, Expected(S, src, D)) << VYN_GetPixelFormatName((VYN_PixelFormat)sf) << " -> "
                                                    << VYN_GetPixelFormatName((VYN_PixelFormat)df) << " " << sz.w
                                                    << "x" << sz.h;
            }
}

TEST(YUVToYUV, InPlaceBetween420LayoutsMatchesOutOfPlace)
{
    const uint32_t planar[] = { VYN_PIXELFORMAT_IYUV, VYN_PIXELFORMAT_YV12, VYN_PIXELFORMAT_NV12,
                                VYN_PIXELFORMAT_NV21 };
    uint32_t seed = 50;
    for (uint32_t sf : planar)
        for (uint32_t df : planar)
            for (const Size &sz : kSizes) {
                // One buffer is sized by S and later read through D, so both layouts must use the
                // same pitch and need the same number of bytes.
                const Layout S{ sf, sz.w, sz.h, sz.w + sz.pad }, D{ df, sz.w, sz.h, sz.w + sz.pad };
                std::vector<uint8_t> buf(S.Size());
                Fill(buf, seed++);
                std::vector<uint8_t> want(D.Size(), 0xCD);
                // The out-of-place result has to come first, since the in-place call overwrites
                // its own source.
                ASSERT_TRUE(Convert(S, buf.data(), D, want.data()));
                ASSERT_TRUE(Convert(S, buf.data(), D, buf.data())) << VYN_GetError();
                // Padding bytes differ (the in-place buffer keeps its own); compare the samples.
                for (int y = 0; y < sz.h; ++y)
                    for (int x = 0; x < sz.w; ++x) {
                        ASSERT_EQ(buf[D.Y(x, y)], want[D.Y(x, y)]);
                        ASSERT_EQ(buf[D.C(x, y, false)], want[D.C(x, y, false)]);
                        ASSERT_EQ(buf[D.C(x, y, true)], want[D.C(x, y, true)]);
                    }
            }
}

TEST(YUVToYUV, InPlacePackedReorder)
{
    // A pitch of 12 is exactly 4 * ((5 + 1) / 2), so rows have no padding and whole buffers can be
    // compared.
    const Layout S{ VYN_PIXELFORMAT_YUY2, 5, 3, 12 }, D{ VYN_PIXELFORMAT_UYVY, 5, 3, 12 };
    std::vector<uint8_t> buf(S.Size());
    Fill(buf, 8);
    // Computed before the conversion, while buf still holds the source.
    const std::vector<uint8_t> want = Expected(S, buf, D);
    ASSERT_TRUE(Convert(S, buf.data(), D, buf.data()));
    EXPECT_EQ(buf, want);
}

TEST(YUVToYUV, P010CopiesItsPlanes)
{
    // Samples take two bytes: five luma samples need 10 bytes, three chroma pairs need 12. The
    // wider destination pitch forces a row-by-row copy.
    const Layout S{ VYN_PIXELFORMAT_P010, 5, 3, 12 }, D{ VYN_PIXELFORMAT_P010, 5, 3, 16 };
    std::vector<uint8_t> src(S.Size()), got(D.Size(), 0xCD);
    Fill(src, 4);
    ASSERT_TRUE(Convert(S, src.data(), D, got.data(), VYN_COLORSPACE_HDR10));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(Get16(got, D.Y(x, y)), Get16(src, S.Y(x, y)));
            EXPECT_EQ(Get16(got, D.C(x, y, false)), Get16(src, S.C(x, y, false)));
            EXPECT_EQ(Get16(got, D.C(x, y, true)), Get16(src, S.C(x, y, true)));
        }
}

TEST(YUVToYUV, Errors)
{
    std::vector<uint8_t> a(256), b(256);
    const Layout nv12{ VYN_PIXELFORMAT_NV12, 4, 4, 4 }, yuy2{ VYN_PIXELFORMAT_YUY2, 4, 4, 8 };
    const Layout p010{ VYN_PIXELFORMAT_P010, 4, 4, 8 };
    // Called directly because Convert cannot pass two different colorspaces.
    EXPECT_FALSE(VYN_ConvertPixels_YUV_to_YUV(4, 4, VYN_PIXELFORMAT_NV12, VYN_COLORSPACE_BT601_LIMITED, 0, a.data(), 4,
                                              VYN_PIXELFORMAT_NV21, VYN_COLORSPACE_BT709_LIMITED, 0, b.data(), 4));
    EXPECT_STREQ(VYN_GetError(), "VYN_ConvertPixels_YUV_to_YUV: colorspace conversion not supported");
    EXPECT_FALSE(Convert(yuy2, a.data(), nv12, a.data()));
    EXPECT_STREQ(VYN_GetError(), "Can't change YUV plane types in-place");
    EXPECT_FALSE(Convert(nv12, a.data(), yuy2, a.data()));
    EXPECT_STREQ(VYN_GetError(), "Can't change YUV plane types in-place");
    // Sharing a buffer is accepted here, so the two refusals above come from switching between
    // packed and planar.
    EXPECT_TRUE(Convert(nv12, a.data(), Layout{ VYN_PIXELFORMAT_NV21, 4, 4, 4 }, a.data()));
    EXPECT_FALSE(Convert(p010, a.data(), nv12, b.data()));
    EXPECT_STREQ(VYN_GetError(),
                 "VYN_ConvertPixels_YUV_to_YUV: Unsupported YUV conversion: VYN_PIXELFORMAT_P010 -> VYN_PIXELFORMAT_NV12");
    // Equal formats take the copy path, hence the different function name in the message.
    EXPECT_FALSE(VYN_ConvertPixels_YUV_to_YUV(4, 4, VYN_PIXELFORMAT_EXTERNAL_OES, VYN_COLORSPACE_BT601_LIMITED, 0,
                                              a.data(), 4, VYN_PIXELFORMAT_EXTERNAL_OES, VYN_COLORSPACE_BT601_LIMITED,
                                              0, b.data(), 4));
    EXPECT_STREQ(VYN_GetError(),
                 "VYN_ConvertPixels_YUV_to_YUV_Copy: Unsupported YUV format: VYN_PIXELFORMAT_EXTERNAL_OES");
}

} // namespace

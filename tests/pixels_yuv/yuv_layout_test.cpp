// Buffer sizes, plane layouts and conversion types of the YUV layouts.
#include <gtest/gtest.h>

#include <climits>

#include "VYN_internal.h"
#include "pixels/yuv/yuv_internal.h"

namespace {

// Checks three queries of the YUV code without converting a pixel: the buffer size and pitch of a
// layout, the plane pointers inside a buffer, and the number that stands for a colour space. The
// size test runs a table in which a row holds either the expected numbers or the exact error text.
// The other two tests call the internal functions directly and compare offsets and type numbers.
struct SizeCase {
    uint32_t f;
    int w, h;
    bool ok;
    size_t size, pitch;
    const char *error;
};

TEST(YUVLayout, SizesAndOverflowMessages)
{
    // The limit is INT_MAX, not the range of size_t. 46340 x 46340 gives a Y plane of 2147395600,
    // which still fits, and adding 23170 * 23170 for U does not. With 2 x 800000000, Y + U is
    // 2000000000 and only V goes over.
    const SizeCase cases[] = {
        { VYN_PIXELFORMAT_IYUV, 5, 3, true, 15 + 2 * 3 * 2, 5, nullptr },
        { VYN_PIXELFORMAT_NV21, 4, 4, true, 16 + 2 * 4, 4, nullptr },
        { VYN_PIXELFORMAT_YUY2, 5, 3, true, 12 * 3, 12, nullptr },
        { VYN_PIXELFORMAT_UYVY, 0, 0, true, 0, 0, nullptr },
        { VYN_PIXELFORMAT_YV12, INT_MAX, 1, false, 0, 0, "width + 1 would overflow" },
        { VYN_PIXELFORMAT_NV12, 1, INT_MAX, false, 0, 0, "height + 1 would overflow" },
        { VYN_PIXELFORMAT_NV12, 65536, 65536, false, 0, 0, "width * height would overflow" },
        { VYN_PIXELFORMAT_IYUV, 46340, 46340, false, 0, 0, "Y + U would overflow" },
        { VYN_PIXELFORMAT_IYUV, 2, 800000000, false, 0, 0, "Y + U + V would overflow" },
        { VYN_PIXELFORMAT_YVYU, INT_MAX, 1, false, 0, 0, "width + 1 would overflow" },
        { VYN_PIXELFORMAT_YUY2, INT_MAX - 1, 1, false, 0, 0, "width * 4 would overflow" },
        { VYN_PIXELFORMAT_YUY2, 2000, 1000000, false, 0, 0, "plane * 4 would overflow" },
        { VYN_PIXELFORMAT_P010, 4, 4, false, 0, 0, "That operation is not supported" },
    };
    for (const SizeCase &c : cases) {
        // Starting at 99 makes the 0 x 0 row meaningful: the call has to write the zeros itself.
        size_t size = 99, pitch = 99;
        EXPECT_EQ(VYN_CalculateYUVSize(c.f, c.w, c.h, &size, &pitch), c.ok) << c.w << "x" << c.h;
        if (c.ok) {
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(pitch, c.pitch);
        } else {
            EXPECT_STREQ(VYN_GetError(), c.error) << c.w << "x" << c.h;
        }
    }
}

TEST(YUVLayout, PlanesFollowTheYPitch)
{
    // Only addresses are compared, so the contents of buf play no part.
    alignas(4) static uint8_t buf[1024];
    const uint8_t *y, *u, *v;
    int ys, uvs;
    // Y pitch 9 (padded, odd): chroma pitch (9 + 1) / 2 = 5, from the pitch, not the width.
    ASSERT_TRUE(VYN_GetYUVPlanes(6, 3, VYN_PIXELFORMAT_IYUV, buf, 9, &y, &u, &v, &ys, &uvs));
    EXPECT_EQ(y, buf);
    EXPECT_EQ(ys, 9);
    EXPECT_EQ(uvs, 5);
    EXPECT_EQ(u, buf + 27);
    EXPECT_EQ(v, buf + 27 + 10);
    ASSERT_TRUE(VYN_GetYUVPlanes(6, 3, VYN_PIXELFORMAT_YV12, buf, 9, &y, &u, &v, &ys, &uvs));
    EXPECT_EQ(v, buf + 27);
    EXPECT_EQ(u, buf + 37);
    ASSERT_TRUE(VYN_GetYUVPlanes(6, 3, VYN_PIXELFORMAT_NV21, buf, 9, &y, &u, &v, &ys, &uvs));
    EXPECT_EQ(uvs, 10);
    EXPECT_EQ(v, buf + 27);
    EXPECT_EQ(u, buf + 28);
    ASSERT_TRUE(VYN_GetYUVPlanes(5, 3, VYN_PIXELFORMAT_P010, buf, 10, &y, &u, &v, &ys, &uvs));
    // Three chroma pairs of two 16-bit samples need 12 bytes, more than the Y pitch of 10, so the
    // larger value wins. With a Y pitch of 16 below, the pitch wins instead.
    EXPECT_EQ(uvs, 12); // 4 * 3 > 10
    EXPECT_EQ(u, buf + 30);
    EXPECT_EQ(v, buf + 32);
    ASSERT_TRUE(VYN_GetYUVPlanes(5, 3, VYN_PIXELFORMAT_P010, buf, 16, &y, &u, &v, &ys, &uvs));
    EXPECT_EQ(uvs, 16);
    ASSERT_TRUE(VYN_GetYUVPlanes(5, 3, VYN_PIXELFORMAT_UYVY, buf, 12, &y, &u, &v, &ys, &uvs));
    EXPECT_EQ(y, buf + 1);
    EXPECT_EQ(u, buf);
    EXPECT_EQ(v, buf + 2);
    EXPECT_FALSE(VYN_GetYUVPlanes(5, 3, VYN_PIXELFORMAT_ARGB8888, buf, 20, &y, &u, &v, &ys, &uvs));
    EXPECT_STREQ(VYN_GetError(), "GetYUVPlanes(): Unsupported YUV format: VYN_PIXELFORMAT_ARGB8888");
}

TEST(YUVLayout, ConversionTypes)
{
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_BT601_FULL), 0);
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_JPEG), 0);
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_BT601_LIMITED), 1);
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_BT709_FULL), 2);
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_BT709_LIMITED), 3);
    EXPECT_EQ(VYN_GetYUVConversionType(VYN_COLORSPACE_BT2020_FULL), 4);
    // BT.2020 has a type only in full range; its limited form is refused like the spaces that are
    // not YUV.
    for (VYN_Colorspace cs : { VYN_COLORSPACE_BT2020_LIMITED, VYN_COLORSPACE_SRGB, VYN_COLORSPACE_HDR10 }) {
        EXPECT_EQ(VYN_GetYUVConversionType(cs), -1);
        EXPECT_STREQ(VYN_GetError(), "Unsupported YUV colorspace");
    }
}

} // namespace

// Masks for a format and the format for masks, including the special cases.
#include <gtest/gtest.h>

#include "VYN.h"

namespace {

// Checks mask translation in both directions. VYN_GetMasksForPixelFormat turns a format code into
// a bit depth and four channel masks, and VYN_GetPixelFormatForMasks picks a format from such
// values. The first direction is tried with named codes and with codes built by
// VYN_DEFINEPIXELFORMAT, on success and on failure. The second is covered by one table that a
// single loop walks.
TEST(MasksForFormat, Xrgb8888ReportsStorageBits)
{
    int bpp = 0;
    uint32_t R, G, B, A;
    ASSERT_TRUE(VYN_GetMasksForPixelFormat(VYN_PIXELFORMAT_XRGB8888, &bpp, &R, &G, &B, &A));
    // Storage bits include the unused X byte, so 32 is expected although the masks below cover
    // only 24 bits.
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(R, 0xFF0000u);
    EXPECT_EQ(G, 0xFF00u);
    EXPECT_EQ(B, 0xFFu);
    EXPECT_EQ(A, 0u);
}

TEST(MasksForFormat, FourccFormats)
{
    int bpp = -1;
    // The nonzero start values prove that the call writes the zeros itself; untouched outputs
    // would make the OR below nonzero.
    uint32_t R = 1, G = 1, B = 1, A = 1;
    ASSERT_TRUE(VYN_GetMasksForPixelFormat(VYN_PIXELFORMAT_YUY2, &bpp, &R, &G, &B, &A));
    EXPECT_EQ(bpp, 32);
    EXPECT_EQ(R | G | B | A, 0u);
    ASSERT_TRUE(VYN_GetMasksForPixelFormat(VYN_PIXELFORMAT_NV12, &bpp, &R, &G, &B, &A));
    EXPECT_EQ(bpp, 0);
}

TEST(MasksForFormat, NullOutputsAreAllowed)
{
    EXPECT_TRUE(VYN_GetMasksForPixelFormat(VYN_PIXELFORMAT_ARGB8888, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST(MasksForFormat, UndescribableCodesFailAndZeroOutputs)
{
    // Order 9 and layouts 0 and 9 must be refused. The last three codes pair a channel order with
    // the wrong byte count: four-letter RGBA with 3 bytes, then three-letter RGB with 4 and with
    // 2.
    const uint32_t bad[] = {
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED32, 9, VYN_PACKEDLAYOUT_8888, 32, 4),
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED16, VYN_PACKEDORDER_ARGB, 0, 16, 2),
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED16, VYN_PACKEDORDER_ARGB, 9, 16, 2),
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_ARRAYU8, VYN_ARRAYORDER_RGBA, 0, 24, 3),
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_ARRAYU8, VYN_ARRAYORDER_RGB, 0, 32, 4),
        VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_ARRAYU8, VYN_ARRAYORDER_RGB, 0, 16, 2),
    };
    for (uint32_t code : bad) {
        SCOPED_TRACE(code);
        int bpp = -1;
        uint32_t R = 1, G = 1, B = 1, A = 1;
        VYN_ClearError();
        EXPECT_FALSE(VYN_GetMasksForPixelFormat(static_cast<VYN_PixelFormat>(code), &bpp, &R, &G, &B, &A));
        EXPECT_STREQ(VYN_GetError(), "Unknown pixel format");
        EXPECT_EQ(R | G | B | A, 0u);
        // A failed call still has to write bpp. Only the change from -1 is checked, so the value
        // itself is left open.
        EXPECT_NE(bpp, -1);
    }
}

TEST(MasksForFormat, ByteArrayOrders)
{
    // The first letter of the order is the first byte in memory, and the expected masks put that
    // byte in the low bits, as a little-endian 32-bit load does. For ARGB this gives A = 0xFF and
    // R = 0xFF00.
    struct Row {
        uint32_t order;
        uint32_t R, G, B, A;
    } rows[] = {
        { VYN_ARRAYORDER_RGBA, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 },
        { VYN_ARRAYORDER_ARGB, 0xFF00, 0xFF0000, 0xFF000000, 0xFF },
        { VYN_ARRAYORDER_BGRA, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 },
        { VYN_ARRAYORDER_ABGR, 0xFF000000, 0xFF0000, 0xFF00, 0xFF },
    };
    for (const Row &r : rows) {
        const auto f = static_cast<VYN_PixelFormat>(VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_ARRAYU8, r.order, 0, 32, 4));
        int bpp;
        uint32_t R, G, B, A;
        ASSERT_TRUE(VYN_GetMasksForPixelFormat(f, &bpp, &R, &G, &B, &A));
        EXPECT_EQ(bpp, 32);
        EXPECT_EQ(R, r.R);
        EXPECT_EQ(G, r.G);
        EXPECT_EQ(B, r.B);
        EXPECT_EQ(A, r.A);
    }
}

TEST(MasksForFormat, ThreeFieldLayoutDropsTheFirstLetter)
{
    // RGB332 is order XRGB: R is the 3rd field, B the 1st.
    int bpp;
    uint32_t R, G, B, A;
    // BGR565 has blue on top: 0xF800 is bits 11 to 15 and 0x1F is bits 0 to 4. The dropped letter
    // must come back as a zero alpha mask.
    ASSERT_TRUE(VYN_GetMasksForPixelFormat(VYN_PIXELFORMAT_BGR565, &bpp, &R, &G, &B, &A));
    EXPECT_EQ(B, 0xF800u);
    EXPECT_EQ(R, 0x1Fu);
    EXPECT_EQ(A, 0u);
}

struct ForMasksRow {
    int bpp;
    uint32_t R, G, B, A;
    VYN_PixelFormat expected;
};

TEST(FormatForMasks, Table)
{
    // A zero red mask asks for the default of a depth that has one, so 12 bpp with 0, 5, 5, 5
    // still gives XRGB4444. Masks without a match give UNKNOWN at 12, 16 and 32 bpp, but INDEX8 at
    // 8 bpp. At 24 bpp a red mask of 0xFF0000 is enough for BGR24, even with green and blue at
    // zero. The split 0x3F, 0x7C0, 0xF800 counts as RGB565 at both 15 and 16 bpp.
    const ForMasksRow rows[] = {
        { 1, 0, 0, 0, 0, VYN_PIXELFORMAT_INDEX1MSB },
        { 2, 0, 0, 0, 0, VYN_PIXELFORMAT_INDEX2MSB },
        { 4, 0, 0, 0, 0, VYN_PIXELFORMAT_INDEX4MSB },
        { 8, 0, 0, 0, 0, VYN_PIXELFORMAT_INDEX8 },
        { 8, 0xE0, 0x1C, 0x03, 0, VYN_PIXELFORMAT_RGB332 },
        { 8, 0xE0, 0x1C, 0x03, 1, VYN_PIXELFORMAT_INDEX8 },
        { 12, 0, 5, 5, 5, VYN_PIXELFORMAT_XRGB4444 },
        { 12, 0xF00, 0xF0, 0xF, 0, VYN_PIXELFORMAT_XRGB4444 },
        { 12, 0xF, 0xF0, 0xF00, 0, VYN_PIXELFORMAT_XBGR4444 },
        { 12, 0xF, 0xF0, 0xF00, 0xF000, VYN_PIXELFORMAT_UNKNOWN },
        { 15, 0, 0, 0, 0, VYN_PIXELFORMAT_XRGB1555 },
        { 16, 0, 0, 0, 0, VYN_PIXELFORMAT_RGB565 },
        { 15, 0x1F, 0x3E0, 0x7C00, 0, VYN_PIXELFORMAT_XBGR1555 },
        { 16, 0x7C00, 0x3E0, 0x1F, 0, VYN_PIXELFORMAT_XRGB1555 },
        { 16, 0xF00, 0xF0, 0xF, 0xF000, VYN_PIXELFORMAT_ARGB4444 },
        { 16, 0xF000, 0xF00, 0xF0, 0xF, VYN_PIXELFORMAT_RGBA4444 },
        { 16, 0xF, 0xF0, 0xF00, 0xF000, VYN_PIXELFORMAT_ABGR4444 },
        { 16, 0xF0, 0xF00, 0xF000, 0xF, VYN_PIXELFORMAT_BGRA4444 },
        { 16, 0x7C00, 0x3E0, 0x1F, 0x8000, VYN_PIXELFORMAT_ARGB1555 },
        { 16, 0xF800, 0x7C0, 0x3E, 0x1, VYN_PIXELFORMAT_RGBA5551 },
        { 16, 0x1F, 0x3E0, 0x7C00, 0x8000, VYN_PIXELFORMAT_ABGR1555 },
        { 16, 0x3E, 0x7C0, 0xF800, 0x1, VYN_PIXELFORMAT_BGRA5551 },
        { 16, 0xF800, 0x7E0, 0x1F, 0, VYN_PIXELFORMAT_RGB565 },
        { 16, 0x1F, 0x7E0, 0xF800, 0, VYN_PIXELFORMAT_BGR565 },
        { 16, 0x3F, 0x7C0, 0xF800, 0, VYN_PIXELFORMAT_RGB565 },
        { 15, 0x3F, 0x7C0, 0xF800, 0, VYN_PIXELFORMAT_RGB565 },
        { 16, 0x1F, 0x7E0, 0xF800, 1, VYN_PIXELFORMAT_UNKNOWN },
        { 24, 0, 0, 0, 0, VYN_PIXELFORMAT_BGR24 },
        { 24, 0xFF0000, 0, 0, 0, VYN_PIXELFORMAT_BGR24 },
        { 24, 0xFF, 0xFF00, 0xFF0000, 0, VYN_PIXELFORMAT_RGB24 },
        { 24, 0xFF00, 0, 0, 0, VYN_PIXELFORMAT_UNKNOWN },
        { 30, 0x3FF00000, 0xFFC00, 0x3FF, 0, VYN_PIXELFORMAT_XRGB2101010 },
        { 30, 0x3FF, 0xFFC00, 0x3FF00000, 0, VYN_PIXELFORMAT_XBGR2101010 },
        { 30, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, VYN_PIXELFORMAT_UNKNOWN },
        { 32, 0, 0, 0, 0, VYN_PIXELFORMAT_XRGB8888 },
        { 32, 0xFF0000, 0xFF00, 0xFF, 0, VYN_PIXELFORMAT_XRGB8888 },
        { 32, 0xFF000000, 0xFF0000, 0xFF00, 0, VYN_PIXELFORMAT_RGBX8888 },
        { 32, 0xFF, 0xFF00, 0xFF0000, 0, VYN_PIXELFORMAT_XBGR8888 },
        { 32, 0xFF00, 0xFF0000, 0xFF000000, 0, VYN_PIXELFORMAT_BGRX8888 },
        { 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, VYN_PIXELFORMAT_ARGB8888 },
        { 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, VYN_PIXELFORMAT_RGBA8888 },
        { 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, VYN_PIXELFORMAT_ABGR8888 },
        { 32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, VYN_PIXELFORMAT_BGRA8888 },
        { 32, 0xFF0000, 0xFF00, 0xFF, 0xFF, VYN_PIXELFORMAT_UNKNOWN },
        { 32, 0x3FF00000, 0xFFC00, 0x3FF, 0, VYN_PIXELFORMAT_XRGB2101010 },
        { 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, VYN_PIXELFORMAT_ARGB2101010 },
        { 32, 0x3FF, 0xFFC00, 0x3FF00000, 0, VYN_PIXELFORMAT_XBGR2101010 },
        { 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, VYN_PIXELFORMAT_ABGR2101010 },
        { 0, 0, 0, 0, 0, VYN_PIXELFORMAT_UNKNOWN },
        { 3, 0, 0, 0, 0, VYN_PIXELFORMAT_UNKNOWN },
        { 48, 0, 0, 0, 0, VYN_PIXELFORMAT_UNKNOWN },
        { -1, 0, 0, 0, 0, VYN_PIXELFORMAT_UNKNOWN },
    };
    for (const ForMasksRow &r : rows) {
        // EXPECT lets the loop reach the remaining rows after a mismatch, and the streamed values
        // tell which row failed.
        EXPECT_EQ(VYN_GetPixelFormatForMasks(r.bpp, r.R, r.G, r.B, r.A), r.expected)
            << "bpp " << r.bpp << std::hex << " R " << r.R << " G " << r.G << " B " << r.B << " A " << r.A;
    }
}

} // namespace

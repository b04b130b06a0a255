// Colour-space codes, transfer functions and primaries conversion matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "VYN_internal.h"
#include "pixels/format/colorspace_internal.h"

namespace {

// Reads fields out of finished codes, builds codes from fields, then compares with literal
// numbers, so the macros are checked in both directions.
TEST(ColorspaceCodes, FieldsDecode)
{
    EXPECT_EQ(VYN_COLORSPACETYPE(VYN_COLORSPACE_SRGB), VYN_COLOR_TYPE_RGB);
    EXPECT_EQ(VYN_COLORSPACERANGE(VYN_COLORSPACE_SRGB), VYN_COLOR_RANGE_FULL);
    EXPECT_EQ(VYN_COLORSPACEPRIMARIES(VYN_COLORSPACE_SRGB), VYN_COLOR_PRIMARIES_BT709);
    EXPECT_EQ(VYN_COLORSPACETRANSFER(VYN_COLORSPACE_SRGB), VYN_TRANSFER_CHARACTERISTICS_SRGB);
    EXPECT_EQ(VYN_COLORSPACETRANSFER(VYN_COLORSPACE_SRGB_LINEAR), VYN_TRANSFER_CHARACTERISTICS_LINEAR);
    EXPECT_EQ(VYN_COLORSPACEPRIMARIES(VYN_COLORSPACE_HDR10), VYN_COLOR_PRIMARIES_BT2020);
    EXPECT_EQ(VYN_COLORSPACETRANSFER(VYN_COLORSPACE_HDR10), VYN_TRANSFER_CHARACTERISTICS_PQ);
    EXPECT_EQ(VYN_COLORSPACETYPE(VYN_COLORSPACE_BT601_LIMITED), VYN_COLOR_TYPE_YCBCR);
    EXPECT_EQ(VYN_COLORSPACERANGE(VYN_COLORSPACE_BT601_LIMITED), VYN_COLOR_RANGE_LIMITED);
    EXPECT_EQ(VYN_COLORSPACECHROMA(VYN_COLORSPACE_BT601_LIMITED), VYN_CHROMA_LOCATION_LEFT);
    EXPECT_EQ(VYN_COLORSPACEMATRIX(VYN_COLORSPACE_BT601_LIMITED), VYN_MATRIX_COEFFICIENTS_BT601);
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_SRGB),
              VYN_DEFINE_COLORSPACE(VYN_COLOR_TYPE_RGB, VYN_COLOR_RANGE_FULL, VYN_COLOR_PRIMARIES_BT709,
                                    VYN_TRANSFER_CHARACTERISTICS_SRGB, VYN_MATRIX_COEFFICIENTS_IDENTITY,
                                    VYN_CHROMA_LOCATION_NONE));
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_BT601_LIMITED),
              VYN_DEFINE_COLORSPACE(VYN_COLOR_TYPE_YCBCR, VYN_COLOR_RANGE_LIMITED, VYN_COLOR_PRIMARIES_BT601,
                                    VYN_TRANSFER_CHARACTERISTICS_BT601, VYN_MATRIX_COEFFICIENTS_BT601,
                                    VYN_CHROMA_LOCATION_LEFT));
    // The fixed numbers catch a changed field position or enum value, which the checks above could
    // miss if packing and unpacking moved together.
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_SRGB), 0x120005A0u);
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_SRGB_LINEAR), 0x12000500u);
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_HDR10), 0x12002600u);
    EXPECT_EQ(uint32_t(VYN_COLORSPACE_BT601_LIMITED), 0x211018C6u);
}

TEST(TransferSRGB, KnownValuesAndRoundTrip)
{
    EXPECT_FLOAT_EQ(VYN_sRGBtoLinear(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(VYN_sRGBtoLinear(1.0f), 1.0f);
    EXPECT_NEAR(VYN_sRGBtoLinear(0.5f), 0.214041f, 1e-5);
    // 0.04045 / 12.92 is about 0.0031308, so this and the next check hold both directions to the
    // same join between the linear and the power segment.
    EXPECT_NEAR(VYN_sRGBtoLinear(0.04045f), 0.04045f / 12.92f, 1e-7);  // linear segment edge
    EXPECT_NEAR(VYN_sRGBfromLinear(0.0031308f), 0.04045f, 1e-5);
    EXPECT_NEAR(VYN_sRGBfromLinear(0.214041f), 0.5f, 1e-5);
    // Steps through the 8-bit codes: 0 to 10 lie on the linear segment, since 10 / 255 is about
    // 0.0392, and the rest on the power curve.
    for (int i = 0; i <= 255; ++i) {
        const float v = i / 255.0f;
        EXPECT_NEAR(VYN_sRGBfromLinear(VYN_sRGBtoLinear(v)), v, 1e-5) << i;
    }
}

TEST(TransferPQ, KnownValuesClampAndRoundTrip)
{
    EXPECT_NEAR(VYN_PQfromNits(10000.0f), 1.0f, 1e-6);
    // The curve is steep at the top, so a tiny error in the code grows into a much larger one in
    // nits; hence the wider tolerance than when encoding.
    EXPECT_NEAR(VYN_PQtoNits(1.0f), 10000.0f, 0.05f);
    EXPECT_NEAR(VYN_PQfromNits(100.0f), 0.508078f, 1e-4);
    EXPECT_NEAR(VYN_PQfromNits(1000.0f), 0.751827f, 1e-4);
    EXPECT_NEAR(VYN_PQtoNits(0.0f), 0.0f, 1e-6);
    // The encoding direction clamps to [0, 10000] nits.
    EXPECT_FLOAT_EQ(VYN_PQfromNits(20000.0f), VYN_PQfromNits(10000.0f));
    EXPECT_FLOAT_EQ(VYN_PQfromNits(-5.0f), VYN_PQfromNits(0.0f));
    // Out-of-range codes stay finite.
    EXPECT_TRUE(std::isfinite(VYN_PQtoNits(1.5f)));
    // A negative number raised to a fractional power gives NaN, so the decoder has to deal with
    // the sign first.
    EXPECT_TRUE(std::isfinite(VYN_PQtoNits(-0.5f)));
    // The tolerance is relative, 0.1%: 0.0001 nits at 0.1 and 4 nits at 4000.
    for (float nits : { 0.1f, 1.0f, 80.0f, 203.0f, 400.0f, 4000.0f }) {
        EXPECT_NEAR(VYN_PQtoNits(VYN_PQfromNits(nits)), nits, nits * 1e-3f) << nits;
    }
}

TEST(PrimariesMatrices, WhichPairsExist)
{
    // Pairs are directional: 12 to 1 has a matrix but 1 to 12 has none. Equal primaries such as 1
    // to 1 also give null, so null means either nothing to convert or an unsupported pair.
    struct Case {
        int src, dst;
        bool exists;
    } cases[] = {
        { 9, 1, true },  { 6, 1, true },  { 12, 1, true }, { 5, 1, false }, { 4, 1, false }, { 1, 1, false },
        { 1, 9, true },  { 4, 9, true },  { 12, 9, true }, { 2, 9, false }, { 22, 9, false }, { 9, 9, false },
        { 1, 6, true },  { 9, 6, true },  { 1, 7, true },  { 9, 7, true },  { 12, 6, false }, { 5, 7, false },
        { 1, 5, false }, { 1, 12, false }, { 0, 1, false }, { 31, 1, false },
    };
    for (const Case &c : cases) {
        const float *m = VYN_GetColorPrimariesConversionMatrix(static_cast<VYN_ColorPrimaries>(c.src),
                                                               static_cast<VYN_ColorPrimaries>(c.dst));
        EXPECT_EQ(m != nullptr, c.exists) << c.src << " -> " << c.dst;
    }
}

TEST(PrimariesMatrices, Bt709AndBt2020)
{
    const float *to2020 = VYN_GetColorPrimariesConversionMatrix(VYN_COLOR_PRIMARIES_BT709, VYN_COLOR_PRIMARIES_BT2020);
    const float *to709 = VYN_GetColorPrimariesConversionMatrix(VYN_COLOR_PRIMARIES_BT2020, VYN_COLOR_PRIMARIES_BT709);
    ASSERT_NE(to2020, nullptr);
    ASSERT_NE(to709, nullptr);
    // Row by row, rounded to four digits, which is why the tolerance is 2e-4. The first row adds
    // up to 0.6274 + 0.3293 + 0.0433 = 1.
    const float expected2020[9] = { 0.6274f, 0.3293f, 0.0433f, 0.0691f, 0.9195f, 0.0114f, 0.0164f, 0.0880f, 0.8956f };
    const float expected709[9] = { 1.6605f, -0.5876f, -0.0728f, -0.1246f, 1.1329f, -0.0083f, -0.0182f, -0.1006f,
                                   1.1187f };
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(to2020[i], expected2020[i], 2e-4) << i;
        EXPECT_NEAR(to709[i], expected709[i], 2e-4) << i;
    }
    float r = 0.2f, g = 0.5f, b = 0.9f;
    // Converts in place, so the second call starts from the first one's output; red goes from 0.2
    // to about 0.329 and back. Returning within 1e-5 needs matrices that are inverses to more
    // digits than the tables above show.
    VYN_ConvertColorPrimaries(&r, &g, &b, to2020);
    VYN_ConvertColorPrimaries(&r, &g, &b, to709);
    EXPECT_NEAR(r, 0.2f, 1e-5);
    EXPECT_NEAR(g, 0.5f, 1e-5);
    EXPECT_NEAR(b, 0.9f, 1e-5);
}

TEST(PrimariesMatrices, WhiteStaysWhite)
{
    // Every matrix maps the source white to the destination white (white points adapted).
    for (int s = 0; s < 32; ++s) {
        for (int d = 0; d < 32; ++d) {
            const float *m = VYN_GetColorPrimariesConversionMatrix(static_cast<VYN_ColorPrimaries>(s),
                                                                   static_cast<VYN_ColorPrimaries>(d));
            // Pairs without a matrix are skipped, so this test does not check which ones exist;
            // WhichPairsExist does that.
            if (!m) {
                continue;
            }
            for (int row = 0; row < 3; ++row) {
                // White is (1, 1, 1), so each output channel is the sum of its matrix row, and
                // that sum has to be 1.
                EXPECT_NEAR(m[row * 3] + m[row * 3 + 1] + m[row * 3 + 2], 1.0f, 1e-4) << s << " -> " << d;
            }
        }
    }
}

} // namespace

// Every named format: its code, name, predicates and cached details record.
#include <gtest/gtest.h>

#include "VYN.h"
#define VYN_MAIN_HANDLED
#include "VYN_main.h"

namespace {

// One expected format, written out by hand so that the library is compared with literals and not
// with its own macros. The rows pass through the parameterised tests and the mask round trip
// below. The bpp and bytes columns describe the details record, which can differ from the numbers
// packed into the code: XRGB8888 encodes 0x18, or 24 bits, while its record says 32, and INDEX1LSB
// encodes 0 bytes while its record says 1.
struct FormatRow {
    VYN_PixelFormat format;
    uint32_t code;
    // Serves twice: as the expected result of VYN_GetPixelFormatName and, without its first 16
    // characters, as the suffix of the gtest case name. A row must therefore start with that
    // prefix and stay unique.
    const char *name;
    int bpp;        // bits_per_pixel of the details record
    int bytes;      // bytes_per_pixel of the details record
    // A zero mask means that the record has no mask for the channel, not that the format lacks it:
    // the RGBA64 row has alpha and still expects four zeros.
    uint32_t R, G, B, A;
};

// Packs four characters with the first one in the lowest byte, so 'Y', 'V', '1', '2' gives
// 0x32315659. It is kept apart from VYN_DEFINEPIXELFOURCC so that the table does not depend on the
// macro it helps to check.
constexpr uint32_t F(char a, char b, char c, char d)
{
    // The inner uint8_t cast stops a negative char from sign-extending over the other bytes, and
    // the uint32_t cast keeps the shift by 24 in unsigned arithmetic.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// The codes read from the top as a marker digit 1, then type, order and layout, one hex digit
// each, then a byte of bits and a byte of bytes per pixel. XRGB4444 is 0x15120C02: type 5, order
// 1, layout 2, 12 bits, 2 bytes. FourCC codes do not follow this scheme. A new named format is
// covered by the tests that walk this table once it has a row here.
const FormatRow kFormats[] = {
    { VYN_PIXELFORMAT_INDEX1LSB, 0x11100100, "VYN_PIXELFORMAT_INDEX1LSB", 1, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX1MSB, 0x11200100, "VYN_PIXELFORMAT_INDEX1MSB", 1, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX2LSB, 0x1C100200, "VYN_PIXELFORMAT_INDEX2LSB", 2, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX2MSB, 0x1C200200, "VYN_PIXELFORMAT_INDEX2MSB", 2, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX4LSB, 0x12100400, "VYN_PIXELFORMAT_INDEX4LSB", 4, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX4MSB, 0x12200400, "VYN_PIXELFORMAT_INDEX4MSB", 4, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_INDEX8, 0x13000801, "VYN_PIXELFORMAT_INDEX8", 8, 1, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGB332, 0x14110801, "VYN_PIXELFORMAT_RGB332", 8, 1, 0xE0, 0x1C, 0x03, 0 },
    { VYN_PIXELFORMAT_XRGB4444, 0x15120C02, "VYN_PIXELFORMAT_XRGB4444", 12, 2, 0xF00, 0xF0, 0xF, 0 },
    { VYN_PIXELFORMAT_XBGR4444, 0x15520C02, "VYN_PIXELFORMAT_XBGR4444", 12, 2, 0xF, 0xF0, 0xF00, 0 },
    { VYN_PIXELFORMAT_XRGB1555, 0x15130F02, "VYN_PIXELFORMAT_XRGB1555", 15, 2, 0x7C00, 0x3E0, 0x1F, 0 },
    { VYN_PIXELFORMAT_XBGR1555, 0x15530F02, "VYN_PIXELFORMAT_XBGR1555", 15, 2, 0x1F, 0x3E0, 0x7C00, 0 },
    { VYN_PIXELFORMAT_ARGB4444, 0x15321002, "VYN_PIXELFORMAT_ARGB4444", 16, 2, 0xF00, 0xF0, 0xF, 0xF000 },
    { VYN_PIXELFORMAT_RGBA4444, 0x15421002, "VYN_PIXELFORMAT_RGBA4444", 16, 2, 0xF000, 0xF00, 0xF0, 0xF },
    { VYN_PIXELFORMAT_ABGR4444, 0x15721002, "VYN_PIXELFORMAT_ABGR4444", 16, 2, 0xF, 0xF0, 0xF00, 0xF000 },
    { VYN_PIXELFORMAT_BGRA4444, 0x15821002, "VYN_PIXELFORMAT_BGRA4444", 16, 2, 0xF0, 0xF00, 0xF000, 0xF },
    { VYN_PIXELFORMAT_ARGB1555, 0x15331002, "VYN_PIXELFORMAT_ARGB1555", 16, 2, 0x7C00, 0x3E0, 0x1F, 0x8000 },
    { VYN_PIXELFORMAT_RGBA5551, 0x15441002, "VYN_PIXELFORMAT_RGBA5551", 16, 2, 0xF800, 0x7C0, 0x3E, 0x1 },
    { VYN_PIXELFORMAT_ABGR1555, 0x15731002, "VYN_PIXELFORMAT_ABGR1555", 16, 2, 0x1F, 0x3E0, 0x7C00, 0x8000 },
    { VYN_PIXELFORMAT_BGRA5551, 0x15841002, "VYN_PIXELFORMAT_BGRA5551", 16, 2, 0x3E, 0x7C0, 0xF800, 0x1 },
    { VYN_PIXELFORMAT_RGB565, 0x15151002, "VYN_PIXELFORMAT_RGB565", 16, 2, 0xF800, 0x7E0, 0x1F, 0 },
    { VYN_PIXELFORMAT_BGR565, 0x15551002, "VYN_PIXELFORMAT_BGR565", 16, 2, 0x1F, 0x7E0, 0xF800, 0 },
    { VYN_PIXELFORMAT_RGB24, 0x17101803, "VYN_PIXELFORMAT_RGB24", 24, 3, 0xFF, 0xFF00, 0xFF0000, 0 },
    { VYN_PIXELFORMAT_BGR24, 0x17401803, "VYN_PIXELFORMAT_BGR24", 24, 3, 0xFF0000, 0xFF00, 0xFF, 0 },
    { VYN_PIXELFORMAT_XRGB8888, 0x16161804, "VYN_PIXELFORMAT_XRGB8888", 32, 4, 0xFF0000, 0xFF00, 0xFF, 0 },
    { VYN_PIXELFORMAT_RGBX8888, 0x16261804, "VYN_PIXELFORMAT_RGBX8888", 32, 4, 0xFF000000, 0xFF0000, 0xFF00, 0 },
    { VYN_PIXELFORMAT_XBGR8888, 0x16561804, "VYN_PIXELFORMAT_XBGR8888", 32, 4, 0xFF, 0xFF00, 0xFF0000, 0 },
    { VYN_PIXELFORMAT_BGRX8888, 0x16661804, "VYN_PIXELFORMAT_BGRX8888", 32, 4, 0xFF00, 0xFF0000, 0xFF000000, 0 },
    { VYN_PIXELFORMAT_ARGB8888, 0x16362004, "VYN_PIXELFORMAT_ARGB8888", 32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000 },
    { VYN_PIXELFORMAT_RGBA8888, 0x16462004, "VYN_PIXELFORMAT_RGBA8888", 32, 4, 0xFF000000, 0xFF0000, 0xFF00, 0xFF },
    { VYN_PIXELFORMAT_ABGR8888, 0x16762004, "VYN_PIXELFORMAT_ABGR8888", 32, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000 },
    { VYN_PIXELFORMAT_BGRA8888, 0x16862004, "VYN_PIXELFORMAT_BGRA8888", 32, 4, 0xFF00, 0xFF0000, 0xFF000000, 0xFF },
    { VYN_PIXELFORMAT_XRGB2101010, 0x16172004, "VYN_PIXELFORMAT_XRGB2101010", 32, 4, 0x3FF00000, 0xFFC00, 0x3FF, 0 },
    { VYN_PIXELFORMAT_XBGR2101010, 0x16572004, "VYN_PIXELFORMAT_XBGR2101010", 32, 4, 0x3FF, 0xFFC00, 0x3FF00000, 0 },
    { VYN_PIXELFORMAT_ARGB2101010, 0x16372004, "VYN_PIXELFORMAT_ARGB2101010", 32, 4, 0x3FF00000, 0xFFC00, 0x3FF,
      0xC0000000 },
    { VYN_PIXELFORMAT_ABGR2101010, 0x16772004, "VYN_PIXELFORMAT_ABGR2101010", 32, 4, 0x3FF, 0xFFC00, 0x3FF00000,
      0xC0000000 },
    { VYN_PIXELFORMAT_RGB48, 0x18103006, "VYN_PIXELFORMAT_RGB48", 48, 6, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGR48, 0x18403006, "VYN_PIXELFORMAT_BGR48", 48, 6, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGBA64, 0x18204008, "VYN_PIXELFORMAT_RGBA64", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ARGB64, 0x18304008, "VYN_PIXELFORMAT_ARGB64", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGRA64, 0x18504008, "VYN_PIXELFORMAT_BGRA64", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ABGR64, 0x18604008, "VYN_PIXELFORMAT_ABGR64", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGB48_FLOAT, 0x1A103006, "VYN_PIXELFORMAT_RGB48_FLOAT", 48, 6, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGR48_FLOAT, 0x1A403006, "VYN_PIXELFORMAT_BGR48_FLOAT", 48, 6, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGBA64_FLOAT, 0x1A204008, "VYN_PIXELFORMAT_RGBA64_FLOAT", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ARGB64_FLOAT, 0x1A304008, "VYN_PIXELFORMAT_ARGB64_FLOAT", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGRA64_FLOAT, 0x1A504008, "VYN_PIXELFORMAT_BGRA64_FLOAT", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ABGR64_FLOAT, 0x1A604008, "VYN_PIXELFORMAT_ABGR64_FLOAT", 64, 8, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGB96_FLOAT, 0x1B10600C, "VYN_PIXELFORMAT_RGB96_FLOAT", 96, 12, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGR96_FLOAT, 0x1B40600C, "VYN_PIXELFORMAT_BGR96_FLOAT", 96, 12, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_RGBA128_FLOAT, 0x1B208010, "VYN_PIXELFORMAT_RGBA128_FLOAT", 128, 16, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ARGB128_FLOAT, 0x1B308010, "VYN_PIXELFORMAT_ARGB128_FLOAT", 128, 16, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_BGRA128_FLOAT, 0x1B508010, "VYN_PIXELFORMAT_BGRA128_FLOAT", 128, 16, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_ABGR128_FLOAT, 0x1B608010, "VYN_PIXELFORMAT_ABGR128_FLOAT", 128, 16, 0, 0, 0, 0 },
    // Packed YUV reports 32 bits per pixel pair, so its record says 4 bytes (never use the
    // record for FourCC sizes); planar FourCCs report 0.
    { VYN_PIXELFORMAT_YV12, F('Y', 'V', '1', '2'), "VYN_PIXELFORMAT_YV12", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_IYUV, F('I', 'Y', 'U', 'V'), "VYN_PIXELFORMAT_IYUV", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_YUY2, F('Y', 'U', 'Y', '2'), "VYN_PIXELFORMAT_YUY2", 32, 4, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_UYVY, F('U', 'Y', 'V', 'Y'), "VYN_PIXELFORMAT_UYVY", 32, 4, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_YVYU, F('Y', 'V', 'Y', 'U'), "VYN_PIXELFORMAT_YVYU", 32, 4, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_NV12, F('N', 'V', '1', '2'), "VYN_PIXELFORMAT_NV12", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_NV21, F('N', 'V', '2', '1'), "VYN_PIXELFORMAT_NV21", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_P010, F('P', '0', '1', '0'), "VYN_PIXELFORMAT_P010", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_EXTERNAL_OES, 0x2053454F, "VYN_PIXELFORMAT_EXTERNAL_OES", 0, 0, 0, 0, 0, 0 },
    { VYN_PIXELFORMAT_MJPG, F('M', 'J', 'P', 'G'), "VYN_PIXELFORMAT_MJPG", 0, 0, 0, 0, 0, 0 },
};

// Gives a field's width, since the masks are contiguous: 0x7E0 has six ones. A zero mask gives 0,
// which is what the record must hold for a missing channel.
int Popcount(uint32_t v) { return __builtin_popcount(v); }
// Gives a field's shift: 0x7E0 ends in five zeros, so 5. Zero needs its own branch because
// __builtin_ctz(0) is undefined, and a missing channel is expected to have shift 0.
int Ctz(uint32_t v) { return v ? __builtin_ctz(v) : 0; }

// Has no state of its own. It exists to hand one FormatRow to each TEST_P below through GetParam,
// so a failure is reported per format and does not hide the others.
class NamedFormat : public ::testing::TestWithParam<FormatRow> {};

// Pins the numeric value of the enumerator, which code outside the library may have stored, and
// then the text that belongs to it.
TEST_P(NamedFormat, CodeAndName)
{
    const FormatRow &row = GetParam();
    EXPECT_EQ(static_cast<uint32_t>(row.format), row.code);
    // Compares the characters and not the pointers, so it does not matter where the library keeps
    // the string.
    EXPECT_STREQ(VYN_GetPixelFormatName(row.format), row.name);
}

// Checks the whole record against the row, then asks again to show that the lookup returns the
// same address.
TEST_P(NamedFormat, DetailsRecord)
{
    const FormatRow &row = GetParam();
    const VYN_PixelFormatDetails *d = VYN_GetPixelFormatDetails(row.format);
    // Must be an ASSERT, because the lines below dereference the record. The library's error text
    // is added to the message on failure.
    ASSERT_NE(d, nullptr) << row.name << ": " << VYN_GetError();
    EXPECT_EQ(d->format, row.format);
    EXPECT_EQ(d->bits_per_pixel, row.bpp);
    EXPECT_EQ(d->bytes_per_pixel, row.bytes);
    EXPECT_EQ(d->Rmask, row.R);
    EXPECT_EQ(d->Gmask, row.G);
    EXPECT_EQ(d->Bmask, row.B);
    EXPECT_EQ(d->Amask, row.A);
    // Shift = trailing zeros of the mask, bits = its run of ones (all masks are contiguous).
    EXPECT_EQ(d->Rbits, Popcount(row.R));
    EXPECT_EQ(d->Gbits, Popcount(row.G));
    EXPECT_EQ(d->Bbits, Popcount(row.B));
    EXPECT_EQ(d->Abits, Popcount(row.A));
    // RGB565 as an example: mask 0xF800 gives Rbits 5 and Rshift 11, 0x7E0 gives 6 and 5, and 0x1F
    // gives 5 and 0. Its alpha mask is 0, so Abits and Ashift are both expected to be 0.
    EXPECT_EQ(d->Rshift, Ctz(row.R));
    EXPECT_EQ(d->Gshift, Ctz(row.G));
    EXPECT_EQ(d->Bshift, Ctz(row.B));
    EXPECT_EQ(d->Ashift, Ctz(row.A));
    // Cached: the same record every time.
    EXPECT_EQ(VYN_GetPixelFormatDetails(row.format), d);
}

// Asks for the same numbers through the second entry point, so the two sources cannot drift apart
// unnoticed.
TEST_P(NamedFormat, MasksAgreeWithDetails)
{
    const FormatRow &row = GetParam();
    int bpp = -1;
    // The starting values are nonzero on purpose: where a row expects a 0 mask, the check passes
    // only if the call really wrote it. The -1 in bpp does the same, as no row expects it.
    uint32_t R = 1, G = 1, B = 1, A = 1;
    ASSERT_TRUE(VYN_GetMasksForPixelFormat(row.format, &bpp, &R, &G, &B, &A));
    EXPECT_EQ(bpp, row.bpp);
    EXPECT_EQ(R, row.R);
    EXPECT_EQ(G, row.G);
    EXPECT_EQ(B, row.B);
    EXPECT_EQ(A, row.A);
}

// Runs each NamedFormat test once per table row. Without the name generator gtest would number the
// cases; with it the first one reads All/NamedFormat.CodeAndName/INDEX1LSB.
INSTANTIATE_TEST_SUITE_P(All, NamedFormat, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatRow> &info) {
                             // Skips the prefix by pointer arithmetic. gtest accepts only letters,
                             // digits and underscores here and wants no duplicates, which the
                             // remaining enumerator names satisfy.
                             return std::string(info.param.name + 16); // drop "VYN_PIXELFORMAT_"
                         });

// Goes from format to masks and back, for the formats whose masks can identify them.
TEST(NamedFormats, MasksRoundTripForPackedAndByteArrays)
{
    for (const FormatRow &row : kFormats) {
        // The FourCC test has to come first, because the type digit of a FourCC is just part of
        // its last character. MJPG ends in 'G', 0x47, whose low digit 7 is the same as the type
        // digit of RGB24.
        const bool byte_array = !VYN_ISPIXELFORMAT_FOURCC(row.format) &&
                                VYN_PIXELTYPE(row.format) == VYN_PIXELTYPE_ARRAYU8;
        // Indexed formats, wide component arrays and FourCCs have zero masks in the table, so
        // there is nothing to map back from.
        if (!VYN_ISPIXELFORMAT_PACKED(row.format) && !byte_array) {
            continue;
        }
        // The bit count is part of the key, not just extra information: RGB24 and XBGR8888 share
        // the masks 0xFF, 0xFF00 and 0xFF0000 with no alpha, and only 24 against 32 tells them
        // apart.
        int bpp = 0;
        uint32_t R, G, B, A;
        // Must be an ASSERT, since the masks start uninitialised and are passed on in the next
        // call.
        ASSERT_TRUE(VYN_GetMasksForPixelFormat(row.format, &bpp, &R, &G, &B, &A));
        // XRGB1555 reports 15 bits, XRGB8888 32: both map back to themselves.
        EXPECT_EQ(VYN_GetPixelFormatForMasks(bpp, R, G, B, A), row.format) << row.name;
    }
}

// An unnamed code yields a fixed string and not a null pointer, so the result can be printed
// directly.
TEST(PixelFormatName, UnknownCodes)
{
    EXPECT_STREQ(VYN_GetPixelFormatName(VYN_PIXELFORMAT_UNKNOWN), "VYN_PIXELFORMAT_UNKNOWN");
    // Differs from XRGB8888 (0x16161804) in the bit count alone, 0x20 instead of 0x18, which shows
    // that the name lookup compares the whole code and not just type, order and layout.
    EXPECT_STREQ(VYN_GetPixelFormatName(static_cast<VYN_PixelFormat>(0x16162004)), "VYN_PIXELFORMAT_UNKNOWN");
    EXPECT_STREQ(VYN_GetPixelFormatName(static_cast<VYN_PixelFormat>(F('A', 'B', 'C', 'D'))),
                 "VYN_PIXELFORMAT_UNKNOWN");
}

// Expected answers of the macros that classify a code. The bytes column is the result of
// VYN_BYTESPERPIXEL and not of the record: YUY2 is 2 here but 4 in the table above, and INDEX1LSB
// is 0 here but 1 there.
struct PredicateRow {
    VYN_PixelFormat format;
    bool fourcc, indexed, packed, array, is_float, ten_bit, alpha;
    int bytes;
};

// The rows pick representatives of each family. Properties may overlap: the float formats are
// arrays as well, and XRGB2101010 is ten-bit and packed without having alpha.
TEST(PixelFormatPredicates, Table)
{
    const PredicateRow rows[] = {
        { VYN_PIXELFORMAT_UNKNOWN, false, false, false, false, false, false, false, 0 },
        { VYN_PIXELFORMAT_INDEX1LSB, false, true, false, false, false, false, false, 0 },
        { VYN_PIXELFORMAT_INDEX2MSB, false, true, false, false, false, false, false, 0 },
        { VYN_PIXELFORMAT_INDEX8, false, true, false, false, false, false, false, 1 },
        { VYN_PIXELFORMAT_RGB332, false, false, true, false, false, false, false, 1 },
        { VYN_PIXELFORMAT_XRGB1555, false, false, true, false, false, false, false, 2 },
        { VYN_PIXELFORMAT_RGBA5551, false, false, true, false, false, false, true, 2 },
        { VYN_PIXELFORMAT_RGB24, false, false, false, true, false, false, false, 3 },
        { VYN_PIXELFORMAT_XRGB8888, false, false, true, false, false, false, false, 4 },
        { VYN_PIXELFORMAT_BGRA8888, false, false, true, false, false, false, true, 4 },
        { VYN_PIXELFORMAT_XRGB2101010, false, false, true, false, false, true, false, 4 },
        { VYN_PIXELFORMAT_ABGR2101010, false, false, true, false, false, true, true, 4 },
        { VYN_PIXELFORMAT_RGB48, false, false, false, true, false, false, false, 6 },
        { VYN_PIXELFORMAT_ARGB64, false, false, false, true, false, false, true, 8 },
        { VYN_PIXELFORMAT_RGBA64_FLOAT, false, false, false, true, true, false, true, 8 },
        { VYN_PIXELFORMAT_BGR96_FLOAT, false, false, false, true, true, false, false, 12 },
        { VYN_PIXELFORMAT_ABGR128_FLOAT, false, false, false, true, true, false, true, 16 },
        { VYN_PIXELFORMAT_YUY2, true, false, false, false, false, false, false, 2 },
        { VYN_PIXELFORMAT_UYVY, true, false, false, false, false, false, false, 2 },
        { VYN_PIXELFORMAT_YVYU, true, false, false, false, false, false, false, 2 },
        { VYN_PIXELFORMAT_P010, true, false, false, false, false, false, false, 2 },
        { VYN_PIXELFORMAT_NV12, true, false, false, false, false, false, false, 1 },
        { VYN_PIXELFORMAT_YV12, true, false, false, false, false, false, false, 1 },
        { VYN_PIXELFORMAT_MJPG, true, false, false, false, false, false, false, 1 },
    };
    for (const PredicateRow &r : rows) {
        // Adds the format name to each failure in this iteration, as the checks below would
        // otherwise not say which row they belong to.
        SCOPED_TRACE(VYN_GetPixelFormatName(r.format));
        // The bool casts reduce a macro result to true or false, so a nonzero value other than 1
        // still compares equal.
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_FOURCC(r.format)), r.fourcc);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_INDEXED(r.format)), r.indexed);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_PACKED(r.format)), r.packed);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_ARRAY(r.format)), r.array);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_FLOAT(r.format)), r.is_float);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_10BIT(r.format)), r.ten_bit);
        EXPECT_EQ(bool(VYN_ISPIXELFORMAT_ALPHA(r.format)), r.alpha);
        // A FourCC has no byte-count field, so the macro needs a special case for it. The low byte
        // of YUY2 is 'Y', or 89, yet the expected answer is 2.
        EXPECT_EQ(int(VYN_BYTESPERPIXEL(r.format)), r.bytes);
    }
}

// Rebuilds known codes from their parts, one each for a packed, an indexed, an array and a FourCC
// format.
TEST(PixelFormatMacros, DefineMatchesNamedCodes)
{
    EXPECT_EQ(VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_PACKED32, VYN_PACKEDORDER_ARGB, VYN_PACKEDLAYOUT_8888, 32, 4),
              static_cast<uint32_t>(VYN_PIXELFORMAT_ARGB8888));
    // The INDEX2 formats carry type digit 0xC, and their byte count is 0 because a pixel is
    // smaller than a byte. The result is 0x1C100200.
    EXPECT_EQ(VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_INDEX2, VYN_BITMAPORDER_4321, 0, 2, 0),
              static_cast<uint32_t>(VYN_PIXELFORMAT_INDEX2LSB));
    EXPECT_EQ(VYN_DEFINEPIXELFORMAT(VYN_PIXELTYPE_ARRAYF32, VYN_ARRAYORDER_ABGR, 0, 128, 16),
              static_cast<uint32_t>(VYN_PIXELFORMAT_ABGR128_FLOAT));
    // The trailing blank is part of the code and becomes its top byte, giving 0x2053454F.
    EXPECT_EQ(VYN_DEFINEPIXELFOURCC('O', 'E', 'S', ' '), static_cast<uint32_t>(VYN_PIXELFORMAT_EXTERNAL_OES));
    // Reads the bits that carry colour from the code, 24, where the details record of the same
    // format says 32.
    EXPECT_EQ(VYN_BITSPERPIXEL(VYN_PIXELFORMAT_XRGB8888), 24u);
    // A FourCC has no bit-count field either, so the macro must answer 0 and not return the bits
    // of a character.
    EXPECT_EQ(VYN_BITSPERPIXEL(VYN_PIXELFORMAT_NV12), 0u);
}

TEST(PixelFormatDetails, SurviveQuit)
{
    // Surfaces hold these pointers and need no VYN_Init, so a quit must not free them.
    const VYN_PixelFormatDetails *before = VYN_GetPixelFormatDetails(VYN_PIXELFORMAT_RGB565);
    ASSERT_NE(before, nullptr);
    VYN_SetMainReady();
    // An ASSERT, so that the VYN_Quit below ends a session that really started.
    ASSERT_TRUE(VYN_Init(0)) << VYN_GetError();
    VYN_Quit();
    // Reads through the pointer taken before the quit, so a freed or cleared record would show up
    // here.
    EXPECT_EQ(before->format, VYN_PIXELFORMAT_RGB565);
    EXPECT_EQ(before->Gmask, 0x7E0u);
    // The same address also shows that the cache entry outlived the quit and was not built anew
    // beside the old record.
    EXPECT_EQ(VYN_GetPixelFormatDetails(VYN_PIXELFORMAT_RGB565), before);
}

TEST(PixelFormatDetails, UndescribableCodeFails)
{
    // A packed type with order 9 has no masks.
    const VYN_PixelFormat bad = static_cast<VYN_PixelFormat>(0x16962004);
    // Clears any message left by earlier calls, so the text compared below must come from this
    // lookup.
    VYN_ClearError();
    // The code differs from BGRA8888 (0x16862004) only in its order digit, so failure here is due
    // to the order. The caller gets null plus an error message and no half-filled record.
    EXPECT_EQ(VYN_GetPixelFormatDetails(bad), nullptr);
    EXPECT_STREQ(VYN_GetError(), "Unknown pixel format");
}

} // namespace

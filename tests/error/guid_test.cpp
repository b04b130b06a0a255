// GUID text conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VYN.h"

namespace {

// Converts 16-byte GUIDs to hex text and back. This value serves as the sample in both directions:
// its bytes differ from each other, so a swapped or skipped byte shows. Writing is tested against
// buffer sizes around the limits, and reading against short, odd, invalid and overlong texts. A
// round trip joins the two.
VYN_GUID Sequence()
{
    return VYN_GUID{ { 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71, 0x82, 0x93, 0x34, 0xa5, 0xb6, 0xc7, 0xd8, 0xff } };
}

const char kSequenceText[] = "0a1b2c3d4e5f6071829334a5b6c7d8ff";

struct ToStringCase {
    int size;
    // Sizes of zero and below leave no room even for a terminator.
    const char *expected;  // NULL: nothing written
};

class GUIDToStringTest : public ::testing::TestWithParam<ToStringCase> {};

TEST_P(GUIDToStringTest, WritesWholeBytesThatFit)
{
    char buffer[64];
    // '#' is neither a hex digit nor a terminator, so a byte the function touched can be told from
    // one it left alone.
    memset(buffer, '#', sizeof(buffer));
    VYN_GUIDToString(Sequence(), buffer, GetParam().size);
    if (!GetParam().expected) {
        EXPECT_EQ(buffer[0], '#');
        return;
    }
    EXPECT_STREQ(buffer, GetParam().expected);
    // The terminator counts as written; from the next byte on the filling must be intact.
    const size_t written = strlen(GetParam().expected) + 1;
    for (size_t i = written; i < sizeof(buffer); ++i) {
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
    }
}

// A byte needs two digits, and one place is kept for the terminator. Size 10 leaves nine places
// for digits, so four bytes give "0a1b2c3d" and the ninth place stays unused. Size 33 is the first
// that holds all 32 digits.
INSTANTIATE_TEST_SUITE_P(Sizes, GUIDToStringTest,
                         ::testing::Values(ToStringCase{ -1, nullptr }, ToStringCase{ 0, nullptr },
                                           ToStringCase{ 1, "" }, ToStringCase{ 2, "" },
                                           ToStringCase{ 3, "0a" }, ToStringCase{ 9, "0a1b2c3d" },
                                           ToStringCase{ 10, "0a1b2c3d" }, ToStringCase{ 32, "0a1b2c3d4e5f6071829334a5b6c7d8" },
                                           ToStringCase{ 33, kSequenceText }, ToStringCase{ 64, kSequenceText }),
                         [](const auto &info) {
                             const int size = info.param.size;
                             // Test names can't contain a minus sign, so -1 becomes "SizeMinus1".
                             return "Size" + (size < 0 ? "Minus" + std::to_string(-size) : std::to_string(size));
                         });

TEST(GUIDToString, NullBufferIsIgnored)
{
    VYN_GUIDToString(Sequence(), nullptr, 33);
}

TEST(GUIDToString, AllByteValuesUseLowercaseHex)
{
    for (int value = 0; value < 256; ++value) {
        VYN_GUID guid = {};
        guid.data[0] = static_cast<uint8_t>(value);
        // Room for two digits and the terminator, so only the first GUID byte is written.
        char text[3];
        VYN_GUIDToString(guid, text, sizeof(text));
        char expected[3];
        snprintf(expected, sizeof(expected), "%02x", value);
        ASSERT_STREQ(text, expected);
    }
}

struct FromStringCase {
    const char *text;
    // Bytes a case doesn't list are zero, so the test also checks that the rest of the GUID is
    // cleared.
    uint8_t bytes[16];
};

class StringToGUIDTest : public ::testing::TestWithParam<FromStringCase> {};

TEST_P(StringToGUIDTest, ReadsPairsOfHexDigits)
{
    const VYN_GUID guid = VYN_StringToGUID(GetParam().text);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(guid.data[i], GetParam().bytes[i]) << "byte " << i;
    }
}

// A digit without a partner is dropped: "abC" gives 0xAB alone. An invalid character counts as
// zero and doesn't end the reading: "1g2G" gives 0x10 and 0x20. Text after the 32nd digit is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, StringToGUIDTest,
    ::testing::Values(FromStringCase{ "0A", { 0x0A } }, FromStringCase{ "zz", {} }, FromStringCase{ "", {} },
                      FromStringCase{ "F", {} }, FromStringCase{ "abC", { 0xAB } },
                      FromStringCase{ "1g2G", { 0x10, 0x20 } },
                      FromStringCase{ kSequenceText, { 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71, 0x82, 0x93,
                                                       0x34, 0xa5, 0xb6, 0xc7, 0xd8, 0xff } },
                      FromStringCase{ "0102030405060708090a0b0c0d0e0f10ffff",
                                      { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } }),
    [](const auto &info) { return "Text" + std::to_string(info.index); });

TEST(StringToGUID, RoundTripsThroughText)
{
    char text[33];
    VYN_GUIDToString(Sequence(), text, sizeof(text));
    const VYN_GUID back = VYN_StringToGUID(text);
    EXPECT_EQ(memcmp(back.data, Sequence().data, 16), 0);
}

} // namespace

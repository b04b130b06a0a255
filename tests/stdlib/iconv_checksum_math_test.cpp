// Character-set conversion, checksums and the maths wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "VYN.h"

namespace {

// Converts one string and returns exactly out_bytes of the result. UTF-16 and UTF-32 output
// contains zero bytes, so its length can't be found by scanning and the caller has to supply it.
// The count must not run past the output plus its four zero bytes. A failed conversion becomes the
// text "<null>", so it shows up as an ordinary mismatch.
std::string Converted(const char *to, const char *from, const std::string &in, size_t out_bytes)
{
    char *out = VYN_iconv_string(to, from, in.data(), in.size());
    if (!out) {
        return "<null>";
    }
    std::string result(out, out_bytes);
    VYN_free(out);
    return result;
}

TEST(StdlibIconv, StringConversions)
{
    // The four characters take 1, 2, 3 and 4 bytes in UTF-8, so each sequence length is covered,
    // 10 bytes in total.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € 😀
    // The explicit length keeps the embedded zero bytes, which would otherwise end the literal.
    // The last character, U+1F600, needs a surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper
    // ten bits give 0xD83D and lower ten bits 0xDE00, each stored low byte first.
    const std::string utf16 = std::string("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE", 10);
    // Four characters at four bytes each make 16 bytes; U+1F600 is stored as 00 F6 01 00.
    const std::string utf32 = std::string("a\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0", 16);
    EXPECT_EQ(Converted("UTF-16LE", "UTF-8", text, 10), utf16);
    EXPECT_EQ(Converted("UTF-32LE", "UTF-8", text, 16), utf32);
    EXPECT_EQ(Converted("UTF-8", "UTF-16LE", utf16, text.size()), text);
    EXPECT_EQ(Converted("UTF-8", "UTF-32LE", utf32, text.size()), text);
    // Empty or NULL names mean UTF-8.
    EXPECT_EQ(Converted("", nullptr, text, text.size()), text);
    EXPECT_EQ(Converted(nullptr, "UTF-8", text, text.size()), text);
    // Called directly rather than through Converted because the null result itself is what is
    // checked.
    EXPECT_EQ(VYN_iconv_string("NO-SUCH-CHARSET", "UTF-8", "x", 1), nullptr);
}

TEST(StdlibIconv, OutputGrowsAndEndsWithFourZeroBytes)
{
    // UTF-32 needs four times the input: the buffer must grow several times.
    const std::string text(1000, 'q');
    // 1000 characters become 4000 bytes of output.
    char *out = VYN_iconv_string("UTF-32LE", "UTF-8", text.data(), text.size());
    ASSERT_NE(out, nullptr);
    for (size_t i = 0; i < text.size(); ++i) {
        // Little-endian order puts the character in the first byte of each four-byte unit.
        ASSERT_EQ(out[i * 4], 'q');
        ASSERT_EQ(out[i * 4 + 1], 0);
    }
    // Four zero bytes are wide enough to terminate the result whether it is read as 8, 16 or
    // 32-bit units.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out[text.size() * 4 + i], 0);
    }
    VYN_free(out);
}

TEST(StdlibIconv, InvalidBytesAreSkippedAndIncompleteInputStops)
{
    // The literal is split because a hex escape takes as many hex digits as follow it, and 'b' is
    // one.
    const std::string bad = "a\xFF" "b";
    // The first four bytes are the two characters and the last two come from the terminator.
    // Comparing all six shows that nothing was emitted for 0xFF.
    EXPECT_EQ(Converted("UTF-16LE", "UTF-8", bad, 6), std::string("a\0b\0\0\0", 6));
    const std::string cut = "ab\xE2\x82"; // ends inside a character
    // 0xE2 opens a three-byte sequence but only two bytes are present. Conversion ends there and
    // still returns "ab" instead of failing.
    EXPECT_EQ(Converted("UTF-16LE", "UTF-8", cut, 6), std::string("a\0b\0\0\0", 6));
}

// Unlike VYN_iconv_string, VYN_iconv hands these conditions back to the caller. One descriptor
// serves the four conversions, so the last one also shows that it still works after three errors.
TEST(StdlibIconv, ErrorCodes)
{
    VYN_iconv_t cd = VYN_iconv_open("UTF-16LE", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<VYN_iconv_t>(-1));
    // Room for two UTF-16 units.
    char out[4];

    // A call moves both pointers and lowers both counts, so all four are set again before each of
    // the conversions below.
    const char *in = "abc";
    size_t inleft = 3;
    char *outp = out;
    size_t outleft = sizeof(out);
    EXPECT_EQ(VYN_iconv(cd, &in, &inleft, &outp, &outleft), VYN_ICONV_E2BIG);
    // "abc" needs 6 bytes and 4 are available: 'a' and 'b' are consumed before the call stops,
    // leaving one input byte for a later call with more room.
    EXPECT_EQ(inleft, 1u);

    in = "\xFF";
    inleft = 1;
    outp = out;
    outleft = sizeof(out);
    // 0xFF can't occur anywhere in UTF-8, so more input would not help. The next case is a correct
    // start that is merely too short, and it gets a different code.
    EXPECT_EQ(VYN_iconv(cd, &in, &inleft, &outp, &outleft), VYN_ICONV_EILSEQ);

    in = "\xE2\x82";
    inleft = 2;
    outp = out;
    outleft = sizeof(out);
    EXPECT_EQ(VYN_iconv(cd, &in, &inleft, &outp, &outleft), VYN_ICONV_EINVAL);

    in = "z";
    inleft = 1;
    outp = out;
    outleft = sizeof(out);
    EXPECT_EQ(VYN_iconv(cd, &in, &inleft, &outp, &outleft), 0u);
    EXPECT_EQ(out[0], 'z');
    EXPECT_EQ(VYN_iconv_close(cd), 0);

    VYN_iconv_t failed = VYN_iconv_open("NO-SUCH-CHARSET", "UTF-8");
    // A failed open is marked by -1 cast to the handle type, not by null, so callers must compare
    // against that value.
    EXPECT_EQ(failed, reinterpret_cast<VYN_iconv_t>(-1));
    // Using or closing the failed handle reports an error of its own.
    EXPECT_EQ(VYN_iconv(failed, &in, &inleft, &outp, &outleft), VYN_ICONV_ERROR);
    EXPECT_EQ(VYN_iconv_close(failed), -1);
}

// Slow reference for VYN_crc32 that uses no table. Each byte is XORed into the low end, then eight
// steps shift one bit out to the right and XOR in the constant when that bit was 1. The register
// starts as all ones and is complemented at the end, so empty input gives 0.
uint32_t BitwiseCrc32(const uint8_t *p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return ~crc;
}

TEST(StdlibChecksums, CheckValues)
{
    const char *check = "123456789";
    EXPECT_EQ(VYN_crc16(0, check, 9), 0xBB3D);
    EXPECT_EQ(VYN_crc32(0, check, 9), 0xCBF43926u);
    // With no bytes the seed comes back unchanged, here 0.
    EXPECT_EQ(VYN_crc16(0, check, 0), 0);
    EXPECT_EQ(VYN_crc32(0, check, 0), 0u);
    // Results chain by passing the previous one.
    for (size_t split = 0; split <= 9; ++split) {
        // The reference complements its final register, so chaining works only if a call first
        // undoes that complement on the value passed in.
        EXPECT_EQ(VYN_crc32(VYN_crc32(0, check, split), check + split, 9 - split), 0xCBF43926u);
        EXPECT_EQ(VYN_crc16(VYN_crc16(0, check, split), check + split, 9 - split), 0xBB3D);
    }
}

TEST(StdlibChecksums, Crc32MatchesTheBitwiseDefinitionAtAnyAlignment)
{
    // A fixed seed makes a failure repeatable.
    std::mt19937 rng(5);
    // The loops reach at most byte 7 + 69 = 76, well inside the 300.
    std::vector<uint8_t> data(300);
    for (uint8_t &b : data) {
        b = static_cast<uint8_t>(rng());
    }
    // Eight consecutive offsets cover every position within an 8-byte word, wherever the vector's
    // storage starts.
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length = 0; length < 70; ++length) {
            ASSERT_EQ(VYN_crc32(0, data.data() + offset, length), BitwiseCrc32(data.data() + offset, length));
        }
    }
}

TEST(StdlibChecksums, Murmur3KnownVectors)
{
    // The length is stored separately because some inputs contain zero bytes or are empty. Murmur3
    // takes four bytes at a time, so lengths 1, 2, 3, 13 and 43 also exercise the leftover bytes:
    // 13 leaves 1 and 43 leaves 3.
    struct Case {
        const char *data;
        size_t length;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        { "", 0, 0, 0 },
        { "", 0, 1, 0x514E28B7u },
        { "", 0, 0xFFFFFFFFu, 0x81F16F39u },
        { "\0\0\0\0", 4, 0, 0x2362F9DEu },
        { "\xFF\xFF\xFF\xFF", 4, 0, 0x76293B50u },
        { "\x21\x43\x65\x87", 4, 0, 0xF55B516Bu },
        { "\x21\x43\x65\x87", 4, 0x5082EDEEu, 0x2362F9DEu },
        { "\x21\x43\x65", 3, 0, 0x7E4A8634u },
        { "\x21\x43", 2, 0, 0xA0F7B07Au },
        { "\x21", 1, 0, 0x72661CF4u },
        { "aaaa", 4, 0x9747B28Cu, 0x5A97808Au },
        { "abc", 3, 0, 0xB3DD93FAu },
        { "Hello, world!", 13, 0x9747B28Cu, 0x24884CBAu },
        { "The quick brown fox jumps over the lazy dog", 43, 0x9747B28Cu, 0x2FA826CDu },
    };
    for (const Case &t : cases) {
        EXPECT_EQ(VYN_murmur3_32(t.data, t.length, t.seed), t.hash) << t.data;
    }
    // Unaligned input gives the same hash.
    char buf[32];
    memcpy(buf + 1, "Hello, world!", 13);
    EXPECT_EQ(VYN_murmur3_32(buf + 1, 13, 0x9747B28Cu), 0x24884CBAu);
}

// C promises only some nonzero value from its classification macros; these wrappers must return
// exactly 1, so the checks compare with 1 instead of testing for truth.
TEST(StdlibMaths, ClassificationIsOneOrZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const float inff = std::numeric_limits<float>::infinity();
    EXPECT_EQ(VYN_isinf(inf), 1);
    EXPECT_EQ(VYN_isinf(-inf), 1);
    // Close to the largest double but still finite.
    EXPECT_EQ(VYN_isinf(1e308), 0);
    EXPECT_EQ(VYN_isinff(-inff), 1);
    EXPECT_EQ(VYN_isinff(0.0f), 0);
    EXPECT_EQ(VYN_isnan(std::nan("")), 1);
    // The sign bit of a NaN must not affect the answer.
    EXPECT_EQ(VYN_isnan(-std::nan("")), 1);
    EXPECT_EQ(VYN_isnan(inf), 0);
    EXPECT_EQ(VYN_isnanf(std::nanf("")), 1);
    EXPECT_EQ(VYN_isnanf(1.0f), 0);
}

// Most inputs have exact or well-known results. The floating-point macros allow a difference of 4
// units in the last place, which absorbs rounding in functions such as sin and log.
TEST(StdlibMaths, WrappersMatchTheCLibrary)
{
    EXPECT_EQ(VYN_abs(-3), 3);
    EXPECT_DOUBLE_EQ(VYN_atan2(1.0, 1.0), VYN_PI_D / 4);
    EXPECT_FLOAT_EQ(VYN_atan2f(1.0f, 1.0f), VYN_PI_F / 4);
    EXPECT_DOUBLE_EQ(VYN_acos(-1.0), VYN_PI_D);
    EXPECT_FLOAT_EQ(VYN_asinf(1.0f), VYN_PI_F / 2);
    EXPECT_DOUBLE_EQ(VYN_atan(1.0), std::atan(1.0));
    // Negative inputs tell the rounding functions apart: ceil goes up to -1, floor goes down to -2
    // and trunc goes towards zero.
    EXPECT_DOUBLE_EQ(VYN_ceil(-1.5), -1.0);
    EXPECT_FLOAT_EQ(VYN_ceilf(1.2f), 2.0f);
    EXPECT_DOUBLE_EQ(VYN_floor(-1.5), -2.0);
    EXPECT_FLOAT_EQ(VYN_floorf(1.8f), 1.0f);
    EXPECT_DOUBLE_EQ(VYN_trunc(-1.7), -1.0);
    EXPECT_FLOAT_EQ(VYN_truncf(1.7f), 1.0f);
    // Halves round away from zero in both directions; rounding to even would give 2 here.
    EXPECT_DOUBLE_EQ(VYN_round(2.5), 3.0);
    EXPECT_FLOAT_EQ(VYN_roundf(-2.5f), -3.0f);
    EXPECT_EQ(VYN_lround(-2.5), -3);
    EXPECT_EQ(VYN_lroundf(2.4f), 2);
    // -0.0 compares equal to 0.0, so the result can be negative only if the sign bit itself is
    // read.
    EXPECT_DOUBLE_EQ(VYN_copysign(3.0, -0.0), -3.0);
    EXPECT_FLOAT_EQ(VYN_copysignf(-3.0f, 1.0f), 3.0f);
    EXPECT_DOUBLE_EQ(VYN_fabs(-4.0), 4.0);
    EXPECT_FLOAT_EQ(VYN_fabsf(-4.0f), 4.0f);
    EXPECT_DOUBLE_EQ(VYN_fmod(7.5, 2.0), 1.5);
    // The remainder keeps the sign of the dividend: -7.5 = -3 * 2 - 1.5.
    EXPECT_FLOAT_EQ(VYN_fmodf(-7.5f, 2.0f), -1.5f);
    double ip = 0;
    EXPECT_DOUBLE_EQ(VYN_modf(3.25, &ip), 0.25);
    EXPECT_DOUBLE_EQ(ip, 3.0);
    float ipf = 0;
    // Both parts carry the sign of the input: -3.25 splits into -3 and -0.25.
    EXPECT_FLOAT_EQ(VYN_modff(-3.25f, &ipf), -0.25f);
    EXPECT_FLOAT_EQ(ipf, -3.0f);
    EXPECT_DOUBLE_EQ(VYN_pow(2.0, 10.0), 1024.0);
    EXPECT_FLOAT_EQ(VYN_powf(9.0f, 0.5f), 3.0f);
    // Multiplies by a power of two: 1.5 * 2^4 = 24, and below 1.5 * 2^-1 = 0.75.
    EXPECT_DOUBLE_EQ(VYN_scalbn(1.5, 4), 24.0);
    EXPECT_FLOAT_EQ(VYN_scalbnf(1.5f, -1), 0.75f);
    EXPECT_DOUBLE_EQ(VYN_sqrt(2.0), std::sqrt(2.0));
    EXPECT_FLOAT_EQ(VYN_sqrtf(16.0f), 4.0f);
    EXPECT_DOUBLE_EQ(VYN_exp(1.0), std::exp(1.0));
    EXPECT_FLOAT_EQ(VYN_expf(0.0f), 1.0f);
    EXPECT_DOUBLE_EQ(VYN_log(std::exp(2.0)), 2.0);
    EXPECT_FLOAT_EQ(VYN_logf(1.0f), 0.0f);
    EXPECT_DOUBLE_EQ(VYN_log10(1000.0), 3.0);
    EXPECT_FLOAT_EQ(VYN_log10f(100.0f), 2.0f);
    EXPECT_DOUBLE_EQ(VYN_sin(VYN_PI_D / 2), 1.0);
    EXPECT_FLOAT_EQ(VYN_sinf(0.0f), 0.0f);
    EXPECT_DOUBLE_EQ(VYN_cos(0.0), 1.0);
    EXPECT_FLOAT_EQ(VYN_cosf(0.0f), 1.0f);
    EXPECT_DOUBLE_EQ(VYN_tan(0.5), std::tan(0.5));
    EXPECT_FLOAT_EQ(VYN_tanf(0.5f), std::tan(0.5f));
    EXPECT_DOUBLE_EQ(VYN_asin(0.5), std::asin(0.5));
    EXPECT_FLOAT_EQ(VYN_acosf(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(VYN_atanf(0.0f), 0.0f);
}

TEST(StdlibMacros, Helpers)
{
    int arr[7] = { 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ(VYN_arraysize(arr), 7u);
    EXPECT_EQ(VYN_min(3, -2), -2);
    EXPECT_EQ(VYN_max(3, -2), 3);
    EXPECT_EQ(VYN_clamp(10, 0, 5), 5);
    EXPECT_EQ(VYN_clamp(-1, 0, 5), 0);
    EXPECT_EQ(VYN_clamp(3, 0, 5), 3);
    // The first character lands in the lowest byte: 'A' is 0x41 and 'D' is 0x44, giving
    // 0x44434241.
    EXPECT_EQ(VYN_FOURCC('A', 'B', 'C', 'D'), 0x44434241u);
    VYN_zeroa(arr);
    // Checking the last element shows that the whole array was cleared, not just its start.
    EXPECT_EQ(arr[6], 0);
    struct { int a; double b; } s = { 1, 2.0 }, *ps = &s;
    // Takes a pointer and clears what it points to; s.a would still be 1 if only the pointer were
    // cleared.
    VYN_zerop(ps);
    EXPECT_EQ(s.a, 0);
    // Made nonzero again so that the effect of VYN_zero is visible.
    s.b = 4;
    VYN_zero(s);
    EXPECT_EQ(s.b, 0.0);
}

} // namespace

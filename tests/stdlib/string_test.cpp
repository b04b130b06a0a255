// Byte strings, wide strings, character classes and number formatting.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "VYN.h"

namespace {

TEST(StdlibMemoryBlocks, CopyMoveSetCompare)
{
    char buf[16] = "abcdefghij";
    // Source and destination overlap in bytes 2 to 4. Copying forwards one byte at a time would
    // reread bytes already overwritten and give "abababahij".
    EXPECT_EQ(VYN_memmove(buf + 2, buf, 5), buf + 2);
    EXPECT_STREQ(buf, "ababcdehij");
    char dst[16] = {};
    // Four bytes, so the terminator is copied as well.
    EXPECT_EQ(VYN_memcpy(dst, "xyz", 4), dst);
    EXPECT_STREQ(dst, "xyz");
    EXPECT_EQ(VYN_memset(dst, 'q', 2), dst);
    EXPECT_STREQ(dst, "qqz");
    EXPECT_LT(VYN_memcmp("abc", "abd", 3), 0);
    EXPECT_EQ(VYN_memcmp("abc", "abd", 2), 0);

    uint32_t words[5] = { 0, 0, 0, 0, 7 };
    // The count is in 32-bit words, not bytes. The fifth word is a guard that must keep its 7.
    EXPECT_EQ(VYN_memset4(words, 0xDEADBEEF, 4), words);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(words[i], 0xDEADBEEFu);
    }
    EXPECT_EQ(words[4], 7u);
}

TEST(StdlibStrings, LengthsCopiesAndConcatenation)
{
    EXPECT_EQ(VYN_strlen("hello"), 5u);
    EXPECT_EQ(VYN_strnlen("hello", 3), 3u);
    EXPECT_EQ(VYN_strnlen("hi", 10), 2u);

    char buf[6];
    // Returns the full source length, 11, not the number copied. A result not below the buffer
    // size tells the caller that the text was cut.
    EXPECT_EQ(VYN_strlcpy(buf, "hello world", sizeof(buf)), 11u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(VYN_strlcpy(buf, "x", 0), 1u);
    EXPECT_STREQ(buf, "hello"); // nothing written with no room
    EXPECT_EQ(VYN_strlcpy(buf, "", sizeof(buf)), 0u);
    EXPECT_STREQ(buf, "");

    char cat[8] = "ab";
    // Returns the length the joined text would have had, 2 + 8 = 10; seven characters and the
    // terminator fit.
    EXPECT_EQ(VYN_strlcat(cat, "cdefghij", sizeof(cat)), 10u);
    EXPECT_STREQ(cat, "abcdefg");
    char full[4] = { 'a', 'b', 'c', 'd' }; // no terminator within maxlen
    // With no terminator in the first 4 bytes the existing length counts as 4, so the result is 4
    // + 2 = 6 and nothing is written.
    EXPECT_EQ(VYN_strlcat(full, "xy", sizeof(full)), 6u);
    EXPECT_EQ(full[3], 'd');

    char *dup = VYN_strdup("copy");
    EXPECT_STREQ(dup, "copy");
    VYN_free(dup);
    char *ndup = VYN_strndup("truncate", 4);
    // The limit counts characters; the terminator is added on top.
    EXPECT_STREQ(ndup, "trun");
    VYN_free(ndup);
    ndup = VYN_strndup("ab", 10);
    EXPECT_STREQ(ndup, "ab");
    VYN_free(ndup);
}

// Each function changes the string it is given and returns the same pointer, so s is set again
// before each call.
TEST(StdlibStrings, InPlaceTransforms)
{
    struct Case {
        const char *in, *rev, *upper, *lower;
    } cases[] = {
        { "", "", "", "" },
        { "a", "a", "A", "a" },
        { "Hello, World 1!", "!1 dlroW ,olleH", "HELLO, WORLD 1!", "hello, world 1!" },
        { "\xC3\xA9z", "z\xA9\xC3", "\xC3\xA9Z", "\xC3\xA9z" }, // ASCII mapping only
    };
    for (const Case &t : cases) {
        std::string s = t.in;
        // Reversal works on bytes, so the two bytes of a UTF-8 character come out swapped.
        EXPECT_STREQ(VYN_strrev(s.data()), t.rev);
        s = t.in;
        EXPECT_STREQ(VYN_strupr(s.data()), t.upper);
        s = t.in;
        EXPECT_STREQ(VYN_strlwr(s.data()), t.lower);
    }
}

TEST(StdlibStrings, Searching)
{
    const char *s = "one two one";
    EXPECT_EQ(VYN_strchr(s, 'o'), s);
    EXPECT_EQ(VYN_strrchr(s, 'o'), s + 8);
    EXPECT_EQ(VYN_strchr(s, 'z'), nullptr);
    EXPECT_EQ(VYN_strstr(s, "two"), s + 4);
    // Finds the first character of s that occurs in the set, whatever the order of the set: 't'
    // comes before 'w' in s.
    EXPECT_EQ(VYN_strpbrk(s, "wt"), s + 4);
    EXPECT_EQ(VYN_strpbrk(s, "xyz"), nullptr);

    // The whole match must lie within the first n bytes. "two" occupies bytes 4 to 6, so n = 7
    // finds it and n = 6 does not; "o o" at 6 needs n = 9. The last needle is longer than the
    // string, so the search must stop at the terminator despite n = 100.
    struct Case {
        const char *needle;
        size_t n;
        int offset; // -1 for not found
    } cases[] = {
        { "", 0, 0 }, { "two", 7, 4 }, { "two", 6, -1 }, { "one", 100, 0 }, { "o o", 11, 6 }, { "o o", 8, -1 },
        { "one", 2, -1 }, { "zzz", 100, -1 }, { "one two one!", 100, -1 },
    };
    for (const Case &t : cases) {
        char *found = VYN_strnstr(s, t.needle, t.n);
        EXPECT_EQ(found, t.offset < 0 ? nullptr : const_cast<char *>(s) + t.offset)
            << t.needle << " within " << t.n;
    }

    // A writable array, because the tokenizer overwrites delimiters with terminators.
    char text[] = "a,b;;c";
    char *save = nullptr;
    EXPECT_STREQ(VYN_strtok_r(text, ",;", &save), "a");
    // A null string continues from the position kept in save.
    EXPECT_STREQ(VYN_strtok_r(nullptr, ",;", &save), "b");
    // The two adjacent semicolons count as one separator, so no empty token appears between them.
    EXPECT_STREQ(VYN_strtok_r(nullptr, ",;", &save), "c");
    EXPECT_EQ(VYN_strtok_r(nullptr, ",;", &save), nullptr);
    EXPECT_EQ(VYN_strtok_r(text, ",", nullptr), nullptr);
}

TEST(StdlibStrings, Comparison)
{
    EXPECT_EQ(VYN_strcmp("abc", "abc"), 0);
    EXPECT_LT(VYN_strcmp("abc", "abd"), 0);
    EXPECT_GT(VYN_strcmp("b", "abc"), 0);
    // 0xC3 is 195 unsigned and sorts after 'z' (122); as a signed char it would be negative and
    // sort before it.
    EXPECT_GT(VYN_strcmp("\xC3\xA9", "z"), 0); // bytes compare unsigned
    EXPECT_EQ(VYN_strncmp("abcX", "abcY", 3), 0);
    EXPECT_LT(VYN_strncmp("abcX", "abcY", 4), 0);
}

TEST(StdlibCharacterClasses, AsciiOnlyAndLocaleIndependent)
{
    // -1 is included because it is the usual EOF value, and 128 to 255 because those must not
    // belong to any class.
    for (int c = -1; c <= 255; ++c) {
        SCOPED_TRACE(c);
        // The expected answers come from plain ASCII ranges and not from ctype, so the current
        // locale can't influence them.
        const bool ascii = c >= 0 && c < 128;
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        const bool print = c >= 32 && c <= 126;
        EXPECT_EQ(VYN_isupper(c) != 0, upper);
        EXPECT_EQ(VYN_islower(c) != 0, lower);
        EXPECT_EQ(VYN_isalpha(c) != 0, upper || lower);
        EXPECT_EQ(VYN_isdigit(c) != 0, digit);
        EXPECT_EQ(VYN_isalnum(c) != 0, upper || lower || digit);
        EXPECT_EQ(VYN_isxdigit(c) != 0, digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
        EXPECT_EQ(VYN_isspace(c) != 0, c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
        EXPECT_EQ(VYN_isblank(c) != 0, c == ' ' || c == '\t');
        EXPECT_EQ(VYN_iscntrl(c) != 0, (c >= 0 && c <= 31) || c == 127);
        EXPECT_EQ(VYN_isprint(c) != 0, print);
        EXPECT_EQ(VYN_isgraph(c) != 0, print && c != ' ');
        EXPECT_EQ(VYN_ispunct(c) != 0, print && c != ' ' && !upper && !lower && !digit);
        // Upper and lower case lie 32 apart in ASCII; everything else, including -1, comes back
        // unchanged.
        EXPECT_EQ(VYN_toupper(c), lower ? c - 32 : c);
        EXPECT_EQ(VYN_tolower(c), upper ? c + 32 : c);
        if (ascii) {
            EXPECT_EQ(VYN_ispunct(c) != 0, ispunct(c) != 0); // agrees with the "C" locale
        }
    }
}

TEST(StdlibWideStrings, Basics)
{
    EXPECT_EQ(VYN_wcslen(L"wide"), 4u);
    EXPECT_EQ(VYN_wcsnlen(L"wide", 2), 2u);
    wchar_t buf[4];
    // Sizes are counted in wchar_t elements, not bytes: four elements hold three characters and
    // the terminator.
    EXPECT_EQ(VYN_wcslcpy(buf, L"abcdef", 4), 6u);
    EXPECT_STREQ(buf, L"abc");
    wchar_t cat[6] = L"ab";
    EXPECT_EQ(VYN_wcslcat(cat, L"cdefg", 6), 7u);
    EXPECT_STREQ(cat, L"abcde");
    wchar_t *dup = VYN_wcsdup(L"\x1F600 smile");
    EXPECT_STREQ(dup, L"\x1F600 smile");
    VYN_free(dup);

    const wchar_t *s = L"one two one";
    EXPECT_EQ(VYN_wcsstr(s, L"two"), s + 4);
    EXPECT_EQ(VYN_wcsnstr(s, L"two", 7), s + 4);
    EXPECT_EQ(VYN_wcsnstr(s, L"two", 6), nullptr);
    EXPECT_EQ(VYN_wcsnstr(s, L"", 0), s);
    EXPECT_EQ(VYN_wcscmp(L"abc", L"abc"), 0);
    EXPECT_LT(VYN_wcscmp(L"abc", L"abd"), 0);
    EXPECT_EQ(VYN_wcsncmp(L"abcX", L"abcY", 3), 0);
    wchar_t *end = nullptr;
    // Leading spaces, a sign and the 0x prefix are all accepted for base 16; parsing stops at '!',
    // where end is left.
    EXPECT_EQ(VYN_wcstol(L"  -0x1f!", &end, 16), -31);
    EXPECT_EQ(*end, L'!');
}

TEST(StdlibNumberFormatting, Radixes)
{
    // The longest text is 64 binary digits, plus a sign and the terminator.
    char buf[80];
    struct Case {
        unsigned long long value;
        int radix;
        const char *text;
    } unsigned_cases[] = {
        { 255, 16, "FF" }, { 0, 10, "0" }, { 0, 2, "0" }, { 5, 2, "101" }, { 35, 36, "Z" },
        { 36, 36, "10" }, { 123456789, 10, "123456789" },
        { ULLONG_MAX, 16, "FFFFFFFFFFFFFFFF" }, { ULLONG_MAX, 36, "3W5E11264SGSF" },
        { ULLONG_MAX, 2, "1111111111111111111111111111111111111111111111111111111111111111" },
    };
    for (const Case &t : unsigned_cases) {
        EXPECT_STREQ(VYN_ulltoa(t.value, buf, t.radix), t.text);
        EXPECT_STREQ(VYN_ultoa(static_cast<unsigned long>(t.value), buf, t.radix), t.text);
        // The narrower functions are tried only with values that fit, since the cast would change
        // the others.
        if (t.value <= UINT_MAX) {
            EXPECT_STREQ(VYN_uitoa(static_cast<unsigned>(t.value), buf, t.radix), t.text);
        }
    }
    // Negative values are written as a minus sign and the magnitude in every radix, not as two's
    // complement. The minimum values matter because negating them overflows the signed type, so
    // their magnitude has to be handled as unsigned.
    struct SignedCase {
        long long value;
        int radix;
        const char *text;
    } signed_cases[] = {
        { -255, 16, "-FF" }, { -1, 10, "-1" }, { 42, 10, "42" }, { INT_MIN, 10, "-2147483648" },
        { LLONG_MIN, 10, "-9223372036854775808" }, { LLONG_MIN, 16, "-8000000000000000" },
    };
    for (const SignedCase &t : signed_cases) {
        EXPECT_STREQ(VYN_lltoa(t.value, buf, t.radix), t.text);
        EXPECT_STREQ(VYN_ltoa(static_cast<long>(t.value), buf, t.radix), t.text);
        if (t.value >= INT_MIN && t.value <= INT_MAX) {
            EXPECT_STREQ(VYN_itoa(static_cast<int>(t.value), buf, t.radix), t.text);
        }
    }
    // The start of the caller's buffer is returned, so calls can be nested in expressions.
    EXPECT_EQ(VYN_itoa(7, buf, 8), buf);
}

TEST(StdlibNumberFormatting, RadixOutsideTwoToThirtySixWritesNothing)
{
    char buf[80];
    // 1 and 37 lie just outside the accepted range on either side.
    for (int radix : { 0, 1, 37, -1, -16, INT_MAX }) {
        SCOPED_TRACE(radix);
        // Runs after each conversion, whose result is its argument. No digits are written, but the
        // buffer must become an empty string. It then clears the error and refills the buffer, so
        // the next call can't pass on what this one left behind.
        auto check = [&](char *result) {
            EXPECT_EQ(result, buf);
            EXPECT_STREQ(buf, "");
            EXPECT_STREQ(VYN_GetError(), "Parameter 'radix' is invalid");
            VYN_ClearError();
            strcpy(buf, "junk");
        };
        strcpy(buf, "junk");
        check(VYN_itoa(-12, buf, radix));
        check(VYN_uitoa(12, buf, radix));
        check(VYN_ltoa(12, buf, radix));
        check(VYN_ultoa(0, buf, radix));
        check(VYN_lltoa(-1, buf, radix));
        check(VYN_ulltoa(99, buf, radix));
    }
}

TEST(StdlibNumberParsing, FollowsTheCLibrary)
{
    char *end = nullptr;
    EXPECT_EQ(VYN_atoi(" -42x"), -42);
    EXPECT_DOUBLE_EQ(VYN_atof("2.5e3"), 2500.0);
    // Base 0 takes the base from the prefix, here 0x for hexadecimal.
    EXPECT_EQ(VYN_strtol("0x7f rest", &end, 0), 127);
    EXPECT_STREQ(end, " rest");
    // 7 * 64 + 7 * 8 + 7 = 511.
    EXPECT_EQ(VYN_strtol("777", nullptr, 8), 511);
    EXPECT_EQ(VYN_strtoul("4294967295", nullptr, 10), 4294967295UL);
    EXPECT_EQ(VYN_strtoll("-9223372036854775808", nullptr, 10), LLONG_MIN);
    EXPECT_EQ(VYN_strtoull("18446744073709551615", &end, 10), ULLONG_MAX);
    EXPECT_EQ(*end, '\0');
    // In base 36 'z' stands for 35.
    EXPECT_EQ(VYN_strtoll("zz", &end, 36), 35 * 36 + 35);
    EXPECT_DOUBLE_EQ(VYN_strtod("-0.125end", &end), -0.125);
    EXPECT_STREQ(end, "end");
    // Without any digits the result is 0 and end is set back to the start, which is how a caller
    // tells this from a parsed zero.
    EXPECT_EQ(VYN_strtol("nothing", &end, 10), 0);
    EXPECT_STREQ(end, "nothing");
}

} // namespace

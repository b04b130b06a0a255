// Case-insensitive comparison with full Unicode case folding.
#include <gtest/gtest.h>

#include <string>

#include "VYN.h"

namespace {

struct Case {
    const char *a;
    const char *b;
    int expected;
};

TEST(StdlibCaseFold, StrcasecmpTable)
{
    const Case cases[] = {
        { "", "", 0 },
        { "abc", "ABC", 0 },
        { "Hello World", "hELLO wORLD", 0 },
        { "a", "B", -1 },
        { "B", "a", 1 },
        { "abc", "abcd", -1 },
        { "abcd", "ABC", 1 },
        { "[", "a", -1 },                                   // '[' (0x5B) vs 'a' (0x61) after folding
        { "\xC3\x9F", "ss", 0 },                            // sharp s folds to two letters
        { "STRASSE", "stra\xC3\x9F" "e", 0 },
        { "\xC3\x9F", "s", 1 },
        { "\xCF\x82", "\xCF\x83", 0 },                      // final sigma = sigma
        { "\xCE\xA3", "\xCF\x82", 0 },                      // capital sigma too
        { "\xE2\x84\xAA", "k", 0 },                         // Kelvin sign
        { "\xE2\x84\xAA", "K", 0 },
        { "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", 0 },    // Été
        { "\xD0\x90\xD0\x91", "\xD0\xB0\xD0\xB1", 0 },      // Cyrillic
        { "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", 0 },      // Deseret (supplementary)
        { "\xCE\x90", "\xCE\xB9\xCC\x88\xCC\x81", 0 },      // one code point folding to three
        { "\xEF\xAC\x83", "FFI", 0 },                       // ligature ffi
        { "\xC4\xB0", "i\xCC\x87", 0 },                     // dotted capital I (full fold)
        { "\xC3\xA9", "f", 1 },                             // folded values compare unsigned
        { "\xFF", "\xEF\xBF\xBD", 0 },                      // an invalid byte is U+FFFD
        { "\xF4\x90\x80\x80", "\xEF\xBF\xBD\x80\x80\x80", 0 }, // beyond Unicode: invalid bytes one by one
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(t.a)) << " vs "
                                        << testing::PrintToString(std::string(t.b)));
        EXPECT_EQ(VYN_strcasecmp(t.a, t.b), t.expected);
        EXPECT_EQ(VYN_strcasecmp(t.b, t.a), -t.expected);
    }
}

TEST(StdlibCaseFold, StrncasecmpBudgetsEachSide)
{
    struct NCase {
        const char *a;
        const char *b;
        size_t n;
        int expected;
    } cases[] = {
        { "abcX", "ABCY", 3, 0 },
        { "abcX", "ABCY", 4, -1 },
        { "abc", "abd", 0, 0 },
        { "\xC3\x9F", "ss", 2, 0 },
        { "\xC3\x9F", "ss", 1, 1 },                          // U+FFFD (cut lead) vs 's'
        { "stra\xC3\x9F" "e!", "STRASSE?", 6, 0 },           // six bytes on each side: "strass"
        { "stra\xC3\x9F" "e!", "STRASSE?", 7, 0 },
        { "stra\xC3\x9F" "e!", "STRASSE?", 8, -1 },
        { "ab", "abc", 2, 0 },
        { "ab", "abc", 3, -1 },
        { "\xE2\x84\xAA" "x", "kx", 4, 0 },
    };
    for (const NCase &t : cases) {
        SCOPED_TRACE(testing::Message() << t.a << " vs " << t.b << " n=" << t.n);
        EXPECT_EQ(VYN_strncasecmp(t.a, t.b, t.n), t.expected);
    }
}

TEST(StdlibCaseFold, WideComparison)
{
    EXPECT_EQ(VYN_wcscasecmp(L"Stra\x00DF" L"e", L"STRASSE"), 0);
    EXPECT_EQ(VYN_wcscasecmp(L"\x212A", L"k"), 0);
    EXPECT_EQ(VYN_wcscasecmp(L"\x10400", L"\x10428"), 0);
    EXPECT_EQ(VYN_wcscasecmp(L"a", L"B"), -1);
    EXPECT_EQ(VYN_wcscasecmp(L"abc", L"ab"), 1);
    const wchar_t beyond[] = { static_cast<wchar_t>(0x110000), 0 };
    const wchar_t far_beyond[] = { static_cast<wchar_t>(0x7FFFFFFF), 0 };
    EXPECT_EQ(VYN_wcscasecmp(beyond, L"\xFFFD"), 0); // counts as U+FFFD
    EXPECT_EQ(VYN_wcscasecmp(far_beyond, beyond), 0);
    EXPECT_EQ(VYN_wcsncasecmp(L"abcX", L"ABCY", 3), 0);
    EXPECT_EQ(VYN_wcsncasecmp(L"abcX", L"ABCY", 4), -1);
    // Budgets count wide characters per side: one sharp s yields two letters.
    EXPECT_EQ(VYN_wcsncasecmp(L"\x00DF" L"x", L"ssy", 1), 1);  // s,s vs s then end
    EXPECT_EQ(VYN_wcsncasecmp(L"\x00DF" L"x", L"ssx", 3), 0);  // s,s,x vs s,s,x
    EXPECT_EQ(VYN_wcsncasecmp(L"\x00DF" L"x", L"ssy", 3), -1);
}

TEST(StdlibCaseFold, Strcasestr)
{
    const char *hay = "Hello STRASSE world";
    EXPECT_EQ(VYN_strcasestr(hay, "stra\xC3\x9F" "e"), hay + 6);
    EXPECT_EQ(VYN_strcasestr(hay, "WORLD"), hay + 14);
    EXPECT_EQ(VYN_strcasestr(hay, "planet"), nullptr);
    EXPECT_EQ(VYN_strcasestr(hay, ""), hay);
    const char *empty = "";
    EXPECT_EQ(VYN_strcasestr(empty, ""), empty);
    EXPECT_EQ(VYN_strcasestr(empty, "a"), nullptr);
    const char *greek = "\xCE\xB1\xCE\xA3\xCE\xB2"; // αΣβ
    EXPECT_EQ(VYN_strcasestr(greek, "\xCF\x82\xCE\x92"), greek + 2); // ςΒ
}

} // namespace

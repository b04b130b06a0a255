// Formatted printing and scanning.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "VYN.h"

namespace {

// Checks printing and scanning by return value and by buffer contents. The print calls return the
// length of the whole text without its terminator, even when the buffer is too small or absent.
// This helper packs its arguments into a va_list, which VYN_vsnprintf needs. Strings from
// VYN_asprintf belong to the caller, who releases them with VYN_free.
int CallVsnprintf(char *buf, size_t n, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const int r = VYN_vsnprintf(buf, n, fmt, ap);
    va_end(ap);
    return r;
}

TEST(StdlibFormat, SnprintfTruncatesAndReportsTheFullLength)
{
    char buf[8];
    // The full text 42-abc-1.50 has 11 characters; the 8-byte buffer keeps 7 and the terminator.
    EXPECT_EQ(VYN_snprintf(buf, sizeof(buf), "%d-%s-%.2f", 42, "abc", 1.5), 11);
    EXPECT_STREQ(buf, "42-abc-");
    EXPECT_EQ(VYN_snprintf(nullptr, 0, "%s", "measure"), 7);
    EXPECT_EQ(VYN_snprintf(buf, sizeof(buf), "%lld|%zu", -5LL, static_cast<size_t>(9)), 4);
    EXPECT_STREQ(buf, "-5|9");
}

TEST(StdlibFormat, NullFormatPrintsNothing)
{
    char buf[4] = "xyz";
    EXPECT_EQ(CallVsnprintf(buf, sizeof(buf), nullptr), 0);
    EXPECT_STREQ(buf, "");
}

TEST(StdlibFormat, AsprintfShortAndLong)
{
    // The junk pointer must be overwritten without being read or freed.
    char *out = reinterpret_cast<char *>(1);
    EXPECT_EQ(VYN_asprintf(&out, "%s=%d", "x", 5), 3);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "x=5");
    VYN_free(out);

    // Around the first buffer's 100 bytes, and well beyond it.
    for (size_t length : { 98u, 99u, 100u, 101u, 5000u }) {
        // With its terminator, a text of 99 fills 100 bytes exactly, and 100 is the first that
        // does not fit.
        const std::string text(length, 'z');
        out = nullptr;
        EXPECT_EQ(VYN_asprintf(&out, "%s", text.c_str()), static_cast<int>(length));
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), text);
        VYN_free(out);
    }
    out = nullptr;
    EXPECT_EQ(VYN_asprintf(&out, "%s", ""), 0);
    EXPECT_STREQ(out, "");
    VYN_free(out);
    EXPECT_EQ(VYN_asprintf(nullptr, "x"), -1);
}

TEST(StdlibFormat, SwprintfGoesThroughUtf8)
{
    wchar_t buf[32];
    // The result counts wide characters: the euro sign is one, though it takes three bytes in
    // UTF-8.
    EXPECT_EQ(VYN_swprintf(buf, 32, L"%d-%s \x20AC", 42, "abc"), 8);
    EXPECT_STREQ(buf, L"42-abc \x20AC");

    // Longer than the first 64-byte attempt.
    const std::string text(200, 'w');
    wchar_t small[10];
    EXPECT_EQ(VYN_swprintf(small, 10, L"<%s>", text.c_str()), 202);
    EXPECT_STREQ(small, L"<wwwwwwww");
    EXPECT_EQ(VYN_swprintf(nullptr, 0, L"%s|%s", text.c_str(), "\xF0\x9F\x98\x80"), 202);
    EXPECT_EQ(VYN_swprintf(buf, 32, L""), 0);
    EXPECT_STREQ(buf, L"");
}

TEST(StdlibFormat, Sscanf)
{
    int a = 0;
    char word[16] = {};
    double d = 0;
    // The width 15 leaves room for the terminator in word.
    EXPECT_EQ(VYN_sscanf("12 word 2.5", "%d %15s %lf", &a, word, &d), 3);
    EXPECT_EQ(a, 12);
    EXPECT_STREQ(word, "word");
    EXPECT_DOUBLE_EQ(d, 2.5);
    unsigned x = 0;
    EXPECT_EQ(VYN_sscanf("0x1F", "%x", &x), 1);
    EXPECT_EQ(x, 0x1Fu);
    EXPECT_EQ(VYN_sscanf("abc", "%d", &a), 0);
    // Input that ends before the first conversion gives -1, while text that does not match gives
    // 0.
    EXPECT_EQ(VYN_sscanf("", "%d", &a), -1);
}

} // namespace

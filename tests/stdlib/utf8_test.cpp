// UTF-8 stepping, encoding, lengths and character-safe copying.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "VYN.h"

namespace {

// One value stands for every kind of undecodable input, so the rows below tell the reasons apart
// only in their trailing comments.
constexpr uint32_t kBad = VYN_INVALID_UNICODE_CODEPOINT;

// One decoding attempt. The result and the movement are checked together, because a decoder can
// return the right value and still leave the pointer in the wrong place.
struct StepCase {
    const char *bytes;
    size_t length;   // bytes available
    uint32_t expected;
    // Bytes the pointer must move. Each rejected row expects 1, so a caller makes progress and
    // picks up again at the very next byte: after C3 28 the '(' (28) is still there to be read.
    size_t advance;
};

TEST(StdlibUTF8, StepDecodesOrRejects)
{
    const StepCase cases[] = {
        { "A", 1, 'A', 1 },
        { "\x7F", 1, 0x7F, 1 },
        { "\xC3\xA9", 2, 0xE9, 2 },
        { "\xC3\x28", 2, kBad, 1 },          // continuation missing
        { "\xC0\xAF", 2, kBad, 1 },          // overlong two-byte
        { "\xC1\xBF", 2, kBad, 1 },
        { "\xE0\x80\x80", 3, kBad, 1 },      // overlong three-byte
        { "\xE0\xA0\x80", 3, 0x800, 3 },
        { "\xE2\x82\xAC", 3, 0x20AC, 3 },
        { "\xED\x9F\xBF", 3, 0xD7FF, 3 },
        { "\xED\xA0\x80", 3, kBad, 1 },      // surrogate
        { "\xED\xBF\xBF", 3, kBad, 1 },
        { "\xEF\xBF\xBF", 3, 0xFFFF, 3 },
        { "\xF0\x80\x80\x80", 4, kBad, 1 },  // overlong four-byte
        { "\xF0\x8F\xBF\xBF", 4, kBad, 1 },
        { "\xF0\x90\x80\x80", 4, 0x10000, 4 },
        { "\xF0\xA0\x80\x80", 4, 0x20000, 4 },
        { "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 4 },
        { "\xF4\x90\x80\x80", 4, kBad, 1 },  // beyond U+10FFFF
        { "\xF5\x80\x80\x80", 4, kBad, 1 },  // leads that can only start values beyond Unicode
        { "\xF7\xBF\xBF\xBF", 4, kBad, 1 },
        { "\xF8\x88\x80\x80\x80", 5, kBad, 1 },
        { "\xFF", 1, kBad, 1 },
        { "\x80", 1, kBad, 1 },              // stray continuation
        { "\xE2\x82\xAC", 2, kBad, 1 },      // truncated by the byte limit
        { "\xF0\x9F\x98", 3, kBad, 1 },      // truncated by the terminator
        { "\xE2", 1, kBad, 1 },
    };
    for (const StepCase &t : cases) {
        // Shows the row's bytes when an expectation fails; the values alone would not tell which
        // row it was.
        SCOPED_TRACE(testing::PrintToString(std::string(t.bytes)));
        const char *p = t.bytes;
        size_t left = t.length;
        EXPECT_EQ(VYN_StepUTF8(&p, &left), t.expected);
        EXPECT_EQ(static_cast<size_t>(p - t.bytes), t.advance);
        EXPECT_EQ(left, t.length - t.advance);

        // Skips the row E2 82 AC with length 2. It is cut off only by its limit; without one the
        // same bytes would decode as U+20AC and advance by 3.
        if (t.length == strlen(t.bytes)) { // without a limit the terminator bounds the scan
            p = t.bytes;
            EXPECT_EQ(VYN_StepUTF8(&p, nullptr), t.expected);
            EXPECT_EQ(static_cast<size_t>(p - t.bytes), t.advance);
        }
    }
}

TEST(StdlibUTF8, StepStopsAtTheEnd)
{
    const char *s = "";
    EXPECT_EQ(VYN_StepUTF8(&s, nullptr), 0u);
    const char *p = "ab";
    // A spent byte count ends the scan even though the string goes on, and the pointer stays on
    // 'a'.
    size_t left = 0;
    EXPECT_EQ(VYN_StepUTF8(&p, &left), 0u);
    EXPECT_EQ(*p, 'a');
    EXPECT_EQ(VYN_StepUTF8(nullptr, nullptr), 0u);
}

TEST(StdlibUTF8, StepBackFindsThePreviousCharacter)
{
    // One character of each encoded length, starting at offsets 0, 1, 3 and 6, with the terminator
    // at 10.
    const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const char *p = text + strlen(text);
    EXPECT_EQ(VYN_StepBackUTF8(text, &p), 0x1F600u);
    EXPECT_EQ(p, text + 6);
    EXPECT_EQ(VYN_StepBackUTF8(text, &p), 0x20ACu);
    EXPECT_EQ(p, text + 3);
    EXPECT_EQ(VYN_StepBackUTF8(text, &p), 0xE9u);
    EXPECT_EQ(p, text + 1);
    EXPECT_EQ(VYN_StepBackUTF8(text, &p), static_cast<uint32_t>('a'));
    EXPECT_EQ(p, text);
    // Nothing lies before the start: 0 comes back and the pointer stays, so a backward loop can
    // end on it.
    EXPECT_EQ(VYN_StepBackUTF8(text, &p), 0u);
    EXPECT_EQ(p, text);

    // Only continuation bytes before the pointer: stop at start, which does not decode.
    const char *cont = "\x80\x80";
    p = cont + 2;
    EXPECT_EQ(VYN_StepBackUTF8(cont, &p), kBad);
    EXPECT_EQ(p, cont);
    // A truncated character before the pointer decodes as invalid within the distance.
    const char *cut = "x\xE2\x82";
    p = cut + 3;
    EXPECT_EQ(VYN_StepBackUTF8(cut, &p), kBad);
    // Both bytes are passed in one step back, while the length test below counts the same two
    // bytes as 2.
    EXPECT_EQ(p, cut + 1);
}

TEST(StdlibUTF8, EncodeOneCodepoint)
{
    // The rows sit on the edges where the encoded length changes. Surrogates and values above
    // 0x10FFFF come out as EF BF BD, the same bytes as U+FFFD itself.
    struct Case {
        uint32_t cp;
        const char *bytes;
    } cases[] = {
        { 0x41, "A" }, { 0x7F, "\x7F" }, { 0x80, "\xC2\x80" }, { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" }, { 0xFFFD, "\xEF\xBF\xBD" }, { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" }, { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
        { 0xD800, "\xEF\xBF\xBD" }, { 0xDFFF, "\xEF\xBF\xBD" }, { 0x110000, "\xEF\xBF\xBD" },
        { 0xFFFFFFFF, "\xEF\xBF\xBD" },
    };
    for (const Case &t : cases) {
        char buf[8] = {};
        char *end = VYN_UCS4ToUTF8(t.cp, buf);
        // The returned end pointer sets the length compared, so the check does not rely on a
        // terminator in the buffer.
        EXPECT_EQ(std::string(buf, static_cast<size_t>(end - buf)), std::string(t.bytes)) << std::hex << t.cp;
    }
    EXPECT_EQ(VYN_UCS4ToUTF8('a', nullptr), nullptr);
}

TEST(StdlibUTF8, Lengths)
{
    EXPECT_EQ(VYN_utf8strlen(""), 0u);
    EXPECT_EQ(VYN_utf8strlen("abc"), 3u);
    EXPECT_EQ(VYN_utf8strlen("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
    // The literal is split because a following 'a' would be read as another hex digit of the
    // escape.
    EXPECT_EQ(VYN_utf8strlen("\xFF\xFE" "a"), 3u);        // each invalid byte counts once
    EXPECT_EQ(VYN_utf8strlen("\xE2\x82"), 2u);
    EXPECT_EQ(VYN_utf8strnlen("a\xC3\xA9" "b", 3), 2u);
    EXPECT_EQ(VYN_utf8strnlen("a\xC3\xA9" "b", 2), 2u);   // 'a' and a cut-off byte
    EXPECT_EQ(VYN_utf8strnlen("abc", 0), 0u);
    EXPECT_EQ(VYN_utf8strnlen("ab", 10), 2u);
}

TEST(StdlibUTF8, LcpyNeverSplitsACharacter)
{
    // dst_bytes includes the terminator: the first text has 6 bytes and needs 7.
    struct Case {
        const char *src;
        size_t dst_bytes;
        const char *expected;
    } cases[] = {
        { "abc\xE2\x82\xAC", 7, "abc\xE2\x82\xAC" },  // fits exactly
        { "abc\xE2\x82\xAC", 6, "abc" },              // one byte too small: whole character dropped
        { "abc\xE2\x82\xAC", 5, "abc" },
        { "abc\xE2\x82\xAC", 4, "abc" },
        { "\xC3\xA9\xC3\xA9", 4, "\xC3\xA9" },        // last byte in range is a lead byte
        { "\xC3\xA9\xC3\xA9", 3, "\xC3\xA9" },
        { "\xF0\x9F\x98\x80z", 5, "\xF0\x9F\x98\x80" },
        { "\xF0\x9F\x98\x80z", 4, "" },
        { "plain", 3, "pl" },
        { "plain", 1, "" },
        { "", 5, "" },
    };
    for (const Case &t : cases) {
        char buf[16];
        // With no zero byte in the buffer beforehand, the terminator has to come from the call.
        memset(buf, 'X', sizeof(buf));
        const size_t n = VYN_utf8strlcpy(buf, t.src, t.dst_bytes);
        EXPECT_STREQ(buf, t.expected) << t.dst_bytes;
        // The result is the number of bytes copied, not the source length as with strlcpy: "plain"
        // into 3 bytes gives 2.
        EXPECT_EQ(n, strlen(t.expected));
    }
    // With no room at all not even a terminator may be written.
    char untouched = 'X';
    EXPECT_EQ(VYN_utf8strlcpy(&untouched, "abc", 0), 0u);
    EXPECT_EQ(untouched, 'X');
}

} // namespace

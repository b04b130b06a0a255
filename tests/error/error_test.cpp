// Per-thread error strings through the public interface.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

#include "VYN.h"

namespace {

// Runs fn on a fresh thread (a thread without any error record yet) and cleans its TLS.
template <class F>
void OnFreshThread(F fn)
{
    std::thread t([&] {
        fn();
        VYN_CleanupTLS();
    });
    t.join();
}

bool SetErrorVia(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const bool result = VYN_SetErrorV(fmt, ap);
    va_end(ap);
    return result;
}

// A format that glibc's engine rejects (a wide character with no encoding in the C locale).
bool FormatterFailsOnUnencodableWideChar()
{
    char buf[16];
    return snprintf(buf, sizeof(buf), "%ls", L"\u00e9") < 0;
}

class ErrorTest : public ::testing::Test {
protected:
    void TearDown() override { VYN_Quit(); }
};

TEST_F(ErrorTest, FreshThreadHasEmptyError)
{
    OnFreshThread([] {
        const char *error = VYN_GetError();
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, "");
        EXPECT_TRUE(VYN_ClearError());
        EXPECT_STREQ(VYN_GetError(), "");
    });
}

TEST_F(ErrorTest, SetErrorFormatsAndReturnsFalse)
{
    EXPECT_FALSE(VYN_SetError("Couldn't open %s: %d", "device", 42));
    EXPECT_STREQ(VYN_GetError(), "Couldn't open device: 42");
    EXPECT_FALSE(SetErrorVia("%s-%s", "a", "b"));
    EXPECT_STREQ(VYN_GetError(), "a-b");
}

TEST_F(ErrorTest, NullFormatChangesNothing)
{
    VYN_SetError("kept");
    EXPECT_FALSE(SetErrorVia(nullptr));
    EXPECT_STREQ(VYN_GetError(), "kept");
}

TEST_F(ErrorTest, OutOfMemoryThenClear)
{
    VYN_SetError("something else");
    EXPECT_FALSE(VYN_OutOfMemory());
    EXPECT_STREQ(VYN_GetError(), "Out of memory");
    EXPECT_TRUE(VYN_ClearError());
    EXPECT_STREQ(VYN_GetError(), "");
}

TEST_F(ErrorTest, OutOfMemoryOnFreshThread)
{
    OnFreshThread([] {
        EXPECT_FALSE(VYN_OutOfMemory());
        EXPECT_STREQ(VYN_GetError(), "Out of memory");
    });
}

TEST_F(ErrorTest, CurrentTextCanBeFormattedIntoNewError)
{
    VYN_SetError("original %d", 7);
    VYN_SetError("%s", VYN_GetError());
    EXPECT_STREQ(VYN_GetError(), "original 7");
    VYN_SetError("wrapped: %s", VYN_GetError());
    EXPECT_STREQ(VYN_GetError(), "wrapped: original 7");
}

TEST_F(ErrorTest, PreviousTextSurvivesOneNewerError)
{
    VYN_SetError("first");
    const char *first = VYN_GetError();
    VYN_SetError("second, and a good deal longer than the first message was");
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(VYN_GetError(), "second, and a good deal longer than the first message was");
}

TEST_F(ErrorTest, LongMessagesAreKeptWhole)
{
    for (size_t length : { size_t{ 127 }, size_t{ 128 }, size_t{ 5000 }, size_t{ 100000 } }) {
        const std::string text(length, 'x');
        VYN_SetError("%s", text.c_str());
        EXPECT_EQ(std::string(VYN_GetError()), text) << length;
        // A shorter message in the grown buffer is not followed by old text.
        VYN_SetError("short");
        VYN_SetError("tiny");
        EXPECT_STREQ(VYN_GetError(), "tiny");
    }
}

// When the formatter fails, the message is empty: never NULL, never the text the slot held before.
TEST_F(ErrorTest, FormatterFailureLeavesEmptyMessage)
{
    if (!FormatterFailsOnUnencodableWideChar()) {
        GTEST_SKIP() << "the C library formats this wide character";
    }
    OnFreshThread([] {
        VYN_SetError("%ls", L"\u00e9");
        const char *error = VYN_GetError();
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, "");

        VYN_SetError("stale text in the slot");
        VYN_SetError("the other slot");
        VYN_SetError("%ls", L"\u00e9");
        EXPECT_STREQ(VYN_GetError(), "");
    });
}

} // namespace

// Message delivery: filtering, formatting, trimming, the output function setting, the
// default output's standard-error lines and its Android log records.
#include "log_test_support.h"

#include <vyn_standin/log_capture.h>

#include <string>

namespace {

using vyn_test::LogCapture;
using vyn_test::LogTest;
using vyn_test::StderrRedirect;

// Sends messages through the logging functions and checks what comes out at the other end. A
// message must have a valid priority and reach its category's threshold; it is then formatted,
// loses one line end and goes to the output function. Most tests install a LogCapture as that
// function and take the messages from it. Tests of the default output read redirected standard
// error and the captured Android records instead. Settings differ in how long they last: the
// output function survives VYN_Quit, while priority prefixes do not.
TEST_F(LogTest, DefaultsFilterDebugButNotInfo)
{
    LogCapture capture;
    capture.Install();
    VYN_LogDebug(VYN_LOG_CATEGORY_SYSTEM, "system debug");
    VYN_Log("app %s", "info");
    auto messages = capture.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].category, VYN_LOG_CATEGORY_APPLICATION);
    EXPECT_EQ(messages[0].priority, VYN_LOG_PRIORITY_INFO);
    EXPECT_EQ(messages[0].text, "app info");

    // The variable changes the default thresholds, and the reset makes them be worked out again,
    // so the system debug message that was dropped above now passes.
    ASSERT_TRUE(VYN_SetEnvironmentVariable(VYN_GetEnvironment(), "DEBUG_INVOCATION", "1", true));
    VYN_ResetLogPriorities();
    VYN_LogDebug(VYN_LOG_CATEGORY_SYSTEM, "system debug");
    VYN_Log("app info");
    messages = capture.Take();
    // Take hands over the messages gathered so far and starts afresh, so the count is 2 and not 3.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "system debug");
    EXPECT_EQ(messages[1].text, "app info");
}

TEST_F(LogTest, EachLevelFunctionUsesItsPriority)
{
    LogCapture capture;
    capture.Install();
    // TRACE is the lowest priority, so with this threshold all the calls below get through.
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_TRACE);
    VYN_LogTrace(7, "t");
    VYN_LogVerbose(7, "v");
    VYN_LogDebug(7, "d");
    VYN_LogInfo(7, "i");
    VYN_LogWarn(7, "w");
    VYN_LogError(7, "e");
    VYN_LogCritical(7, "c");
    // The general function takes its priority as an argument, which is why WARN appears a second
    // time at the end of the expected list.
    VYN_LogMessage(7, VYN_LOG_PRIORITY_WARN, "m%d", 1);
    const auto messages = capture.Take();
    const VYN_LogPriority expected[] = {
        VYN_LOG_PRIORITY_TRACE, VYN_LOG_PRIORITY_VERBOSE, VYN_LOG_PRIORITY_DEBUG,
        VYN_LOG_PRIORITY_INFO, VYN_LOG_PRIORITY_WARN, VYN_LOG_PRIORITY_ERROR,
        VYN_LOG_PRIORITY_CRITICAL, VYN_LOG_PRIORITY_WARN,
    };
    const char *texts[] = {"t", "v", "d", "i", "w", "e", "c", "m1"};
    ASSERT_EQ(messages.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(messages[i].category, 7);
        EXPECT_EQ(messages[i].priority, expected[i]) << i;
        EXPECT_EQ(messages[i].text, texts[i]);
    }
}

TEST_F(LogTest, FilterIsPriorityBelowThreshold)
{
    LogCapture capture;
    capture.Install();
    VYN_SetLogPriority(VYN_LOG_CATEGORY_RENDER, VYN_LOG_PRIORITY_WARN);
    VYN_LogInfo(VYN_LOG_CATEGORY_RENDER, "below");
    // A priority equal to the threshold passes; only lower ones are dropped.
    VYN_LogWarn(VYN_LOG_CATEGORY_RENDER, "at");
    VYN_LogError(VYN_LOG_CATEGORY_RENDER, "above");
    const auto messages = capture.Take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "at");
    EXPECT_EQ(messages[1].text, "above");
}

// Priorities outside TRACE..CRITICAL are dropped before the filter: with every threshold
// "off" a priority 8 message would otherwise pass and reach the output's tables.
TEST_F(LogTest, PrioritiesOutsideTheRangeAreDropped)
{
    LogCapture capture;
    capture.Install();
    // Runs with the lowest threshold and with the "off" value, because the range check must hold
    // whatever the filter would decide. The priorities lie on both sides of the valid range 1 to
    // 7.
    for (int threshold : {VYN_LOG_PRIORITY_TRACE, VYN_LOG_PRIORITY_COUNT}) {
        VYN_SetLogPriorities(static_cast<VYN_LogPriority>(threshold));
        for (int priority : {-1, 0, 8, 9, 1000}) {
            VYN_LogMessage(VYN_LOG_CATEGORY_APPLICATION, static_cast<VYN_LogPriority>(priority), "p%d", priority);
        }
    }
    EXPECT_TRUE(capture.Take().empty());

    // Nothing reaches the default output either.
    VYN_SetLogOutputFunction(VYN_GetDefaultLogOutputFunction(), nullptr);
    // Empties the captured records, so that the count of 0 below speaks only for the two messages
    // sent here.
    vyn_standin_log_clear();
    StderrRedirect err;
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_COUNT);
    VYN_LogMessage(VYN_LOG_CATEGORY_APPLICATION, static_cast<VYN_LogPriority>(8), "off");
    VYN_LogMessage(VYN_LOG_CATEGORY_APPLICATION, static_cast<VYN_LogPriority>(200), "far off");
    EXPECT_EQ(err.Text(), "");
    EXPECT_EQ(vyn_standin_log_count(), 0);
}

TEST_F(LogTest, QuietSuppressesEverything)
{
    LogCapture capture;
    capture.Install();
    // The hint must silence even critical messages, in high category numbers such as 77 as well as
    // in the built-in ones.
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_LOGGING, "quiet"));
    for (int category : {0, 1, 2, 3, 8, 9, 14, 19, 77}) {
        VYN_LogCritical(category, "critical");
    }
    EXPECT_TRUE(capture.Take().empty());
}

// A message as logged and the text that must reach the output function.
struct TrimCase {
    const char *in;
    const char *out;
};

// Only one line end goes, and "\r\n" counts as one: "two\r\n\r\n" keeps its first pair. A lone
// "\r" at the end is removed too, while line ends inside the text stay.
const TrimCase kTrimCases[] = {
    {"plain", "plain"},
    {"line\n", "line"},
    {"line\r\n", "line"},
    {"line\r", "line"},
    {"two\n\n", "two\n"},
    {"two\r\n\r\n", "two\r\n"},
    {"\n", ""},
    {"\r\n", ""},
    {"", ""},
    {"mid\r\nline", "mid\r\nline"},
};

// GoogleTest finds this overload through the parameter's namespace and uses it to show the case
// when a test fails.
void PrintTo(const TrimCase &c, std::ostream *os)
{
    *os << vyn_test::Printable(c.in);
}

// LogTest supplies the fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class LogTrim : public LogTest, public ::testing::WithParamInterface<TrimCase> {};

TEST_P(LogTrim, RemovesOneLineEnd)
{
    LogCapture capture;
    capture.Install();
    // The text is an argument, not the format, so trimming has to work on the formatted result.
    VYN_Log("%s", GetParam().in);
    const auto messages = capture.Take();
    // A message trimmed to nothing is still delivered, as an empty text.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, LogTrim, ::testing::ValuesIn(kTrimCases));

// Around the 256-byte formatting buffer and well past it; the second formatting pass must
// see the arguments again.
TEST_F(LogTest, LongMessagesArriveWhole)
{
    LogCapture capture;
    capture.Install();
    for (size_t length : {254u, 255u, 256u, 257u, 1000u, 70000u}) {
        // The number adds four characters, which brings the message to exactly the wanted length.
        // At 255 the text and its terminator just fill 256 bytes; at 256 they no longer fit. The
        // number comes last, so a second pass with used-up arguments would spoil it.
        const std::string body(length - 4, 'x');
        VYN_Log("%s%04d", body.c_str(), 1234);
        // The line end makes the raw text two characters longer, so the 254 case becomes 256
        // before trimming and crosses the buffer's limit earlier than the plain one.
        VYN_Log("%s%04d\r\n", body.c_str(), 1234);
        const auto messages = capture.Take();
        ASSERT_EQ(messages.size(), 2u) << length;
        EXPECT_EQ(messages[0].text, body + "1234") << length;
        EXPECT_EQ(messages[1].text, body + "1234") << length;
    }
}

TEST_F(LogTest, OutputFunctionSettingAndUserdata)
{
    VYN_LogOutputFunction callback = nullptr;
    // Starts as a non-null pointer, so that the null expected below proves the call wrote to it.
    void *userdata = &callback;
    VYN_GetLogOutputFunction(&callback, &userdata);
    EXPECT_EQ(callback, VYN_GetDefaultLogOutputFunction());
    EXPECT_EQ(userdata, nullptr);
    EXPECT_NE(VYN_GetDefaultLogOutputFunction(), nullptr);

    LogCapture capture;
    capture.Install();
    VYN_GetLogOutputFunction(&callback, &userdata);
    EXPECT_EQ(callback, &LogCapture::Output);
    EXPECT_EQ(userdata, &capture);
    VYN_GetLogOutputFunction(nullptr, nullptr); // either pointer may be left out

    // The setting survives VYN_Quit.
    VYN_Quit();
    VYN_GetLogOutputFunction(&callback, &userdata);
    EXPECT_EQ(callback, &LogCapture::Output);
    EXPECT_EQ(userdata, &capture);
    // Logging after VYN_Quit starts it up again, and the message still goes to the capture
    // installed earlier.
    VYN_Log("after quit");
    EXPECT_EQ(capture.Take().size(), 1u);

    // No output function: messages go nowhere.
    VYN_SetLogOutputFunction(nullptr, nullptr);
    StderrRedirect err;
    VYN_Log("to nobody");
    EXPECT_EQ(err.Text(), "");
    EXPECT_TRUE(capture.Take().empty());
}

// An output function may log again; the output lock is recursive.
TEST_F(LogTest, OutputFunctionMayLog)
{
    // The lambda below captures nothing, so that it converts to a plain function pointer; its
    // state travels through userdata.
    struct Ctx {
        int calls = 0;
        std::string last;
    } ctx;
    VYN_SetLogOutputFunction(
        [](void *userdata, int, VYN_LogPriority, const char *message) {
            auto *c = static_cast<Ctx *>(userdata);
            // Only the first call logs again; otherwise each nested message would cause another
            // without end.
            if (++c->calls == 1) {
                VYN_Log("nested");
            }
            // Stored after the nested call has returned. The nested message sets last to "nested"
            // first, then the outer one replaces it, which shows that the outer text was not
            // overwritten by the inner message.
            c->last = message;
        },
        &ctx);
    VYN_Log("outer");
    EXPECT_EQ(ctx.calls, 2);
    EXPECT_EQ(ctx.last, "outer");
}

TEST_F(LogTest, DefaultOutputWritesPrefixedStderrLines)
{
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_TRACE);
    StderrRedirect err;
    VYN_LogTrace(0, "trace");
    VYN_LogInfo(0, "info");
    VYN_LogWarn(0, "warn");
    VYN_LogError(0, "error");
    VYN_LogCritical(0, "critical");
    // Trace and info have no built-in prefix, and error and critical share the same one.
    EXPECT_EQ(err.Text(), "trace\ninfo\nWARNING: warn\nERROR: error\nERROR: critical\n");
}

TEST_F(LogTest, PriorityPrefixesReplaceBuiltInOnesUntilQuit)
{
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_INFO);
    ASSERT_TRUE(VYN_SetLogPriorityPrefix(VYN_LOG_PRIORITY_INFO, "[info] "));
    ASSERT_TRUE(VYN_SetLogPriorityPrefix(VYN_LOG_PRIORITY_INFO, "INFO: ")); // replaces
    // Null and the empty string both remove the prefix, so "three" and "four" come out bare.
    // Critical is left alone and keeps its built-in "ERROR: ".
    ASSERT_TRUE(VYN_SetLogPriorityPrefix(VYN_LOG_PRIORITY_WARN, nullptr));
    ASSERT_TRUE(VYN_SetLogPriorityPrefix(VYN_LOG_PRIORITY_ERROR, ""));
    {
        StderrRedirect err;
        VYN_Log("one");
        // Logged to the error category at info priority: the prefix follows the priority, not the
        // category.
        VYN_LogInfo(VYN_LOG_CATEGORY_ERROR, "two");
        VYN_LogWarn(0, "three");
        VYN_LogError(0, "four");
        VYN_LogCritical(0, "five");
        EXPECT_EQ(err.Text(), "INFO: one\nINFO: two\nthree\nfour\nERROR: five\n");
    }
    // Quitting drops the prefixes that were set: info goes back to having none and warn to
    // "WARNING: ".
    VYN_Quit();
    {
        StderrRedirect err;
        VYN_Log("one");
        VYN_LogWarn(0, "three");
        EXPECT_EQ(err.Text(), "one\nWARNING: three\n");
    }
}

TEST_F(LogTest, PrefixForInvalidPriorityIsRefused)
{
    for (int priority : {-1, 0, 8, 42}) {
        // Clears the error of the previous round, so each refusal has to set the message itself.
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetLogPriorityPrefix(static_cast<VYN_LogPriority>(priority), "x"));
        EXPECT_STREQ(VYN_GetError(), "Parameter 'priority' is invalid");
    }
}

// A category and priority with the tag and numeric Android level that the default output must
// record for them.
struct AndroidCase {
    int category;
    VYN_LogPriority priority;
    const char *tag;
    int android_priority;
};

// Android has no level below verbose, so trace and verbose both become 2, and the rest rise by one
// up to 7 for critical. Categories 10 and 18 are reserved ones, while 5000 and even the negative
// -3 are tagged as custom.
const AndroidCase kAndroidCases[] = {
    {VYN_LOG_CATEGORY_APPLICATION, VYN_LOG_PRIORITY_TRACE, "VYN/APP", 2},
    {VYN_LOG_CATEGORY_ERROR, VYN_LOG_PRIORITY_VERBOSE, "VYN/ERROR", 2},
    {VYN_LOG_CATEGORY_ASSERT, VYN_LOG_PRIORITY_DEBUG, "VYN/ASSERT", 3},
    {VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_PRIORITY_INFO, "VYN/SYSTEM", 4},
    {VYN_LOG_CATEGORY_AUDIO, VYN_LOG_PRIORITY_WARN, "VYN/AUDIO", 5},
    {VYN_LOG_CATEGORY_VIDEO, VYN_LOG_PRIORITY_ERROR, "VYN/VIDEO", 6},
    {VYN_LOG_CATEGORY_RENDER, VYN_LOG_PRIORITY_CRITICAL, "VYN/RENDER", 7},
    {VYN_LOG_CATEGORY_INPUT, VYN_LOG_PRIORITY_INFO, "VYN/INPUT", 4},
    {VYN_LOG_CATEGORY_TEST, VYN_LOG_PRIORITY_INFO, "VYN/TEST", 4},
    {VYN_LOG_CATEGORY_GPU, VYN_LOG_PRIORITY_INFO, "VYN/GPU", 4},
    {10, VYN_LOG_PRIORITY_INFO, "VYN/RESERVED", 4},
    {18, VYN_LOG_PRIORITY_INFO, "VYN/RESERVED", 4},
    {VYN_LOG_CATEGORY_CUSTOM, VYN_LOG_PRIORITY_INFO, "VYN/CUSTOM", 4},
    {5000, VYN_LOG_PRIORITY_INFO, "VYN/CUSTOM", 4},
    {-3, VYN_LOG_PRIORITY_INFO, "VYN/CUSTOM", 4},
};

// Gives a failing case a readable form, such as category10_priority4 for a reserved category
// logged at a priority whose value is 4.
void PrintTo(const AndroidCase &c, std::ostream *os)
{
    *os << "category" << c.category << "_priority" << static_cast<int>(c.priority);
}

class AndroidLog : public LogTest, public ::testing::WithParamInterface<AndroidCase> {};

TEST_P(AndroidLog, TagAndPriority)
{
    const AndroidCase &c = GetParam();
    // Lets the trace and verbose rows through whatever the default threshold of their category is.
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_TRACE);
    vyn_standin_log_clear();
    // The default output writes to standard error as well as to the Android log, so that copy is
    // caught here.
    StderrRedirect err;
    VYN_LogMessage(c.category, c.priority, "message %d", c.category);
    err.Restore();

    ASSERT_EQ(vyn_standin_log_count(), 1);
    int prio = -1;
    char tag[64];
    char text[64];
    ASSERT_EQ(vyn_standin_log_entry(0, &prio, tag, sizeof(tag), text, sizeof(text)), 1);
    EXPECT_EQ(prio, c.android_priority);
    EXPECT_STREQ(tag, c.tag);
    // The record holds the bare message: the "WARNING: " and "ERROR: " prefixes are for standard
    // error and must not appear here.
    EXPECT_EQ(std::string(text), "message " + std::to_string(c.category));
}

INSTANTIATE_TEST_SUITE_P(Mapping, AndroidLog, ::testing::ValuesIn(kAndroidCases));

// Called directly, the default output keeps out-of-range priorities inside its tables:
// no prefix, and the nearest Android level.
TEST_F(LogTest, DefaultOutputCalledDirectlyClampsPriorities)
{
    // Calling the function itself bypasses the range check and the filter of VYN_LogMessage, so
    // the output has to deal with these priorities alone.
    const VYN_LogOutputFunction output = VYN_GetDefaultLogOutputFunction();
    vyn_standin_log_clear();
    StderrRedirect err;
    output(nullptr, 0, static_cast<VYN_LogPriority>(0), "zero");
    output(nullptr, 0, static_cast<VYN_LogPriority>(-7), "negative");
    output(nullptr, 0, static_cast<VYN_LogPriority>(8), "eight");
    output(nullptr, 0, static_cast<VYN_LogPriority>(99), "far");
    EXPECT_EQ(err.Text(), "zero\nnegative\neight\nfar\n");
    ASSERT_EQ(vyn_standin_log_count(), 4);
    // Priorities 0 and -7 are raised to the lowest level, 2, and 8 and 99 are lowered to the
    // highest, 7.
    const int expected[] = {2, 2, 7, 7};
    for (int i = 0; i < 4; ++i) {
        int prio = -1;
        // Tag and text are not needed here, so both are left out with a null buffer of size 0.
        ASSERT_EQ(vyn_standin_log_entry(i, &prio, nullptr, 0, nullptr, 0), 1);
        EXPECT_EQ(prio, expected[i]) << i;
    }
}

TEST_F(LogTest, LongMessageReachesStderrWhole)
{
    // Far longer than the 256-byte formatting buffer, and the output still adds a prefix and a
    // newline, so a line of fixed size anywhere on the way would cut the text.
    const std::string body(1000, 'y');
    StderrRedirect err;
    VYN_LogError(0, "%s", body.c_str());
    EXPECT_EQ(err.Text(), "ERROR: " + body + "\n");
}

} // namespace

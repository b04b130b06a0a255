// The default handler: its message, the "VYN_ASSERT" hint, the console prompt (with
// redirected standard input and error, in a child process) and the abort paths.
#include "assert_test_support.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vyn_test::AssertTest;
using vyn_test::CountingHandler;

const char kPrompt[] = "Abort/Break/Retry/Ignore/AlwaysIgnore? [abriA] : ";

// Keeps only warnings of the assert category, so other log lines cannot upset the exact
// comparisons. The object is a local of its test, which is why the fixture's TearDown puts the
// default output back before it calls VYN_Quit.
struct Messages {
    std::vector<std::string> lines;
    static void VYNCALL Output(void *userdata, int category, VYN_LogPriority priority, const char *message)
    {
        if (category == VYN_LOG_CATEGORY_ASSERT && priority == VYN_LOG_PRIORITY_WARN) {
            static_cast<Messages *>(userdata)->lines.push_back(message);
        }
    }
};

struct HintCase {
    const char *value;
    VYN_AssertState state;
};

// A value must match exactly: "Ignore" differs in case and "ignore " has a trailing space, so both
// fall back to abort like any unknown word.
const HintCase kHintCases[] = {
    {"abort", VYN_ASSERTION_ABORT},
    {"break", VYN_ASSERTION_BREAK},
    {"retry", VYN_ASSERTION_RETRY},
    {"ignore", VYN_ASSERTION_IGNORE},
    {"always_ignore", VYN_ASSERTION_ALWAYS_IGNORE},
    {"Ignore", VYN_ASSERTION_ABORT},
    {"ignore ", VYN_ASSERTION_ABORT},
    {"whatever", VYN_ASSERTION_ABORT},
    {"", VYN_ASSERTION_ABORT},
};

// googletest finds this by argument-dependent lookup and uses it to print the parameter.
void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << vyn_test::Printable(c.value);
}

class AssertHint : public AssertTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(AssertHint, DecidesWithoutAsking)
{
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, GetParam().value));
    static VYN_AssertData data = {false, 1, "c", "f.c", 1, "f", nullptr};
    // The handler is called directly, so its raw answer comes back: abort is returned, not carried
    // out, and always_ignore is not turned into plain ignore as VYN_ReportAssertion does.
    EXPECT_EQ(VYN_GetDefaultAssertionHandler()(&data, nullptr), GetParam().state) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, AssertHint, ::testing::ValuesIn(kHintCases));

TEST_F(AssertTest, DefaultHandlerLogsTheFailure)
{
    Messages messages;
    VYN_SetLogOutputFunction(Messages::Output, &messages);
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, "ignore"));
    // Count and location start empty because VYN_ReportAssertion fills them in. The count goes
    // from 0 to 1 and then 2, which also switches the message from "time" to "times".
    static VYN_AssertData data = {false, 0, "ptr != NULL", nullptr, 0, nullptr, nullptr};
    EXPECT_EQ(VYN_ReportAssertion(&data, "load", "loader.c", 12), VYN_ASSERTION_IGNORE);
    EXPECT_EQ(VYN_ReportAssertion(&data, "load", "loader.c", 12), VYN_ASSERTION_IGNORE);
    const std::vector<std::string> expected = {
        "\n\nAssertion failure at load (loader.c:12), triggered 1 time:\n  'ptr != NULL'\n",
        "\n\nAssertion failure at load (loader.c:12), triggered 2 times:\n  'ptr != NULL'\n",
    };
    EXPECT_EQ(messages.lines, expected);
}

TEST_F(AssertTest, LongAssertionMessageIsWhole)
{
    Messages messages;
    VYN_SetLogOutputFunction(Messages::Output, &messages);
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, "ignore"));
    const std::string condition(600, 'c');
    // An automatic variable is enough here, since a direct handler call does not put the entry in
    // the report list. Entries given to VYN_ReportAssertion are static because the list points at
    // them until it is reset, which can be after the test body ends.
    VYN_AssertData data = {false, 1, condition.c_str(), "f.c", 5, "fn", nullptr};
    EXPECT_EQ(VYN_GetDefaultAssertionHandler()(&data, nullptr), VYN_ASSERTION_IGNORE);
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0],
              "\n\nAssertion failure at fn (f.c:5), triggered 1 time:\n  '" + condition + "'\n");
}

TEST_F(AssertTest, AlwaysIgnoreHintSkipsTheHandlerNextTime)
{
    Messages messages;
    VYN_SetLogOutputFunction(Messages::Output, &messages);
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, "always_ignore"));
    static VYN_AssertData data = {false, 0, "x", nullptr, 0, nullptr, nullptr};
    EXPECT_EQ(VYN_ReportAssertion(&data, "f", "f.c", 1), VYN_ASSERTION_IGNORE);
    // The first report stored the handler's answer in always_ignore, so this one returns early: it
    // raises the count to 2 but logs nothing.
    EXPECT_EQ(VYN_ReportAssertion(&data, "f", "f.c", 1), VYN_ASSERTION_IGNORE);
    EXPECT_EQ(messages.lines.size(), 1u); // the handler (which logs) ran once
    EXPECT_TRUE(data.always_ignore);
    EXPECT_EQ(data.trigger_count, 2u);
}

TEST_F(AssertTest, ReportingWorksAgainAfterQuit)
{
    CountingHandler handler;
    handler.Install();
    static VYN_AssertData data = {false, 0, "x", nullptr, 0, nullptr, nullptr};
    VYN_ReportAssertion(&data, "f", "f.c", 1);
    VYN_Quit();
    // VYN_Quit reset the entry but kept the installed handler, so the handler has 2 calls while
    // the count starts again at 1.
    EXPECT_EQ(VYN_ReportAssertion(&data, "f", "f.c", 1), VYN_ASSERTION_IGNORE);
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(data.trigger_count, 1u);
}

// Runs the default handler in a child whose standard input holds `input` and whose
// standard error goes to a file; returns the child's answer and what it wrote.
struct PromptRun {
    // Stays -1 when the child could not be run; an exit status is never negative, so the
    // comparison with the expected state then fails.
    int state = -1;
    std::string err;
};

PromptRun RunPrompt(const std::string &input)
{
    PromptRun run;
    FILE *in = tmpfile();
    FILE *err = tmpfile();
    if (!in || !err) {
        ADD_FAILURE() << "tmpfile failed";
        return run;
    }
    fwrite(input.data(), 1, input.size(), in);
    // The child reads through the descriptor, so the text must leave this stream's buffer and the
    // offset must go back to the start.
    fflush(in);
    rewind(in);
    // Text still buffered at the fork would exist in both processes, and the child's own flush of
    // stderr would add it to the captured output.
    fflush(stdout);
    fflush(stderr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(in), STDIN_FILENO);
        dup2(fileno(err), STDERR_FILENO);
        VYN_SetLogOutputFunction(nullptr, nullptr); // only the prompt on stderr
        VYN_AssertData data = {false, 1, "c", "f.c", 1, "f", nullptr};
        const VYN_AssertState state = VYN_GetDefaultAssertionHandler()(&data, nullptr);
        // _exit does not flush streams or run exit handlers, so stderr is flushed by hand and the
        // test program's own cleanup is not run a second time in the child.
        fflush(stderr);
        _exit(static_cast<int>(state));
    }
    int status = 0;
    // The fork result is tested first because waitpid with -1 would wait for any child.
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "prompt child did not exit normally";
    } else {
        run.state = WEXITSTATUS(status);
    }
    // The child wrote through the same open file, which moved the shared offset to the end.
    rewind(err);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), err)) > 0) {
        run.err.append(buffer, n);
    }
    fclose(in);
    fclose(err);
    return run;
}

// prompts is how often the question is printed: once for each line read up to a valid answer, or
// up to the end of input.
struct PromptCase {
    std::string input;
    VYN_AssertState state;
    int prompts;
};

std::string Prompts(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += kPrompt;
    }
    return text;
}

// The first character of a line decides, and case matters. In "x\n\nignore\n" the x and the blank
// line are refused and the i is accepted, which makes 3 prompts; in "B\nI\nR\nA\n" only the fourth
// line is a known letter.
const PromptCase kPromptCases[] = {
    {"a\n", VYN_ASSERTION_ABORT, 1},
    {"b\n", VYN_ASSERTION_BREAK, 1},
    {"r\n", VYN_ASSERTION_RETRY, 1},
    {"i\n", VYN_ASSERTION_IGNORE, 1},
    {"A\n", VYN_ASSERTION_ALWAYS_IGNORE, 1},
    {"always\n", VYN_ASSERTION_ABORT, 1},        // lower-case a is abort
    {"i", VYN_ASSERTION_IGNORE, 1},              // last line without a newline
    {"", VYN_ASSERTION_ABORT, 1},                // end of input
    {"z\n", VYN_ASSERTION_ABORT, 2},             // asks again, then end of input
    {"x\n\nignore\n", VYN_ASSERTION_IGNORE, 3},
    {"B\nI\nR\nA\n", VYN_ASSERTION_ALWAYS_IGNORE, 4},
    {std::string(5000, 'x') + "\nb\n", VYN_ASSERTION_BREAK, 2}, // a long line is one answer
};

void PrintTo(const PromptCase &c, std::ostream *os)
{
    *os << vyn_test::Printable(c.input.substr(0, 16));
}

class AssertPrompt : public AssertTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(AssertPrompt, ReadsAnswersLineByLine)
{
    const PromptCase &c = GetParam();
    const PromptRun run = RunPrompt(c.input);
    EXPECT_EQ(run.state, static_cast<int>(c.state));
    // Compares the whole of standard error, which works because the child has turned log output
    // off.
    EXPECT_EQ(run.err, Prompts(c.prompts));
}

INSTANTIATE_TEST_SUITE_P(Console, AssertPrompt, ::testing::ValuesIn(kPromptCases));

// Reading /dev/null gives end of input at once. This replaces the standard input of the whole
// process, so it is called only from a death test's child.
void RedirectStdinFromNull()
{
    const int fd = open("/dev/null", O_RDONLY);
    dup2(fd, STDIN_FILENO);
    close(fd);
}

using AssertDeathTest = AssertTest;

VYN_AssertState VYNCALL AnswerAbort(const VYN_AssertData *, void *)
{
    return VYN_ASSERTION_ABORT;
}

// The inner report is expected to end the process, so the return is there only to complete the
// function.
VYN_AssertState VYNCALL FailInsideHandler(const VYN_AssertData *, void *)
{
    static VYN_AssertData inner = {false, 0, "inner", nullptr, 0, nullptr, nullptr};
    VYN_ReportAssertion(&inner, "g", "g.c", 2);
    return VYN_ASSERTION_IGNORE;
}

void ReportOnce(const char *condition)
{
    // One shared entry is enough, because each death test runs its statement in a child process
    // with its own copy.
    static VYN_AssertData data = {false, 0, nullptr, nullptr, 0, nullptr, nullptr};
    data.condition = condition;
    VYN_ReportAssertion(&data, "f", "f.c", 1);
}

void ReportWithEmptyStdin()
{
    RedirectStdinFromNull();
    ReportOnce("eof");
}

void ReportWithAbortHint()
{
    VYN_SetHint(VYN_HINT_ASSERT, "abort");
    ReportOnce("hint");
}

void ReportWithAbortingHandler()
{
    VYN_SetAssertionHandler(AnswerAbort, nullptr);
    ReportOnce("handler");
}

void ReportWithFailingHandler()
{
    VYN_SetAssertionHandler(FailInsideHandler, nullptr);
    ReportOnce("outer");
}

// End of input at the prompt aborts, after VYN_Quit printed the summary.
TEST_F(AssertDeathTest, EndOfInputAbortsAfterShutdown)
{
    // The pattern also checks the order: the prompt must come before the summary.
    EXPECT_EXIT(ReportWithEmptyStdin(), ::testing::KilledBySignal(SIGABRT),
                "Abort/Break/Retry/Ignore/AlwaysIgnore\\? \\[abriA\\] : .*VYN assertion report");
}

TEST_F(AssertDeathTest, AbortHintAborts)
{
    EXPECT_EXIT(ReportWithAbortHint(), ::testing::KilledBySignal(SIGABRT), "Assertion failure at f");
}

TEST_F(AssertDeathTest, HandlerAnsweringAbortAborts)
{
    EXPECT_EXIT(ReportWithAbortingHandler(), ::testing::KilledBySignal(SIGABRT), "");
}

// A handler that fails an assertion itself ends the process instead of recursing.
TEST_F(AssertDeathTest, NestedReportAborts)
{
    EXPECT_EXIT(ReportWithFailingHandler(), ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace

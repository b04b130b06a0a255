// The report chain, trigger counts, handlers, always-ignore and the shutdown summary.
#include "assert_test_support.h"

#include <string>
#include <vector>

// Needs C linkage because the function is defined in a C source file.
extern "C" int vyn_test_c_assert_release(int value);

namespace {

using vyn_test::AssertTest;
using vyn_test::CountingHandler;

// Each macro use is a site with its own entry, so repeated calls of this function raise one count,
// while FailingSiteB has another.
void FailingSiteA()
{
    VYN_assert_always(1 == 2);
}

void FailingSiteB()
{
    VYN_assert_always(2 == 3);
}

// Counts the entries by following next until null, so an empty report gives 0.
int CountReport()
{
    int n = 0;
    for (const VYN_AssertData *item = VYN_GetAssertionReport(); item; item = item->next) {
        ++n;
    }
    return n;
}

TEST_F(AssertTest, RepeatedSiteIsCountedAndListedOnce)
{
    CountingHandler handler;
    handler.Install();
    for (int i = 0; i < 3; ++i) {
        FailingSiteA();
    }
    // Fatal, because the checks below mean nothing unless all three failures reached the handler.
    ASSERT_EQ(handler.calls, 3);
    const VYN_AssertData *report = VYN_GetAssertionReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->next, nullptr);
    EXPECT_EQ(report->trigger_count, 3u);
    EXPECT_STREQ(report->condition, "1 == 2");
    EXPECT_STREQ(report->function, "FailingSiteA");
    EXPECT_NE(std::string(report->filename).find("assert_report_test.cpp"), std::string::npos);
    EXPECT_GT(report->linenum, 0);
    EXPECT_FALSE(report->always_ignore);
    // The handler was given the listed entry itself, not a copy.
    EXPECT_EQ(handler.last, report);
}

TEST_F(AssertTest, ReportListsMostRecentlyFirstFailedFirst)
{
    CountingHandler handler;
    handler.Install();
    FailingSiteA();
    FailingSiteB();
    FailingSiteA(); // a later failure does not move a site
    // A new site goes to the front: after A the list is A, after B it is B, A. The second failure
    // of A only raises its count to 2 in place.
    const VYN_AssertData *first = VYN_GetAssertionReport();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_STREQ(first->condition, "2 == 3");
    EXPECT_EQ(first->trigger_count, 1u);
    EXPECT_STREQ(first->next->condition, "1 == 2");
    EXPECT_EQ(first->next->trigger_count, 2u);
    EXPECT_EQ(first->next->next, nullptr);
}

TEST_F(AssertTest, DirectReportStoresLocation)
{
    CountingHandler handler;
    handler.answer = VYN_ASSERTION_BREAK;
    handler.Install();
    static VYN_AssertData data = {false, 0, "x > 0", nullptr, 0, nullptr, nullptr};
    // BREAK and RETRY come back unchanged, because acting on them is left to the caller; compare
    // ALWAYS_IGNORE, which comes back as IGNORE.
    EXPECT_EQ(VYN_ReportAssertion(&data, "fn", "file.c", 42), VYN_ASSERTION_BREAK);
    EXPECT_STREQ(data.function, "fn");
    EXPECT_STREQ(data.filename, "file.c");
    EXPECT_EQ(data.linenum, 42);
    // Only the first failure records the location.
    handler.answer = VYN_ASSERTION_RETRY;
    EXPECT_EQ(VYN_ReportAssertion(&data, "other", "other.c", 7), VYN_ASSERTION_RETRY);
    EXPECT_STREQ(data.function, "fn");
    EXPECT_EQ(data.linenum, 42);
    EXPECT_EQ(data.trigger_count, 2u);
    VYN_ResetAssertionReport();
}

TEST_F(AssertTest, AlwaysIgnoreFromHandlerCallsItOncePerSite)
{
    CountingHandler handler;
    handler.answer = VYN_ASSERTION_ALWAYS_IGNORE;
    handler.Install();
    static VYN_AssertData a = {false, 0, "a", nullptr, 0, nullptr, nullptr};
    static VYN_AssertData b = {false, 0, "b", nullptr, 0, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(VYN_ReportAssertion(&a, "f", "f.c", 1), VYN_ASSERTION_IGNORE);
        EXPECT_EQ(VYN_ReportAssertion(&b, "f", "f.c", 2), VYN_ASSERTION_IGNORE);
    }
    // Four rounds over two sites make 8 reports, but only the first report of each site reaches
    // the handler. The later ones return on the site's own always_ignore flag, so ignoring one
    // site does not silence the other.
    EXPECT_EQ(handler.calls, 2);
    EXPECT_TRUE(a.always_ignore);
    EXPECT_TRUE(b.always_ignore);
    EXPECT_EQ(a.trigger_count, 4u); // still counted
    VYN_ResetAssertionReport();
}

TEST_F(AssertTest, RetryReevaluatesTheCondition)
{
    struct Ctx {
        int calls = 0;
    } ctx;
    VYN_SetAssertionHandler(
        [](const VYN_AssertData *, void *userdata) {
            // Answers retry on calls 1 and 2 and ignore on call 3.
            return ++static_cast<Ctx *>(userdata)->calls < 3 ? VYN_ASSERTION_RETRY : VYN_ASSERTION_IGNORE;
        },
        &ctx);
    int evaluations = 0;
    // The condition has a side effect so that its evaluations can be counted. It stays false
    // throughout, as 1, 2 and 3 are not above 100, and it runs once before each handler call,
    // which gives 3 of both.
    VYN_assert_always(++evaluations > 100);
    EXPECT_EQ(ctx.calls, 3);
    EXPECT_EQ(evaluations, 3);
}

TEST_F(AssertTest, HandlerSettingAndDefault)
{
    const VYN_AssertionHandler default_handler = VYN_GetDefaultAssertionHandler();
    ASSERT_NE(default_handler, nullptr);
    // Points at itself only to start out non-null, so the check below proves that the getter wrote
    // a null.
    void *userdata = &userdata;
    EXPECT_EQ(VYN_GetAssertionHandler(&userdata), default_handler);
    EXPECT_EQ(userdata, nullptr);

    CountingHandler handler;
    handler.Install();
    EXPECT_EQ(VYN_GetAssertionHandler(&userdata), &CountingHandler::Handle);
    EXPECT_EQ(userdata, &handler);
    // The userdata argument is optional: null asks for the handler alone.
    EXPECT_EQ(VYN_GetAssertionHandler(nullptr), &CountingHandler::Handle);

    VYN_SetAssertionHandler(nullptr, &handler); // NULL: default handler, NULL userdata
    EXPECT_EQ(VYN_GetAssertionHandler(&userdata), default_handler);
    EXPECT_EQ(userdata, nullptr);
}

TEST_F(AssertTest, ResetClearsEveryEntry)
{
    CountingHandler handler;
    handler.answer = VYN_ASSERTION_ALWAYS_IGNORE;
    handler.Install();
    static VYN_AssertData a = {false, 0, "a", nullptr, 0, nullptr, nullptr};
    static VYN_AssertData b = {false, 0, "b", nullptr, 0, nullptr, nullptr};
    VYN_ReportAssertion(&a, "f", "f.c", 1);
    VYN_ReportAssertion(&b, "f", "f.c", 2);
    // Makes sure that both entries are linked, so the null next pointers checked after the reset
    // are a real change for b, which was in front of a.
    ASSERT_EQ(CountReport(), 2);
    VYN_ResetAssertionReport();
    EXPECT_EQ(VYN_GetAssertionReport(), nullptr);
    for (const VYN_AssertData *d : {&a, &b}) {
        EXPECT_FALSE(d->always_ignore);
        EXPECT_EQ(d->trigger_count, 0u);
        EXPECT_EQ(d->next, nullptr);
    }
    // A reset site reports afresh.
    VYN_ReportAssertion(&a, "g", "g.c", 3);
    // Two calls before the reset and one after it. The third happens only because the reset
    // cleared always_ignore.
    EXPECT_EQ(handler.calls, 3);
    EXPECT_EQ(VYN_GetAssertionReport(), &a);
    // With the count back at 0 this is a first failure again, so the new location replaces "f".
    EXPECT_STREQ(a.function, "g");
    VYN_ResetAssertionReport();
}

// Collects assertion warnings one element per log call, so the tests can check how the summary is
// split into calls as well as its text.
struct Captured {
    std::vector<std::string> lines;
    static void VYNCALL Output(void *userdata, int category, VYN_LogPriority priority, const char *message)
    {
        if (category == VYN_LOG_CATEGORY_ASSERT && priority == VYN_LOG_PRIORITY_WARN) {
            static_cast<Captured *>(userdata)->lines.push_back(message);
        }
    }
};

// The shutdown summary is for the default handler's user; an application handler saw
// every failure already. Either way VYN_Quit empties the report.
TEST_F(AssertTest, QuitPrintsSummaryForDefaultHandlerAndResets)
{
    Captured captured;
    VYN_SetLogOutputFunction(Captured::Output, &captured);
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, "ignore"));
    static VYN_AssertData a = {false, 0, "a < b", nullptr, 0, nullptr, nullptr};
    VYN_ReportAssertion(&a, "fa", "a.c", 10);
    VYN_ReportAssertion(&a, "fa", "a.c", 10);
    // Drops the two failure messages, so that only what VYN_Quit prints is compared.
    captured.lines.clear();

    VYN_Quit();
    EXPECT_EQ(VYN_GetAssertionReport(), nullptr);
    EXPECT_EQ(a.trigger_count, 0u);
    // Two heading lines, one element for each failed site, then a closing line.
    const std::vector<std::string> expected = {
        "\n\nVYN assertion report.",
        "All VYN assertions between last init/quit:\n",
        "'a < b'\n    * fa (a.c:10)\n    * triggered 2 times.\n    * always ignore: no.",
        "",
    };
    EXPECT_EQ(captured.lines, expected);

    // With an application handler: reset, but nothing printed.
    CountingHandler handler;
    // Installed only now, because the first half needs the default handler. The entry can be used
    // again since VYN_Quit has just reset it.
    handler.Install();
    VYN_ReportAssertion(&a, "fa", "a.c", 10);
    captured.lines.clear();
    VYN_Quit();
    EXPECT_TRUE(captured.lines.empty());
    EXPECT_EQ(VYN_GetAssertionReport(), nullptr);
    EXPECT_EQ(a.trigger_count, 0u);
}

TEST_F(AssertTest, SummarySaysTimeForOneAndMarksAlwaysIgnore)
{
    Captured captured;
    VYN_SetLogOutputFunction(Captured::Output, &captured);
    // The handler's answer sets the flag on the entry, which is what the summary prints as "yes".
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_ASSERT, "always_ignore"));
    static VYN_AssertData a = {false, 0, "once", nullptr, 0, nullptr, nullptr};
    VYN_ReportAssertion(&a, "f", "x.c", 3);
    captured.lines.clear();
    VYN_Quit();
    // Fatal, so that index 2, the first site after the two heading lines, is known to exist.
    ASSERT_EQ(captured.lines.size(), 4u);
    EXPECT_EQ(captured.lines[2], "'once'\n    * f (x.c:3)\n    * triggered 1 time.\n    * always ignore: yes.");
}

TEST_F(AssertTest, MacrosFollowTheAssertLevel)
{
    CountingHandler handler;
    handler.Install();
    int evaluated = 0;
    VYN_assert_paranoid(++evaluated < 0); // level 2 by default: compiled out
    EXPECT_EQ(evaluated, 0);
    VYN_assert_release(++evaluated < 0);
    // The release check made evaluated 1 and this one makes it 2. Neither is below 0, so both fail
    // and the handler is called twice; the passing check after them adds nothing.
    VYN_assert(++evaluated < 0);
    VYN_assert(true);
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(handler.calls, 2);
}

TEST_F(AssertTest, MacrosWorkFromC)
{
    CountingHandler handler;
    handler.Install();
    // With 1 the C function's release check holds. Its paranoid check, value > 1000, would fail,
    // so zero handler calls also shows that it is compiled out there.
    EXPECT_EQ(vyn_test_c_assert_release(1), 1);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_EQ(vyn_test_c_assert_release(0), 0);
    EXPECT_EQ(handler.calls, 1);
    ASSERT_NE(handler.last, nullptr);
    // The entry carries the condition's source text and the C function's name, so the macro
    // records the same details in C as in C++.
    EXPECT_STREQ(handler.last->condition, "value != 0");
    EXPECT_STREQ(handler.last->function, "vyn_test_c_assert_release");
}

} // namespace

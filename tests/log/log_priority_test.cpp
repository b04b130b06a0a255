// Thresholds: defaults, the "VYN_LOGGING" grammar, the setters and the category bounds.
#include "log_test_support.h"

#include <cstring>

namespace {

using vyn_test::LogTest;

// Single letters keep the columns of kHintCases narrow. They are plain ints so that they can fill
// the expected array directly.
constexpr int T = VYN_LOG_PRIORITY_TRACE;
constexpr int V = VYN_LOG_PRIORITY_VERBOSE;
constexpr int D = VYN_LOG_PRIORITY_DEBUG;
constexpr int I = VYN_LOG_PRIORITY_INFO;
constexpr int W = VYN_LOG_PRIORITY_WARN;
constexpr int E = VYN_LOG_PRIORITY_ERROR;
constexpr int C = VYN_LOG_PRIORITY_CRITICAL;
// The threshold expected for "quiet" and for 0. It is the enum's count, not a priority a message
// could carry.
constexpr int OFF = VYN_LOG_PRIORITY_COUNT;

// Categories checked by every case, and the thresholds expected for them.
constexpr int kCategories[] = {
    VYN_LOG_CATEGORY_APPLICATION, VYN_LOG_CATEGORY_ERROR, VYN_LOG_CATEGORY_ASSERT,
    VYN_LOG_CATEGORY_SYSTEM, VYN_LOG_CATEGORY_AUDIO, VYN_LOG_CATEGORY_VIDEO,
    VYN_LOG_CATEGORY_RENDER, VYN_LOG_CATEGORY_INPUT, VYN_LOG_CATEGORY_TEST, VYN_LOG_CATEGORY_GPU,
    12, VYN_LOG_CATEGORY_CUSTOM, 25, 1000,
};
// Fourteen at present. Adding a category to kCategories means adding a column to each row of
// kHintCases: a row left short still compiles, and its missing last value becomes 0.
constexpr size_t kCount = sizeof(kCategories) / sizeof(kCategories[0]);

// One hint text and the thresholds it must give. The rows fix the grammar: an entry for one
// category beats "*" in either order, names may be shortened and ignore case ("te=d" sets TEST to
// DEBUG), "a" picks APPLICATION although other names start with it, and an entry that can't be
// parsed is skipped while the others still count.
struct HintCase {
    const char *hint; // nullptr: unset
    // Matched to kCategories by position, so both arrays must keep the same order.
    int expected[kCount];
};

//                                       APP ERR ASR SYS AUD VID REN INP TST GPU  12  19  25 1000
const HintCase kHintCases[] = {
    {nullptr,                            {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"",                                 {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"app=warn,vid=debug,*=error",       {W,  E,  E,  E,  E,  D,  E,  E,  E,  E,  E,  E,  E,  E}},
    {"quiet",                            {OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF}},
    {"QUIET",                            {OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF}},
    {"0",                                {OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF,OFF}},
    {"4",                                {I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I,  I}},
    {"verb",                             {V,  V,  V,  V,  V,  V,  V,  V,  V,  V,  V,  V,  V,  V}},
    {"9",                                {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"loud",                             {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"audio=9",                          {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"audio=loud,video=",                {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"bogus=trace,audio=info",           {I,  E,  W,  E,  I,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"*=trace",                          {T,  T,  T,  T,  T,  T,  T,  T,  T,  T,  T,  T,  T,  T}},
    {"*=warn,app=debug",                 {D,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W}},
    {"app=debug,*=warn",                 {D,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W,  W}},
    {"INPUT=Crit,te=d",                  {I,  E,  W,  E,  E,  E,  E,  C,  D,  E,  E,  E,  E,  E}},
    {"assert=quiet,3=0",                 {I,  E,  OFF,OFF,E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"12=info,25=warn",                  {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  I,  E,  W,  E}},
    {"25=trace,*=critical",              {C,  C,  C,  C,  C,  C,  C,  C,  C,  C,  C,  C,  T,  C}},
    {"a=verbose",                        {V,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
    {"gpu=7,render=1",                   {I,  E,  W,  E,  E,  E,  T,  E,  V,  C,  E,  E,  E,  E}},
    {"99999999999999999999=info",        {I,  E,  W,  E,  E,  E,  E,  E,  V,  E,  E,  E,  E,  E}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HintCase. The text goes through Printable, which turns "*=trace" into 'x2ax3dtrace'.
void PrintTo(const HintCase &c, std::ostream *os)
{
    *os << vyn_test::Printable(c.hint);
}

// Taking LogTest as the base runs its SetUp before each row, so no hint or threshold carries over
// from the row before.
class LoggingHint : public LogTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(LoggingHint, GivesThresholds)
{
    const HintCase &c = GetParam();
    // The nullptr row must leave the hint untouched, since it checks the state that SetUp leaves.
    // The "" row does set it and expects the same defaults.
    if (c.hint) {
        ASSERT_TRUE(VYN_SetHintWithPriority(VYN_HINT_LOGGING, c.hint, VYN_HINT_OVERRIDE));
    }
    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(VYN_GetLogPriority(kCategories[i]), c.expected[i])
            << "hint '" << (c.hint ? c.hint : "(unset)") << "', category " << kCategories[i];
    }
    // An explicit reset reads the hint again and lands on the same table.
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_TRACE);
    // All thresholds were just forced to TRACE, so a reset that did nothing would show up in every
    // row except "*=trace".
    VYN_ResetLogPriorities();
    for (size_t i = 0; i < kCount; ++i) {
        EXPECT_EQ(VYN_GetLogPriority(kCategories[i]), c.expected[i])
            << "after reset, hint '" << (c.hint ? c.hint : "(unset)") << "', category " << kCategories[i];
    }
}

// Rows are numbered by position in the generated test names, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Grammar, LoggingHint, ::testing::ValuesIn(kHintCases));

// No call to VYN_ResetLogPriorities appears here: setting or resetting the hint must move the
// thresholds by itself.
TEST_F(LogTest, HintChangeAndResetReapplyThresholds)
{
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_LOGGING, "app=trace"));
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_APPLICATION), VYN_LOG_PRIORITY_TRACE);
    ASSERT_TRUE(VYN_SetHint(VYN_HINT_LOGGING, "app=error"));
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_APPLICATION), VYN_LOG_PRIORITY_ERROR);
    // Resetting the hint brings the defaults back at once.
    VYN_ResetHint(VYN_HINT_LOGGING);
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_APPLICATION), VYN_LOG_PRIORITY_INFO);
}

TEST_F(LogTest, DebugInvocationLowersDefaults)
{
    // "1" and "yes" switch debugging on, while "0", the empty string and "01" do not. The on cases
    // come first, so the later ones also show that the thresholds go back up.
    const struct {
        const char *value;
        bool debug;
    } cases[] = {{"1", true}, {"yes", true}, {"0", false}, {"", false}, {"01", false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(VYN_SetEnvironmentVariable(VYN_GetEnvironment(), "DEBUG_INVOCATION", c.value, true));
        // The thresholds are read only after an explicit reset, so the test makes no claim that
        // changing the variable is enough.
        VYN_ResetLogPriorities();
        const int app = c.debug ? VYN_LOG_PRIORITY_DEBUG : VYN_LOG_PRIORITY_INFO;
        // APPLICATION moves from INFO to DEBUG and the ordinary categories from ERROR to DEBUG,
        // which is why two expected values are needed.
        const int other = c.debug ? VYN_LOG_PRIORITY_DEBUG : VYN_LOG_PRIORITY_ERROR;
        EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_APPLICATION), app) << c.value;
        EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_SYSTEM), other) << c.value;
        // 15 has no name in this test but lies below CUSTOM (19), so it must move together with
        // SYSTEM. ASSERT, TEST and CUSTOM keep their thresholds in all five cases.
        EXPECT_EQ(VYN_GetLogPriority(15), other) << c.value;
        EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_ASSERT), VYN_LOG_PRIORITY_WARN) << c.value;
        EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_TEST), VYN_LOG_PRIORITY_VERBOSE) << c.value;
        EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_CUSTOM), VYN_LOG_PRIORITY_ERROR) << c.value;
    }
}

TEST_F(LogTest, SetLogPrioritiesCoversEveryCategoryAndClearsCustomEntries)
{
    // Gives 40 an entry of its own first. If the next call left that entry in place, 40 would
    // still read TRACE.
    VYN_SetLogPriority(40, VYN_LOG_PRIORITY_TRACE);
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_WARN);
    // The values lie on both sides of 19, where the custom categories begin; 12345 never had an
    // entry.
    for (int category : {0, 5, 9, 10, 18, 19, 40, 12345}) {
        EXPECT_EQ(VYN_GetLogPriority(category), VYN_LOG_PRIORITY_WARN) << category;
    }
}

TEST_F(LogTest, SetLogPriorityTouchesOneCategory)
{
    VYN_SetLogPriority(VYN_LOG_CATEGORY_AUDIO, VYN_LOG_PRIORITY_TRACE);
    VYN_SetLogPriority(18, VYN_LOG_PRIORITY_DEBUG);
    VYN_SetLogPriority(30, VYN_LOG_PRIORITY_INFO);
    VYN_SetLogPriority(31, VYN_LOG_PRIORITY_CRITICAL);
    VYN_SetLogPriority(30, VYN_LOG_PRIORITY_VERBOSE); // updates the existing entry
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_AUDIO), VYN_LOG_PRIORITY_TRACE);
    // VIDEO, 17 and 32 are never set, so they show that a change to AUDIO, 18, 30 or 31 doesn't
    // spill onto a neighbour.
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_VIDEO), VYN_LOG_PRIORITY_ERROR);
    EXPECT_EQ(VYN_GetLogPriority(18), VYN_LOG_PRIORITY_DEBUG);
    EXPECT_EQ(VYN_GetLogPriority(17), VYN_LOG_PRIORITY_ERROR);
    EXPECT_EQ(VYN_GetLogPriority(30), VYN_LOG_PRIORITY_VERBOSE);
    EXPECT_EQ(VYN_GetLogPriority(31), VYN_LOG_PRIORITY_CRITICAL);
    EXPECT_EQ(VYN_GetLogPriority(32), VYN_LOG_PRIORITY_ERROR);
    // An entry of 0 follows the default threshold.
    VYN_SetLogPriority(30, VYN_LOG_PRIORITY_INVALID);
    EXPECT_EQ(VYN_GetLogPriority(30), VYN_LOG_PRIORITY_ERROR);
}

// Categories are plain ints; a negative one must never reach the threshold table.
TEST_F(LogTest, NegativeCategoriesAreCustom)
{
    // One slot for each category from 0 to 18, read before the negative ones are set and compared
    // again afterwards.
    int before[19];
    for (int c = 0; c < 19; ++c) {
        before[c] = VYN_GetLogPriority(c);
    }
    VYN_SetLogPriority(-1, VYN_LOG_PRIORITY_TRACE);
    VYN_SetLogPriority(-19, VYN_LOG_PRIORITY_DEBUG);
    // The lowest int has no positive counterpart, so code that negated the category would fail
    // here.
    VYN_SetLogPriority(INT32_MIN, VYN_LOG_PRIORITY_CRITICAL);
    EXPECT_EQ(VYN_GetLogPriority(-1), VYN_LOG_PRIORITY_TRACE);
    EXPECT_EQ(VYN_GetLogPriority(-19), VYN_LOG_PRIORITY_DEBUG);
    EXPECT_EQ(VYN_GetLogPriority(INT32_MIN), VYN_LOG_PRIORITY_CRITICAL);
    EXPECT_EQ(VYN_GetLogPriority(-2), VYN_LOG_PRIORITY_ERROR); // the default
    for (int c = 0; c < 19; ++c) {
        EXPECT_EQ(VYN_GetLogPriority(c), before[c]) << c;
    }

    vyn_test::LogCapture capture;
    // The capture is a local handed over as userdata. Nothing may log between its end and
    // TearDown, which puts the default output function back.
    capture.Install();
    // -1 was lowered to TRACE, so this one is delivered. For -2 the default ERROR applies: the
    // info message is dropped and the error passes, because a message equal to the threshold
    // counts.
    VYN_LogTrace(-1, "negative %d", -1);
    VYN_LogInfo(-2, "below default");
    VYN_LogError(-2, "at default");
    auto messages = capture.Take();
    // An ASSERT, because the lines below index both messages.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].category, -1);
    EXPECT_EQ(messages[0].text, "negative -1");
    EXPECT_EQ(messages[1].text, "at default");
}

TEST_F(LogTest, ThresholdsComeBackAfterQuit)
{
    VYN_SetLogPriorities(VYN_LOG_PRIORITY_TRACE);
    // Has to follow VYN_SetLogPriorities, which would clear the entry for 50.
    VYN_SetLogPriority(50, VYN_LOG_PRIORITY_CRITICAL);
    VYN_Quit();
    EXPECT_EQ(VYN_GetLogPriority(VYN_LOG_CATEGORY_APPLICATION), VYN_LOG_PRIORITY_INFO);
    EXPECT_EQ(VYN_GetLogPriority(50), VYN_LOG_PRIORITY_ERROR);
}

} // namespace

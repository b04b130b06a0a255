// The hint store through the public interface: priorities, environment precedence,
// reset, callbacks and boolean reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VYN.h"

namespace {

// Drives the set, reset and read calls from one thread and checks both the returned values and
// what callbacks are told. The tests largely share this one hint name, so the fixture quits the
// library before and after each test to start from an empty store, and removes environment
// variables that would outlive it. Recorder turns callback calls into text that a test compares as
// one list. Its first entry comes from the registration itself, which reports the current value at
// once as both old and new.
constexpr const char *kHint = "VYN_TEST_HINT";

class HintsTest : public ::testing::Test {
protected:
    void SetUp() override { VYN_Quit(); }
    void TearDown() override
    {
        // Removed here as well as in some tests, because a failed ASSERT leaves the test body
        // early and would otherwise carry the variable into the next test.
        VYN_unsetenv_unsafe(kHint);
        VYN_unsetenv_unsafe("VYN_VIDEO_DRIVER");
        VYN_unsetenv_unsafe("VYN_VIDEODRIVER");
        VYN_unsetenv_unsafe("VYN_AUDIO_DRIVER");
        VYN_unsetenv_unsafe("VYN_AUDIODRIVER");
        VYN_Quit();
    }
};

// Records every call as "old->new" with "(null)" for NULL.
struct Recorder {
    // Holds copies of the text, so the entries do not depend on how long the callback's pointers
    // stay valid.
    std::vector<std::string> calls;

    // Building a std::string from a null pointer is undefined, so null is swapped for a marker
    // first.
    static std::string Text(const char *value) { return value ? value : "(null)"; }
    static void VYNCALL Callback(void *userdata, const char *name, const char *old_value,
                                 const char *new_value)
    {
        // Ties this recorder to kHint: registering it for another hint would fail the test on the
        // first call.
        EXPECT_STREQ(name, kHint);
        static_cast<Recorder *>(userdata)->calls.push_back(Text(old_value) + "->" + Text(new_value));
    }
};

// Gives SCOPED_TRACE a printable text for the null entries of the boolean table.
std::string Str(const char *value)
{
    return value ? value : "(null)";
}

TEST_F(HintsTest, SetGetAndPriorities)
{
    EXPECT_EQ(VYN_GetHint(kHint), nullptr);
    EXPECT_TRUE(VYN_SetHint(kHint, "one"));
    EXPECT_STREQ(VYN_GetHint(kHint), "one");

    // From here the hint holds an override value, so both the plain set and the default-priority
    // set below are turned down.
    EXPECT_TRUE(VYN_SetHintWithPriority(kHint, "two", VYN_HINT_OVERRIDE));
    // Clearing first makes the empty text below prove that the refusal itself stays silent, not
    // that no earlier call failed.
    VYN_ClearError();
    EXPECT_FALSE(VYN_SetHint(kHint, "three"));
    EXPECT_STREQ(VYN_GetError(), "") << "a refused lower-priority set reports nothing";
    EXPECT_FALSE(VYN_SetHintWithPriority(kHint, "three", VYN_HINT_DEFAULT));
    EXPECT_STREQ(VYN_GetHint(kHint), "two");

    EXPECT_TRUE(VYN_ResetHint(kHint));
    EXPECT_EQ(VYN_GetHint(kHint), nullptr);
    EXPECT_TRUE(VYN_SetHint(kHint, "four")) << "a reset drops the priority to default";
    EXPECT_STREQ(VYN_GetHint(kHint), "four");
}

TEST_F(HintsTest, InvalidNames)
{
    EXPECT_FALSE(VYN_SetHint(nullptr, "x"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    // Each failing call is expected to leave the same text, so the old one is cleared in between;
    // otherwise a call that set no error would still pass.
    VYN_ClearError();
    EXPECT_FALSE(VYN_SetHint("", "x"));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    VYN_ClearError();
    EXPECT_FALSE(VYN_ResetHint(""));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    EXPECT_EQ(VYN_GetHint(nullptr), nullptr);

    Recorder recorder;
    VYN_ClearError();
    EXPECT_FALSE(VYN_AddHintCallback(nullptr, Recorder::Callback, &recorder));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'name' is invalid");
    VYN_ClearError();
    EXPECT_FALSE(VYN_AddHintCallback(kHint, nullptr, &recorder));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
    // Neither removal has anything to remove: one has no name, the other names a pair that was
    // never registered. They return nothing to check, so the test only asks that the recorder was
    // not called.
    VYN_RemoveHintCallback(nullptr, Recorder::Callback, &recorder);
    VYN_RemoveHintCallback(kHint, Recorder::Callback, &recorder);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(HintsTest, ResetWithoutRecordIsFalse)
{
    EXPECT_FALSE(VYN_ResetHint(kHint));
    // Gives the store a record under another name, which must not make the reset of kHint succeed.
    EXPECT_TRUE(VYN_SetHint("VYN_TEST_OTHER", "x"));
    EXPECT_FALSE(VYN_ResetHint(kHint));
}

TEST_F(HintsTest, EnvironmentTakesPriority)
{
    ASSERT_EQ(VYN_setenv_unsafe("VYN_VIDEO_DRIVER", "fromenv", 1), 0);
    EXPECT_STREQ(VYN_GetHint("VYN_VIDEO_DRIVER"), "fromenv");
    // Unlike a refusal by a stored higher priority, a refusal caused by the environment does set
    // an error.
    EXPECT_FALSE(VYN_SetHint("VYN_VIDEO_DRIVER", "fromapp"));
    EXPECT_STREQ(VYN_GetError(), "An environment variable is taking priority");
    EXPECT_STREQ(VYN_GetHint("VYN_VIDEO_DRIVER"), "fromenv");
    // Only the override priority beats the variable. The reset below drops the override, and the
    // variable, still set, shows through again.
    EXPECT_TRUE(VYN_SetHintWithPriority("VYN_VIDEO_DRIVER", "override", VYN_HINT_OVERRIDE));
    EXPECT_STREQ(VYN_GetHint("VYN_VIDEO_DRIVER"), "override");
    EXPECT_TRUE(VYN_ResetHint("VYN_VIDEO_DRIVER"));
    EXPECT_STREQ(VYN_GetHint("VYN_VIDEO_DRIVER"), "fromenv");
}

TEST_F(HintsTest, EnvironmentAliases)
{
    struct Case {
        const char *variable;
        const char *hint;
        const char *other_hint;
    };
    // Each row is the older variable name, the hint it feeds and a hint it must not feed. The rows
    // swap video and audio, so an alias wired to the wrong hint fails in either direction.
    const Case cases[] = {
        {"VYN_VIDEODRIVER", "VYN_VIDEO_DRIVER", "VYN_AUDIO_DRIVER"},
        {"VYN_AUDIODRIVER", "VYN_AUDIO_DRIVER", "VYN_VIDEO_DRIVER"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variable);
        ASSERT_EQ(VYN_setenv_unsafe(c.variable, "alias", 1), 0);
        EXPECT_STREQ(VYN_GetHint(c.hint), "alias");
        EXPECT_EQ(VYN_GetHint(c.other_hint), nullptr) << "each alias serves one hint only";
        // Read as a hint name of its own, the alias finds the variable of exactly that name.
        EXPECT_STREQ(VYN_GetHint(c.variable), "alias");
        ASSERT_EQ(VYN_setenv_unsafe(c.hint, "direct", 1), 0);
        EXPECT_STREQ(VYN_GetHint(c.hint), "direct") << "the hint's own variable comes first";
        // Both variables must go before the next row, whose other_hint is the hint of this row and
        // has to read as null.
        VYN_unsetenv_unsafe(c.hint);
        VYN_unsetenv_unsafe(c.variable);
    }
    // Follows the same pattern of a dropped underscore, to show that aliases are particular names
    // and not a general rule.
    ASSERT_EQ(VYN_setenv_unsafe("VYN_TESTDRIVER", "x", 1), 0);
    EXPECT_EQ(VYN_GetHint("VYN_TEST_DRIVER"), nullptr) << "no other aliases";
    VYN_unsetenv_unsafe("VYN_TESTDRIVER");
}

TEST_F(HintsTest, ReturnedValuesStayValid)
{
    // Both the stored value and the environment value are handed out as the thread's own
    // copies: later changes must not pull them away.
    ASSERT_TRUE(VYN_SetHint(kHint, "stored"));
    // The pointer is kept across a replacing set and a reset, then read again. It must still show
    // the text from the moment of the read.
    const char *stored = VYN_GetHint(kHint);
    ASSERT_TRUE(VYN_SetHint(kHint, "changed"));
    ASSERT_TRUE(VYN_ResetHint(kHint));
    EXPECT_STREQ(stored, "stored");

    ASSERT_EQ(VYN_setenv_unsafe(kHint, "environment", 1), 0);
    const char *from_env = VYN_GetHint(kHint);
    // The variable is first overwritten and then removed, so a pointer into the environment block
    // itself could not be relied on to show the old text.
    ASSERT_EQ(VYN_setenv_unsafe(kHint, "replaced", 1), 0);
    VYN_unsetenv_unsafe(kHint);
    EXPECT_STREQ(from_env, "environment");
}

TEST_F(HintsTest, CallbacksSeeChanges)
{
    Recorder recorder;
    ASSERT_TRUE(VYN_SetHint(kHint, "a"));
    // Registering produces the first entry, a->a, before any change is made.
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &recorder));
    EXPECT_TRUE(VYN_SetHint(kHint, "a")) << "same text";
    EXPECT_TRUE(VYN_SetHint(kHint, "b"));
    EXPECT_TRUE(VYN_SetHint(kHint, "b"));
    EXPECT_TRUE(VYN_SetHint(kHint, nullptr));
    EXPECT_TRUE(VYN_SetHint(kHint, nullptr));
    EXPECT_TRUE(VYN_SetHint(kHint, "c"));
    EXPECT_TRUE(VYN_SetHintWithPriority(kHint, "d", VYN_HINT_OVERRIDE));
    EXPECT_FALSE(VYN_SetHint(kHint, "e")) << "refused: no callback";
    EXPECT_TRUE(VYN_ResetHint(kHint));
    EXPECT_TRUE(VYN_ResetHint(kHint)) << "already NULL: no callback";
    // Traced from the calls above: registration gives a->a, and setting a again adds nothing. The
    // first b adds a->b and the second nothing; the first null adds b->(null) and the second
    // nothing. Then c, the override d and the first reset add one entry each, which makes six.
    const std::vector<std::string> expected = {"a->a", "a->b", "b->(null)", "(null)->c", "c->d",
                                               "d->(null)"};
    EXPECT_EQ(recorder.calls, expected);

    VYN_RemoveHintCallback(kHint, Recorder::Callback, &recorder);
    EXPECT_TRUE(VYN_SetHint(kHint, "f"));
    EXPECT_EQ(recorder.calls.size(), expected.size());
}

TEST_F(HintsTest, ResetNotifiesWithEnvironmentValue)
{
    Recorder recorder;
    // The override keeps app in force although the variable is set next, so the registration
    // reports app->app.
    ASSERT_TRUE(VYN_SetHintWithPriority(kHint, "app", VYN_HINT_OVERRIDE));
    ASSERT_EQ(VYN_setenv_unsafe(kHint, "env", 1), 0);
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &recorder));
    // The new value handed to callbacks is what a read would give after the reset, here env and
    // not null.
    EXPECT_TRUE(VYN_ResetHint(kHint));
    EXPECT_STREQ(VYN_GetHint(kHint), "env");
    const std::vector<std::string> expected = {"app->app", "app->env"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(HintsTest, AddCallbackRegistersOncePerPair)
{
    Recorder first;
    Recorder second;
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &first)) << "watching an unset hint";
    // Repeating a registration still reports the current value at once, which explains the second
    // entry in first.calls, but it leaves a single registration behind.
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &first));
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &second));
    EXPECT_EQ(first.calls, std::vector<std::string>({"(null)->(null)", "(null)->(null)"}));
    EXPECT_TRUE(VYN_SetHint(kHint, "x"));
    // Two registration reports plus one change make 3. A pair stored twice would make it 4.
    EXPECT_EQ(first.calls.size(), 3u);
    EXPECT_EQ(second.calls, std::vector<std::string>({"(null)->(null)", "(null)->x"}));
    VYN_RemoveHintCallback(kHint, Recorder::Callback, &first);
    EXPECT_TRUE(VYN_SetHint(kHint, "y"));
    EXPECT_EQ(first.calls.size(), 3u) << "one removal drops the only registration";
    EXPECT_EQ(second.calls.back(), "x->y");
    VYN_RemoveHintCallback(kHint, Recorder::Callback, &second);
}

TEST_F(HintsTest, NewestCallbackRunsFirst)
{
    std::vector<int> order;
    struct Entry {
        std::vector<int> *order;
        int id;
    };
    // A lambda without captures converts to a plain function pointer, so each entry gets its list
    // and number through userdata.
    auto callback = [](void *userdata, const char *, const char *, const char *) {
        Entry *entry = static_cast<Entry *>(userdata);
        entry->order->push_back(entry->id);
    };
    Entry one{&order, 1};
    Entry two{&order, 2};
    ASSERT_TRUE(VYN_AddHintCallback(kHint, callback, &one));
    ASSERT_TRUE(VYN_AddHintCallback(kHint, callback, &two));
    // Drops the 1 and 2 logged by the two registrations, leaving only the order of the change.
    order.clear();
    ASSERT_TRUE(VYN_SetHint(kHint, "go"));
    EXPECT_EQ(order, std::vector<int>({2, 1}));
}

// A callback that removes itself the first time it sees a change.
struct SelfRemover {
    int calls = 0;
    static void VYNCALL Callback(void *userdata, const char *name, const char *, const char *)
    {
        SelfRemover *self = static_cast<SelfRemover *>(userdata);
        // Call 1 is the report made on registration and call 2 is the first real change, so the
        // removal happens while the store is walking its callbacks.
        if (++self->calls == 2) {
            VYN_RemoveHintCallback(name, Callback, userdata);
        }
    }
};

TEST_F(HintsTest, CallbackMayRemoveItselfAndUseHints)
{
    SelfRemover remover;
    Recorder recorder;
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &recorder));
    // Registered after the recorder, so it runs first, and its removal happens before the recorder
    // has had its turn.
    ASSERT_TRUE(VYN_AddHintCallback(kHint, SelfRemover::Callback, &remover));
    ASSERT_TRUE(VYN_SetHint(kHint, "1"));
    ASSERT_TRUE(VYN_SetHint(kHint, "2"));
    // Setting 2 no longer reaches the remover. The recorder counts one registration and two
    // changes, hence 3.
    EXPECT_EQ(remover.calls, 2);
    EXPECT_EQ(recorder.calls.size(), 3u) << "the next callback still runs";

    // Callbacks run under the store's recursive lock: reading and setting other hints works.
    auto reader = [](void *, const char *, const char *, const char *new_value) {
        if (new_value) {
            EXPECT_STREQ(VYN_GetHint(kHint), new_value);
            EXPECT_TRUE(VYN_SetHint("VYN_TEST_MIRROR", new_value));
        }
    };
    // The registration already runs reader with the current 2, so the mirror hint is first set to
    // 2 and then to 3 by the next call.
    ASSERT_TRUE(VYN_AddHintCallback(kHint, reader, nullptr));
    ASSERT_TRUE(VYN_SetHint(kHint, "3"));
    EXPECT_STREQ(VYN_GetHint("VYN_TEST_MIRROR"), "3");
    VYN_RemoveHintCallback(kHint, reader, nullptr);
    VYN_RemoveHintCallback(kHint, Recorder::Callback, &recorder);
}

TEST_F(HintsTest, ResetHintsResetsEveryHint)
{
    Recorder recorder;
    ASSERT_TRUE(VYN_SetHintWithPriority(kHint, "v", VYN_HINT_OVERRIDE));
    ASSERT_TRUE(VYN_SetHint("VYN_TEST_SECOND", "w"));
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &recorder));
    // A callback that sets a new hint while every hint is being reset.
    auto adder = [](void *, const char *, const char *, const char *new_value) {
        // The registration passes v, so nothing is added then. The reset passes null, and only
        // that adds a record to the store being walked.
        if (!new_value) {
            VYN_SetHint("VYN_TEST_ADDED_DURING_RESET", "z");
        }
    };
    ASSERT_TRUE(VYN_AddHintCallback(kHint, adder, nullptr));
    VYN_ResetHints();
    EXPECT_EQ(VYN_GetHint(kHint), nullptr);
    EXPECT_EQ(VYN_GetHint("VYN_TEST_SECOND"), nullptr);
    EXPECT_EQ(recorder.calls.back(), "v->(null)");
    // A plain set succeeding also shows that the override priority of v went away with the reset.
    EXPECT_TRUE(VYN_SetHint(kHint, "again")) << "callbacks stay registered";
    EXPECT_EQ(recorder.calls.back(), "(null)->again");
    VYN_RemoveHintCallback(kHint, adder, nullptr);
    VYN_RemoveHintCallback(kHint, Recorder::Callback, &recorder);
}

TEST_F(HintsTest, BooleanReading)
{
    struct Case {
        const char *value;
        bool default_value;
        bool expected;
    };
    // Null and empty text give the default, so they are tried with both defaults. A leading 0 or
    // the whole word false in any case reads as false, and other text as true, including no, off
    // and a 0 after a space. Those rows use the default opposite to the expected answer, so
    // falling back to it would fail.
    const Case cases[] = {
        {nullptr, true, true}, {nullptr, false, false}, {"", true, true},     {"", false, false},
        {"0", true, false},    {"0x1", true, false},    {"00", true, false},  {"false", true, false},
        {"FALSE", true, false}, {"FaLsE", true, false}, {"1", false, true},   {"no", false, true},
        {"off", false, true},  {"true", false, true},   {"falsey", false, true}, {" 0", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Str(c.value));
        ASSERT_TRUE(VYN_SetHint(kHint, c.value));
        EXPECT_EQ(VYN_GetHintBoolean(kHint, c.default_value), c.expected);
    }
    EXPECT_TRUE(VYN_GetHintBoolean("VYN_TEST_NEVER_SET", true));
}

TEST_F(HintsTest, QuitClearsTheStore)
{
    Recorder recorder;
    // Set with override priority, so that a priority surviving the quit would refuse the plain set
    // of fresh below.
    ASSERT_TRUE(VYN_SetHintWithPriority(kHint, "kept?", VYN_HINT_OVERRIDE));
    ASSERT_TRUE(VYN_AddHintCallback(kHint, Recorder::Callback, &recorder));
    VYN_Quit();
    EXPECT_EQ(VYN_GetHint(kHint), nullptr);
    EXPECT_FALSE(VYN_ResetHint(kHint));
    EXPECT_TRUE(VYN_SetHint(kHint, "fresh"));
    // The one call is the report made on registration; the set after the quit adds none.
    EXPECT_EQ(recorder.calls.size(), 1u) << "callbacks went with the store";
}

} // namespace

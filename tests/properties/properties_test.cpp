// Property groups through the public interface: typed values, conversions, cleanups,
// copying, enumeration and the global group.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VYN.h"

namespace {

// Exercises property groups through the public calls, with a fresh group in props_ for each test.
// Values are set under a name, then read back directly, through a conversion, after a copy or
// during enumeration. Owned pointers carry a cleanup callback, and Cleanups records the order and
// number of its calls. Tests that destroy the group or quit the library themselves set props_ to
// 0, so that TearDown does not pass on a stale ID.
class PropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Quitting first drops whatever an earlier test left, so the group is created in a freshly
        // started library.
        VYN_Quit();
        props_ = VYN_CreateProperties();
        ASSERT_NE(props_, 0u);
    }
    void TearDown() override
    {
        VYN_DestroyProperties(props_);
        VYN_Quit();
    }
    VYN_PropertiesID props_ = 0;
};

// Counts cleanup calls per value.
struct Cleanups {
    // A list rather than a set, so both the order of the calls and repeated calls stay visible.
    std::vector<void *> values;
    // Static because the library takes a plain function pointer; the object arrives through
    // userdata. It must outlive the properties that refer to it. The tests keep it as a local,
    // which is gone before TearDown runs, so they release their owned entries before returning.
    static void VYNCALL Callback(void *userdata, void *value)
    {
        static_cast<Cleanups *>(userdata)->values.push_back(value);
    }
};

// Only the addresses matter: they serve as distinct, recognisable pointers, and the integers are
// not read.
int g_a, g_b, g_c;

TEST_F(PropertiesTest, EachTypeReadsBack)
{
    EXPECT_TRUE(VYN_SetPointerProperty(props_, "p", &g_a));
    EXPECT_TRUE(VYN_SetStringProperty(props_, "s", "text"));
    // The lowest 64-bit value shows that numbers are not narrowed on the way. Likewise 1.25 has an
    // exact binary form, so comparing floats with equality is sound below.
    EXPECT_TRUE(VYN_SetNumberProperty(props_, "n", INT64_MIN));
    EXPECT_TRUE(VYN_SetFloatProperty(props_, "f", 1.25f));
    EXPECT_TRUE(VYN_SetBooleanProperty(props_, "b", true));
    EXPECT_EQ(VYN_GetPointerProperty(props_, "p", nullptr), &g_a);
    EXPECT_STREQ(VYN_GetStringProperty(props_, "s", nullptr), "text");
    EXPECT_EQ(VYN_GetNumberProperty(props_, "n", 0), INT64_MIN);
    EXPECT_EQ(VYN_GetFloatProperty(props_, "f", 0), 1.25f);
    EXPECT_TRUE(VYN_GetBooleanProperty(props_, "b", false));

    const std::map<std::string, VYN_PropertyType> types = {
        {"p", VYN_PROPERTY_TYPE_POINTER}, {"s", VYN_PROPERTY_TYPE_STRING}, {"n", VYN_PROPERTY_TYPE_NUMBER},
        {"f", VYN_PROPERTY_TYPE_FLOAT},   {"b", VYN_PROPERTY_TYPE_BOOLEAN}, {"missing", VYN_PROPERTY_TYPE_INVALID},
    };
    for (const auto &[name, type] : types) {
        EXPECT_EQ(VYN_GetPropertyType(props_, name.c_str()), type) << name;
        // Presence is derived from the table: a name exists exactly when its type is not INVALID,
        // which covers the missing entry too.
        EXPECT_EQ(VYN_HasProperty(props_, name.c_str()), type != VYN_PROPERTY_TYPE_INVALID) << name;
    }
}

TEST_F(PropertiesTest, SetReplacesWhateverTheType)
{
    EXPECT_TRUE(VYN_SetStringProperty(props_, "x", "text"));
    EXPECT_TRUE(VYN_SetNumberProperty(props_, "x", 7));
    EXPECT_EQ(VYN_GetPropertyType(props_, "x"), VYN_PROPERTY_TYPE_NUMBER);
    // Reading a number as text makes the group keep the string "7" beside the value. The next set
    // has to drop it, or this read would go on returning the old text.
    EXPECT_STREQ(VYN_GetStringProperty(props_, "x", nullptr), "7");
    EXPECT_TRUE(VYN_SetNumberProperty(props_, "x", 8));
    EXPECT_STREQ(VYN_GetStringProperty(props_, "x", nullptr), "8") << "the cached text goes with the value";
}

TEST_F(PropertiesTest, NullValuesClear)
{
    ASSERT_TRUE(VYN_SetStringProperty(props_, "s", "text"));
    // A null string or pointer removes the property instead of storing an empty value.
    EXPECT_TRUE(VYN_SetStringProperty(props_, "s", nullptr));
    EXPECT_FALSE(VYN_HasProperty(props_, "s"));
    ASSERT_TRUE(VYN_SetPointerProperty(props_, "p", &g_a));
    EXPECT_TRUE(VYN_SetPointerProperty(props_, "p", nullptr));
    EXPECT_FALSE(VYN_HasProperty(props_, "p"));
    // False is a stored value, not an absence, so a boolean needs an explicit clear to go away.
    ASSERT_TRUE(VYN_SetBooleanProperty(props_, "b", false));
    EXPECT_TRUE(VYN_ClearProperty(props_, "b"));
    EXPECT_FALSE(VYN_HasProperty(props_, "b"));
    EXPECT_TRUE(VYN_ClearProperty(props_, "never")) << "clearing a missing property succeeds";
}

TEST_F(PropertiesTest, ConversionsOnRead)
{
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "n42", 42));
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "big", INT64_C(-9000000000)));
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "zero", 0));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "half", 0.5f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "f25", 2.5f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "fm25", -2.5f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "f24", 2.4f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "fm26", -2.6f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "fzero", 0.0f));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "fhuge", 1e30f));
    ASSERT_TRUE(VYN_SetBooleanProperty(props_, "t", true));
    ASSERT_TRUE(VYN_SetBooleanProperty(props_, "fa", false));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "hex", "0x10"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "oct", "010"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "bad_oct", "08"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "neg", "-123"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "word", "false"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "yes", "yes"));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "empty", ""));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "fl", "1.5"));
    ASSERT_TRUE(VYN_SetPointerProperty(props_, "ptr", &g_a));

    struct StringCase {
        const char *name;
        const char *expected;
    };
    // Integers print in decimal and floats with six decimals, so 0.5 becomes "0.500000". Pointers
    // have no text form and give the default, just as a missing name does.
    for (const StringCase &c : {StringCase{"n42", "42"}, {"big", "-9000000000"}, {"half", "0.500000"},
                                {"f25", "2.500000"}, {"t", "true"}, {"fa", "false"}, {"ptr", "default"},
                                {"missing", "default"}}) {
        EXPECT_STREQ(VYN_GetStringProperty(props_, c.name, "default"), c.expected) << c.name;
    }

    struct NumberCase {
        const char *name;
        int64_t expected;
    };
    // Text is parsed with its prefix deciding the base: "0x10" is 16 and "010" is 8, while "08"
    // stops at the invalid octal digit and gives 0. Floats round to nearest with halves away from
    // zero, so 2.5 gives 3 and -2.5 gives -3. A float beyond the range, 1e30, is clamped to
    // INT64_MAX. The default of -1 differs from each converted result, so falling back to it is
    // noticed.
    for (const NumberCase &c : {NumberCase{"hex", 16}, {"oct", 8}, {"bad_oct", 0}, {"neg", -123},
                                {"f25", 3}, {"fm25", -3}, {"f24", 2}, {"fm26", -3}, {"half", 1},
                                {"fhuge", INT64_MAX}, {"t", 1}, {"fa", 0}, {"ptr", -1}, {"missing", -1}}) {
        EXPECT_EQ(VYN_GetNumberProperty(props_, c.name, -1), c.expected) << c.name;
    }

    struct FloatCase {
        const char *name;
        float expected;
    };
    // Booleans become 1 or 0. A pointer does not convert and yields the default.
    for (const FloatCase &c : {FloatCase{"fl", 1.5f}, {"n42", 42.0f}, {"t", 1.0f}, {"fa", 0.0f},
                               {"half", 0.5f}, {"ptr", -1.0f}}) {
        EXPECT_EQ(VYN_GetFloatProperty(props_, c.name, -1.0f), c.expected) << c.name;
    }

    struct BoolCase {
        const char *name;
        bool default_value;
        bool expected;
    };
    // Where a conversion takes place, the default is the opposite of the expected result, so
    // returning the default by mistake would fail. The empty string is listed with both defaults
    // because it gives back whichever was passed. The text "false" reads as false, "yes" as true,
    // and 0.5 is true because it is not zero, although it has no whole part.
    for (const BoolCase &c : {BoolCase{"word", true, false}, {"yes", false, true}, {"empty", true, true},
                              {"empty", false, false}, {"n42", false, true}, {"zero", true, false},
                              {"half", false, true}, {"fzero", true, false}, {"ptr", true, true},
                              {"missing", false, false}}) {
        EXPECT_EQ(VYN_GetBooleanProperty(props_, c.name, c.default_value), c.expected)
            << c.name << " default " << c.default_value;
    }
    // Pointers are never made from other types: a number read as a pointer gives the default.
    EXPECT_EQ(VYN_GetPointerProperty(props_, "n42", &g_b), &g_b);
}

TEST_F(PropertiesTest, CachedTextIsStable)
{
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "f", 3.0f));
    const char *first = VYN_GetStringProperty(props_, "f", nullptr);
    // Compares addresses, not text. A caller may still hold the first pointer, so a second read
    // must not replace the buffer while the value is unchanged.
    EXPECT_EQ(VYN_GetStringProperty(props_, "f", nullptr), first);
    EXPECT_STREQ(first, "3.000000");
}

TEST_F(PropertiesTest, InvalidArguments)
{
    struct Case {
        VYN_PropertiesID props;
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {0, "x", "Parameter 'props' is invalid"},
        {props_ + 1000, "x", "Parameter 'props' is invalid"},
        {props_, nullptr, "Parameter 'name' is invalid"},
        {props_, "", "Parameter 'name' is invalid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The error text persists between calls. Without clearing it, the message left by one
        // setter would satisfy the check on the next.
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetNumberProperty(c.props, c.name, 1));
        EXPECT_STREQ(VYN_GetError(), c.message);
        VYN_ClearError();
        EXPECT_FALSE(VYN_SetStringProperty(c.props, c.name, "v"));
        EXPECT_STREQ(VYN_GetError(), c.message);
        VYN_ClearError();
        EXPECT_FALSE(VYN_ClearProperty(c.props, c.name));
        EXPECT_STREQ(VYN_GetError(), c.message);

        VYN_ClearError();
        // Getters report a bad group or name only by returning the caller's default, here 5 and
        // "d".
        EXPECT_EQ(VYN_GetNumberProperty(c.props, c.name, 5), 5);
        EXPECT_STREQ(VYN_GetStringProperty(c.props, c.name, "d"), "d");
        EXPECT_FALSE(VYN_HasProperty(c.props, c.name));
        EXPECT_STREQ(VYN_GetError(), "") << "getters never set an error";
    }
    VYN_ClearError();
    EXPECT_FALSE(VYN_EnumerateProperties(0, [](void *, VYN_PropertiesID, const char *) {}, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'props' is invalid");
    // The group is valid here, so the failure can only come from the null callback.
    EXPECT_FALSE(VYN_EnumerateProperties(props_, nullptr, nullptr));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'callback' is invalid");
}

TEST_F(PropertiesTest, CleanupRunsExactlyOnce)
{
    Cleanups cleanups;
    // Replaced, cleared, and left to the group's destruction.
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "p", &g_a, Cleanups::Callback, &cleanups));
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "p", &g_b, Cleanups::Callback, &cleanups));
    // The old pointer is released by the replacing call itself, not later when the group goes
    // away.
    EXPECT_EQ(cleanups.values, std::vector<void *>({&g_a}));
    ASSERT_TRUE(VYN_ClearProperty(props_, "p"));
    EXPECT_EQ(cleanups.values, std::vector<void *>({&g_a, &g_b}));
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "q", &g_c, Cleanups::Callback, &cleanups));
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "n", 1));
    // Destruction releases what is still stored. The number beside the pointer has no cleanup and
    // adds nothing to the list.
    VYN_DestroyProperties(props_);
    props_ = 0;
    EXPECT_EQ(cleanups.values, std::vector<void *>({&g_a, &g_b, &g_c}));
}

TEST_F(PropertiesTest, CleanupRunsOnFailedSets)
{
    Cleanups cleanups;
    // The set takes over the pointer even when it fails, so the caller must not free it as well.
    // Three failures, from a zero group, an empty name and an unknown group, each hand their value
    // to the cleanup.
    EXPECT_FALSE(VYN_SetPointerPropertyWithCleanup(0, "p", &g_a, Cleanups::Callback, &cleanups));
    EXPECT_FALSE(VYN_SetPointerPropertyWithCleanup(props_, "", &g_b, Cleanups::Callback, &cleanups));
    EXPECT_FALSE(VYN_SetPointerPropertyWithCleanup(props_ + 1000, "p", &g_c, Cleanups::Callback, &cleanups));
    // A null value succeeds as a clear, yet its cleanup still runs with null, which explains the
    // fourth entry below.
    EXPECT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "p", nullptr, Cleanups::Callback, &cleanups));
    EXPECT_EQ(cleanups.values, std::vector<void *>({&g_a, &g_b, &g_c, nullptr}));
}

TEST_F(PropertiesTest, QuitRunsCleanupsOfLeftGroups)
{
    Cleanups cleanups;
    const VYN_PropertiesID other = VYN_CreateProperties();
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(other, "p", &g_a, Cleanups::Callback, &cleanups));
    // The global group is covered too, since callers get its ID without creating it themselves.
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(VYN_GetGlobalProperties(), "p", &g_b, Cleanups::Callback,
                                                  &cleanups));
    VYN_Quit();
    // Compared as a set because the order in which groups are released is left open. A set hides
    // duplicates, so the size check that follows catches a cleanup that ran twice.
    EXPECT_EQ(std::set<void *>(cleanups.values.begin(), cleanups.values.end()), std::set<void *>({&g_a, &g_b}));
    EXPECT_EQ(cleanups.values.size(), 2u);
    EXPECT_FALSE(VYN_HasProperty(other, "p"));
    props_ = 0;
}

TEST_F(PropertiesTest, CleanupMayUseTheGroupApi)
{
    // Cleanups run under the group's recursive lock and may call back in.
    struct Probe {
        VYN_PropertiesID props;
        // The start value tells failures apart: -2 means the callback never ran, -1 means it ran
        // but could not read the property, and 5 is the stored number.
        int64_t seen = -2;
        static void VYNCALL Callback(void *userdata, void *)
        {
            Probe *probe = static_cast<Probe *>(userdata);
            probe->seen = VYN_GetNumberProperty(probe->props, "n", -1);
        }
    };
    Probe probe{props_};
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "n", 5));
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "p", &g_a, Probe::Callback, &probe));
    // Clearing triggers the callback, which reads from the same group on the same thread. With a
    // non-recursive lock held, that read would block forever.
    ASSERT_TRUE(VYN_ClearProperty(props_, "p"));
    EXPECT_EQ(probe.seen, 5);
}

TEST_F(PropertiesTest, CopySkipsOwnedPointersAndReplaces)
{
    Cleanups cleanups;
    const VYN_PropertiesID dst = VYN_CreateProperties();
    ASSERT_NE(dst, 0u);
    ASSERT_TRUE(VYN_SetPointerPropertyWithCleanup(props_, "owned", &g_a, Cleanups::Callback, &cleanups));
    ASSERT_TRUE(VYN_SetPointerProperty(props_, "shared", &g_b));
    ASSERT_TRUE(VYN_SetStringProperty(props_, "s", "copied"));
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "n", 3));
    ASSERT_TRUE(VYN_SetFloatProperty(props_, "f", 0.25f));
    ASSERT_TRUE(VYN_SetBooleanProperty(props_, "b", true));
    // The destination starts with a string under a name that the source holds as a number, so the
    // copy must change its type. The other entry has no counterpart in the source and must
    // survive.
    ASSERT_TRUE(VYN_SetStringProperty(dst, "n", "replaced"));
    ASSERT_TRUE(VYN_SetStringProperty(dst, "kept", "yes"));

    EXPECT_TRUE(VYN_CopyProperties(props_, dst));
    // An owned pointer present in two groups would be released twice, so the copy leaves it out
    // and still reports success.
    EXPECT_FALSE(VYN_HasProperty(dst, "owned"));
    EXPECT_EQ(VYN_GetPointerProperty(dst, "shared", nullptr), &g_b);
    EXPECT_STREQ(VYN_GetStringProperty(dst, "s", nullptr), "copied");
    // Different addresses show that each group has its own text, so destroying one leaves the
    // other's string valid.
    EXPECT_NE(VYN_GetStringProperty(dst, "s", nullptr), VYN_GetStringProperty(props_, "s", nullptr))
        << "the text is copied";
    EXPECT_EQ(VYN_GetPropertyType(dst, "n"), VYN_PROPERTY_TYPE_NUMBER);
    EXPECT_EQ(VYN_GetNumberProperty(dst, "n", 0), 3);
    EXPECT_EQ(VYN_GetFloatProperty(dst, "f", 0), 0.25f);
    EXPECT_TRUE(VYN_GetBooleanProperty(dst, "b", false));
    EXPECT_STREQ(VYN_GetStringProperty(dst, "kept", nullptr), "yes");

    VYN_DestroyProperties(dst);
    EXPECT_TRUE(cleanups.values.empty()) << "the owned pointer stayed with its group";
    EXPECT_STREQ(VYN_GetStringProperty(props_, "s", nullptr), "copied");
    // Only now does the owned pointer's cleanup run, once, from the group that held it throughout.
    VYN_DestroyProperties(props_);
    props_ = 0;
    EXPECT_EQ(cleanups.values, std::vector<void *>({&g_a}));
}

TEST_F(PropertiesTest, CopyArguments)
{
    const VYN_PropertiesID dst = VYN_CreateProperties();
    VYN_ClearError();
    // Both IDs are bad, so the message reveals which one is examined first.
    EXPECT_FALSE(VYN_CopyProperties(0, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'src' is invalid") << "src is checked first";
    EXPECT_FALSE(VYN_CopyProperties(props_, 0));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");
    EXPECT_FALSE(VYN_CopyProperties(props_, dst + 1000));
    EXPECT_STREQ(VYN_GetError(), "Parameter 'dst' is invalid");
    VYN_DestroyProperties(dst);
}

TEST_F(PropertiesTest, CopyOntoItselfChangesNothing)
{
    // Copying a group onto itself would rewrite the table while it is walked.
    for (int i = 0; i < 64; ++i) {
        // Names run from n0 to n63. With the string added below, the group holds 65 entries, the
        // count expected after the copy.
        ASSERT_TRUE(VYN_SetNumberProperty(props_, ("n" + std::to_string(i)).c_str(), i));
    }
    ASSERT_TRUE(VYN_SetStringProperty(props_, "s", "text"));
    EXPECT_TRUE(VYN_CopyProperties(props_, props_));
    int count = 0;
    EXPECT_TRUE(VYN_EnumerateProperties(
        props_, [](void *userdata, VYN_PropertiesID, const char *) { ++*static_cast<int *>(userdata); },
        &count));
    EXPECT_EQ(count, 65);
    EXPECT_EQ(VYN_GetNumberProperty(props_, "n63", -1), 63);
    EXPECT_STREQ(VYN_GetStringProperty(props_, "s", nullptr), "text");
}

TEST_F(PropertiesTest, EnumerateVisitsEveryProperty)
{
    const std::set<std::string> names = {"a", "b", "VYN.test.c", "d"};
    for (const std::string &name : names) {
        ASSERT_TRUE(VYN_SetBooleanProperty(props_, name.c_str(), true));
    }
    struct Visit {
        VYN_PropertiesID props;
        // A multiset keeps repeated names, so visiting a property twice would fail the comparison
        // at the end.
        std::multiset<std::string> seen;
    } visit{props_, {}};
    EXPECT_TRUE(VYN_EnumerateProperties(
        props_,
        [](void *userdata, VYN_PropertiesID props, const char *name) {
            Visit *v = static_cast<Visit *>(userdata);
            EXPECT_EQ(props, v->props);
            EXPECT_TRUE(VYN_GetBooleanProperty(props, name, false)) << "reading inside the walk";
            v->seen.insert(name);
        },
        &visit));
    EXPECT_EQ(visit.seen, std::multiset<std::string>(names.begin(), names.end()));
}

TEST_F(PropertiesTest, LockUnlock)
{
    EXPECT_TRUE(VYN_LockProperties(props_));
    // Locks nest on one thread, and each successful lock needs its own unlock; the group is
    // released to other threads only after the second.
    EXPECT_TRUE(VYN_LockProperties(props_)) << "recursive";
    EXPECT_TRUE(VYN_SetNumberProperty(props_, "n", 1));
    VYN_UnlockProperties(props_);
    VYN_UnlockProperties(props_);
    EXPECT_FALSE(VYN_LockProperties(0));
    EXPECT_FALSE(VYN_LockProperties(props_ + 1000));
    // Unlock returns nothing to check; the call only has to come back without harm.
    VYN_UnlockProperties(0);
}

TEST_F(PropertiesTest, DestroyedIdIsGone)
{
    ASSERT_TRUE(VYN_SetNumberProperty(props_, "n", 1));
    VYN_DestroyProperties(props_);
    // After destruction the ID behaves as an unknown one: lookups find nothing and sets fail.
    EXPECT_FALSE(VYN_HasProperty(props_, "n"));
    EXPECT_FALSE(VYN_SetNumberProperty(props_, "n", 1));
    VYN_DestroyProperties(props_);  // unknown now: nothing happens
    VYN_DestroyProperties(0);
    props_ = 0;
}

TEST_F(PropertiesTest, IdsAreNeverReused)
{
    const VYN_PropertiesID second = VYN_CreateProperties();
    // A strictly larger ID means that a stale one kept by a caller can never come to name a newer
    // group.
    EXPECT_GT(second, props_);
    VYN_DestroyProperties(second);
    const VYN_PropertiesID third = VYN_CreateProperties();
    EXPECT_GT(third, second);
    // Quitting also removes the fixture's group and the third one, which is why neither is
    // destroyed by hand here.
    VYN_Quit();
    const VYN_PropertiesID after_quit = VYN_CreateProperties();
    EXPECT_GT(after_quit, third) << "the counter survives VYN_Quit";
    VYN_DestroyProperties(after_quit);
    props_ = 0;
}

TEST_F(PropertiesTest, GlobalPropertiesUntilQuit)
{
    const VYN_PropertiesID global = VYN_GetGlobalProperties();
    ASSERT_NE(global, 0u);
    // Later calls return the group made by the first one.
    EXPECT_EQ(VYN_GetGlobalProperties(), global);
    ASSERT_TRUE(VYN_SetStringProperty(global, "VYN.test.global", "here"));
    VYN_Quit();
    // Asking again after quitting creates a new, empty group under a new ID. Both checks at the
    // end matter: the old value must not appear in the new group, and the old ID must no longer
    // reach it.
    const VYN_PropertiesID fresh = VYN_GetGlobalProperties();
    EXPECT_NE(fresh, 0u);
    EXPECT_NE(fresh, global);
    EXPECT_FALSE(VYN_HasProperty(fresh, "VYN.test.global"));
    EXPECT_FALSE(VYN_HasProperty(global, "VYN.test.global"));
    props_ = 0;
}

} // namespace
